#include "settings/settings.h"

#include "forms/msgbox.h"
#include "monitor/monitor.h"
#include "tray/deliver.h"
#include "tray/expander.h"
#include "tray/picker_window.h"
#include "tray/team.h"

namespace pastrel {

const char* const unsaved_question = "You have unsaved changes do you wish to save";

namespace {

// The Apply button's enabled state is the screen's only record of unsaved changes.
void mark_changed(program& p) {
    p.frmmain.cmd_apply.set_enabled(true);
}

// Apply ends clean only when the store took everything; a refused save has shown its
// message and leaves the changes marked as unsaved. With `with_edit` the selected snippet's
// edit in the boxes is stored too, as its Save button would store it.
bool apply(program& p, bool with_edit) {
    if (!(with_edit ? save_all_with_edit(p) : save_all(p)))
        return false;
    // After save_all, whose reload of the settings may have enabled Apply again.
    p.frmmain.cmd_apply.set_enabled(false);
    apply_team_file(p);
    // A combination another program let go of since is taken now.
    apply_hotkey(p);
    return true;
}

// The window is only hidden, so everything on it stays for the next showing. Monitoring
// and window sampling come back once it is out of the way.
void hide_window(program& p) {
    p.frmmain.set_visible(false);
    resume_timer(p);
}

}  // namespace

// Abbreviations are switched on or off as the box says once the user applies it.
void cmd_apply_click(program& p) {
    apply(p, false);
    apply_expansion(p);
}

// With unsaved changes OK asks first. Yes saves, also the selected snippet's caption and
// text that the boxes hold unsaved; No (the default, so Enter) closes without writing and
// keeps the changes marked. A Yes whose save was refused (by the store, or an abbreviation
// that cannot be saved) keeps the window open.
void cmd_ok_click(program& p) {
    if (p.frmmain.cmd_apply.enabled()) {
        int answer = msg_box(p.ui, unsaved_question, mb_yes_no + mb_critical + mb_default_second,
                             "Varnock Pastrel");
        if (answer == answer_yes && !apply(p, true))
            return;
    }
    apply_expansion(p);
    hide_window(p);
}

void cmd_cancel_click(program& p) {
    hide_window(p);
}

void chk_typeit_click(program& p) {
    mark_changed(p);
}

// The box takes effect at once: unchecking stops the monitor, and checking it on the shown
// window starts it, from what the clipboard holds at that moment.
void chk_value_click(program& p) {
    mark_changed(p);
    if (!p.frmmain.chk_value.checked())
        p.frmmain.tim_clip.set_enabled(false);
    else if (p.frmmain.visible())
        start_monitor(p);
}

void opt_ldate_click(program& p, int index) {
    mark_changed(p);
    p.state.ldate = std::to_string(index);
}

void opt_sdate_click(program& p, int index) {
    mark_changed(p);
    p.state.sdate = std::to_string(index);
}

// An edit is saved by either Save button; it is not an unsaved change for Apply, which
// reloads every item from the store.
void txt_caption_change(program& p) {
    p.frmmain.cmd_save.set_enabled(true);
    p.frmmain.cmd_txt.set_enabled(true);
}

void txt_text_change(program& p) {
    p.frmmain.cmd_save.set_enabled(true);
    p.frmmain.cmd_txt.set_enabled(true);
}

void cmd_txt_click(program& p) {
    cmd_save_click(p);
}

void wire_settings(program& p) {
    frmmain_form& f = p.frmmain;
    f.cmd_ok.on_click = [&p] { cmd_ok_click(p); };
    f.cmd_cancel.on_click = [&p] { cmd_cancel_click(p); };
    f.cmd_apply.on_click = [&p] { cmd_apply_click(p); };
    f.chk_typeit.on_click = [&p] { chk_typeit_click(p); };
    f.chk_value.on_click = [&p] { chk_value_click(p); };
    for (const auto& [index, option] : f.opt_ldate.items())
        option->on_click = [&p, i = index] { opt_ldate_click(p, i); };
    for (const auto& [index, option] : f.opt_sdate.items())
        option->on_click = [&p, i = index] { opt_sdate_click(p, i); };
    f.txt_caption.on_change = [&p] { txt_caption_change(p); };
    // The abbreviation is saved with the caption, so an edit of it is tracked the same way.
    f.txt_abbrev.on_change = [&p] { txt_caption_change(p); };
    f.txt_text.on_change = [&p] { txt_text_change(p); };
    // "Fill in fields" belongs to the snippet and is saved with it.
    f.chk_fields.on_click = [&p] { txt_text_change(p); };
    f.cmd_txt.on_click = [&p] { cmd_txt_click(p); };
    // Kept by Apply, like the other check boxes; the monitor reads it at each capture.
    f.chk_whole.on_click = [&p] { p.frmmain.cmd_apply.set_enabled(true); };
    // The options of the fifth tab are kept by Apply too.
    auto changed = [&p] { p.frmmain.cmd_apply.set_enabled(true); };
    f.chk_expand.on_click = changed;
    for (const auto& [index, option] : f.opt_trigger.items())
        option->on_click = changed;
    f.txt_exclude.on_change = changed;
    f.chk_paste.on_click = changed;
    f.txt_paste_min.on_change = changed;
    f.txt_team.on_change = changed;
}

}  // namespace pastrel
