#include "settings/delete.h"

#include "forms/error.h"
#include "forms/msgbox.h"
#include "forms/text.h"
#include "roles/files.h"
#include "settings/load.h"
#include "store/items.h"
#include "tray/menu.h"

namespace pastrel {

const char* const maker_contact = "support@varnock.com";

namespace {

void show_delete_error(program& p, const run_error& e) {
    msg_box(p.ui,
            std::string("And error Happend please report this to ") + maker_contact + " : " +
                e.description() + " " + std::to_string(e.number()),
            mb_ok);
}

// What the user sees on the settings screen and may not have applied yet: the reload after a
// delete must neither drop it nor mark it as an unsaved change.
struct screen_state {
    int chk_wav = 0;
    std::string wavfile;
    int chk_value = 0;
    int chk_typeit = 0;
    int chk_hotkey = 1;
    int chk_whole = 0;
    std::string hotkey;
    int chk_expand = 0;
    int trigger_on = 0;
    std::string exclude;
    int chk_paste = 0;
    std::string paste_min;
    std::string team_file;
    int ldate_on = -1;
    int sdate_on = -1;
    std::string ldate;
    std::string sdate;
    std::vector<std::string> new_rows;  // rows added with Add and not stored yet
    bool apply_enabled = false;
    bool timer_enabled = false;
};

int option_on(const control_array<option_button>& options) {
    for (const auto& [index, option] : options.items()) {
        if (option->value())
            return index;
    }
    return -1;
}

screen_state remember_screen(program& p, int deleted_row) {
    frmmain_form& f = p.frmmain;
    screen_state s;
    s.chk_wav = f.chk_wav.value();
    s.wavfile = f.txt_wavfile.text();
    s.chk_value = f.chk_value.value();
    s.chk_typeit = f.chk_typeit.value();
    s.chk_hotkey = f.chk_hotkey.value();
    s.chk_whole = f.chk_whole.value();
    s.hotkey = f.txt_hotkey.text();
    s.chk_expand = f.chk_expand.value();
    s.trigger_on = option_on(f.opt_trigger);
    s.exclude = f.txt_exclude.text();
    s.chk_paste = f.chk_paste.value();
    s.paste_min = f.txt_paste_min.text();
    s.team_file = f.txt_team.text();
    s.ldate_on = option_on(f.opt_ldate);
    s.sdate_on = option_on(f.opt_sdate);
    s.ldate = p.state.ldate;
    s.sdate = p.state.sdate;
    const std::vector<int>& index = p.state.row_index;
    for (int row = 0; row < f.lst_items.list_count(); ++row) {
        bool stored = row < static_cast<int>(index.size()) && index[row] >= 0;
        if (!stored && row != deleted_row)
            s.new_rows.push_back(f.lst_items.list(row));
    }
    s.apply_enabled = f.cmd_apply.enabled();
    s.timer_enabled = f.tim_clip.enabled();
    return s;
}

// Setting a control back runs its handler as the user's own change did, so the screen ends
// exactly as it was; Apply and the timer are then put back as they were.
void restore_screen(program& p, const screen_state& s) {
    frmmain_form& f = p.frmmain;
    f.chk_wav.set_value(s.chk_wav);
    f.txt_wavfile.set_text(s.wavfile);
    f.chk_value.set_value(s.chk_value);
    f.chk_typeit.set_value(s.chk_typeit);
    f.chk_hotkey.set_value(s.chk_hotkey);
    f.chk_whole.set_value(s.chk_whole);
    f.txt_hotkey.set_text(s.hotkey);
    f.chk_expand.set_value(s.chk_expand);
    if (s.trigger_on >= 0 && !f.opt_trigger(s.trigger_on).value())
        f.opt_trigger(s.trigger_on).set_value(true);
    f.txt_exclude.set_text(s.exclude);
    f.chk_paste.set_value(s.chk_paste);
    f.txt_paste_min.set_text(s.paste_min);
    f.txt_team.set_text(s.team_file);
    if (s.ldate_on >= 0 && !f.opt_ldate(s.ldate_on).value())
        f.opt_ldate(s.ldate_on).set_value(true);
    if (s.sdate_on >= 0 && !f.opt_sdate(s.sdate_on).value())
        f.opt_sdate(s.sdate_on).set_value(true);
    p.state.ldate = s.ldate;
    p.state.sdate = s.sdate;
    for (const std::string& row : s.new_rows) {
        f.lst_items.add_item(row);
        p.state.row_index.push_back(-1);
    }
    f.cmd_apply.set_enabled(s.apply_enabled);
    f.tim_clip.set_enabled(s.timer_enabled);
}

// The list and the menu rebuilt from the store, with nothing selected; the list's own
// handler then shows the screen as it does for no selection, so the editing boxes never
// keep a deleted item.
void reload_views(program& p, const screen_state& before) {
    frmmain_form& f = p.frmmain;
    f.lst_items.clear();
    check_settings(p, f.lst_items);
    fill_menu(p);
    restore_screen(p, before);
    f.lst_items.click();
}

// Writes the kept items to 0, 1, 2 ..., blanks the old indices above, then Number: one
// transaction on SQLite, the order that keeps every item whole on the registry.
void rewrite_items(program& p, const std::vector<dump_record>& kept, int old_top) {
    std::vector<item_rec> items;
    for (const dump_record& r : kept)
        items.push_back({r.caption, r.text, r.abbreviation, r.fields});
    if (!write_item_list(p.store, items, old_top))
        raise(err_store_refused);
}

// A row added with Add has nothing stored: deleting it only takes it off the list.
void drop_new_row(program& p, int row) {
    frmmain_form& f = p.frmmain;
    std::vector<std::string> rows = f.lst_items.rows();
    std::vector<int>& index = p.state.row_index;
    rows.erase(rows.begin() + row);
    if (row < static_cast<int>(index.size()))
        index.erase(index.begin() + row);
    f.lst_items.clear();
    for (const std::string& r : rows)
        f.lst_items.add_item(r);
    f.lst_items.click();
}

}  // namespace

std::string dump_file_path(program& p) {
    return path_in(p.sys.private_dir(), dump_file_name);
}

// The items are matched literally: an exact copy of the chosen item goes with it, and no
// character of a caption or text is a wildcard.
bool write_all(program& p, const std::string& what_deletec, const std::string& what_deletet) {
    try {
        // A damaged Number is recovered from the items, as the menu does.
        int top = read_top_index(p.store);
        std::string caption = trim(what_deletec);
        std::string text = trim(what_deletet);
        std::vector<dump_record> kept;
        {
            store_run run(p.store);
            for (item_rec& r : read_stored_items(p.store, top)) {
                if (trim(r.caption) == caption && trim(r.text) == text)
                    continue;
                kept.push_back(
                    {std::move(r.caption), std::move(r.text), std::move(r.abbreviation), r.fields});
            }
        }
        write_dump_file(dump_file_path(p), kept);
        return true;
    } catch (const run_error& e) {
        remove_dump_file(dump_file_path(p));
        show_delete_error(p, e);
        return false;
    }
}

// The store is touched only once the dump file is complete; the dump is read back into
// indices 0, 1, 2 ... and removed, whatever happened. A failure shows one message.
void cmd_delete_click(program& p) {
    frmmain_form& f = p.frmmain;
    int row = f.lst_items.list_index();
    if (row < 0 || row >= f.lst_items.list_count())
        return;
    const std::vector<int>& index = p.state.row_index;
    if (row >= static_cast<int>(index.size()) || index[row] < 0) {
        drop_new_row(p, row);
        return;
    }
    item_rec chosen = read_stored_item(p.store, index[row]);
    screen_state before = remember_screen(p, row);
    if (!write_all(p, chosen.caption, chosen.text))
        return;

    std::string path = dump_file_path(p);
    bool touched = false;
    try {
        std::vector<dump_record> kept = read_dump_file(path);
        int old_top = read_top_index(p.store);
        touched = true;
        rewrite_items(p, kept, old_top);
    } catch (const run_error& e) {
        remove_dump_file(path);
        if (touched)
            reload_views(p, before);
        show_delete_error(p, e);
        return;
    }
    remove_dump_file(path);
    reload_views(p, before);
}

void reload_list(program& p) {
    reload_views(p, remember_screen(p, -1));
}

void wire_delete(program& p) {
    p.frmmain.cmd_delete.on_click = [&p] { cmd_delete_click(p); };
}

}  // namespace pastrel
