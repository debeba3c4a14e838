#include "forms/form_build.h"

#include <stdexcept>
#include <string>

namespace pastrel {

namespace {

using k = control_kind;

[[noreturn]] void reject(const form_desc& desc, const control_desc& d, const std::string& why) {
    std::string name = d.name;
    if (d.index >= 0)
        name += "(" + std::to_string(d.index) + ")";
    throw std::logic_error(std::string("The window ") + desc.name + " cannot be built: " + name +
                           " " + why + ".");
}

control& create_control(form& f, const form_desc& desc, const control_desc& d) {
    switch (d.kind) {
        case k::tab_control:
            return f.create<tab_control>(d.name);
        case k::button:
            return f.create<button>(d.name, d.index);
        case k::check_box:
            return f.create<check_box>(d.name, d.index);
        case k::option_button:
            return f.create<option_button>(d.name, d.index);
        case k::text_box:
            return f.create<text_box>(d.name, d.index);
        case k::list_box:
            return f.create<list_box>(d.name, d.index);
        case k::frame:
            return f.create<frame>(d.name, d.index);
        case k::label:
            return f.create<label>(d.name, d.index);
        case k::image:
            return f.create<image>(d.name, d.index);
        case k::timer:
            return f.create<timer>(d.name);
        case k::menu_entry:
            return f.create<menu_entry>(d.name, d.index);
        case k::common_dialog:
            return f.create<common_dialog>(d.name);
        case k::form:
            reject(desc, d, "is a window, which no window holds as a control");
    }
    // A kind this build does not know, from a table written for another.
    reject(desc, d,
           "has a control kind no window holds (" + std::to_string(static_cast<int>(d.kind)) + ")");
}

}  // namespace

void build_form(form& f, const form_desc& desc) {
    f.set_caption(desc.caption);
    f.client_width = desc.client_width;
    f.client_height = desc.client_height;
    if (desc.left >= 0)
        f.set_geometry({desc.left, desc.top, desc.client_width, desc.client_height});
    for (const control_desc& d : desc.controls) {
        control* parent = nullptr;
        if (d.parent) {
            parent = f.find(d.parent, d.parent_index);
            if (!parent)
                reject(desc, d,
                       std::string("sits in ") + d.parent + ", which comes later or not at all");
        }
        control& c = create_control(f, desc, d);
        c.place(parent, d.tab_page, d.tab_order);
        c.set_geometry(d.geometry);
        if (c.kind() == k::text_box)
            static_cast<text_box&>(c).set_text(d.caption);
        else
            c.set_caption(d.caption);
        c.access_key = d.access_key;
        c.set_enabled(d.enabled);
        c.set_visible(d.visible);
    }
}

}  // namespace pastrel
