/*
 * Turns X key presses into what they do to the text before the caret, by way of libxkbcommon. A
 * keymap and its state must come first, through set_keymap or set_layout; until then press answers
 * nothing. The caller keeps the modifiers current with set_state or update_key, and press reads
 * the keysym under them, passes it through the compose state and hands the outcome to meaning.
 */
#include "platform/qt/key_reader.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

namespace pastrel {

namespace {

// The locale whose compose table gives the dead keys their meaning, as the programs
// typed into read it.
const char* compose_locale() {
    // POSIX gives the variables this precedence, and an empty one counts as unset: with LC_ALL
    // empty, LC_CTYPE unset and LANG=de_DE.UTF-8 the answer is de_DE.UTF-8.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return v;
    }
    return "C";
}

// Keys that change the level, the group or a lock: they type nothing themselves.
bool is_modifier(xkb_keysym_t sym) {
    // Without this test a press of Shift alone would reach meaning, find no character there and
    // come out as a reset.
    return (sym >= XKB_KEY_Shift_L && sym <= XKB_KEY_Hyper_R) ||
           (sym >= XKB_KEY_ISO_Lock && sym <= XKB_KEY_ISO_Level5_Lock) ||
           sym == XKB_KEY_Mode_switch || sym == XKB_KEY_Num_Lock;
}

}  // namespace

key_reader::key_reader() {
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context_)
        return;
    xkb_compose_table* table =
        xkb_compose_table_new_from_locale(context_, compose_locale(), XKB_COMPOSE_COMPILE_NO_FLAGS);
    // Keeps dead keys working when the locale has no compose table. If this fails too, compose_
    // stays null and press skips composing.
    if (!table)
        table = xkb_compose_table_new_from_locale(context_, "en_US.UTF-8",
                                                  XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (table) {
        compose_ = xkb_compose_state_new(table, XKB_COMPOSE_STATE_NO_FLAGS);
        // The compose state holds its own reference to the table.
        xkb_compose_table_unref(table);
    }
}

key_reader::~key_reader() {
    xkb_compose_state_unref(compose_);
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    xkb_context_unref(context_);
}

void key_reader::set_keymap(xkb_keymap* map, xkb_state* state) {
    xkb_state_unref(state_);
    xkb_keymap_unref(keymap_);
    keymap_ = map;
    state_ = state;
    // A dead key typed under the old keymap must not combine with the first key of the new one.
    if (compose_)
        xkb_compose_state_reset(compose_);
}

bool key_reader::set_layout(const std::string& layout, const std::string& variant) {
    if (!context_)
        return false;
    xkb_rule_names names{};
    names.layout = layout.c_str();
    names.variant = variant.c_str();
    xkb_keymap* map = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!map)
        return false;
    set_keymap(map, xkb_state_new(map));
    return state_ != nullptr;
}

// The masks replace the modifiers and groups outright, whereas update_key derives them from single
// keys; libxkbcommon expects a state to be fed by one of the two, not both.
void key_reader::set_state(unsigned base_mods,
                           unsigned latched_mods,
                           unsigned locked_mods,
                           int base_group,
                           int latched_group,
                           int locked_group) {
    if (state_)
        xkb_state_update_mask(state_, base_mods, latched_mods, locked_mods,
                              static_cast<xkb_layout_index_t>(base_group),
                              static_cast<xkb_layout_index_t>(latched_group),
                              static_cast<xkb_layout_index_t>(locked_group));
}

void key_reader::update_key(unsigned keycode, bool down) {
    if (state_)
        xkb_state_update_key(state_, keycode, down ? XKB_KEY_DOWN : XKB_KEY_UP);
}

std::optional<typed_key> key_reader::press(unsigned keycode) {
    if (!state_)
        return std::nullopt;
    xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, keycode);
    if (sym == XKB_KEY_NoSymbol || is_modifier(sym))
        return std::nullopt;
    // The query gives -1 for a modifier the keymap lacks, hence the test for > 0. A chord is kept
    // away from the compose state, so a waiting dead key survives it.
    const bool chord =
        xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0 ||
        xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_ALT, XKB_STATE_MODS_EFFECTIVE) > 0 ||
        xkb_state_mod_name_is_active(state_, XKB_MOD_NAME_LOGO, XKB_STATE_MODS_EFFECTIVE) > 0;
    if (compose_ && !chord && xkb_compose_state_feed(compose_, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
        switch (xkb_compose_state_get_status(compose_)) {
            case XKB_COMPOSE_COMPOSING:
                return std::nullopt;  // a dead key, waiting for the next one
            case XKB_COMPOSE_COMPOSED: {
                // Dead acute and then e arrive here as é, which meaning passes on as the character
                // U+00E9.
                xkb_keysym_t composed = xkb_compose_state_get_one_sym(compose_);
                xkb_compose_state_reset(compose_);
                if (composed != XKB_KEY_NoSymbol)
                    return meaning(composed, false);
                // A sequence that gives a string of several characters: where the caret
                // stands is no longer known.
                return typed_key{typed_key::type::reset, 0};
            }
            case XKB_COMPOSE_CANCELLED: {
                xkb_compose_state_reset(compose_);
                // The program drops a character that ends no sequence, as input methods do;
                // a key that moves the caret still does.
                std::optional<typed_key> k = meaning(sym, false);
                if (k && k->what == typed_key::type::character)
                    return std::nullopt;
                return k;
            }
            case XKB_COMPOSE_NOTHING:
                break;
        }
    }
    return meaning(sym, chord);
}

std::optional<typed_key> key_reader::meaning(unsigned long sym, bool chord) const {
    const typed_key reset{typed_key::type::reset, 0};
    if (chord)
        return reset;
    switch (sym) {
        case XKB_KEY_BackSpace:
            return typed_key{typed_key::type::backspace, 0};
        case XKB_KEY_Return:
        case XKB_KEY_KP_Enter:
        case XKB_KEY_ISO_Enter:
            return typed_key{typed_key::type::character, U'\n'};
        case XKB_KEY_Tab:
        case XKB_KEY_KP_Tab:
            return typed_key{typed_key::type::character, U'\t'};
        default:
            break;
    }
    char32_t ch = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(sym));
    // Control codes are no text: Escape converts to 0x1b, Delete to 0x7f and a keysym without a
    // character to 0, so all three end as a reset, while "a" at 0x61 passes.
    if (ch >= 0x20 && ch != 0x7f && !(ch >= 0x80 && ch < 0xa0))
        return typed_key{typed_key::type::character, ch};
    // Arrows, Home, End, the page keys, Delete, Escape, function keys and the rest.
    return reset;
}

}  // namespace pastrel
