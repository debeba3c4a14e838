#pragma once

#include <optional>
#include <string>
#include <vector>

#include "picker/filter.h"

namespace pastrel {

// The keys the picker acts on; every other key goes to its search box.
enum class picker_key { up, down, page_up, page_down, home, end, enter, escape };

// The most rows the picker lists at once; typing narrows a longer list down.
constexpr int picker_rows_max = 500;

// What the picker shows and which row is selected: the rows that match the search text,
// best first (no more than picker_rows_max of them), with the first one selected after
// every change of the text.
class picker_list {
  public:
    explicit picker_list(std::vector<picker_row> rows, int page_rows = 10);

    void set_query(const std::string& query);
    const std::string& query() const { return query_; }

    // Indices into the rows given, in the order shown.
    const std::vector<int>& shown() const { return shown_; }
    // Position in shown() of the selected row; -1 when nothing matches.
    int selected() const { return selected_; }
    void select(int position);
    const picker_filter& filter() const { return filter_; }

    enum class outcome { none, deliver, close };
    // Moves the selection, or says that the selected row is to be delivered (Enter, when a
    // row is selected) or that the picker closes (Escape).
    outcome key(picker_key k);
    // The row Enter or a double click delivers: its index into the rows given.
    std::optional<int> chosen() const;

  private:
    picker_filter filter_;
    int page_rows_;
    std::string query_;
    std::vector<int> shown_;
    int selected_ = -1;
};

}  // namespace pastrel
