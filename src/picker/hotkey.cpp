#include "picker/hotkey.h"

#include <cctype>
#include <vector>

namespace pastrel {

const char* const default_hotkey = "Ctrl+Shift+Insert";

namespace {

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const char* const named_keys[] = {"Space", "Insert", "Delete", "Home",  "End", "PageUp", "PageDown",
                                  "Up",    "Down",   "Left",   "Right", "Tab", "Enter"};

// The key's name as it is written in the settings; empty for a name no key has.
std::string key_name(const std::string& part) {
    if (part.size() == 1) {
        unsigned char c = static_cast<unsigned char>(part[0]);
        if (std::isalpha(c))
            return std::string(1, static_cast<char>(std::toupper(c)));
        if (std::isdigit(c) || std::string("`-=[]\\;',./").find(part[0]) != std::string::npos)
            return part;
        return std::string();
    }
    std::string l = lower(part);
    for (const char* name : named_keys) {
        if (l == lower(name))
            return name;
    }
    if (l == "ins")
        return "Insert";
    if (l == "del")
        return "Delete";
    if (l == "pgup")
        return "PageUp";
    if (l == "pgdn")
        return "PageDown";
    if (l == "return")
        return "Enter";
    if (l.size() >= 2 && l.size() <= 3 && l[0] == 'f') {
        int n = 0;
        for (std::size_t i = 1; i < l.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(l[i])))
                return std::string();
            n = n * 10 + (l[i] - '0');
        }
        if (n >= 1 && n <= 24 && l[1] != '0')
            return "F" + std::to_string(n);
    }
    return std::string();
}

}  // namespace

std::optional<hotkey> parse_hotkey(const std::string& text) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : text) {
        // "Ctrl++" names the plus key's neighbour on no layout: a '+' is always a separator.
        if (c == '+') {
            parts.push_back(part);
            part.clear();
        } else if (c != ' ') {
            part += c;
        }
    }
    parts.push_back(part);
    hotkey h;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        std::string m = lower(parts[i]);
        if (m == "ctrl" || m == "control")
            h.ctrl = true;
        else if (m == "alt")
            h.alt = true;
        else if (m == "shift")
            h.shift = true;
        else if (m == "win" || m == "super" || m == "meta")
            h.win = true;
        else
            return std::nullopt;
    }
    h.key = key_name(parts.back());
    if (h.key.empty() || !(h.ctrl || h.alt || h.win))
        return std::nullopt;
    return h;
}

std::string hotkey_text(const hotkey& h) {
    std::string out;
    if (h.ctrl)
        out += "Ctrl+";
    if (h.alt)
        out += "Alt+";
    if (h.shift)
        out += "Shift+";
    if (h.win)
        out += "Win+";
    return out + h.key;
}

}  // namespace pastrel
