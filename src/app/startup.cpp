#include "app/startup.h"

#include <algorithm>
#include <functional>

#include "app/wiring.h"
#include "forms/error.h"
#include "forms/msgbox.h"
#include "forms/text.h"
#include "store/store.h"
#include "tray/menu.h"
#include "tray/tray.h"

namespace pastrel {

const char* const default_wavfile = "c:\\windows\\ding.wav";

namespace {

const char* const store_unwritable_message =
    "Pastrel cannot save its settings: the settings store does not accept changes.\n\n"
    "Your snippets and options work until Pastrel ends, but nothing you change now "
    "will be kept.";

// Reads a whole-number option; nothing when it is missing, not a number or out of range.
std::optional<long> read_choice(store_backend& store, const char* name, long highest) {
    try {
        long n = to_number(read_value(store, program_key, name));
        if (n >= 0 && n <= highest)
            return n;
    } catch (const run_error&) {
    }
    return std::nullopt;
}

// A repair write that the store refuses gets one more try.
bool write_twice(const std::function<bool()>& write) {
    return write() || write();
}

// Writes the default of a missing or damaged value, creating the keys first.
bool write_default(program& p, const char* name, const std::string& value) {
    return write_twice([&] {
        make_key(p.store, parent_key);
        make_key(p.store, program_key);
        return write_value(p.store, program_key, name, value);
    });
}

// Says once per run that the store does not keep changes.
void tell_store_unwritable(program& p) {
    program_state& s = p.state;
    if (!s.store_message_due || s.told_store_unwritable)
        return;
    s.store_message_due = false;
    s.told_store_unwritable = true;
    msg_box(p.plat, store_unwritable_message, mb_critical, "Varnock Pastrel");
}

}  // namespace

bool check_settings(program& p, list_box& which_list) {
    frmmain_form& f = p.frmmain;
    program_state& s = p.state;
    bool kept = true;

    // A damaged Number must not hide the items: it is recovered from the items themselves.
    // On a first run there are none, and it becomes "0".
    std::optional<int> number = stored_number(p.store);
    if (!number) {
        int top = std::max(recover_top_index(p.store), 0);
        number = top;
        kept = write_twice([&] { return write_top_index(p.store, top); }) && kept;
    }
    s.top_index = static_cast<int>(*number);

    s.row_index.clear();
    {
        store_run run(p.store);
        for (int i = 0; i <= s.top_index; ++i) {
            std::string caption = read_caption(p.store, i);
            if (!caption.empty() && char_count(caption) != read_capacity) {
                which_list.add_item(caption);
                s.row_index.push_back(i);
            }
        }
    }

    // Each damaged or missing option is rewritten alone, with its default.
    auto choice = [&](const char* name, long highest) {
        std::optional<long> v = read_choice(p.store, name, highest);
        if (v)
            return *v;
        kept = write_default(p, name, "0") && kept;
        return 0L;
    };

    f.chk_wav.set_value(static_cast<int>(choice("chk_wav", 1)));

    std::optional<std::string> wavfile = p.store.read(program_key, "wavfile");
    if (wavfile) {
        f.txt_wavfile.set_text(read_text(p.store, program_key, "wavfile"));
    } else {
        kept = write_default(p, "wavfile", default_wavfile) && kept;
        f.txt_wavfile.set_text(default_wavfile);
    }

    f.chk_value.set_value(static_cast<int>(choice("mon", 1)));
    long ldate = choice("ldate", 1);
    long sdate = choice("sdate", 5);
    s.ldate = std::to_string(ldate);
    s.sdate = std::to_string(sdate);

    // A missing chk_typeit means unchecked and is left missing.
    std::string t = trim(read_value(p.store, program_key, "chk_typeit"));
    long typeit = 0;
    if (!t.empty()) {
        std::optional<long> v = read_choice(p.store, "chk_typeit", 1);
        if (v)
            typeit = *v;
        else
            kept = write_default(p, "chk_typeit", "0") && kept;
    }
    f.chk_typeit.set_value(static_cast<int>(typeit));

    f.opt_ldate(static_cast<int>(ldate)).set_value(true);
    f.opt_sdate(static_cast<int>(sdate)).set_value(true);

    if (!kept && !s.told_store_unwritable) {
        s.store_message_due = true;
        // During start-up the message waits until the icon is in the tray.
        if (s.tray_added)
            tell_store_unwritable(p);
    }
    return kept;
}

void check_status(program& p) {
    frmmain_form& f = p.frmmain;
    p.state.tip_text = "Varnock Pastrel 2.0";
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
    // A second start ends here, before it touches the store or the tray.
    if (!p.plat.acquire_single_instance())
        return false;
    wire_handlers(p);
    p.plat.attach_form(p.frmmain);
    p.plat.attach_form(p.FrmAproposA);
    p.frmmain.is_loaded = true;
    p.state.clip_primed = false;
    check_settings(p, p.frmmain.lst_items);
    fill_menu(p);
    check_status(p);
    set_dates(p);
    tell_store_unwritable(p);
    return true;
}

namespace {

// Both ways out end the same way; the second one to run finds the work done.
void end_program(program& p) {
    if (p.state.ended)
        return;
    p.state.ended = true;
    remove_tray_icon(p);
    p.frmmain.tim_clip.set_enabled(false);
    p.frmmain.set_visible(false);
    p.frmmain.is_loaded = false;
    p.plat.quit();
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
    p.plat.on_tray_message = [&p](int code) { tray_notify(p, code); };
    p.plat.on_tray_recreated = [&p] { readd_tray_icon(p); };
    wire_delivery(p);
    wire_typing(p);
    wire_sound(p);
    wire_settings(p);
    wire_editing(p);
    wire_delete(p);
    wire_monitor(p);
    wire_about(p);
}

int run_program(platform& plat) {
    program p(plat);
    if (!frmmain_load(p))
        return 0;
    return plat.run();
}

}  // namespace pastrel
