// Rows and a query of any text through the picker's fold and rank. Folding is idempotent,
// leaves no capital letter of the scripts it folds, and a capital folds as its small letter;
// a match holds exactly the rows that have every word of the query, each once; another word
// never adds a row; a row's own caption finds it, and a one-word query lists first, in their
// order, the rows whose caption starts with the word.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/text.h"
#include "fuzz_check.h"
#include "picker/filter.h"

using namespace pastrel;

namespace {

// The capital of a small letter that folding must treat alike: ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic.
char32_t capital(char32_t c) {
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ||
        (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) || (c >= 0x430 && c <= 0x44F))
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    bool odd_small = (c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
    bool even_small = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if ((odd_small && c % 2 == 1) || (even_small && c % 2 == 0))
        return c - 1;
    return c;
}

std::string capitals(const std::string& text) {
    std::string out;
    for (std::size_t pos = 0; pos < text.size();)
        append_utf8(out, capital(next_char(text, pos)));
    return out;
}

// Whether `c` is the capital of one of the small letters above.
bool is_capital(char32_t c) {
    for (char32_t small : {c + 0x20, c + 0x50, c + 1}) {
        if (capital(small) == c)
            return true;
    }
    return c == 0x178;
}

bool has_capital(const std::string& folded) {
    for (std::size_t pos = 0; pos < folded.size();) {
        if (is_capital(next_char(folded, pos)))
            return true;
    }
    return false;
}

// The words of a query: what stands between spaces, tabs and line breaks.
std::vector<std::string> words_of(const std::string& folded) {
    const char* const gaps = " \t\r\n";
    std::vector<std::string> words;
    for (std::size_t at = folded.find_first_not_of(gaps); at != std::string::npos;) {
        std::size_t end = std::min(folded.find_first_of(gaps, at), folded.size());
        words.push_back(folded.substr(at, end - at));
        at = folded.find_first_not_of(gaps, end);
    }
    return words;
}

bool has_every_word(const picker_row& row, const std::vector<std::string>& words) {
    std::string caption = fold_for_search(row.caption);
    std::string text = fold_for_search(row.text);
    for (const std::string& w : words) {
        if (caption.find(w) == std::string::npos && text.find(w) == std::string::npos)
            return false;
    }
    return true;
}

// The indices `match` gives are the rows that have every word, each once.
void check_match(const picker_filter& f, const std::string& query) {
    std::vector<std::string> words = words_of(fold_for_search(query));
    std::vector<int> got = f.match(query);
    std::vector<bool> seen(f.rows().size(), false);
    for (int i : got) {
        check(i >= 0 && static_cast<std::size_t>(i) < seen.size() && !seen[i]);
        seen[i] = true;
    }
    for (std::size_t i = 0; i < seen.size(); ++i)
        check(seen[i] == has_every_word(f.rows()[i], words));
    if (words.empty()) {
        for (std::size_t i = 0; i < got.size(); ++i)
            check(got[i] == static_cast<int>(i));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    std::vector<picker_row> rows;
    for (int n = in.ConsumeIntegralInRange(0, 6), i = 0; i < n; ++i) {
        std::string caption = in.ConsumeRandomLengthString(64);
        std::string text = in.ConsumeRandomLengthString(128);
        rows.push_back({caption, text, i});
    }
    std::string query = in.ConsumeRandomLengthString(64);
    std::string more = in.ConsumeRemainingBytesAsString();

    for (const std::string& t : {query, more}) {
        std::string folded = fold_for_search(t);
        check(fold_for_search(folded) == folded);
        check(!has_capital(folded));
        check(fold_for_search(capitals(t)) == folded);
    }

    picker_filter f(rows);
    check_match(f, query);
    check_match(f, capitals(query));
    check(f.match(capitals(query)) == f.match(query));

    // Another word only narrows the match.
    std::vector<int> narrow = f.match(query + " " + more);
    std::vector<int> wide = f.match(query);
    for (int i : narrow)
        check(std::find(wide.begin(), wide.end(), i) != wide.end());

    for (std::size_t i = 0; i < rows.size(); ++i) {
        std::vector<int> got = f.match(rows[i].caption);
        check(std::find(got.begin(), got.end(), static_cast<int>(i)) != got.end());
        std::vector<std::string> words = words_of(fold_for_search(rows[i].caption));
        if (words.size() != 1)
            continue;
        // A one-word query: the rows whose caption starts with it come first, in order.
        std::vector<int> first;
        for (std::size_t j = 0; j < rows.size(); ++j) {
            if (fold_for_search(rows[j].caption).compare(0, words[0].size(), words[0]) == 0)
                first.push_back(static_cast<int>(j));
        }
        check(got.size() >= first.size() && std::equal(first.begin(), first.end(), got.begin()));
    }
    return 0;
}
