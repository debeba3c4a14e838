#include <algorithm>
#include <set>

#include "expand/abbreviation.h"
#include "fields/template.h"
#include "forms/error.h"
#include "forms/msgbox.h"
#include "forms/text.h"
#include "settings/load.h"
#include "settings/order.h"
#include "settings/settings.h"
#include "store/store.h"
#include "tray/fill_in.h"
#include "tray/menu.h"
#include "tray/paste.h"

namespace pastrel {

const char* const store_refused_message =
    "Pastrel could not save your changes: the settings store did not accept them.\n\n"
    "What you changed is still on this screen. Try again with Save or Apply; if Pastrel "
    "ends now, these changes are lost.";

int index_of_row(const program& p, int row) {
    const std::vector<int>& index = p.state.row_index;
    return row >= 0 && row < static_cast<int>(index.size()) ? index[row] : -1;
}

namespace {

const char* const new_caption = "NEW-ITEM";
const char* const blank_caption = "No Blanks Allowed";

std::string new_text(int row) {
    return "Item number " + std::to_string(row);
}

// What row `row` holds: its stored item, or the default texts of an item not stored yet.
item_rec read_row(program& p, int row) {
    int index = index_of_row(p, row);
    if (index >= 0) {
        item_rec item = read_item(p.store, index);
        if (!item.caption.empty())
            return item;
    }
    return {new_caption, new_text(row), {}};
}

std::vector<item_rec> read_rows(program& p) {
    std::vector<item_rec> rows;
    for (int r = 0; r < p.frmmain.lst_items.list_count(); ++r)
        rows.push_back(read_row(p, r));
    return rows;
}

// The highest index that may hold an item: the stored top index, or more when the list was
// loaded from further up.
int highest_index(program& p) {
    int top = std::max(p.state.top_index, read_top_index(p.store));
    for (int index : p.state.row_index)
        top = std::max(top, index);
    for (int index : p.state.listed_index)
        top = std::max(top, index);
    return top;
}

// What the store holds beyond the list: the items no row stands for (a capture while the
// screen was open), in index order, and the highest index that has a key.
struct store_scan {
    std::vector<item_rec> unlisted;
    int last_key = -1;
};

store_scan scan_store(program& p, int top) {
    std::set<int> listed(p.state.row_index.begin(), p.state.row_index.end());
    listed.insert(p.state.listed_index.begin(), p.state.listed_index.end());
    store_scan scan;
    for (int i : item_indices(p.store, top)) {
        scan.last_key = i;
        if (listed.count(i))
            continue;
        item_rec item = read_item(p.store, i);
        if (!item.caption.empty())
            scan.unlisted.push_back(std::move(item));
    }
    for (int index : listed)
        scan.last_key = std::max(scan.last_key, index);
    return scan;
}

// The options of the settings screen, written with the list they belong to.
bool write_options(program& p) {
    frmmain_form& f = p.frmmain;
    store_backend& st = p.store;
    const std::pair<const char*, std::string> options[] = {
        {"chk_wav", std::to_string(f.chk_wav.value())},
        {"wavfile", f.txt_wavfile.text()},
        {"mon", std::to_string(f.chk_value.value())},
        {"ldate", p.state.ldate},
        {"sdate", p.state.sdate},
        {"chk_typeit", std::to_string(f.chk_typeit.value())},
        {"chk_hotkey", std::to_string(f.chk_hotkey.value())},
        {"hotkey", f.txt_hotkey.text()},
        {"chk_whole", std::to_string(f.chk_whole.value())},
        {"chk_expand", std::to_string(f.chk_expand.value())},
        {"trigger", f.opt_trigger(1).value() ? "1" : "0"},
        {"exclude", f.txt_exclude.text()},
        {"chk_paste", std::to_string(f.chk_paste.value())},
        {"paste_min", std::to_string(paste_threshold(f.txt_paste_min.text()))},
        {"team_file", f.txt_team.text()},
    };
    for (const auto& [name, value] : options) {
        // A sound path is kept whole, however long.
        if (!write_value_sized(st, program_key, name, value, static_cast<long>(char_count(value))))
            return false;
    }
    return true;
}

// Writes `items` to indices 0..n-1 over the store's items up to `last_key`, then the
// options. A caption is cut to what the store keeps before it is tested, so a caption that
// is blank once cut never becomes a hole.
bool write_all_at_once(program& p, std::vector<item_rec> items, int last_key) {
    for (item_rec& item : items) {
        item.caption = trim(first_chars(item.caption, write_cut));
        if (item.caption.empty())
            item.caption = blank_caption;
    }
    return write_item_list(p.store, items, last_key, [&p] { return write_options(p); });
}

bool same_items(const std::vector<item_rec>& a, const std::vector<item_rec>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const item_rec& x, const item_rec& y) {
                          return x.caption == y.caption && x.text == y.text;
                      });
}

// After a refused rewrite. A store without transactions may have taken part of it; then
// the rows no longer stand for what the store holds, and the list is loaded again, with
// the rows added since the last load kept at its end.
void recover_from_refusal(program& p,
                          const std::vector<item_rec>& rows_before,
                          const std::vector<item_rec>& unlisted_before) {
    msg_box(p.ui, store_refused_message, mb_ok + mb_critical, "Varnock Pastrel");
    if (same_items(read_rows(p), rows_before) &&
        same_items(scan_store(p, highest_index(p)).unlisted, unlisted_before))
        return;
    int added = 0;
    for (int r = 0; r < p.frmmain.lst_items.list_count(); ++r)
        added += index_of_row(p, r) < 0 ? 1 : 0;
    list_box& list = p.frmmain.lst_items;
    list.clear();
    check_settings(p, list);
    for (int i = 0; i < added; ++i) {
        list.add_item(new_caption);
        p.state.row_index.push_back(-1);
    }
}

// The items of the whole list in its order. While the find box narrows the list, the rows it
// hides take their places between the shown ones again (one that has become blank since the
// load is left out); the rows added with Add come last. `shown_at` receives, for each shown
// row, its place in the result.
std::vector<item_rec> whole_list(program& p,
                                 const std::vector<item_rec>& rows,
                                 std::vector<int>& shown_at) {
    shown_at.assign(rows.size(), -1);
    const std::vector<int>& listed = p.state.listed_index;
    if (listed.empty()) {
        for (std::size_t r = 0; r < rows.size(); ++r)
            shown_at[r] = static_cast<int>(r);
        return rows;
    }
    std::vector<item_rec> items;
    for (int index : listed) {
        int row = -1;
        for (std::size_t r = 0; r < rows.size() && row < 0; ++r) {
            if (p.state.row_index[r] == index)
                row = static_cast<int>(r);
        }
        if (row >= 0) {
            shown_at[static_cast<std::size_t>(row)] = static_cast<int>(items.size());
            items.push_back(rows[static_cast<std::size_t>(row)]);
        } else if (item_rec hidden = read_item(p.store, index); !hidden.caption.empty()) {
            items.push_back(std::move(hidden));
        }
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (index_of_row(p, static_cast<int>(r)) < 0) {
            shown_at[r] = static_cast<int>(items.size());
            items.push_back(rows[r]);
        }
    }
    return items;
}

// Rewrites every listed item and every option, with row `edited_row` (if any) taking
// `edited` instead of what the store holds; `placed`, when given, receives the store index
// the edited row's item has afterwards.
//
// The items are written in list order to indices 0 up, so the holes left by blank captions
// close, each row's item lands in one place with its own text, and Number stands just
// above the last one. Stored items the list does not show yet are written after the
// listed ones. On a store with transactions it all lands or nothing does.
bool rewrite_items(program& p, int edited_row, const item_rec* edited, int* placed = nullptr) {
    frmmain_form& f = p.frmmain;
    std::vector<item_rec> rows;
    std::vector<item_rec> items;
    std::vector<int> shown_at;
    store_scan scan;
    {
        store_run run(p.store);
        rows = read_rows(p);
        items = whole_list(p, rows, shown_at);
        scan = scan_store(p, highest_index(p));
    }
    int edited_at = edited_row >= 0 && edited_row < static_cast<int>(shown_at.size())
                        ? shown_at[static_cast<std::size_t>(edited_row)]
                        : -1;
    if (edited && edited_at >= 0)
        items[static_cast<std::size_t>(edited_at)] = *edited;
    if (placed)
        *placed = edited_at;
    items.insert(items.end(), scan.unlisted.begin(), scan.unlisted.end());

    if (!write_all_at_once(p, items, scan.last_key)) {
        recover_from_refusal(p, rows, scan.unlisted);
        return false;
    }

    f.lst_items.clear();
    // The edited item stays shown, whatever the find box holds.
    p.state.find_keep = edited_at;
    check_settings(p, f.lst_items);
    p.state.find_keep = -1;
    fill_menu(p);
    // No row is selected now, so there is nothing to save to or delete.
    f.cmd_save.set_enabled(false);
    f.cmd_txt.set_enabled(false);
    f.cmd_delete.set_enabled(false);
    return true;
}

// Why the abbreviation box's text `typed` cannot be saved with row `row`, in words for the
// user; empty when it can. An empty box means none and is always fine; spaces alone are no
// abbreviation. Another snippet's abbreviation, compared exactly, is taken: the message
// names that snippet.
std::string abbreviation_problem(program& p, int row, const std::string& typed) {
    if (typed.empty())
        return std::string();
    std::string why = check_abbreviation(typed);
    if (!why.empty())
        return why;
    std::string abbreviation = trim(typed);
    int own = index_of_row(p, row);
    for (const auto& [taken, index] : read_abbreviations(p.store, highest_index(p))) {
        if (taken == abbreviation && index != own)
            return "The snippet \"" + read_caption(p.store, index) +
                   "\" already has the abbreviation \"" + abbreviation +
                   "\". An abbreviation can stand for one snippet only.";
    }
    return std::string();
}

// The boxes of row `row` as Save stores them: an abbreviation that cannot be saved, or a
// text whose fields cannot be read while "Fill in fields" is on, stops everything, with a
// message, before anything changes (the boxes keep what the user wrote); a blank caption
// becomes the placeholder, and the abbreviation box shows what is stored, as the caption box
// does.
bool take_boxes(program& p, int row, item_rec& edited) {
    frmmain_form& f = p.frmmain;
    bool fields = f.chk_fields.value() == 1;
    if (fields) {
        template_read t = parse_template(f.txt_text.text());
        if (!t.ok) {
            msg_box(p.ui,
                    "The fields of this snippet's text cannot be read. " + describe(t.error) +
                        "\n\nNothing was saved. Correct the text on the Items Text tab, or "
                        "clear \"Fill in fields\" to keep the text exactly as written, and press "
                        "Save again.",
                    mb_ok + mb_exclamation, "Varnock Pastrel");
            return false;
        }
    }
    std::string abbreviation = trim(f.txt_abbrev.text());
    std::string problem = abbreviation_problem(p, row, f.txt_abbrev.text());
    if (!problem.empty()) {
        msg_box(p.ui,
                problem + "\n\nNothing was saved. Change the abbreviation, or empty it, " +
                    "and press Save again.",
                mb_ok + mb_exclamation, "Varnock Pastrel");
        return false;
    }
    if (is_blank(f.txt_caption.text()))
        f.txt_caption.set_text(blank_caption);
    f.txt_abbrev.set_text(abbreviation);
    edited = {f.txt_caption.text(), f.txt_text.text(), abbreviation, fields};
    return true;
}

// A template is saved with more fields than the fill-in window has rows: the user learns
// that the others keep their defaults.
void tell_fields_past_rows(program& p, const item_rec& saved) {
    if (!saved.fields)
        return;
    std::size_t past = fields_past_rows(p, saved.caption, saved.text);
    if (past == 0)
        return;
    msg_box(p.ui,
            "The fill-in window asks for the first " + std::to_string(fill_rows) +
                " input and choice fields of a snippet. The " + std::to_string(past) +
                " after them in the text of \"" + saved.caption +
                "\" always take their defaults.",
            mb_ok + mb_information, "Varnock Pastrel");
}

// Stores the boxes as row `row`'s item with every other row and option. The list is
// loaded again with no row selected, but the boxes still show the item and go on belonging
// to it: a further edit, of its text on the other tab say, is saved to it by either Save
// button and by Yes at OK's question.
bool save_row(program& p, int row) {
    item_rec edited;
    int placed = -1;
    if (!take_boxes(p, row, edited) || !rewrite_items(p, row, &edited, &placed))
        return false;
    // The rows were written in list order from index 0, so the item is at its place there.
    const std::vector<int>& index = p.state.row_index;
    auto at = std::find(index.begin(), index.end(), placed);
    if (placed >= 0 && at != index.end())
        p.state.saved_row = static_cast<int>(at - index.begin());
    tell_fields_past_rows(p, edited);
    return true;
}

// The row the editing boxes belong to: the selected one, or the one saved last.
int editing_row(const program& p) {
    int r = p.frmmain.lst_items.list_index();
    return r >= 0 ? r : p.state.saved_row;
}

// The boxes hold an edit of row `row` that a Save button would store: a Save is enabled and
// the caption, the text or the abbreviation differs from what the row holds.
bool has_unsaved_edit(program& p, int row) {
    const frmmain_form& f = p.frmmain;
    if (!f.cmd_save.enabled() && !f.cmd_txt.enabled())
        return false;
    item_rec held = read_row(p, row);
    return f.txt_caption.text() != held.caption || f.txt_text.text() != held.text ||
           trim(f.txt_abbrev.text()) != held.abbreviation ||
           (f.chk_fields.value() == 1) != held.fields;
}

}  // namespace

void lst_items_click(program& p) {
    frmmain_form& f = p.frmmain;
    p.state.saved_row = -1;
    show_move_buttons(p);
    try {
        int r = f.lst_items.list_index();
        if (r < 0 || f.lst_items.list(r).empty()) {
            f.cmd_delete.set_enabled(false);
            f.Frame1.set_enabled(false);
            f.Frame1.set_visible(false);
            f.cmd_save.set_enabled(false);
            return;
        }
        f.cmd_delete.set_enabled(true);
        f.Frame1.set_enabled(true);
        f.Frame1.set_visible(true);
        int index = index_of_row(p, r);
        item_rec item = index >= 0 ? read_item(p.store, index) : item_rec{};
        if (item.caption.empty())
            item = {new_caption, new_text(r), {}};
        f.txt_caption.set_text(item.caption);
        f.txt_text.set_text(item.text);
        f.txt_abbrev.set_text(item.abbreviation);
        f.chk_fields.set_value(item.fields ? 1 : 0);
        // A box given the text it already shows runs no change handler, so the two Save
        // buttons are set here: a row not stored yet can be saved at once, a stored item
        // only after an edit (or from the text tab).
        f.cmd_txt.set_enabled(true);
        f.cmd_save.set_enabled(index < 0);
    } catch (const run_error&) {
    }
}

void cmd_add_click(program& p) {
    frmmain_form& f = p.frmmain;
    p.state.row_index.resize(f.lst_items.list_count(), -1);
    f.lst_items.add_item(new_caption);
    p.state.row_index.push_back(-1);
    f.cmd_apply.set_enabled(true);
    // The new row is selected, its boxes shown, and the caption box takes the typing.
    f.lst_items.set_list_index(f.lst_items.list_count() - 1);
    f.txt_caption.set_focus();
}

void cmd_save_click(program& p) {
    int r = editing_row(p);
    // With no row selected (and none saved since) there is no item to save the boxes to.
    if (r < 0)
        return;
    save_row(p, r);
}

bool save_all_with_edit(program& p) {
    int r = editing_row(p);
    if (r >= 0 && has_unsaved_edit(p, r))
        return save_row(p, r);
    return save_all(p);
}

bool save_all(program& p) {
    return rewrite_items(p, -1, nullptr);
}

void wire_editing(program& p) {
    frmmain_form& f = p.frmmain;
    f.lst_items.on_click = [&p] { lst_items_click(p); };
    f.cmd_add.on_click = [&p] { cmd_add_click(p); };
    f.cmd_save.on_click = [&p] { cmd_save_click(p); };
}

}  // namespace pastrel
