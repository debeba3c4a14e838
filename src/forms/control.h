#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pastrel {

enum class control_kind {
    form,
    tab_control,
    button,
    check_box,
    option_button,
    text_box,
    list_box,
    frame,
    label,
    image,
    timer,
    menu_entry,
    common_dialog,
};

// Keys that move through a list or confirm, which a text box can hand to its form before
// it takes them itself.
enum class special_key { up, down, page_up, page_down, home, end, enter, escape };

// The property of a control that changed, as told to the backend that draws it.
enum class prop {
    caption,
    text,
    value,
    enabled,
    visible,
    rows,
    selection,
    geometry,
    tab,
    focus,
    ticks
};

struct twips_rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class control;
class form;

// A backend's view of a form: told of every property change so it can mirror it on its
// native widgets. A view never runs handlers; a user's action goes through the setters.
class form_view {
  public:
    virtual ~form_view() = default;
    virtual void changed(control& c, prop p) = 0;
};

class control {
  public:
    control(form* owner, control_kind kind, std::string name, int index = -1);
    virtual ~control() = default;
    control(const control&) = delete;
    control& operator=(const control&) = delete;

    form* owner() const { return owner_; }
    control_kind kind() const { return kind_; }
    const std::string& name() const { return name_; }
    int index() const { return index_; }
    // "opt_ldate(1)" for an element of a control array, the plain name otherwise.
    std::string full_name() const;

    const std::string& caption() const { return caption_; }
    void set_caption(const std::string& caption);
    // The caption's "&" marks its access key ("&Apply"): set for design captions that have
    // one. In every other caption, a stored snippet's or a date, "&" is an ampersand.
    bool access_key = false;
    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    bool visible() const { return visible_; }
    void set_visible(bool visible);
    const twips_rect& geometry() const { return geometry_; }
    void set_geometry(const twips_rect& r);

    // Layout: the frame or tab control this control sits in, the tab page (-1 off any tab)
    // and its place in the Tab key order (-1 when it takes no focus).
    control* parent() const { return parent_; }
    int tab_page() const { return tab_page_; }
    int tab_index() const { return tab_index_; }
    void place(control* parent, int tab_page, int tab_index);

    // Asks the backend to move the keyboard focus here.
    void set_focus();

    // A click, by the user or by code; runs the click handler.
    void click();
    std::function<void()> on_click;

  protected:
    void notify(prop p);
    // Runs after the enabled state changed and the view was told.
    virtual void enabled_changed() {}

  private:
    form* owner_;
    control_kind kind_;
    std::string name_;
    int index_;
    std::string caption_;
    bool enabled_ = true;
    bool visible_ = true;
    twips_rect geometry_;
    control* parent_ = nullptr;
    int tab_page_ = -1;
    int tab_index_ = -1;
};

class button : public control {
  public:
    button(form* owner, std::string name, int index = -1)
        : control(owner, control_kind::button, std::move(name), index) {}
    bool is_default = false;  // Enter presses it
};

class label : public control {
  public:
    label(form* owner, std::string name, int index = -1)
        : control(owner, control_kind::label, std::move(name), index) {}
    bool bold = false;
};

class frame : public control {
  public:
    frame(form* owner, std::string name, int index = -1)
        : control(owner, control_kind::frame, std::move(name), index) {}
};

class image : public control {
  public:
    image(form* owner, std::string name, int index = -1)
        : control(owner, control_kind::image, std::move(name), index) {}
};

class common_dialog : public control {
  public:
    common_dialog(form* owner, std::string name)
        : control(owner, control_kind::common_dialog, std::move(name)) {}
    std::string filter;
    std::string dialog_title;
    std::string filename;
};

class check_box : public control {
  public:
    check_box(form* owner, std::string name, int index = -1)
        : control(owner, control_kind::check_box, std::move(name), index) {}
    int value() const { return value_; }
    bool checked() const { return value_ != 0; }
    // Setting a new value runs the click handler, as a user's click would.
    void set_value(int value);

  private:
    int value_ = 0;
};

class option_button : public control {
  public:
    option_button(form* owner, std::string name, int index = -1)
        : control(owner, control_kind::option_button, std::move(name), index) {}
    bool value() const { return value_; }
    // Turning an option on turns off the others of its group (same parent) and runs its
    // click handler; turning it off only clears it.
    void set_value(bool on);

  private:
    bool value_ = false;
};

class text_box : public control {
  public:
    text_box(form* owner, std::string name, int index = -1)
        : control(owner, control_kind::text_box, std::move(name), index) {}
    const std::string& text() const { return text_; }
    // A different text runs the change handler. Texts longer than max_length are cut.
    void set_text(const std::string& text);
    // The user entered `text` in a hotkey field: as set_text, and the change handler runs
    // also for the text the box holds already, since entering it again asks for it again.
    void enter_text(const std::string& text);
    std::function<void()> on_change;
    // Runs before a typed character reaches the box; setting it to 0 discards the key.
    std::function<void(char32_t& key)> on_key_press;
    // Runs for a special key before the box takes it; true when it was handled there.
    std::function<bool(special_key key)> on_special_key;
    // Drawn as a key combination field: a click, then the keys pressed, set the text to the
    // combination ("Ctrl+Shift+Insert").
    bool hotkey_field = false;
    std::size_t max_length = 0;  // characters; 0 is no limit
    bool multi_line = false;
    bool read_only_look = false;  // borderless, centred, grey: a field to read, not to edit
    // Its whole text is selected whenever the box takes the focus, so typing replaces it.
    bool select_on_focus = false;

  private:
    std::string text_;
};

class list_box : public control {
  public:
    list_box(form* owner, std::string name, int index = -1)
        : control(owner, control_kind::list_box, std::move(name), index) {}
    int list_count() const { return static_cast<int>(rows_.size()); }
    const std::string& list(int row) const;  // raises error 381 past the last row
    const std::vector<std::string>& rows() const { return rows_; }
    void add_item(const std::string& text);
    // Appends the rows at the end, with one change told to the view however many they are;
    // the selection stays.
    void add_items(const std::vector<std::string>& texts);
    void clear();  // removes every row and the selection, without running the handler
    // Replaces every row (and their details) at once, with no row selected and without
    // running the handler.
    void set_rows(std::vector<std::string> rows, std::vector<std::string> details = {});
    int list_index() const { return list_index_; }
    // Selecting another row (or none, -1) runs the click handler.
    void set_list_index(int row);
    // A second, dimmed column beside each row's text (the start of a snippet's text); rows
    // without one show none.
    const std::vector<std::string>& details() const { return details_; }
    void set_details(std::vector<std::string> details);
    // A double click on a row, by the user; runs the double-click handler.
    void dbl_click();
    std::function<void()> on_dbl_click;
    // Ctrl+Up (step -1) or Ctrl+Down (step +1) pressed in the list by the user; runs the
    // move handler.
    void move_key(int step);
    std::function<void(int step)> on_move_key;

  private:
    std::vector<std::string> rows_;
    std::vector<std::string> details_;
    int list_index_ = -1;
};

class timer : public control {
  public:
    timer(form* owner, std::string name) : control(owner, control_kind::timer, std::move(name)) {
        set_enabled(false);
    }
    int interval = 0;  // milliseconds
    // One period has passed; runs the timer handler if the timer is enabled.
    void tick();
    std::function<void()> on_timer;
    // Runs after the timer is switched on or off.
    std::function<void()> on_enabled_change;
    // A backend runs its native timer only while the timer is enabled and needs ticks. A
    // handler whose work comes from other events turns this off while it has nothing to do.
    bool needs_ticks() const { return needs_ticks_; }
    void set_needs_ticks(bool needs);  // tells the view prop::ticks

  protected:
    void enabled_changed() override;

  private:
    bool needs_ticks_ = true;
};

class tab_control : public control {
  public:
    tab_control(form* owner, std::string name)
        : control(owner, control_kind::tab_control, std::move(name)) {}
    std::vector<std::string> tabs;
    std::string tab_font = "MS Sans Serif";
    double tab_font_points = 8.25;
    int current_tab() const { return current_; }
    void set_current_tab(int tab);

  private:
    int current_ = 0;
};

class menu_entry : public control {
  public:
    menu_entry(form* owner, std::string name, int index = -1)
        : control(owner, control_kind::menu_entry, std::move(name), index) {}
    bool is_separator() const { return !literal_caption && caption() == "-"; }
    bool is_default = false;  // shown bold
    // A caption of "-" is shown as text, not as a separator.
    bool literal_caption = false;
};

// Controls that share one name and are told apart by an index. Touching an index that has
// no control raises error 340.
template <typename T>
class control_array {
  public:
    T& operator()(int index) const;
    bool exists(int index) const { return items_.count(index) != 0; }
    void add(int index, T* item) { items_[index] = item; }
    const std::map<int, T*>& items() const { return items_; }

  private:
    std::map<int, T*> items_;
};

[[noreturn]] void raise_no_element();

// The caption in the form menus and buttons take, where "&" marks an access key and "&&"
// shows one ampersand: each "&" doubled, unless the caption has an access key.
std::string mnemonic_text(const control& c);

template <typename T>
T& control_array<T>::operator()(int index) const {
    auto it = items_.find(index);
    if (it == items_.end())
        raise_no_element();
    return *it->second;
}

// A window: owns its controls and tells its view about every change.
class form : public control {
  public:
    explicit form(std::string name);
    ~form() override;

    template <typename T, typename... Args>
    T& create(Args&&... args) {
        auto c = std::make_unique<T>(this, std::forward<Args>(args)...);
        T& ref = *c;
        controls_.push_back(std::move(c));
        return ref;
    }
    const std::vector<std::unique_ptr<control>>& controls() const { return controls_; }
    control* find(const std::string& name, int index = -1) const;

    void set_view(form_view* view) { view_ = view; }
    form_view* view() const { return view_; }
    void tell(control& c, prop p) {
        if (view_)
            view_->changed(c, p);
    }

    // Client area size and position on the screen, in twips.
    int client_width = 0;
    int client_height = 0;
    bool fixed_border = true;
    bool dialog_border = false;
    bool show_in_taskbar = false;
    bool is_loaded = false;

    // Unload modes told to the query handler.
    static constexpr int unload_by_user = 0;
    static constexpr int unload_by_code = 1;
    // Asks the query handler; returns false when it refused the unload.
    bool query_unload(int mode);
    std::function<void(bool& cancel, int mode)> on_query_unload;
    // The user closed the window (close box, Close in the system menu, Alt+F4): the query
    // handler may refuse; otherwise the unload handler runs, or the window is only hidden.
    void close_by_user();
    std::function<void()> on_load;
    std::function<void()> on_unload;
    // The window opens at the mouse pointer, kept on the pointer's screen, instead of its
    // design position.
    bool at_pointer = false;
    // The window lost the keyboard focus to another window (the user clicked elsewhere).
    void deactivate();
    std::function<void()> on_deactivate;

  private:
    std::vector<std::unique_ptr<control>> controls_;
    form_view* view_ = nullptr;
};

}  // namespace pastrel
