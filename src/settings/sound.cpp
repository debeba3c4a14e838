#include "settings/sound.h"

#include "forms/error.h"
#include "forms/view_rules.h"
#include "tray/deliver.h"

namespace pastrel {

const char* const wav_filter = "Wav Files (*.wav) | *.wav";

namespace {

constexpr int action_open = 1;

common_dialog& dialog_of(form& f) {
    control* c = f.find("CMDialog1");
    if (!c || c->kind() != control_kind::common_dialog)
        raise(424, "Object required");
    return static_cast<common_dialog&>(*c);
}

}  // namespace

void chk_wav_click(program& p) {
    frmmain_form& f = p.frmmain;
    f.cmd_apply.set_enabled(true);
    bool on = f.chk_wav.checked();
    // Unchecking only disables these controls; the path stays in the box.
    f.txt_wavfile.set_enabled(on);
    f.cmd_wav.set_enabled(on);
    f.cmd_play.set_enabled(on);
}

void cmd_wav_click(program& p) {
    frmmain_form& f = p.frmmain;
    std::string name = pick_file(p, f, wav_filter, action_open);
    if (name.empty())
        return;
    f.txt_wavfile.set_text(name);
    f.cmd_apply.set_enabled(true);
}

// The dialog's file name is cleared before it opens, so a cancel returns the empty text
// rather than the previous choice.
std::string pick_file(program& p, form& f, const std::string& filter, int action) {
    common_dialog& d = dialog_of(f);
    d.filter = filter;
    d.dialog_title = "Varnock Pastrel";
    d.filename = "";
    if (action == action_open)
        d.filename = p.ui.open_file_dialog(parse_file_filter(d.filter), d.dialog_title);
    return d.filename;
}

void cmd_play_click(program& p) {
    play_sound_file(p);
}

void wire_sound(program& p) {
    frmmain_form& f = p.frmmain;
    f.chk_wav.on_click = [&p] { chk_wav_click(p); };
    f.cmd_wav.on_click = [&p] { cmd_wav_click(p); };
    f.cmd_play.on_click = [&p] { cmd_play_click(p); };
}

}  // namespace pastrel
