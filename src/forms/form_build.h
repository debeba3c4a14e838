#pragma once

#include <vector>

#include "forms/control.h"

namespace pastrel {

// One control of a window as designed: what both backends draw and what the core builds.
struct control_desc {
    const char* name = "";
    int index = -1;                          // -1 outside a control array
    control_kind kind = control_kind::form;  // none: ctl always names the kind
    const char* caption = "";                // a text box's text
    twips_rect geometry;
    const char* parent = nullptr;  // frame, tab control or menu; null for the window itself
    int parent_index = -1;
    int tab_page = -1;   // -1 when not on a tab
    int tab_order = -1;  // -1 when it takes no focus
    bool enabled = true;
    bool visible = true;
    bool access_key = false;  // the caption's "&" marks its access key
};

// A control_desc written with named values, each left out at its usual value; in a
// constexpr table the whole chain is worked out when the program is compiled:
//   ctl(k::button, "cmd_save").caption("Save").at(120, 3360, 855, 350).in("Frame1").tab(2)
class ctl {
  public:
    constexpr ctl(control_kind kind, const char* name, int index = -1) {
        d_.kind = kind;
        d_.name = name;
        d_.index = index;
    }
    constexpr ctl& caption(const char* text) {
        d_.caption = text;
        return *this;
    }
    constexpr ctl& at(int left, int top, int width, int height) {
        d_.geometry = {left, top, width, height};
        return *this;
    }
    constexpr ctl& in(const char* parent, int parent_index = -1) {
        d_.parent = parent;
        d_.parent_index = parent_index;
        return *this;
    }
    constexpr ctl& page(int tab_page) {
        d_.tab_page = tab_page;
        return *this;
    }
    constexpr ctl& tab(int tab_order) {
        d_.tab_order = tab_order;
        return *this;
    }
    constexpr ctl& disabled() {
        d_.enabled = false;
        return *this;
    }
    constexpr ctl& hidden() {
        d_.visible = false;
        return *this;
    }
    constexpr ctl& access_key() {
        d_.access_key = true;
        return *this;
    }
    constexpr operator control_desc() const { return d_; }

  private:
    control_desc d_;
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

// Creates every control of `desc` on `f`, with its design values. A control of a kind no
// window holds, or inside a parent the table has not made before it, is a fault of the
// table: std::logic_error naming the control, before any window shows.
void build_form(form& f, const form_desc& desc);

}  // namespace pastrel
