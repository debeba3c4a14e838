#include "icon/tray_icon.h"

#include "forms/text.h"

namespace pastrel {

namespace {

// How long a tray host may take to dock and draw a new icon.
constexpr int icon_docking_ms = 1000;

bool send(program& p, tray_op op) {
    return p.ui.tray({op, p.state.tray.icon, p.state.tray.tip});
}

// Asks the shell to add the icon as the record has it; the program goes on without one when
// the shell does not take it, and the next TaskbarCreated tries again.
void add_to_shell(program& p) {
    p.state.tray_in_shell = send(p, tray_op::add);
    if (p.state.tray_in_shell)
        p.state.tray_shown = p.state.tray.icon;
}

}  // namespace

// A box shown while the tray host is still docking the new icon leaves the icon blank and
// deaf to clicks for good (Wine's docked icon does so): start-up's messages wait for the
// event loop and a moment more, and the program is in the tray, usable, when they come.
// One timer runs them all, so that each box waits for the one before it.
void tell_once_docked(program& p, std::function<void()> tell) {
    std::vector<std::function<void()>>& due = p.state.told_once_docked;
    due.push_back(std::move(tell));
    if (due.size() > 1)
        return;
    p.sys.run_later(
        [&p] {
            std::vector<std::function<void()>> now;
            now.swap(p.state.told_once_docked);
            for (const std::function<void()>& f : now)
                f();
        },
        icon_docking_ms);
}

void add_tray_icon(program& p, const std::string& text) {
    tray_rec& t = p.state.tray;
    t.icon = tray_picture::normal;
    t.tip = first_chars(text, tip_limit);
    p.state.tray_added = true;
    add_to_shell(p);
}

void set_tray_icon(program& p, tray_picture icon) {
    p.state.tray.icon = icon;
    // The shell is only asked when the picture changes; a change it refused is asked again.
    if (!p.state.tray_added || !p.state.tray_in_shell || p.state.tray_shown == icon)
        return;
    if (send(p, tray_op::modify))
        p.state.tray_shown = icon;
}

void remove_tray_icon(program& p) {
    if (!p.state.tray_added)
        return;
    if (p.state.tray_in_shell)
        send(p, tray_op::remove);
    p.state.tray_added = false;
    p.state.tray_in_shell = false;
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
    add_to_shell(p);
}

}  // namespace pastrel
