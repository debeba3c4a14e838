#include "forms/control.h"

#include "forms/error.h"
#include "forms/text.h"

namespace pastrel {

control::control(form* owner, control_kind kind, std::string name, int index)
    : owner_(owner), kind_(kind), name_(std::move(name)), index_(index) {}

std::string control::full_name() const {
    if (index_ < 0)
        return name_;
    return name_ + "(" + std::to_string(index_) + ")";
}

void control::notify(prop p) {
    if (owner_)
        owner_->tell(*this, p);
}

std::string mnemonic_text(const control& c) {
    if (c.access_key)
        return c.caption();
    std::string out;
    out.reserve(c.caption().size());
    for (char ch : c.caption()) {
        out += ch;
        if (ch == '&')
            out += '&';
    }
    return out;
}

void control::set_caption(const std::string& caption) {
    if (caption_ == caption)
        return;
    caption_ = caption;
    notify(prop::caption);
}

void control::set_enabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    notify(prop::enabled);
    enabled_changed();
}

void control::set_visible(bool visible) {
    if (visible_ == visible)
        return;
    visible_ = visible;
    notify(prop::visible);
}

void control::set_geometry(const twips_rect& r) {
    geometry_ = r;
    notify(prop::geometry);
}

void control::place(control* parent, int tab_page, int tab_index) {
    parent_ = parent;
    tab_page_ = tab_page;
    tab_index_ = tab_index;
}

void control::set_focus() {
    notify(prop::focus);
}

void control::click() {
    if (on_click)
        on_click();
}

void check_box::set_value(int value) {
    if (value_ == value)
        return;
    value_ = value;
    notify(prop::value);
    click();
}

void option_button::set_value(bool on) {
    if (value_ == on)
        return;
    value_ = on;
    if (on && owner()) {
        for (const auto& c : owner()->controls()) {
            if (c.get() == this || c->kind() != control_kind::option_button ||
                c->parent() != parent())
                continue;
            auto& other = static_cast<option_button&>(*c);
            if (other.value_) {
                other.value_ = false;
                other.notify(prop::value);
            }
        }
    }
    notify(prop::value);
    if (on)
        click();
}

void text_box::set_text(const std::string& text) {
    std::string t = max_length ? first_chars(text, max_length) : text;
    if (t == text_)
        return;
    text_ = std::move(t);
    notify(prop::text);
    if (on_change)
        on_change();
}

void text_box::enter_text(const std::string& text) {
    std::string t = max_length ? first_chars(text, max_length) : text;
    if (t != text_) {
        set_text(t);
        return;
    }
    if (on_change)
        on_change();
}

const std::string& list_box::list(int row) const {
    if (row < 0 || row >= list_count())
        raise(381, "Invalid property array index");
    return rows_[row];
}

void list_box::add_item(const std::string& text) {
    rows_.push_back(text);
    notify(prop::rows);
}

void list_box::add_items(const std::vector<std::string>& texts) {
    if (texts.empty())
        return;
    rows_.insert(rows_.end(), texts.begin(), texts.end());
    notify(prop::rows);
}

void list_box::set_rows(std::vector<std::string> rows, std::vector<std::string> details) {
    rows_ = std::move(rows);
    details_ = std::move(details);
    list_index_ = -1;
    notify(prop::rows);
    notify(prop::selection);
}

void list_box::set_details(std::vector<std::string> details) {
    details_ = std::move(details);
    notify(prop::rows);
}

void list_box::dbl_click() {
    if (enabled() && on_dbl_click)
        on_dbl_click();
}

void list_box::move_key(int step) {
    if (enabled() && on_move_key)
        on_move_key(step);
}

void list_box::clear() {
    details_.clear();
    rows_.clear();
    list_index_ = -1;
    notify(prop::rows);
    notify(prop::selection);
}

void list_box::set_list_index(int row) {
    if (row < -1 || row >= list_count())
        raise(380, "Invalid property value");
    if (row == list_index_)
        return;
    list_index_ = row;
    notify(prop::selection);
    click();
}

void timer::tick() {
    if (enabled() && on_timer)
        on_timer();
}

void timer::set_needs_ticks(bool needs) {
    if (needs_ticks_ == needs)
        return;
    needs_ticks_ = needs;
    notify(prop::ticks);
}

void timer::enabled_changed() {
    if (on_enabled_change)
        on_enabled_change();
}

void tab_control::set_current_tab(int tab) {
    if (tab < 0 || tab >= static_cast<int>(tabs.size()) || tab == current_)
        return;
    current_ = tab;
    notify(prop::tab);
}

void raise_no_element() {
    raise(err_no_element);
}

form::form(std::string name) : control(this, control_kind::form, std::move(name)) {
    set_visible(false);
}

form::~form() = default;

control* form::find(const std::string& name, int index) const {
    for (const auto& c : controls_) {
        if (c->name() == name && c->index() == index)
            return c.get();
    }
    return nullptr;
}

void form::close_by_user() {
    if (!query_unload(unload_by_user))
        return;
    if (on_unload)
        on_unload();
    else
        set_visible(false);
}

void form::deactivate() {
    if (on_deactivate)
        on_deactivate();
}

bool form::query_unload(int mode) {
    bool cancel = false;
    if (on_query_unload)
        on_query_unload(cancel, mode);
    return !cancel;
}

}  // namespace pastrel
