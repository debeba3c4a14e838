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

// How long after a write to the store the popup is built ahead: long enough for the few
// writes of one commit to come together, short against the time to the next click.
constexpr int prepare_delay_ms = 5;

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
        pause_monitor(p);
        set_dates(p);
        fill_menu(p);
        // A team file on a share whose changes the system does not report is looked at
        // again for the next popup; this one shows the last good copy at once.
        look_at_team_file(p);
        std::vector<menu_entry*> shown;
        std::vector<popup_item> items = popup_items(f.popup_entries(), shown);
        // The backend shows what it laid out ahead only when these entries are the same.
        int line = p.ui.popup_menu(items);
        menu_entry* chosen =
            line >= 0 && line < static_cast<int>(shown.size()) ? shown[line] : nullptr;
        if (chosen && chosen->enabled() && !chosen->is_separator())
            chosen->click();
        resume_timer(p);
        tell_team_problem(p);
    } else if (click == tray_click::right_down) {
        // The list shows the copies the store takes now; the monitor keeps watching.
        store_kept_copies(p);
        f.set_visible(true);
    }
}

void store_changed(program& p) {
    run_later_once(
        p.sys, p.state.popup_prepare_due, [&p] { prepare_popup(p); }, prepare_delay_ms);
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
    p.ui.prepare_popup(popup_items(f.popup_entries(), shown));
}

}  // namespace pastrel
