#pragma once

#include <optional>
#include <string>

#include "roles/types.h"

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_state;

namespace pastrel {

// Reads pressed keys as the characters they type, with a keyboard layout and the state of
// its modifiers and group (libxkbcommon), and the locale's compose table for dead keys.
// Besides the keymap and the modifier state, it keeps only a dead key waiting for the key
// that completes it.
class key_reader {
  public:
    key_reader();
    ~key_reader();
    key_reader(const key_reader&) = delete;
    key_reader& operator=(const key_reader&) = delete;

    xkb_context* context() const { return context_; }
    // Takes the keymap and its state (both owned from then on).
    void set_keymap(xkb_keymap* map, xkb_state* state);
    // A keymap from layout names ("de", "us,de" with the variants "nodeadkeys", ...), as a
    // test or a tool would make it; false when there is no such layout.
    bool set_layout(const std::string& layout, const std::string& variant = {});
    // The modifiers and group as the X server reports them.
    void set_state(unsigned base_mods,
                   unsigned latched_mods,
                   unsigned locked_mods,
                   int base_group,
                   int latched_group,
                   int locked_group);
    // A key going down or up changes the modifiers the way the keymap says (for a reader
    // without a server that reports them).
    void update_key(unsigned keycode, bool down);

    // What a press of `keycode` (an X keycode) is, with the modifiers held: the character
    // it types, or the key it names (Return and the keypad's Enter are Enter); nothing for
    // a dead key waiting for its next key, or for a key the compose table swallows.
    std::optional<raw_key> press(unsigned keycode);

  private:
    static raw_key read(unsigned long keysym, raw_key key);

    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
    xkb_compose_state* compose_ = nullptr;
};

}  // namespace pastrel
