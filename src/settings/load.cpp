#include "settings/load.h"

#include <algorithm>
#include <functional>

#include "expand/abbreviation.h"
#include "forms/error.h"
#include "forms/msgbox.h"
#include "forms/text.h"
#include "picker/hotkey.h"
#include "settings/order.h"
#include "store/items.h"
#include "store/store.h"
#include "tray/paste.h"

namespace pastrel {

const char* const default_wavfile = "c:\\windows\\ding.wav";

namespace {

const char* const store_unwritable_message =
    "Pastrel cannot save its settings: the settings store does not accept changes.\n\n"
    "Your snippets and options work until Pastrel ends, but nothing you change now "
    "will be kept.";
// A store that could be opened only for reading: what it holds shows and is delivered.
const char* const store_read_only_message =
    "Pastrel cannot save its settings: the settings store can only be read (its file or "
    "folder is read-only).\n\n"
    "All your snippets and options are there and work, but nothing you change now and no "
    "text the monitor captures will be kept.";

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

}  // namespace

// Says once per run that the store does not keep changes.
void tell_store_unwritable(program& p) {
    program_state& s = p.state;
    if (!s.store_message_due || s.told_store_unwritable)
        return;
    s.store_message_due = false;
    s.told_store_unwritable = true;
    msg_box(p.ui, p.store.read_only() ? store_read_only_message : store_unwritable_message,
            mb_critical, "Varnock Pastrel");
}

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
    s.saved_row = -1;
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

    if (&which_list == &f.lst_items)
        narrow_loaded_list(p);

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

    // The hotkey is on unless it was switched off; a missing or damaged combination is the
    // default one. Neither is written here, so a store of an earlier version stays as it was.
    std::string hk = trim(read_value(p.store, program_key, "chk_hotkey"));
    std::optional<long> hotkey_on = read_choice(p.store, "chk_hotkey", 1);
    f.chk_hotkey.set_value(hk.empty() || !hotkey_on ? 1 : static_cast<int>(*hotkey_on));
    // Whole copies are off unless switched on.
    std::optional<long> whole = read_choice(p.store, "chk_whole", 1);
    f.chk_whole.set_value(whole ? static_cast<int>(*whole) : 0);
    // Abbreviations are off unless switched on, and wait for the end of a word unless set to
    // expand at once. A missing list of programs to leave alone is the usual one; a list the
    // user emptied stays empty.
    std::optional<long> expand = read_choice(p.store, "chk_expand", 1);
    f.chk_expand.set_value(expand ? static_cast<int>(*expand) : 0);
    std::optional<long> trigger = read_choice(p.store, "trigger", 1);
    f.opt_trigger(trigger ? static_cast<int>(*trigger) : 0).set_value(true);
    f.txt_exclude.set_text(p.store.read(program_key, "exclude")
                               ? read_text(p.store, program_key, "exclude")
                               : std::string(default_excluded_programs));
    // Paste It is off unless switched on; a damaged length means every text.
    std::optional<long> paste = read_choice(p.store, "chk_paste", 1);
    f.chk_paste.set_value(paste ? static_cast<int>(*paste) : 0);
    f.txt_paste_min.set_text(
        std::to_string(paste_threshold(read_text(p.store, program_key, "paste_min"))));
    f.txt_team.set_text(read_text(p.store, program_key, "team_file"));
    // A key the user cleared stays cleared (no hotkey); a missing or damaged one is the usual.
    std::string stored_key = read_text(p.store, program_key, "hotkey");
    std::optional<hotkey> combination = parse_hotkey(stored_key);
    bool cleared = stored_key.empty() && p.store.read(program_key, "hotkey");
    f.txt_hotkey.set_text(cleared       ? std::string()
                          : combination ? hotkey_text(*combination)
                                        : std::string(default_hotkey));

    f.opt_ldate(static_cast<int>(ldate)).set_value(true);
    f.opt_sdate(static_cast<int>(sdate)).set_value(true);

    // A store open for reading only takes no change, whether or not one was needed now.
    kept = kept && !p.store.read_only();
    if (!kept && !s.told_store_unwritable) {
        s.store_message_due = true;
        // During start-up the message waits until the icon is in the tray.
        if (s.tray_added)
            tell_store_unwritable(p);
    }
    return kept;
}

}  // namespace pastrel
