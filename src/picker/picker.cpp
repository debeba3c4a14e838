/*
 * Keeps the rows that match the search text and a selected position among them. Each new query
 * reruns the filter, cuts the result to its first picker_rows_max rows and goes back to the top.
 * The movement keys all go through select, which keeps the position in range, and chosen turns it
 * into an index into the rows first given.
 */
#include "picker/picker.h"

#include <algorithm>

namespace pastrel {

// A page size below 1 becomes 1, so the page keys can always move.
picker_list::picker_list(std::vector<picker_row> rows, int page_rows)
    : filter_(std::move(rows)), page_rows_(std::max(1, page_rows)) {
    set_query(std::string());
}

void picker_list::set_query(const std::string& query) {
    query_ = query;
    shown_ = filter_.match(query);
    // A list of many thousand rows would take the list box seconds to fill.
    if (shown_.size() > static_cast<std::size_t>(picker_rows_max))
        shown_.resize(static_cast<std::size_t>(picker_rows_max));
    selected_ = shown_.empty() ? -1 : 0;
}

void picker_list::select(int position) {
    if (shown_.empty()) {
        selected_ = -1;
        return;
    }
    // With 3 rows, page_down from 0 by 10 asks for 10 and lands on 2.
    selected_ = std::clamp(position, 0, static_cast<int>(shown_.size()) - 1);
}

picker_list::outcome picker_list::key(picker_key k) {
    switch (k) {
        case picker_key::up:
            select(selected_ - 1);
            break;
        case picker_key::down:
            select(selected_ + 1);
            break;
        case picker_key::page_up:
            select(selected_ - page_rows_);
            break;
        case picker_key::page_down:
            select(selected_ + page_rows_);
            break;
        case picker_key::home:
            select(0);
            break;
        case picker_key::end:
            select(static_cast<int>(shown_.size()) - 1);
            break;
        case picker_key::enter:
            return chosen() ? outcome::deliver : outcome::none;
        case picker_key::escape:
            return outcome::close;
    }
    return outcome::none;
}

std::optional<int> picker_list::chosen() const {
    if (selected_ < 0 || selected_ >= static_cast<int>(shown_.size()))
        return std::nullopt;
    return shown_[static_cast<std::size_t>(selected_)];
}

}  // namespace pastrel
