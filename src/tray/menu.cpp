#include "tray/menu.h"

#include "forms/error.h"
#include "forms/text.h"
#include "store/items.h"
#include "tray/team.h"

namespace pastrel {

const char* const ldate_patterns[2] = {"dddd, mmmm d yyyy", "d-mmmm-yy"};
const char* const sdate_patterns[6] = {"m/d/yy", "d mmmm", "d-mmm", "mmmm yy", "d-m-yy", "m-d-yy"};

void set_dates(program& p) {
    frmmain_form& f = p.frmmain;
    civil_date today = p.sys.today();
    date_names names = p.sys.names();
    for (int i = 0; i < 2; ++i)
        f.opt_ldate(i).set_caption(format_date(ldate_patterns[i], today, names));
    for (int i = 0; i < 6; ++i)
        f.opt_sdate(i).set_caption(format_date(sdate_patterns[i], today, names));
    f.mnu_date.set_caption("Long Date : " +
                           f.opt_ldate(static_cast<int>(to_number(p.state.ldate))).caption());
    f.mnu_sdate.set_caption("Short Date : " +
                            f.opt_sdate(static_cast<int>(to_number(p.state.sdate))).caption());
}

namespace {

void hide_entry(menu_entry& entry) {
    entry.set_visible(false);
    entry.set_caption("");
}

}  // namespace

void remove_menus(program& p) {
    // Every entry that may have been shown is hidden, also past an index that has none, so
    // the menu never keeps a stale entry.
    for (const auto& [index, entry] : p.frmmain.mnu_items.items()) {
        if (index > p.state.menu_top)
            break;
        hide_entry(*entry);
    }
}

namespace {

// Reads every item and puts it into the entries and item_table; false when the build ended
// early. A store that could not be read (another program holding it locked) leaves the
// entries and item_table as the last build made them.
bool build_menu(program& p) {
    frmmain_form& f = p.frmmain;
    program_state& s = p.state;
    // One run for the whole build: the reads share one snapshot and the size refreshes land
    // together; nothing in it waits for another program's lock.
    store_run run(p.store);
    try {
        std::uint64_t failed = p.store.failed_reads();
        // A damaged Number (when the store could not take the repaired one) still shows
        // every item.
        int top = read_top_index(p.store);
        // The texts are read whole, however long, and kept exactly as stored.
        std::vector<item_rec> items;
        if (top >= 0)
            items = read_menu_items(p.store, top);
        if (p.store.failed_reads() != failed)
            return false;
        // The kept entries are updated in place: only a row whose caption or visibility
        // differs from the last build changes, so the views redraw only those.
        std::vector<item_rec> table(top >= 0 ? static_cast<std::size_t>(top) + 1 : 0);
        for (int i = 0; i <= top; ++i) {
            item_rec& item = items[static_cast<std::size_t>(i)];
            if (item.caption.empty()) {
                if (f.mnu_items.exists(i))
                    hide_entry(f.mnu_items(i));
                continue;
            }
            menu_entry& entry = f.load_menu_item(i);
            entry.set_caption(item.caption);
            entry.set_visible(true);
            table[static_cast<std::size_t>(i)] = std::move(item);
        }
        for (const auto& [index, entry] : f.mnu_items.items()) {
            if (index > top)
                hide_entry(*entry);
        }
        s.top_index = top;
        s.menu_top = top;
        s.item_table = std::move(table);
        return true;
    } catch (const run_error&) {
        // A damaged Number leaves the menu with its fixed head only.
        remove_menus(p);
        s.item_table.clear();
        return false;
    }
}

void fill_own_entries(program& p) {
    program_state& s = p.state;
    // When nothing under the program key changed since the last complete build, the entries
    // and item_table still show exactly what the store holds: nothing is read again. Every
    // change the program makes goes through the store and moves its stamp as well; the
    // build's own size refreshes, a write by another program meanwhile or a failed read
    // make the next build read again.
    if (!read_if_changed(p.store, s.menu_stamp, [&p] { return build_menu(p); }))
        s.top_index = s.menu_top;
}

}  // namespace

// The team entries follow the user's own, from the last good copy of the team file.
void fill_menu(program& p) {
    fill_own_entries(p);
    fill_team_menu(p);
}

}  // namespace pastrel
