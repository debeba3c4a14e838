#include "tray/tray.h"

#include "forms/error.h"
#include "forms/text.h"
#include "tray/deliver.h"
#include "tray/menu.h"

namespace pastrel {

namespace {

// The tray's notifications arrive on a message of the program's own, never on mouse moves.
constexpr std::uint32_t tray_callback_message = 0x8000 + 1;

void send(program& p, tray_op op) {
    p.plat.tray({op, p.state.tray.icon, p.state.tray.tip});
}

}  // namespace

void add_tray_icon(program& p, const std::string& text) {
    tray_rec& t = p.state.tray;
    t.cb_size = 88;
    t.uid = 1;
    t.flags = 7;
    t.callback_message = tray_callback_message;
    t.icon = tray_picture::normal;
    t.tip = first_chars(text, tip_limit);
    send(p, tray_op::add);
    p.state.tray_added = true;
    p.state.tray_shown = t.icon;
}

void set_tray_icon(program& p, tray_picture icon) {
    tray_rec& t = p.state.tray;
    t.cb_size = 88;
    t.icon = icon;
    // The shell is only asked when the picture changes.
    if (!p.state.tray_added || p.state.tray_shown == icon)
        return;
    send(p, tray_op::modify);
    p.state.tray_shown = icon;
}

void remove_tray_icon(program& p) {
    if (!p.state.tray_added)
        return;
    send(p, tray_op::remove);
    p.state.tray_added = false;
}

void change_icon(program& p) {
    if (p.state.icon_countdown != 0) {
        --p.state.icon_countdown;
        set_tray_icon(p, tray_picture::alternate);
    } else {
        set_tray_icon(p, tray_picture::normal);
    }
}

void readd_tray_icon(program& p) {
    if (!p.state.tray_added)
        return;
    send(p, tray_op::add);
    p.state.tray_shown = p.state.tray.icon;
}

namespace {

// Clears tray_busy however the handling ends.
struct busy_guard {
    bool& busy;
    ~busy_guard() { busy = false; }
};

}  // namespace

void tray_notify(program& p, int code) {
    program_state& s = p.state;
    s.tray_msg = code;
    if (s.tray_busy)
        return;
    s.tray_busy = true;
    busy_guard guard{s.tray_busy};
    frmmain_form& f = p.frmmain;
    if (code == tray_left_down) {
        f.tim_clip.set_enabled(false);
        set_dates(p);
        fill_menu(p);
        menu_entry* chosen = p.plat.popup_menu(f.popup_entries());
        if (chosen && chosen->enabled() && !chosen->is_separator())
            chosen->click();
        resume_timer(p);
    } else if (code == tray_right_down) {
        f.set_visible(true);
    }
}

}  // namespace pastrel
