#include "platform/qt/wl_keyboard.h"

#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <map>

#include "platform/qt/wl_session.h"
#include "virtual-keyboard-unstable-v1-client-protocol.h"

namespace pastrel {

namespace {

// The evdev numbers a keymap's keycodes stand for are 8 lower; keycodes stay within the
// range X11 clients can read, for windows that Xwayland shows.
const unsigned first_code = 9;
const std::size_t most_keys = 240;

xkb_keysym_t keysym_of(const key_action& k) {
    switch (k.what) {
        case key_action::type::enter:
            return XKB_KEY_Return;
        case key_action::type::tab:
            return XKB_KEY_Tab;
        case key_action::type::backspace:
            return XKB_KEY_BackSpace;
        case key_action::type::left:
            return XKB_KEY_Left;
        case key_action::type::character:
            break;
    }
    return xkb_utf32_to_keysym(static_cast<std::uint32_t>(k.ch));
}

std::uint32_t now_ms() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::uint32_t>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// Hands the keymap text to the virtual keyboard through a sealed memory file.
bool upload_keymap(zwp_virtual_keyboard_v1* vk, const std::string& keymap) {
    int fd = memfd_create("pastrel-keymap", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    const std::size_t size = keymap.size() + 1;
    bool ok = ftruncate(fd, static_cast<off_t>(size)) == 0;
    if (ok) {
        void* map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        ok = map != MAP_FAILED;
        if (ok) {
            std::copy(keymap.c_str(), keymap.c_str() + size, static_cast<char*>(map));
            munmap(map, size);
        }
    }
    if (ok)
        zwp_virtual_keyboard_v1_keymap(vk, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd,
                                       static_cast<std::uint32_t>(size));
    close(fd);
    return ok;
}

// A virtual keyboard on the session's seat, given back the seat's keymap when it ends.
struct virtual_keyboard {
    wl_session& s;
    zwp_virtual_keyboard_v1* vk = nullptr;
    explicit virtual_keyboard(wl_session& session) : s(session) {
        if (s.keyboard_manager() && s.seat())
            vk = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(s.keyboard_manager(),
                                                                         s.seat());
        s.typing = vk != nullptr;
    }
    ~virtual_keyboard() {
        if (!vk)
            return;
        if (!s.seat_keymap().empty())
            upload_keymap(vk, s.seat_keymap());
        s.roundtrip();
        zwp_virtual_keyboard_v1_destroy(vk);
        s.roundtrip();
        s.typing = false;
    }
    void tap(unsigned code) {
        zwp_virtual_keyboard_v1_key(vk, now_ms(), code - 8, WL_KEYBOARD_KEY_STATE_PRESSED);
        zwp_virtual_keyboard_v1_key(vk, now_ms(), code - 8, WL_KEYBOARD_KEY_STATE_RELEASED);
    }
};

}  // namespace

std::string keymap_for_keys(const std::vector<key_action>& keys,
                            std::size_t per_map,
                            std::vector<unsigned>& codes) {
    std::map<xkb_keysym_t, unsigned> code_of;
    std::string symbols;
    codes.assign(keys.size(), 0);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const xkb_keysym_t sym = keysym_of(keys[i]);
        auto it = code_of.find(sym);
        if (it == code_of.end()) {
            if (code_of.size() >= per_map)
                continue;
            char name[64];
            if (sym == XKB_KEY_NoSymbol || xkb_keysym_get_name(sym, name, sizeof name) <= 0)
                continue;
            const unsigned code = first_code + static_cast<unsigned>(code_of.size());
            it = code_of.emplace(sym, code).first;
            symbols += "    key <K" + std::to_string(code) + "> { [ " + name + " ] };\n";
        }
        codes[i] = it->second;
    }
    std::string keycodes;
    for (const auto& [sym, code] : code_of)
        keycodes += "    <K" + std::to_string(code) + "> = " + std::to_string(code) + ";\n";
    const unsigned last = first_code + static_cast<unsigned>(code_of.size());
    return "xkb_keymap {\n"
           "  xkb_keycodes \"pastrel\" {\n    minimum = 8;\n    maximum = " +
           std::to_string(last < 255 ? 255 : last) + ";\n" + keycodes +
           "  };\n"
           "  xkb_types \"pastrel\" { include \"complete\" };\n"
           "  xkb_compatibility \"pastrel\" { include \"complete\" };\n"
           "  xkb_symbols \"pastrel\" {\n" +
           symbols + "  };\n};\n";
}

// The text goes in parts of at most most_keys distinct characters, each with its keymap;
// a character with no keysym at all stops it before anything is typed.
bool type_keys_wl(wl_session& s, const std::vector<key_action>& keys) {
    for (const key_action& k : keys) {
        if (keysym_of(k) == XKB_KEY_NoSymbol)
            return false;
    }
    virtual_keyboard kb(s);
    if (!kb.vk)
        return false;
    std::size_t from = 0;
    while (from < keys.size()) {
        std::vector<key_action> rest(keys.begin() + static_cast<std::ptrdiff_t>(from), keys.end());
        std::vector<unsigned> codes;
        if (!upload_keymap(kb.vk, keymap_for_keys(rest, most_keys, codes)))
            return false;
        zwp_virtual_keyboard_v1_modifiers(kb.vk, 0, 0, 0, 0);
        std::size_t i = 0;
        for (; i < codes.size() && codes[i]; ++i) {
            kb.tap(codes[i]);
            // The compositor reads what it is sent at its own pace: the socket never
            // fills up.
            if (i % 64 == 63 && !s.roundtrip())
                return false;
        }
        if (!s.roundtrip())
            return false;
        from += i;
    }
    return true;
}

// The modifiers are set as a state of the keyboard around the one key, as an input method
// does; no modifier key is pressed that a window could see alone.
bool press_paste_wl(wl_session& s, bool terminal) {
    virtual_keyboard kb(s);
    if (!kb.vk)
        return false;
    std::vector<unsigned> codes;
    key_action v;
    v.ch = U'v';
    if (!upload_keymap(kb.vk, keymap_for_keys({v}, 1, codes)))
        return false;
    const std::uint32_t ctrl = 1u << 2, shift = 1u << 0;  // the real modifiers' own indexes
    zwp_virtual_keyboard_v1_modifiers(kb.vk, terminal ? ctrl | shift : ctrl, 0, 0, 0);
    kb.tap(codes[0]);
    zwp_virtual_keyboard_v1_modifiers(kb.vk, 0, 0, 0, 0);
    return s.roundtrip();
}

}  // namespace pastrel
