#pragma once

#include <string>
#include <vector>

#include "forms/control.h"

namespace pastrel {

// One control of a window as designed: what both backends draw and what the core builds.
struct control_desc {
    const char* name;
    int index;  // -1 outside a control array
    control_kind kind;
    const char* caption;
    twips_rect geometry;
    const char* parent;  // frame, tab control or menu; null for the window itself
    int parent_index;
    int tab_page;   // -1 when not on a tab
    int tab_order;  // -1 when it takes no focus
    bool enabled;
    bool visible;
    bool access_key = false;  // the caption's "&" marks its access key
};

struct form_desc {
    const char* name;
    const char* caption;
    int client_width;
    int client_height;
    int left;  // design position; -1 when the window is centred instead
    int top;
    std::vector<control_desc> controls;
};

const form_desc& frmmain_desc();
const form_desc& about_desc();
// The snippet picker: a search box over the list of matching snippets and dates.
const form_desc& picker_desc();

// Creates every control of `desc` on `f`, with its design values.
void build_form(form& f, const form_desc& desc);

}  // namespace pastrel
