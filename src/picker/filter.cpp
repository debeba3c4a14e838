#include "picker/filter.h"

#include <algorithm>
#include <cstddef>

#include "forms/text.h"

namespace pastrel {

namespace {

// Base letters of U+00C0..U+00FF; '*' marks a character that folds to two letters and
// '.' one that is kept as it is.
const char latin1_base[] = "aaaaaa*ceeeeiiiidnooooo.ouuuuy.*aaaaaa*ceeeeiiiidnooooo.ouuuuy.y";
// Base letters of U+0100..U+017F, with '*' as above.
const char latin_ext_a_base[] =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii**jjkkklllllllllln"
    "nnnnnnnnoooooo**rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";

void append_folded(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return;
    }
    if (c >= 0x300 && c <= 0x36F)  // a combining accent of a decomposed letter
        return;
    if (c >= 0xC0 && c <= 0xFF) {
        char base = latin1_base[c - 0xC0];
        if (base == '*')
            out += c == 0xDF ? "ss" : "ae";
        else if (base == '.')
            append_utf8(out, c == 0xDE ? 0xFE : c);
        else
            out += base;
        return;
    }
    if (c >= 0x100 && c <= 0x17F) {
        char base = latin_ext_a_base[c - 0x100];
        if (base == '*')
            out += c <= 0x133 ? "ij" : "oe";
        else
            out += base;
        return;
    }
    // Greek: capitals to small letters, the tonos and dialytika taken off.
    if (c >= 0x386 && c <= 0x3CE) {
        switch (c) {
            case 0x386:
            case 0x3AC:
                c = 0x3B1;
                break;
            case 0x388:
            case 0x3AD:
                c = 0x3B5;
                break;
            case 0x389:
            case 0x3AE:
                c = 0x3B7;
                break;
            case 0x38A:
            case 0x3AF:
            case 0x390:
            case 0x3AA:
            case 0x3CA:
                c = 0x3B9;
                break;
            case 0x38C:
            case 0x3CC:
                c = 0x3BF;
                break;
            case 0x38E:
            case 0x3CD:
            case 0x3B0:
            case 0x3AB:
            case 0x3CB:
                c = 0x3C5;
                break;
            case 0x38F:
            case 0x3CE:
                c = 0x3C9;
                break;
            case 0x3C2:
                c = 0x3C3;
                break;  // final sigma
            default:
                // U+03A2 is unassigned: no capital of the final sigma.
                if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
                    c += 0x20;
        }
        append_utf8(out, c);
        return;
    }
    // Cyrillic: capitals to small letters; ё and ѐ are searched as е.
    if (c >= 0x400 && c <= 0x45F) {
        if (c < 0x410)
            c += 0x50;
        else if (c < 0x430)
            c += 0x20;
        if (c == 0x451 || c == 0x450)
            c = 0x435;
        append_utf8(out, c);
        return;
    }
    append_utf8(out, c);
}

// A word starts at the beginning and after anything that is not a letter or a digit; any
// character outside ASCII counts as a letter.
bool word_start_at(const std::string& s, std::size_t pos) {
    if (pos == 0)
        return true;
    unsigned char before = static_cast<unsigned char>(s[pos - 1]);
    if (before >= 0x80)
        return false;
    return !((before >= 'a' && before <= 'z') || (before >= '0' && before <= '9'));
}

enum rank { caption_start, caption_word_start, in_caption, in_text, no_match };

rank rank_word(const std::string& caption, const std::string& text, const std::string& word) {
    std::size_t at = caption.find(word);
    if (at == 0)
        return caption_start;
    if (at != std::string::npos) {
        for (; at != std::string::npos; at = caption.find(word, at + 1)) {
            if (word_start_at(caption, at))
                return caption_word_start;
        }
        return in_caption;
    }
    return text.find(word) != std::string::npos ? in_text : no_match;
}

std::vector<std::string> split_words(const std::string& folded) {
    std::vector<std::string> words;
    std::string word;
    for (char c : folded) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

}  // namespace

std::string fold_for_search(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
        append_folded(out, next_char(text, pos));
    return out;
}

picker_filter::picker_filter(std::vector<picker_row> rows) : rows_(std::move(rows)) {
    folded_.reserve(rows_.size());
    for (const picker_row& r : rows_)
        folded_.push_back({fold_for_search(r.caption), fold_for_search(r.text)});
}

std::vector<int> picker_filter::match(const std::string& query) const {
    std::vector<std::string> words = split_words(fold_for_search(query));
    std::vector<std::pair<int, int>> ranked;  // (rank, row)
    ranked.reserve(rows_.size());
    for (std::size_t i = 0; i < folded_.size(); ++i) {
        int worst = caption_start;
        for (const std::string& w : words) {
            worst = std::max<int>(worst, rank_word(folded_[i].caption, folded_[i].text, w));
            if (worst == no_match)
                break;
        }
        if (worst != no_match)
            ranked.emplace_back(worst, static_cast<int>(i));
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> out;
    out.reserve(ranked.size());
    for (const auto& r : ranked)
        out.push_back(r.second);
    return out;
}

}  // namespace pastrel
