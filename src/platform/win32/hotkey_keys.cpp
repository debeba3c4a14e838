#include "platform/win32/hotkey_keys.h"

#include <cstdlib>

namespace pastrel {

namespace {

struct named_key {
    const char* name;
    UINT vk;
};

const named_key named_keys[] = {
    {"Space", VK_SPACE},  {"Insert", VK_INSERT}, {"Delete", VK_DELETE}, {"Home", VK_HOME},
    {"End", VK_END},      {"PageUp", VK_PRIOR},  {"PageDown", VK_NEXT}, {"Up", VK_UP},
    {"Down", VK_DOWN},    {"Left", VK_LEFT},     {"Right", VK_RIGHT},   {"Tab", VK_TAB},
    {"Enter", VK_RETURN},
};

// Where the punctuation keys are on a US keyboard, for a layout that types the character
// only with Shift or AltGr.
const named_key us_punctuation[] = {
    {"`", VK_OEM_3},     {"-", VK_OEM_MINUS},  {"=", VK_OEM_PLUS}, {"[", VK_OEM_4},
    {"]", VK_OEM_6},     {"\\", VK_OEM_5},     {";", VK_OEM_1},    {"'", VK_OEM_7},
    {",", VK_OEM_COMMA}, {".", VK_OEM_PERIOD}, {"/", VK_OEM_2},
};

}  // namespace

UINT hotkey_virtual_key(const std::string& key) {
    if (key.size() == 1) {
        char c = key[0];
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            return static_cast<UINT>(c);
        // The key that types the character unshifted on the user's layout, else the one in
        // its place on a US keyboard.
        SHORT scan = VkKeyScanW(static_cast<wchar_t>(static_cast<unsigned char>(c)));
        if (scan != -1 && (scan & 0xFF00) == 0)
            return static_cast<UINT>(scan & 0xFF);
        for (const named_key& k : us_punctuation) {
            if (key == k.name)
                return k.vk;
        }
        return 0;
    }
    for (const named_key& k : named_keys) {
        if (key == k.name)
            return k.vk;
    }
    if (key.size() >= 2 && key[0] == 'F') {
        int n = std::atoi(key.c_str() + 1);
        if (n >= 1 && n <= 24)
            return static_cast<UINT>(VK_F1 + n - 1);
    }
    return 0;
}

std::string hotkey_key_name(UINT vk) {
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return std::string(1, static_cast<char>(vk));
    if (vk >= VK_F1 && vk <= VK_F24)
        return "F" + std::to_string(vk - VK_F1 + 1);
    for (const named_key& k : named_keys) {
        if (vk == k.vk)
            return k.name;
    }
    // A punctuation key by the character it types unshifted on this layout.
    UINT ch = MapVirtualKeyW(vk, MAPVK_VK_TO_CHAR) & 0x7FFF;
    for (const named_key& k : us_punctuation) {
        if (ch != 0 && static_cast<unsigned char>(k.name[0]) == ch)
            return k.name;
    }
    for (const named_key& k : us_punctuation) {
        if (vk == k.vk)
            return k.name;
    }
    return std::string();
}

bool is_extended_key(UINT vk) {
    switch (vk) {
        case VK_INSERT:
        case VK_DELETE:
        case VK_HOME:
        case VK_END:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_UP:
        case VK_DOWN:
        case VK_LEFT:
        case VK_RIGHT:
            return true;
        default:
            return false;
    }
}

}  // namespace pastrel
