#include "tray/paste.h"

#include "forms/msgbox.h"
#include "forms/text.h"
#include "typing/typing.h"

namespace pastrel {

const char* const paste_unread_message =
    "Pastrel sent the paste key, but the window did not take the text from the clipboard in "
    "time, so the text was not pasted. Your clipboard holds what it held before; please try "
    "again, or turn Paste It off for this window.";
const char* const paste_not_restored_message =
    "Pastrel pasted the text, but could not give your clipboard back: another program keeps "
    "it open. The clipboard now holds the pasted text.";
const char* const paste_partly_restored_message =
    "Pastrel pasted the text and gave your clipboard back, but without a part of what it "
    "held, which was too large to keep or did not come from the program that had copied it "
    "in time:";

long paste_threshold(const std::string& text) {
    std::string t = trim(text);
    if (t.empty() || t.size() > 9)
        return 0;
    long n = 0;
    for (char c : t) {
        if (c < '0' || c > '9')
            return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// As many characters as typing the text would press keys: a line break of CR LF is one.
std::size_t visible_chars(const std::string& text) {
    return text_to_keys(text).size();
}

// The box is read as it stands, applied or not, like the other live settings.
bool paste_wanted(program& p, const std::string& text) {
    const frmmain_form& f = p.frmmain;
    if (!f.chk_paste.checked() || text.empty())
        return false;
    return visible_chars(text) >= static_cast<std::size_t>(paste_threshold(f.txt_paste_min.text()));
}

// The content is given back whatever the paste did: a window that was slow to read gets
// the old content rather than leaving the snippet in the user's clipboard. The backend
// marks both the snippet and the content given back as the program's own, so the monitor
// takes neither for a copy of the user's. A clipboard of which nothing could be kept is
// not touched at all (the text is typed instead); one that lost a part is given back with
// the rest, and the user is told once what is missing.
paste_result paste_text(clipboard& clip, user_interface& ui, const std::string& text) {
    clipboard_content saved = clip.save();
    if (saved.empty() && !saved.left_out.empty())
        return paste_result::not_placed;
    if (!clip.set_paste_text(text))
        return paste_result::not_placed;
    bool taken = clip.paste_and_wait(paste_wait_ms);
    if (!clip.restore(saved))
        msg_box(ui, paste_not_restored_message, mb_critical, "Varnock Pastrel");
    else if (!saved.left_out.empty())
        msg_box(ui, paste_partly_restored_message + (" " + name_first(saved.left_out, 5) + "."),
                mb_exclamation, "Varnock Pastrel");
    return taken ? paste_result::pasted : paste_result::not_taken;
}

}  // namespace pastrel
