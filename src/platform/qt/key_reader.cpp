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

std::optional<raw_key> key_reader::press(unsigned keycode) {
    if (!state_)
        return std::nullopt;
    xkb_keysym_t sym = xkb_state_key_get_one_sym(state_, keycode);
    if (sym == XKB_KEY_NoSymbol)
        return std::nullopt;
    auto active = [this](const char* name) {
        return xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
    };
    raw_key held;
    held.ctrl = active(XKB_MOD_NAME_CTRL);
    held.alt = active(XKB_MOD_NAME_ALT);
    held.shift = active(XKB_MOD_NAME_SHIFT);
    held.win = active(XKB_MOD_NAME_LOGO);
    if (is_modifier(sym)) {
        held.what = raw_key::type::modifier;
        return held;
    }
    // A chord goes to the program as a command, past the compose table.
    const bool chord = held.ctrl || held.alt || held.win;
    if (compose_ && !chord && xkb_compose_state_feed(compose_, sym) == XKB_COMPOSE_FEED_ACCEPTED) {
        switch (xkb_compose_state_get_status(compose_)) {
            case XKB_COMPOSE_COMPOSING:
                return std::nullopt;  // a dead key, waiting for the next one
            case XKB_COMPOSE_COMPOSED: {
                xkb_keysym_t composed = xkb_compose_state_get_one_sym(compose_);
                xkb_compose_state_reset(compose_);
                if (composed != XKB_KEY_NoSymbol)
                    return read(composed, held);
                // A sequence that gives a string of several characters.
                held.what = raw_key::type::unread;
                return held;
            }
            case XKB_COMPOSE_CANCELLED: {
                xkb_compose_state_reset(compose_);
                // The program drops a key that types something and ends no sequence, as
                // input methods do; a key that types nothing still goes through.
                raw_key k = read(sym, held);
                if (k.what == raw_key::type::character || k.what == raw_key::type::enter ||
                    k.what == raw_key::type::tab)
                    return std::nullopt;
                return k;
            }
            case XKB_COMPOSE_NOTHING:
                break;
        }
    }
    return read(sym, held);
}

// The key a keysym names, or the character it types; `key` holds the modifiers.
raw_key key_reader::read(unsigned long keysym, raw_key key) {
    using t = raw_key::type;
    const auto sym = static_cast<xkb_keysym_t>(keysym);
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F35) {
        key.what = t::function;
        key.number = static_cast<int>(sym - XKB_KEY_F1) + 1;
        return key;
    }
    if (sym >= XKB_KEY_KP_F1 && sym <= XKB_KEY_KP_F4) {
        key.what = t::function;
        key.number = static_cast<int>(sym - XKB_KEY_KP_F1) + 1;
        return key;
    }
    switch (sym) {
        case XKB_KEY_BackSpace:
            key.what = t::backspace;
            return key;
        case XKB_KEY_Return:
        case XKB_KEY_KP_Enter:
        case XKB_KEY_ISO_Enter:
            key.what = t::enter;
            return key;
        case XKB_KEY_ISO_Left_Tab:
            key.shift = true;  // Shift+Tab, whatever the layout says made it
            key.what = t::tab;
            return key;
        case XKB_KEY_Tab:
        case XKB_KEY_KP_Tab:
            key.what = t::tab;
            return key;
        case XKB_KEY_Escape:
            key.what = t::escape;
            return key;
        case XKB_KEY_Left:
        case XKB_KEY_KP_Left:
            key.what = t::left;
            return key;
        case XKB_KEY_Right:
        case XKB_KEY_KP_Right:
            key.what = t::right;
            return key;
        case XKB_KEY_Up:
        case XKB_KEY_KP_Up:
            key.what = t::up;
            return key;
        case XKB_KEY_Down:
        case XKB_KEY_KP_Down:
            key.what = t::down;
            return key;
        case XKB_KEY_Home:
        case XKB_KEY_KP_Home:
            key.what = t::home;
            return key;
        case XKB_KEY_End:
        case XKB_KEY_KP_End:
            key.what = t::end;
            return key;
        case XKB_KEY_Prior:
        case XKB_KEY_KP_Prior:
            key.what = t::page_up;
            return key;
        case XKB_KEY_Next:
        case XKB_KEY_KP_Next:
            key.what = t::page_down;
            return key;
        case XKB_KEY_Delete:
        case XKB_KEY_KP_Delete:
            key.what = t::delete_key;
            return key;
        case XKB_KEY_Insert:
        case XKB_KEY_KP_Insert:
            key.what = t::insert;
            return key;
        default:
            break;
    }
    char32_t ch = xkb_keysym_to_utf32(sym);
    // A keysym whose character is a control character (Linefeed, Clear) is a key of its own.
    if (ch >= 0x20 && ch != 0x7f && !(ch >= 0x80 && ch < 0xa0)) {
        key.what = t::character;
        key.ch = ch;
    } else {
        key.what = t::other;
    }
    return key;
}

}  // namespace pastrel
