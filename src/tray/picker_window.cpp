#include "tray/picker_window.h"

#include "forms/msgbox.h"
#include "forms/text.h"
#include "monitor/monitor.h"
#include "picker/hotkey.h"
#include "tray/deliver.h"
#include "tray/menu.h"
#include "tray/team.h"
#include "tray/tray.h"

namespace pastrel {

const char* const hotkey_taken_message =
    "Pastrel cannot open its snippet picker with %s: another program already uses that key. "
    "Pastrel keeps running in the tray; choose another key on the Keyboard tab of the "
    "settings window.";

namespace {

constexpr int long_date_row = -1;
constexpr int short_date_row = -2;
// Team snippet k is the row of source first_team_row - k.
constexpr int first_team_row = -3;
// What follows a team snippet's caption in the list, to tell it from the user's own.
const char* const team_mark = " (team)";
// Characters of a snippet's text shown beside its caption.
constexpr std::size_t detail_length = 60;

// The start of a text on one line, for the dimmed column.
std::string detail_of(const std::string& text) {
    std::string line;
    for (char c : first_chars(text, detail_length)) {
        if (c == '\r' || c == '\n' || c == '\t') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else {
            line += c;
        }
    }
    return line;
}

void show_rows(program& p) {
    picker_form& w = p.frmpicker;
    const picker_list& list = *p.state.picker;
    std::vector<std::string> rows, details;
    rows.reserve(list.shown().size());
    details.reserve(list.shown().size());
    for (int i : list.shown()) {
        const picker_row& r = list.filter().rows()[static_cast<std::size_t>(i)];
        rows.push_back(r.source <= first_team_row ? r.caption + team_mark : r.caption);
        details.push_back(detail_of(r.text));
    }
    w.lst_picker.set_rows(std::move(rows), std::move(details));
    if (list.selected() >= 0)
        w.lst_picker.set_list_index(list.selected());
}

void hide_picker(program& p) {
    p.frmpicker.set_visible(false);
    p.state.picker.reset();
    p.frmpicker.lst_picker.clear();
}

}  // namespace

void open_picker(program& p) {
    picker_form& w = p.frmpicker;
    program_state& s = p.state;
    if (w.visible()) {
        w.txt_search.set_focus();
        return;
    }
    // The window in front now is where the text goes; the program's own windows and the
    // shell are not, and then the one the monitor last saw is.
    window_handle front = p.desk.foreground_window();
    s.picker_target = front && !p.desk.is_shell_or_own(front) ? front : s.last_window;
    pause_monitor(p);
    set_dates(p);
    fill_menu(p);
    look_at_team_file(p);

    std::vector<picker_row> rows;
    for (int i = 0; i < static_cast<int>(s.item_table.size()); ++i) {
        const item_rec& item = s.item_table[static_cast<std::size_t>(i)];
        if (!item.caption.empty() && item.caption != "-")
            rows.push_back({item.caption, item.text, i});
    }
    const std::vector<snippet>& team = s.team.shown;
    for (int k = 0; k < static_cast<int>(team.size()); ++k)
        rows.push_back({team[static_cast<std::size_t>(k)].caption,
                        team[static_cast<std::size_t>(k)].text, first_team_row - k});
    frmmain_form& f = p.frmmain;
    rows.push_back({f.mnu_date.caption(), std::string(), long_date_row});
    rows.push_back({f.mnu_sdate.caption(), std::string(), short_date_row});
    s.picker = std::make_unique<picker_list>(std::move(rows));

    w.txt_search.set_text("");
    show_rows(p);
    w.set_visible(true);
    w.txt_search.set_focus();
}

void txt_search_change(program& p) {
    if (!p.state.picker)
        return;
    p.state.picker->set_query(p.frmpicker.txt_search.text());
    show_rows(p);
}

bool txt_search_special_key(program& p, special_key key) {
    if (!p.state.picker)
        return false;
    static const picker_key keys[] = {picker_key::up,        picker_key::down,  picker_key::page_up,
                                      picker_key::page_down, picker_key::home,  picker_key::end,
                                      picker_key::enter,     picker_key::escape};
    picker_list& list = *p.state.picker;
    switch (list.key(keys[static_cast<int>(key)])) {
        case picker_list::outcome::deliver:
            deliver_picked(p);
            break;
        case picker_list::outcome::close:
            close_picker(p);
            break;
        case picker_list::outcome::none:
            if (list.selected() >= 0)
                p.frmpicker.lst_picker.set_list_index(list.selected());
            break;
    }
    return true;
}

void deliver_picked(program& p) {
    program_state& s = p.state;
    if (!s.picker)
        return;
    // A row the user clicked counts as the selected one.
    int row = p.frmpicker.lst_picker.list_index();
    if (row >= 0)
        s.picker->select(row);
    std::optional<int> chosen = s.picker->chosen();
    if (!chosen) {
        close_picker(p);
        return;
    }
    int source = s.picker->filter().rows()[static_cast<std::size_t>(*chosen)].source;
    // Hidden first, so that the keys reach the target; the timer comes back only once the
    // delivery is done, as after a choice from the menu.
    hide_picker(p);
    s.last_window = s.picker_target;
    if (source == long_date_row)
        mnu_date_click(p);
    else if (source == short_date_row)
        mnu_sdate_click(p);
    else if (source <= first_team_row)
        mnu_team_click(p, first_team_row - source);
    else
        mnu_items_click(p, source);
    resume_timer(p);
    tell_team_problem(p);
}

void close_picker(program& p) {
    hide_picker(p);
    resume_timer(p);
    tell_team_problem(p);
}

namespace {

// Listens for the Keyboard tab's combination; the name of the one another program holds,
// when it is the first time in a row it was refused, else empty.
std::string listen_for_hotkey(program& p) {
    frmmain_form& f = p.frmmain;
    std::optional<hotkey> key;
    if (f.chk_hotkey.checked())
        key = parse_hotkey(f.txt_hotkey.text());
    if (p.desk.set_hotkey(key) || !key) {
        p.state.told_hotkey_taken.clear();
        return std::string();
    }
    std::string name = hotkey_text(*key);
    if (p.state.told_hotkey_taken == name)
        return std::string();
    p.state.told_hotkey_taken = name;
    return name;
}

void tell_hotkey_taken(program& p, const std::string& name) {
    std::string message = hotkey_taken_message;
    message.replace(message.find("%s"), 2, name);
    msg_box(p.ui, message, mb_information, "Varnock Pastrel");
}

}  // namespace

void apply_hotkey(program& p) {
    std::string taken = listen_for_hotkey(p);
    if (!taken.empty())
        tell_hotkey_taken(p, taken);
}

// The message waits until the tray host has docked the icon.
void start_hotkey(program& p) {
    std::string taken = listen_for_hotkey(p);
    if (!taken.empty())
        tell_once_docked(p, [&p, taken] { tell_hotkey_taken(p, taken); });
}

// The check box and the key field are live settings, like the others of the window: the
// hotkey changes at once, and Apply keeps it.
void chk_hotkey_click(program& p) {
    p.frmmain.cmd_apply.set_enabled(true);
    if (p.state.hotkey_ready)
        apply_hotkey(p);
}

// An empty field switches the hotkey off, as the check box does; a combination entered
// again is asked for again (another program may have let it go).
void txt_hotkey_change(program& p) {
    const std::string& text = p.frmmain.txt_hotkey.text();
    if (!text.empty() && !parse_hotkey(text))
        return;
    p.frmmain.cmd_apply.set_enabled(true);
    if (p.state.hotkey_ready)
        apply_hotkey(p);
}

void wire_picker(program& p) {
    picker_form& w = p.frmpicker;
    w.txt_search.on_change = [&p] { txt_search_change(p); };
    w.txt_search.on_special_key = [&p](special_key k) { return txt_search_special_key(p, k); };
    w.lst_picker.on_dbl_click = [&p] { deliver_picked(p); };
    w.on_deactivate = [&p] {
        if (p.frmpicker.visible())
            close_picker(p);
    };
    // Closing it with its close box only hides it.
    w.on_query_unload = [&p](bool& cancel, int) {
        cancel = true;
        close_picker(p);
    };
    p.desk.on_hotkey = [&p] { open_picker(p); };
    p.frmmain.chk_hotkey.on_click = [&p] { chk_hotkey_click(p); };
    p.frmmain.txt_hotkey.on_change = [&p] { txt_hotkey_change(p); };
}

}  // namespace pastrel
