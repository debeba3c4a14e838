#include "tray/tray.h"

#include "forms/error.h"
#include "forms/text.h"
#include "forms/view_rules.h"
#include "monitor/monitor.h"
#include "tray/deliver.h"
#include "tray/menu.h"
#include "tray/team.h"

namespace pastrel {

namespace {

// How long a tray host may take to dock and draw a new icon.
constexpr int icon_docking_ms = 1000;
// How long after a write to the store the popup is built ahead: long enough for the few
// writes of one commit to come together, short against the time to the next click.
constexpr int prepare_delay_ms = 5;

bool send(program& p, tray_op op) {
    return p.plat.tray({op, p.state.tray.icon, p.state.tray.tip});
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
    p.plat.run_later(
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

namespace {

// Clears tray_busy however the handling ends.
struct busy_guard {
    bool& busy;
    ~busy_guard() { busy = false; }
};

}  // namespace

void tray_notify(program& p, tray_click click) {
    program_state& s = p.state;
    if (s.tray_busy)
        return;
    s.tray_busy = true;
    busy_guard guard{s.tray_busy};
    frmmain_form& f = p.frmmain;
    if (click == tray_click::left_down) {
        // Copies the store refused before go into this menu if it takes them now.
        if (f.tim_clip.enabled())
            store_kept_copies(p);
        f.tim_clip.set_enabled(false);
        set_dates(p);
        fill_menu(p);
        // A team file on a share whose changes the system does not report is looked at
        // again for the next popup; this one shows the last good copy at once.
        look_at_team_file(p);
        std::vector<menu_entry*> shown;
        std::vector<popup_item> items = popup_items(f.popup_entries(), shown);
        // The backend shows what it laid out ahead only when these entries are the same.
        int line = p.plat.popup_menu(items);
        menu_entry* chosen =
            line >= 0 && line < static_cast<int>(shown.size()) ? shown[line] : nullptr;
        if (chosen && chosen->enabled() && !chosen->is_separator())
            chosen->click();
        resume_timer(p);
        tell_team_problem(p);
    } else if (click == tray_click::right_down) {
        f.set_visible(true);
    }
}

void store_changed(program& p) {
    if (p.state.popup_prepare_due)
        return;
    p.state.popup_prepare_due = true;
    p.plat.run_later(
        [&p] {
            p.state.popup_prepare_due = false;
            prepare_popup(p);
        },
        prepare_delay_ms);
}

// The same build a click makes, earlier: the click still asks the store whether anything
// changed since, and builds again when it did, so a build ahead never shows a stale entry.
// Not while the popup is open, keys are being sent or a window of the program shows the
// list: the build changes item_table, which those read.
void prepare_popup(program& p) {
    program_state& s = p.state;
    frmmain_form& f = p.frmmain;
    if (s.tray_busy || s.sending_keys || s.ended || !f.is_loaded || f.visible() ||
        p.FrmAproposA.visible() || p.frmpicker.visible())
        return;
    set_dates(p);
    fill_menu(p);
    std::vector<menu_entry*> shown;
    p.plat.prepare_popup(popup_items(f.popup_entries(), shown));
}

}  // namespace pastrel
