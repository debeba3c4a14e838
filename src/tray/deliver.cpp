#include "tray/deliver.h"

#include "forms/error.h"
#include "forms/msgbox.h"
#include "forms/text.h"
#include "monitor/monitor.h"
#include "tray/fill_in.h"
#include "tray/paste.h"
#include "typing/typing.h"

namespace pastrel {

const char* const desktop_message =
    "You can't Type-it text to the desktop. you text has been copied into your clipboard";
const char* const refused_message =
    "Pastrel could not type the text into that window: the window does not accept typing "
    "from other programs (it may run with higher rights), or the keyboard has no key for a "
    "character of the text. The text has been copied into your clipboard instead.";

const char* const window_gone_message =
    "Pastrel could not type the text: the window you were in has been closed, and no other "
    "window is there to take it. The text has been copied into your clipboard instead.";

const char* const clipboard_busy_message =
    "Pastrel could not put the text on the clipboard: another program keeps the clipboard "
    "open. Nothing was delivered; please try again in a moment.";

namespace {

const char* const message_title = "Varnock Pastrel";

// Puts the text on the clipboard; when another program keeps the clipboard, says so.
bool copy_or_tell(clipboard& clip, user_interface& ui, const std::string& text) {
    if (clip.set_text(text))
        return true;
    msg_box(ui, clipboard_busy_message, mb_critical, message_title);
    return false;
}

// Nothing can take typed keys: the remembered window was closed since it was seen (whatever
// has the focus now is not where the user meant the text to go), or no window was
// remembered and only the tray, the taskbar or this program's own windows are in front.
bool nothing_to_type_into(desktop& desk, window_handle target) {
    if (target)
        return !desk.window_exists(target);
    window_handle front = desk.foreground_window();
    return front && desk.is_shell_or_own(front) && !desk.is_desktop(front);
}

// Types into the window with the focus and leaves the caret `caret_back` keys before the
// end; a window that refuses injected keys gets the text on the clipboard instead, with a
// word why.
bool type_or_copy(program& p, const std::string& text, std::size_t caret_back) {
    return type_text(p, text, caret_back) || copy_refused_text(p, text);
}

// Pastes into the window with the focus. A clipboard that another program keeps open, or
// whose content could not be kept, has not been touched, so the text is typed instead. A
// paste that the window did not take is not typed after all: the window may still read the
// clipboard late, and the text would then arrive twice; the user is told instead and can
// try again.
bool paste_or_type(program& p, const std::string& text, std::size_t caret_back) {
    switch (paste_text(p.clip, p.ui, text)) {
        case paste_result::pasted:
            return true;
        case paste_result::not_placed:
            return type_or_copy(p, text, caret_back);
        case paste_result::not_taken:
            break;
    }
    msg_box(p.ui, paste_unread_message, mb_critical, message_title);
    return false;
}

// Types or pastes into the remembered window, or puts the text on the clipboard where typing
// cannot reach: Type It off, the desktop, no window to type into, or a window that refuses
// injected keys. Long texts are
// pasted when Paste It asks for it, with the clipboard given back afterwards. Only typed keys
// take the caret back to a template's {{cursor}}; a paste or the clipboard leaves it at the
// end. The sound follows a delivery that reached the window or the clipboard, never one
// that failed.
void deliver(program& p, const std::string& text, std::size_t caret_back = 0) {
    frmmain_form& f = p.frmmain;
    window_handle target = p.state.last_window;
    bool delivered = true;
    if (!f.chk_typeit.checked()) {
        delivered = copy_or_tell(p.clip, p.ui, text);
    } else if (nothing_to_type_into(p.desk, target)) {
        msg_box(p.ui, window_gone_message, mb_critical, message_title);
        delivered = copy_or_tell(p.clip, p.ui, text);
    } else if (!p.desk.is_desktop(target)) {
        // Without a remembered window the keys go to whichever window has the focus; a
        // window that cannot be brought forward is typed into the same way.
        if (target)
            p.desk.bring_to_front(target);
        delivered = paste_wanted(p, text) ? paste_or_type(p, text, caret_back)
                                          : type_or_copy(p, text, caret_back);
    } else {
        msg_box(p.ui, desktop_message, mb_critical, message_title);
        delivered = copy_or_tell(p.clip, p.ui, text);
    }
    if (delivered)
        sound_rule(p);
}

}  // namespace

// The user learns where the text went, so the clipboard never changes behind their back.
bool copy_refused_text(program& p, const std::string& text) {
    if (!copy_or_tell(p.clip, p.ui, text))
        return false;
    msg_box(p.ui, refused_message, mb_critical, message_title);
    return true;
}

// The path is used exactly as the box holds it, applied or not. The backend plays it
// asynchronously and stays silent when the file cannot be played.
void play_sound_file(program& p) {
    const std::string& path = p.frmmain.txt_wavfile.text();
    if (path.empty())
        return;
    p.sys.play_sound(path);
}

void sound_rule(program& p) {
    if (p.frmmain.chk_wav.checked())
        play_sound_file(p);
}

// An index without an entry in item_table delivers nothing and plays nothing.
void mnu_items_click(program& p, int index) {
    const std::vector<item_rec>& table = p.state.item_table;
    if (index < 0 || index >= static_cast<int>(table.size()))
        return;
    const item_rec& item = table[static_cast<std::size_t>(index)];
    deliver_snippet(p, item.caption, item.text, item.fields);
}

// A snippet whose fields ask for values is delivered once the fill-in window has them, to
// the window that was the target when it was chosen; a failure during the delivery ends it
// without a message.
void deliver_snippet(program& p,
                     const std::string& caption,
                     const std::string& text,
                     bool fields) {
    try {
        fill_and_deliver(p, caption, text, fields, p.state.last_window,
                         [&p](const filled_text& filled) {
                             try {
                                 deliver(p, filled.text, filled.caret_back);
                             } catch (const run_error&) {
                             }
                         });
    } catch (const run_error&) {
    }
}

// The caption as set_dates last wrote it. A damaged choice is an error for the caller, as
// set_dates has raised it already while the popup was built.
void mnu_date_click(program& p) {
    deliver(p, p.frmmain.opt_ldate(static_cast<int>(to_number(p.state.ldate))).caption());
}

void mnu_sdate_click(program& p) {
    deliver(p, p.frmmain.opt_sdate(static_cast<int>(to_number(p.state.sdate))).caption());
}

// The box is loaded anew each time, so its Load handler runs before it shows.
void mnu_about_click(program& p) {
    about_form& a = p.FrmAproposA;
    pause_monitor(p);
    a.is_loaded = true;
    if (a.on_load)
        a.on_load();
    p.ui.run_modal(a);
    a.is_loaded = false;
}

void mnu_settings_click(program& p) {
    pause_monitor(p);
    p.frmmain.set_visible(true);
}

void resume_timer(program& p) {
    frmmain_form& f = p.frmmain;
    if (p.state.ended || f.visible() || p.FrmAproposA.visible() || p.frmpicker.visible() ||
        p.frmfill.visible())
        return;
    if (f.chk_value.checked() || f.chk_typeit.checked())
        f.tim_clip.set_enabled(true);
}

// The snippet entries are loaded while the menu is built, after this runs: each one is
// connected as it is loaded.
void wire_delivery(program& p) {
    frmmain_form& f = p.frmmain;
    auto connect = [&p](menu_entry& m) {
        int index = m.index();
        m.on_click = [&p, index] { mnu_items_click(p, index); };
    };
    for (const auto& [index, entry] : f.mnu_items.items())
        connect(*entry);
    f.on_menu_item_loaded = connect;
    f.mnu_date.on_click = [&p] { mnu_date_click(p); };
    f.mnu_sdate.on_click = [&p] { mnu_sdate_click(p); };
    f.mnu_about.on_click = [&p] { mnu_about_click(p); };
    f.mnu_settings.on_click = [&p] { mnu_settings_click(p); };
}

}  // namespace pastrel
