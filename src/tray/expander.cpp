#include "tray/expander.h"

#include <functional>
#include <optional>
#include <utility>

#include "expand/key_rule.h"
#include "forms/error.h"
#include "forms/msgbox.h"
#include "forms/text.h"
#include "store/items.h"
#include "store/store.h"
#include "tray/deliver.h"
#include "tray/fill_in.h"
#include "typing/typing.h"

namespace pastrel {

const char* const watch_failed_message =
    "Pastrel could not watch what you type, so your abbreviations are not replaced with "
    "their snippets. The desktop may not let a program see the keyboard (a Wayland session, "
    "for example). Abbreviations stay switched on; Pastrel tries again the next time you "
    "press OK or Apply on the settings screen.";

namespace {

// The matcher is given the stored abbreviations again whenever the store has changed
// (Save, Delete, Import, a capture, another program): the store's change stamp tells, as it
// does for the menu. Giving them again forgets what was typed, so that happens only when
// they really differ.
void refresh_abbreviations(program& p) {
    program_state& s = p.state;
    read_if_changed(p.store, s.abbreviations_stamp, [&p, &s] {
        std::vector<std::pair<std::string, int>> found =
            read_abbreviations(p.store, read_top_index(p.store));
        if (found != s.abbreviations) {
            s.abbreviations = std::move(found);
            s.matcher.set_abbreviations(s.abbreviations);
        }
        return true;
    });
}

abbreviation_matcher::trigger chosen_trigger(program& p) {
    return p.frmmain.opt_trigger(1).value() ? abbreviation_matcher::trigger::immediate
                                            : abbreviation_matcher::trigger::boundary;
}

}  // namespace

// Only a change reaches the platform; a watcher that could not start is tried again at the
// next call, and the user hears about it the first time only.
void apply_expansion(program& p) {
    program_state& s = p.state;
    bool on = p.frmmain.chk_expand.checked() && !s.ended;
    if (on == s.watching_keyboard)
        return;
    s.matcher.clear();
    if (!on) {
        p.keyboard.watch(false);
        s.watching_keyboard = false;
        return;
    }
    if (p.keyboard.watch(true)) {
        s.watching_keyboard = true;
        s.told_watch_failed = false;
        return;
    }
    if (s.told_watch_failed)
        return;
    s.told_watch_failed = true;
    msg_box(p.ui, watch_failed_message, mb_information, "Varnock Pastrel");
}

void stop_expansion(program& p) {
    program_state& s = p.state;
    if (s.watching_keyboard)
        p.keyboard.watch(false);
    s.watching_keyboard = false;
    s.matcher.clear();
}

// The trigger and the exclusion list are read from their controls at each key, like every
// other live setting of the screen. Keys reported while the program sends keys (an
// expansion, Type It) are its own and are not watched.
void key_typed(program& p, const raw_key& key) {
    program_state& s = p.state;
    if (s.sending_keys || !s.watching_keyboard)
        return;
    try {
        matcher_step step = classify_key(key);
        switch (step.what) {
            case matcher_step::type::ignore:
                return;
            case matcher_step::type::reset:
                s.matcher.clear();
                return;
            case matcher_step::type::erase:
                s.matcher.backspace();
                return;
            case matcher_step::type::character:
                break;
        }
        refresh_abbreviations(p);
        s.matcher.set_trigger(chosen_trigger(p));
        if (std::optional<expansion> e = s.matcher.type(step.ch))
            expand_abbreviation(p, *e);
    } catch (const run_error&) {
        // A store that cannot be read expands nothing.
    }
}

// An unknown window is not typed into either: nothing could tell whether it belongs to a
// program on the list.
bool may_expand_into(program& p, window_handle w) {
    if (!w || p.desk.is_shell_or_own(w) || p.keyboard.focus_is_password())
        return false;
    return !is_excluded_program(p.frmmain.txt_exclude.text(), p.keyboard.program_names(w));
}

std::vector<key_action> expansion_keys(const expansion& e, const std::string& text) {
    std::vector<key_action> keys;
    if (text.empty())
        return keys;
    keys.assign(e.erase, key_action{key_action::type::backspace, 0});
    std::vector<key_action> body = text_to_keys(text);
    keys.insert(keys.end(), body.begin(), body.end());
    std::string retype;
    for (char32_t c : e.retype)
        append_utf8(retype, c);
    std::vector<key_action> tail = text_to_keys(retype);
    keys.insert(keys.end(), tail.begin(), tail.end());
    return keys;
}

// One call sends it all, so no key of the user's slips in between the Backspaces and the
// text. Keys the window refused are handled as for Type It: the text goes to the clipboard
// with a message that says so. The snippet is read from the store as it is now. A template
// that asks for values leaves the abbreviation typed while the fill-in window is open: it
// is erased only when the filled text comes, and stays when the window closes without it.
void expand_abbreviation(program& p, const expansion& e) {
    window_handle target = p.desk.foreground_window();
    if (!may_expand_into(p, target))
        return;
    item_rec item = read_item(p.store, e.snippet);
    if (item.caption.empty())
        return;
    fill_and_deliver(p, item.caption, item.text, item.fields, target,
                     [&p, e](const filled_text& filled) { send_expansion(p, e, filled); });
}

// The caret goes back over the retyped trigger too, to the template's {{cursor}}.
void send_expansion(program& p, const expansion& e, const filled_text& filled) {
    std::vector<key_action> keys = expansion_keys(e, filled.text);
    if (keys.empty())
        return;
    std::size_t retyped = keys.size() - e.erase - text_to_keys(filled.text).size();
    if (filled.caret_back > 0)
        add_caret_back(keys, filled.caret_back + retyped);
    bool sent = send_own_keys(p, keys);
    // What the expansion typed last now stands before the caret; an abbreviation typed
    // right after a snippet that ends in a letter is inside a word. With the caret moved
    // back, nothing known stands before it.
    if (sent && keys.back().what == key_action::type::character)
        p.state.matcher.clear(keys.back().ch);
    else if (sent && keys.back().what == key_action::type::left)
        p.state.matcher.clear();
    if (sent || copy_refused_text(p, filled.text))
        sound_rule(p);
}

void wire_expander(program& p) {
    p.keyboard.on_typed = [&p](const raw_key& key) { key_typed(p, key); };
    // Another window in front: what was typed no longer stands before its caret.
    std::function<void()> before = p.desk.on_foreground_changed;
    p.desk.on_foreground_changed = [&p, before] {
        if (before)
            before();
        p.state.matcher.clear();
    };
}

}  // namespace pastrel
