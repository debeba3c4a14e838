#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pastrel {

// The longest abbreviation a snippet can have, in characters.
constexpr std::size_t abbreviation_limit = 32;

// What keeps `abbreviation`, trimmed, from being one: nothing but spaces, a line break, or
// more than abbreviation_limit characters.
enum class abbreviation_fault { none, blank, line_break, too_long };
abbreviation_fault find_abbreviation_fault(const std::string& abbreviation);

// Why `abbreviation` cannot be saved, in words for the user; empty when it can.
std::string check_abbreviation(const std::string& abbreviation);

// What to do when an abbreviation has been typed: erase `erase` characters before the
// caret, deliver snippet `snippet`, then type `retype` (the key that ended the
// abbreviation, or nothing).
struct expansion {
    int snippet = -1;
    std::size_t erase = 0;
    std::u32string retype;
    bool operator==(const expansion& o) const {
        return snippet == o.snippet && erase == o.erase && retype == o.retype;
    }
};

// Watches the characters a user types for abbreviations. It keeps only the last few
// characters (the longest abbreviation and one before it), in memory, and nothing else.
// An abbreviation counts where it starts a word: at the start of what was watched, or after
// a space, a line break, a tab or a punctuation mark.
class abbreviation_matcher {
  public:
    enum class trigger {
        boundary,   // after the abbreviation, a space, Tab, Enter or punctuation mark
        immediate,  // as soon as its last character is typed
    };

    // Each entry: the abbreviation (exact, case-sensitive) and the snippet it stands for.
    // Entries that check_abbreviation refuses are left out.
    void set_abbreviations(const std::vector<std::pair<std::string, int>>& entries);
    void set_trigger(trigger t) { trigger_ = t; }

    // One typed character ('\n' for Enter, '\t' for Tab); an expansion when it completes one.
    std::optional<expansion> type(char32_t c);
    // Backspace takes back the last character watched.
    void backspace();
    // A click, another window in front or a key that moves the caret: what was typed
    // before no longer stands before the caret.
    void clear();
    // As clear(), with `before` the character that now stands before the caret (the last one
    // an expansion typed): a word starts after it only when it is a word boundary.
    void clear(char32_t before);

    // What is kept at the moment, for tests.
    const std::u32string& kept() const { return typed_; }

  private:
    std::optional<expansion> match_at_end(std::u32string retype);
    std::vector<std::pair<std::u32string, int>> entries_;
    std::size_t capacity_ = 0;
    trigger trigger_ = trigger::boundary;
    std::u32string typed_;
    // Whether a word starts at the first character kept: true right after a clear; once older
    // characters were let go to stay within the capacity, whether the last of them is a word
    // boundary, and false when Backspace took one of those.
    bool start_known_ = true;
    // Characters were let go since the last clear.
    bool dropped_ = false;
};

// The programs abbreviations are never expanded in unless the user changes the list:
// common password managers and password prompts, by program name, separated by commas.
extern const char* const default_excluded_programs;

// True when one of `names` (of the program that owns a window) is on `list`, program names
// separated by commas, compared without regard to case. An entry also covers the names that
// start with it and a hyphen: "pinentry" covers "pinentry-gtk-2".
bool is_excluded_program(const std::string& list, const std::vector<std::string>& names);

// A character after which a word starts: space, line break, tab or ASCII punctuation.
bool is_word_boundary(char32_t c);

}  // namespace pastrel
