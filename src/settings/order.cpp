#include "settings/order.h"

#include <algorithm>

#include "forms/msgbox.h"
#include "settings/delete.h"
#include "settings/settings.h"
#include "store/items.h"

namespace pastrel {

namespace {

// What the editing boxes hold, so that an edit not saved yet survives a move or a new
// narrowing of the list, which select the row again.
struct editing_boxes {
    std::string caption;
    std::string text;
    std::string abbreviation;
    int fields = 0;
    bool save_enabled = false;
    bool txt_enabled = false;
};

editing_boxes read_boxes(const frmmain_form& f) {
    return {f.txt_caption.text(), f.txt_text.text(),      f.txt_abbrev.text(),
            f.chk_fields.value(), f.cmd_save.enabled(), f.cmd_txt.enabled()};
}

// Selects the row that stands for store index `index` (none when no row does) and gives the
// boxes back what they held, if the user had changed it.
void select_index(program& p, int index, const editing_boxes& held) {
    frmmain_form& f = p.frmmain;
    const std::vector<int>& rows = p.state.row_index;
    auto at = std::find(rows.begin(), rows.end(), index);
    f.lst_items.set_list_index(at == rows.end() || index < 0 ? -1
                                                             : static_cast<int>(at - rows.begin()));
    if (f.lst_items.list_index() < 0 || !held.save_enabled)
        return;
    f.txt_caption.set_text(held.caption);
    f.txt_text.set_text(held.text);
    f.txt_abbrev.set_text(held.abbreviation);
    f.chk_fields.set_value(held.fields);
    f.cmd_save.set_enabled(held.save_enabled);
    f.cmd_txt.set_enabled(held.txt_enabled);
}

// The rows the last load listed, with their texts, for the find box to match against.
void prepare_find(program& p) {
    program_state& s = p.state;
    const list_box& list = p.frmmain.lst_items;
    std::vector<picker_row> rows;
    s.listed_index.clear();
    store_run run(p.store);
    for (int row = 0; row < list.list_count(); ++row) {
        int index = index_of_row(p, row);
        if (index < 0)
            continue;
        rows.push_back({list.list(row), read_item(p.store, index).text, index});
        s.listed_index.push_back(index);
    }
    s.find_filter = std::make_unique<picker_filter>(std::move(rows));
}

// The list shows the prepared rows that match the find box, in their order, then the rows
// added with Add. No row is selected afterwards.
void show_matching_rows(program& p) {
    program_state& s = p.state;
    list_box& list = p.frmmain.lst_items;
    std::vector<std::string> added;
    for (int row = 0; row < list.list_count(); ++row) {
        if (index_of_row(p, row) < 0)
            added.push_back(list.list(row));
    }
    const std::vector<picker_row>& all = s.find_filter->rows();
    std::vector<int> shown = s.find_filter->match(p.frmmain.txt_find.text());
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].source == s.find_keep)
            shown.push_back(static_cast<int>(i));
    }
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    std::vector<std::string> captions;
    s.row_index.clear();
    for (int i : shown) {
        captions.push_back(all[static_cast<std::size_t>(i)].caption);
        s.row_index.push_back(all[static_cast<std::size_t>(i)].source);
    }
    for (const std::string& caption : added) {
        captions.push_back(caption);
        s.row_index.push_back(-1);
    }
    list.set_rows(std::move(captions));
}

}  // namespace

void narrow_loaded_list(program& p) {
    program_state& s = p.state;
    s.find_filter.reset();
    s.listed_index.clear();
    if (p.frmmain.txt_find.text().empty())
        return;
    prepare_find(p);
    show_matching_rows(p);
}

void txt_find_change(program& p) {
    frmmain_form& f = p.frmmain;
    program_state& s = p.state;
    int selected = index_of_row(p, f.lst_items.list_index());
    editing_boxes held = read_boxes(f);
    if (!s.find_filter) {
        if (f.txt_find.text().empty())
            return;
        prepare_find(p);
    }
    if (f.txt_find.text().empty()) {
        // Every listed row shows again, in its order, the rows added with Add after them.
        std::vector<std::string> captions;
        std::vector<int> index;
        for (const picker_row& row : s.find_filter->rows()) {
            captions.push_back(row.caption);
            index.push_back(row.source);
        }
        for (int row = 0; row < f.lst_items.list_count(); ++row) {
            if (index_of_row(p, row) < 0) {
                captions.push_back(f.lst_items.list(row));
                index.push_back(-1);
            }
        }
        s.find_filter.reset();
        s.listed_index.clear();
        s.row_index = std::move(index);
        f.lst_items.set_rows(std::move(captions));
    } else {
        show_matching_rows(p);
    }
    select_index(p, selected, held);
}

void move_selected_row(program& p, int step) {
    frmmain_form& f = p.frmmain;
    int row = f.lst_items.list_index();
    int other = row + step;
    if (row < 0 || other < 0 || other >= f.lst_items.list_count())
        return;
    int moved = index_of_row(p, row);
    int passed = index_of_row(p, other);
    if (moved < 0 || passed < 0)
        return;
    editing_boxes held = read_boxes(f);
    bool ok = swap_items(p.store, moved, passed);
    // The moved item now sits where the one it passed was; it stays shown and selected.
    p.state.find_keep = ok ? passed : moved;
    reload_list(p);
    p.state.find_keep = -1;
    select_index(p, ok ? passed : moved, held);
    if (!ok)
        msg_box(p.ui, store_refused_message, mb_ok + mb_critical, "Varnock Pastrel");
}

void show_move_buttons(program& p) {
    frmmain_form& f = p.frmmain;
    int row = f.lst_items.list_index();
    bool stored = index_of_row(p, row) >= 0;
    f.cmd_up.set_enabled(stored && index_of_row(p, row - 1) >= 0);
    f.cmd_down.set_enabled(stored && index_of_row(p, row + 1) >= 0);
}

void wire_order(program& p) {
    frmmain_form& f = p.frmmain;
    f.cmd_up.on_click = [&p] { move_selected_row(p, -1); };
    f.cmd_down.on_click = [&p] { move_selected_row(p, 1); };
    f.lst_items.on_move_key = [&p](int step) { move_selected_row(p, step); };
    f.txt_find.on_change = [&p] { txt_find_change(p); };
    f.txt_find.on_special_key = [&p](special_key key) {
        if (key != special_key::escape || p.frmmain.txt_find.text().empty())
            return false;
        p.frmmain.txt_find.set_text(std::string());
        return true;
    };
}

}  // namespace pastrel
