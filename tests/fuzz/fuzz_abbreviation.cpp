// A few abbreviations and any sequence of keys (characters, Backspace, resets) through the
// matcher, beside a plain model that keeps everything typed since the last reset. The
// matcher never keeps more than the longest abbreviation and one character, what it keeps is
// the end of what the model holds, it expands exactly where the model finds an abbreviation
// that starts a word within what the matcher can know, and it never erases more than was
// typed since the last reset.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "expand/abbreviation.h"
#include "forms/text.h"
#include "fuzz_check.h"

using namespace pastrel;

namespace {

// Everything typed since the last reset, and the part of it the matcher can still know: it
// keeps at most `capacity` characters (from `window` on) and remembers whether a word
// starts at the first of them, which it no longer knows once Backspace went past them.
struct screen {
    std::u32string typed;
    bool starts_word = true;  // whether a word starts where the reset left the caret
    std::size_t window = 0;
    bool window_known = true;

    void type(char32_t c, std::size_t capacity) {
        typed += c;
        if (typed.size() - window > capacity) {
            window = typed.size() - capacity;
            window_known = true;
        }
    }
    void backspace() {
        if (typed.empty())
            return;
        typed.pop_back();
        if (typed.size() < window) {
            window = typed.size();
            window_known = false;
        }
    }
    bool word_starts_at(std::size_t at) const {
        if (at < window || (at == window && !window_known))
            return false;
        return at == 0 ? starts_word : is_word_boundary(typed[at - 1]);
    }
    // The first abbreviation, longest first, that ends what was typed and starts a word.
    const std::pair<std::u32string, int>* find(
        const std::vector<std::pair<std::u32string, int>>& entries) const {
        for (const auto& e : entries) {
            const std::u32string& a = e.first;
            if (a.size() <= typed.size() &&
                typed.compare(typed.size() - a.size(), a.size(), a) == 0 &&
                word_starts_at(typed.size() - a.size()))
                return &e;
        }
        return nullptr;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    bool immediate = in.ConsumeBool();
    std::vector<std::pair<std::string, int>> given;
    for (int n = in.ConsumeIntegralInRange(1, 4), i = 0; i < n; ++i)
        given.emplace_back(in.ConsumeRandomLengthString(40), i);

    std::vector<std::pair<std::u32string, int>> entries;
    std::size_t longest = 0;
    std::u32string alphabet = U" .\n\tx";
    for (const auto& [a, snippet] : given) {
        if (!check_abbreviation(a).empty())
            continue;
        std::string t = trim(a);
        std::u32string chars;
        for (std::size_t pos = 0; pos < t.size();)
            chars += next_char(t, pos);
        entries.emplace_back(chars, snippet);
        longest = std::max(longest, entries.back().first.size());
        alphabet += entries.back().first;
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& x, const auto& y) { return x.first.size() > y.first.size(); });

    // The longest abbreviation and the character before it.
    std::size_t capacity = entries.empty() ? 0 : longest + 1;

    abbreviation_matcher m;
    m.set_abbreviations(given);
    m.set_trigger(immediate ? abbreviation_matcher::trigger::immediate
                            : abbreviation_matcher::trigger::boundary);
    screen s;
    while (in.remaining_bytes() > 0) {
        std::uint8_t op = in.ConsumeIntegral<std::uint8_t>();
        if (op < 0xE0) {
            // Mostly characters of the abbreviations and word boundaries, now and then any.
            char32_t c = op < 0xD0 ? alphabet[op % alphabet.size()]
                                   : in.ConsumeIntegralInRange<char32_t>(0, 0x10FFFF);
            const std::pair<std::u32string, int>* expected = nullptr;
            if (!immediate && is_word_boundary(c))
                expected = s.find(entries);
            s.type(c, capacity);
            if (immediate)
                expected = s.find(entries);
            std::optional<expansion> e = m.type(c);
            check(e.has_value() == (expected != nullptr));
            if (e) {
                std::u32string retype = immediate ? U"" : std::u32string(1, c);
                check(e->snippet == expected->second && e->retype == retype);
                check(e->erase == expected->first.size() + retype.size());
                check(e->erase <= s.typed.size());
                // The expansion types its snippet: a new start, as after a reset.
                s = screen{};
            }
        } else if (op < 0xF0) {
            m.backspace();
            s.backspace();
        } else if (op < 0xF8) {
            m.clear();
            s = screen{};
        } else {
            char32_t before = alphabet[in.ConsumeIntegral<std::uint8_t>() % alphabet.size()];
            m.clear(before);
            s = screen{};
            s.starts_word = is_word_boundary(before);
        }
        // Without abbreviations nothing is kept at all.
        check(m.kept().size() <= capacity);
        check(m.kept() == (entries.empty() ? U"" : s.typed.substr(s.window)));
    }
    return 0;
}
