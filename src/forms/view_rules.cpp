#include "forms/view_rules.h"

#include <algorithm>
#include <cmath>

#include "forms/text.h"

namespace pastrel {

// The captions are escaped for the toolkits' access keys, so a stored "&" shows as itself.
std::vector<popup_item> popup_items(const std::vector<menu_entry*>& entries,
                                    std::vector<menu_entry*>& shown) {
    std::vector<popup_item> items;
    shown.clear();
    for (menu_entry* e : entries) {
        if (!e->visible())
            continue;
        popup_item item;
        if (e->is_separator()) {
            item.separator = true;
        } else {
            item.text = mnemonic_text(*e);
            item.bold = e->is_default;
            item.enabled = e->enabled();
        }
        items.push_back(std::move(item));
        shown.push_back(e);
    }
    return items;
}

std::vector<file_filter> parse_file_filter(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        std::size_t bar = filter.find('|', start);
        parts.push_back(trim(filter.substr(start, bar == std::string::npos ? bar : bar - start)));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    std::vector<file_filter> out;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        file_filter f;
        f.description = parts[i];
        const std::string& patterns = parts[i + 1];
        std::size_t from = 0;
        for (;;) {
            std::size_t semi = patterns.find(';', from);
            std::string one =
                trim(patterns.substr(from, semi == std::string::npos ? semi : semi - from));
            if (!one.empty())
                f.patterns.push_back(one);
            if (semi == std::string::npos)
                break;
            from = semi + 1;
        }
        out.push_back(std::move(f));
    }
    return out;
}

int twips_to_pixels(int twips, double dpi) {
    return static_cast<int>(std::lround(twips * dpi / 1440.0));
}

twips_rect absolute_twips(const control& c) {
    twips_rect r = c.geometry();
    for (const control* p = c.parent();
         p && p->kind() != control_kind::menu_entry && p->kind() != control_kind::form;
         p = p->parent()) {
        r.left += p->geometry().left;
        r.top += p->geometry().top;
    }
    return r;
}

pixel_rect client_pixels(const control& c, double dpi_x, double dpi_y) {
    twips_rect t = absolute_twips(c);
    pixel_rect r;
    r.left = twips_to_pixels(t.left, dpi_x);
    r.top = twips_to_pixels(t.top, dpi_y);
    r.width = twips_to_pixels(t.left + t.width, dpi_x) - r.left;
    r.height = twips_to_pixels(t.top + t.height, dpi_y) - r.top;
    return r;
}

std::vector<control*> tab_order(const form& f) {
    std::vector<control*> order;
    for (const auto& c : f.controls()) {
        if (c->tab_index() >= 0)
            order.push_back(c.get());
    }
    std::stable_sort(order.begin(), order.end(), [](const control* a, const control* b) {
        return a->tab_index() < b->tab_index();
    });
    return order;
}

bool has_design_position(const form& f) {
    const twips_rect& g = f.geometry();
    return g.width > 0 || g.left != 0 || g.top != 0;
}

bool native_timer_runs(const timer& t) {
    return t.enabled() && t.needs_ticks();
}

int native_interval(const timer& t) {
    return std::max(1, t.interval);
}

font_choice form_font() {
    return {"MS Sans Serif", 8.25, false};
}

font_choice font_of(const control& c) {
    font_choice f = form_font();
    if (c.kind() == control_kind::tab_control) {
        const auto& t = static_cast<const tab_control&>(c);
        f.family = t.tab_font;
        f.points = t.tab_font_points;
    } else if (c.kind() == control_kind::label) {
        f.bold = static_cast<const label&>(c).bold;
    }
    return f;
}

text_look look_of(const text_box& t) {
    text_look look;
    if (t.read_only_look) {
        look.framed = false;
        look.centred = true;
        look.arrow_pointer = true;
        look.grey = true;
    }
    return look;
}

namespace {

int clamp_into(int v, int size, int lo, int extent) {
    return std::max(lo, std::min(v, lo + extent - size));
}

}  // namespace

pixel_rect place_at_pointer(int x, int y, int width, int height, const pixel_rect& area) {
    return {clamp_into(x, width, area.left, area.width),
            clamp_into(y, height, area.top, area.height), width, height};
}

popup_direction popup_direction_at(int x, int y, const pixel_rect& area) {
    return {x - area.left > area.left + area.width - 1 - x,
            y - area.top > area.top + area.height - 1 - y};
}

pixel_rect place_popup(int x, int y, int width, int height, const pixel_rect& area) {
    popup_direction d = popup_direction_at(x, y, area);
    int left = d.leftwards ? x - width : x + 1;
    int top = d.upwards ? y - height : y + 1;
    return {clamp_into(left, width, area.left, area.width),
            clamp_into(top, height, area.top, area.height), width, height};
}

}  // namespace pastrel
