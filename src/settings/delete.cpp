#include "settings/delete.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "app/startup.h"
#include "app/wiring.h"
#include "forms/error.h"
#include "forms/msgbox.h"
#include "forms/text.h"
#include "store/store.h"
#include "tray/menu.h"

namespace pastrel {

const char* const dump_file_name = "dump.ddp";
const char* const maker_contact = "support@varnock.com";

namespace {

namespace fs = std::filesystem;

constexpr int err_device_io = 57;
constexpr int err_file_access = 75;

// The last line of a finished dump: the mark and the number of records before it. A record
// starts with a quote, so the mark can never be taken for one.
const char* const end_mark = "#end ";

void show_delete_error(program& p, const run_error& e) {
    msg_box(p.plat,
            std::string("And error Happend please report this to ") + maker_contact + " : " +
                e.description() + " " + std::to_string(e.number()),
            mb_ok);
}

// A field between double quotes; a quote inside it is doubled.
std::string quoted(const std::string& field) {
    std::string out = "\"";
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

[[noreturn]] void raise_bad_dump() {
    raise(err_bad_file_format);
}

// Reads the quoted field at `pos` and moves `pos` past its closing quote.
std::string unquote(const std::string& data, std::size_t& pos) {
    if (pos >= data.size() || data[pos] != '"')
        raise_bad_dump();
    std::string out;
    for (++pos; pos < data.size(); ++pos) {
        if (data[pos] != '"') {
            out += data[pos];
        } else if (pos + 1 < data.size() && data[pos + 1] == '"') {
            out += '"';
            ++pos;
        } else {
            ++pos;
            return out;
        }
    }
    raise_bad_dump();  // the file ends inside a field
}

void expect(const std::string& data, std::size_t& pos, const std::string& what) {
    if (data.compare(pos, what.size(), what) != 0)
        raise_bad_dump();
    pos += what.size();
}

void remove_dump_file(const std::string& path) {
    std::error_code ec;
    fs::remove(fs::u8path(path), ec);
}

// What the user sees on the settings screen and may not have applied yet: the reload after a
// delete must neither drop it nor mark it as an unsaved change.
struct screen_state {
    int chk_wav = 0;
    std::string wavfile;
    int chk_value = 0;
    int chk_typeit = 0;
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

void put(program& p, const std::string& key, const char* name, const std::string& value) {
    if (!write_value_sized(p.store, key, name, value, static_cast<long>(char_count(value))))
        raise(err_store_refused);
}

// True when item `key` already holds exactly what `r` would write there.
bool holds(program& p, const std::string& key, const dump_record& r) {
    return p.store.key_exists(key) &&
           read_text(p.store, key, "Caption") == first_chars(r.caption, write_cut) &&
           read_text(p.store, key, "Text") == r.text &&
           read_text(p.store, key, "size") == std::to_string(char_count(r.text));
}

// Writes the kept items to 0, 1, 2 ..., then Number, then blanks the old indices above.
// On SQLite it is one transaction. On a store without transactions the order keeps every
// item whole at each moment: an item that moves down still has its old copy, a slot being
// rewritten is blank (hidden) until its caption lands last, and Number shrinks only after
// all kept items are in place, so an interruption shows copies at worst, never a loss.
void rewrite_items(program& p, const std::vector<dump_record>& kept, long old_top) {
    if (!p.store.begin())
        raise(err_store_refused);
    long count = static_cast<long>(kept.size());
    for (long n = 0; n < count; ++n) {
        const dump_record& r = kept[static_cast<std::size_t>(n)];
        std::string key = item_key(n);
        if (holds(p, key, r))
            continue;
        make_key(p.store, key);
        if (!p.store.key_exists(key))
            raise(err_store_refused);
        put(p, key, "Caption", "");
        put(p, key, "Text", r.text);
        put(p, key, "size", std::to_string(char_count(r.text)));
        if (!write_value(p.store, key, "Caption", r.caption))
            raise(err_store_refused);
    }
    put(p, program_key, "Number", std::to_string(count - 1));
    for (long i = count; i <= old_top; ++i) {
        std::string key = item_key(i);
        if (!p.store.key_exists(key))
            continue;
        put(p, key, "Caption", "");
        put(p, key, "Text", "");
    }
    if (!p.store.commit())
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
    return (fs::u8path(p.plat.private_dir()) / dump_file_name).u8string();
}

// The file is written whole or reported as failed: every write and the close are checked,
// and the closing mark tells a finished dump from one cut short.
void write_dump_file(const std::string& path, const std::vector<dump_record>& records) {
    fs::path file = fs::u8path(path);
    std::error_code ec;
    if (!fs::is_directory(file.parent_path(), ec))
        raise(err_path_not_found);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out)
        raise(err_file_access, "Path/File access error");
    for (const dump_record& r : records) {
        out << quoted(r.caption) << ',' << quoted(r.text) << "\r\n";
        if (!out)
            raise(err_device_io, "Device I/O error");
    }
    out << end_mark << records.size() << "\r\n";
    out.close();
    if (out.fail())
        raise(err_device_io, "Device I/O error");
}

std::vector<dump_record> read_dump_file(const std::string& path) {
    std::ifstream in(fs::u8path(path), std::ios::binary);
    if (!in)
        raise(err_file_not_found);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        raise(err_device_io, "Device I/O error");

    std::vector<dump_record> records;
    std::size_t pos = 0;
    const std::string mark = end_mark;
    while (data.compare(pos, mark.size(), mark) != 0) {
        dump_record r;
        r.caption = unquote(data, pos);
        expect(data, pos, ",");
        r.text = unquote(data, pos);
        expect(data, pos, "\r\n");
        records.push_back(std::move(r));
    }
    pos += mark.size();
    expect(data, pos, std::to_string(records.size()) + "\r\n");
    if (pos != data.size())
        raise_bad_dump();
    return records;
}

// The items are matched literally: an exact copy of the chosen item goes with it, and no
// character of a caption or text is a wildcard.
bool write_all(program& p, const std::string& what_deletec, const std::string& what_deletet) {
    try {
        long count = to_number(read_value(p.store, program_key, "Number"));
        std::string caption = trim(what_deletec);
        std::string text = trim(what_deletet);
        std::vector<dump_record> kept;
        {
            store_run run(p.store);
            for (long i = 0; i <= count; ++i) {
                std::string key = item_key(i);
                if (!p.store.key_exists(key))
                    continue;
                dump_record r{read_text(p.store, key, "Caption"), read_text(p.store, key, "Text")};
                if (trim(r.caption) == caption && trim(r.text) == text)
                    continue;
                kept.push_back(std::move(r));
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
    std::string key = item_key(index[row]);
    std::string caption = read_text(p.store, key, "Caption");
    std::string text = read_text(p.store, key, "Text");
    screen_state before = remember_screen(p, row);
    if (!write_all(p, caption, text))
        return;

    std::string path = dump_file_path(p);
    bool touched = false;
    try {
        std::vector<dump_record> kept = read_dump_file(path);
        long old_top = to_number(read_value(p.store, program_key, "Number"));
        touched = true;
        rewrite_items(p, kept, old_top);
    } catch (const run_error& e) {
        p.store.rollback();
        remove_dump_file(path);
        if (touched)
            reload_views(p, before);
        show_delete_error(p, e);
        return;
    }
    remove_dump_file(path);
    reload_views(p, before);
}

void wire_delete(program& p) {
    p.frmmain.cmd_delete.on_click = [&p] { cmd_delete_click(p); };
}

}  // namespace pastrel
