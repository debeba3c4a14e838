// Any text as a hotkey name: what parses is a key the desktops know with Ctrl, Alt or the
// Windows key, its name reads back to the same combination, and case never matters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "picker/hotkey.h"

using namespace pastrel;

namespace {

// The keys a hotkey may name, as the settings write them.
bool is_known_key(const std::string& key) {
    static const char* const named[] = {"Space",  "Insert",   "Delete", "Home", "End",
                                        "PageUp", "PageDown", "Up",     "Down", "Left",
                                        "Right",  "Tab",      "Enter"};
    if (key.size() == 1) {
        char c = key[0];
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string("`-=[]\\;',./").find(c) != std::string::npos;
    }
    for (const char* name : named) {
        if (key == name)
            return true;
    }
    for (int n = 1; n <= 24; ++n) {
        if (key == "F" + std::to_string(n))
            return true;
    }
    return false;
}

std::string ascii_case(std::string s, bool upper) {
    for (char& c : s) {
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string in(reinterpret_cast<const char*>(data), size);
    std::optional<hotkey> h = parse_hotkey(in);
    for (bool upper : {false, true}) {
        if (!(parse_hotkey(ascii_case(in, upper)) == h))
            std::abort();
    }
    if (!h)
        return 0;
    if (!(h->ctrl || h->alt || h->win) || !is_known_key(h->key))
        std::abort();
    std::string name = hotkey_text(*h);
    std::optional<hotkey> again = parse_hotkey(name);
    if (!again || !(*again == *h) || hotkey_text(*again) != name)
        std::abort();
    return 0;
}
