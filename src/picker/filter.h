#pragma once

#include <string>
#include <vector>

namespace pastrel {

// One row the picker can show: a snippet or a date, with the text it delivers.
struct picker_row {
    std::string caption;
    std::string text;
    int source = 0;  // what the row delivers, as its owner numbers it
};

// The rows with their captions and texts folded once, so that each key typed in the
// picker's search box costs one pass over prepared text.
class picker_filter {
  public:
    explicit picker_filter(std::vector<picker_row> rows);

    // Indices of the rows that match `query`, best first. Every word of the query must
    // occur in the caption or the text, without regard to case or accents. Rows whose
    // caption starts with a word come first, then those with a word of the caption starting
    // with it, then those whose caption holds it, then those that have it only in the text;
    // the worst word of a row decides, and rows that rank the same keep their order. An
    // empty query gives every row in order.
    std::vector<int> match(const std::string& query) const;

    const std::vector<picker_row>& rows() const { return rows_; }

  private:
    struct folded_row {
        std::string caption;
        std::string text;
    };
    std::vector<picker_row> rows_;
    std::vector<folded_row> folded_;
};

// `text` in lower case with the accents taken off its letters (Latin, Greek and Cyrillic),
// for searching; other characters stay as they are.
std::string fold_for_search(const std::string& text);

}  // namespace pastrel
