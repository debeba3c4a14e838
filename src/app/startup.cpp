#include "app/startup.h"

#include <algorithm>
#include <functional>

#include "app/remote_command.h"
#include "command/request.h"
#include "forms/error.h"
#include "forms/msgbox.h"
#include "forms/text.h"
#include "monitor/monitor.h"
#include "settings/about.h"
#include "settings/delete.h"
#include "settings/exchange.h"
#include "settings/order.h"
#include "settings/settings.h"
#include "settings/sound.h"
#include "store/store.h"
#include "tray/deliver.h"
#include "tray/expander.h"
#include "tray/fill_in.h"
#include "tray/menu.h"
#include "tray/picker_window.h"
#include "tray/team.h"
#include "tray/tray.h"
#include "typing/typing.h"

namespace pastrel {

void check_status(program& p) {
    frmmain_form& f = p.frmmain;
    p.state.tip_text = application_title;
    add_tray_icon(p, p.state.tip_text);
    f.set_visible(false);
    for (control* c :
         std::initializer_list<control*>{&f.chk_wav, &f.cmd_wav, &f.cmd_play, &f.txt_wavfile,
                                         &f.chk_value, &f.mnu_date, &f.mnu_sdate})
        c->set_enabled(true);
    f.tim_clip.set_enabled(f.chk_value.checked() || f.chk_typeit.checked());
    f.cmd_apply.set_enabled(false);
}

bool frmmain_load(program& p) {
    // A second start ends here, before it touches the store or the tray, with the settings
    // window of the one that runs shown in front.
    if (!p.sys.acquire_single_instance()) {
        command settings;
        settings.kind = command_kind::settings;
        reply ignored;
        p.sys.send_to_running(settings, ignored);
        return false;
    }
    wire_handlers(p);
    // Commands come in once the program is the one that runs; they are answered from the
    // event loop, after the start.
    p.sys.open_command_channel();
    p.ui.attach_form(p.frmmain);
    p.ui.attach_form(p.FrmAproposA);
    p.ui.attach_form(p.frmpicker);
    p.frmpicker.set_visible(false);
    p.ui.attach_form(p.frmfill);
    p.frmfill.set_visible(false);
    p.frmmain.is_loaded = true;
    p.state.clip_primed = false;
    check_settings(p, p.frmmain.lst_items);
    fill_menu(p);
    check_status(p);
    set_dates(p);
    if (p.state.store_message_due)
        tell_once_docked(p, [&p] { tell_store_unwritable(p); });
    // After the icon is in the tray, so that a hotkey another program holds is reported
    // with the program already there.
    p.state.hotkey_ready = true;
    start_hotkey(p);
    apply_expansion(p);
    // Read in the background: a team file on a slow share never holds up the start.
    apply_team_file(p);
    return true;
}

namespace {

// Both ways out end the same way; the second one to run finds the work done.
void end_program(program& p) {
    if (p.state.ended)
        return;
    p.state.ended = true;
    store_kept_copies_at_exit(p);
    remove_tray_icon(p);
    stop_expansion(p);
    p.frmmain.tim_clip.set_enabled(false);
    p.frmmain.set_visible(false);
    p.frmmain.is_loaded = false;
    p.sys.quit();
}

}  // namespace

void mnu_exit_click(program& p) {
    end_program(p);
}

void frmmain_unload(program& p) {
    end_program(p);
}

void wire_handlers(program& p) {
    frmmain_form& f = p.frmmain;
    f.mnu_exit.on_click = [&p] { mnu_exit_click(p); };
    f.on_unload = [&p] { frmmain_unload(p); };
    p.ui.on_tray_click = [&p](tray_click click) { tray_notify(p, click); };
    p.ui.on_tray_recreated = [&p] { readd_tray_icon(p); };
    p.sys.on_store_written = [&p] { store_changed(p); };
    p.sys.on_exit_requested = [&p] { mnu_exit_click(p); };
    wire_delivery(p);
    wire_picker(p);
    wire_fill_in(p);
    wire_exchange(p);
    wire_team(p);
    wire_typing(p);
    wire_sound(p);
    wire_settings(p);
    wire_editing(p);
    wire_delete(p);
    wire_order(p);
    wire_monitor(p);
    wire_expander(p);
    wire_about(p);
    wire_remote_commands(p);
}

int run_program(platform& plat) {
    program p(plat);
    if (!frmmain_load(p))
        return 0;
    return p.sys.run();
}

}  // namespace pastrel
