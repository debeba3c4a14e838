#include "expand/abbreviation.h"

#include <algorithm>

#include "forms/text.h"

namespace pastrel {

const char* const default_excluded_programs =
    "keepassxc, keepass2, keepass, 1password, bitwarden, enpass, lastpass, seahorse, "
    "kwalletmanager5, pinentry, gcr-prompter, polkit-gnome-authentication-agent-1";

namespace {

std::u32string decode(const std::string& text) {
    std::u32string out;
    for (std::size_t pos = 0; pos < text.size();)
        out += next_char(text, pos);
    return out;
}

// ASCII letters in lower case; program names are compared in ASCII only.
std::string lower_ascii(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

bool is_excluded_program(const std::string& list, const std::vector<std::string>& names) {
    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = std::min(list.find(',', start), list.size());
        std::string entry = lower_ascii(list.substr(start, comma - start));
        std::size_t first = entry.find_first_not_of(" \t");
        if (first != std::string::npos)
            entries.push_back(entry.substr(first, entry.find_last_not_of(" \t") - first + 1));
        start = comma + 1;
    }
    for (const std::string& n : names) {
        std::string name = lower_ascii(n);
        for (const std::string& e : entries) {
            if (name == e || (name.size() > e.size() && name.compare(0, e.size(), e) == 0 &&
                              name[e.size()] == '-'))
                return true;
        }
    }
    return false;
}

bool is_word_boundary(char32_t c) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
        return true;
    return c < 0x80 && c > ' ' && c != 0x7F &&
           !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
}

abbreviation_fault find_abbreviation_fault(const std::string& abbreviation) {
    std::string t = trim(abbreviation);
    if (t.empty())
        return abbreviation_fault::blank;
    if (t.find_first_of("\r\n") != std::string::npos)
        return abbreviation_fault::line_break;
    if (char_count(t) > abbreviation_limit)
        return abbreviation_fault::too_long;
    return abbreviation_fault::none;
}

std::string check_abbreviation(const std::string& abbreviation) {
    switch (find_abbreviation_fault(abbreviation)) {
        case abbreviation_fault::blank:
            return "An abbreviation needs at least one character other than a space.";
        case abbreviation_fault::line_break:
            return "An abbreviation cannot hold a line break.";
        case abbreviation_fault::too_long:
            return "An abbreviation can have at most " + std::to_string(abbreviation_limit) +
                   " characters.";
        case abbreviation_fault::none:
            break;
    }
    return std::string();
}

void abbreviation_matcher::set_abbreviations(
    const std::vector<std::pair<std::string, int>>& entries) {
    entries_.clear();
    capacity_ = 0;
    for (const auto& [abbreviation, snippet] : entries) {
        if (!check_abbreviation(abbreviation).empty())
            continue;
        std::u32string a = decode(trim(abbreviation));
        capacity_ = std::max(capacity_, a.size() + 1);
        entries_.emplace_back(std::move(a), snippet);
    }
    // The longest first, so that "sig" never takes what ";sig" was typed for.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const auto& x, const auto& y) { return x.first.size() > y.first.size(); });
    clear();
}

std::optional<expansion> abbreviation_matcher::match_at_end(std::u32string retype) {
    for (const auto& [a, snippet] : entries_) {
        if (a.size() > typed_.size() || typed_.compare(typed_.size() - a.size(), a.size(), a) != 0)
            continue;
        std::size_t at = typed_.size() - a.size();
        bool word_start = at == 0 ? start_known_ : is_word_boundary(typed_[at - 1]);
        if (!word_start)
            continue;
        expansion e{snippet, a.size() + retype.size(), std::move(retype)};
        clear();
        return e;
    }
    return std::nullopt;
}

std::optional<expansion> abbreviation_matcher::type(char32_t c) {
    if (entries_.empty())
        return std::nullopt;
    if (trigger_ == trigger::boundary && is_word_boundary(c)) {
        if (std::optional<expansion> e = match_at_end(std::u32string(1, c)))
            return e;
    }
    typed_ += c;
    if (typed_.size() > capacity_) {
        // The last character let go is the one before the first kept: a word starts after
        // it only when it is a boundary.
        std::size_t drop = typed_.size() - capacity_;
        start_known_ = is_word_boundary(typed_[drop - 1]);
        typed_.erase(0, drop);
        dropped_ = true;
    }
    if (trigger_ == trigger::immediate)
        return match_at_end(std::u32string());
    return std::nullopt;
}

void abbreviation_matcher::backspace() {
    if (!typed_.empty())
        typed_.pop_back();
    else if (dropped_)
        start_known_ = false;  // it took a character that was let go: what is before is unknown
}

void abbreviation_matcher::clear(char32_t before) {
    clear();
    start_known_ = is_word_boundary(before);
}

void abbreviation_matcher::clear() {
    // Overwritten before it is let go: nothing typed stays in freed memory.
    std::fill(typed_.begin(), typed_.end(), U'\0');
    typed_.clear();
    start_known_ = true;
    dropped_ = false;
}

}  // namespace pastrel
