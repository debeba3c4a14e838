// Store reads and menu builds, each next to a naive reference that opens the database
// file for every value, as a registry program that caches nothing would.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/startup.h"
#include "fields/fill.h"
#include "fields/template.h"
#include "picker/filter.h"
#include "platform/headless/headless_platform.h"
#include "settings/settings.h"
#include "state/program.h"
#include "store/store.h"
#include "tray/expander.h"
#include "tray/menu.h"

namespace pastrel {

namespace {

std::string bench_path(const char* what, int n) {
    return (std::filesystem::temp_directory_path() /
            ("pastrel-bench-" + std::to_string(::getpid()) + "-" + what + std::to_string(n) +
             ".sqlite"))
        .string();
}

void remove_db(const std::string& path) {
    for (const char* suffix : {"", "-wal", "-shm"})
        std::remove((path + suffix).c_str());
}

// Opens the file, prepares, reads one value and closes again, for every call.
class naive_store : public store_backend {
  public:
    explicit naive_store(std::string path) : path_(std::move(path)) {}
    bool create_key(const std::string&) override { return false; }
    bool key_exists(const std::string& path) override {
        return query("SELECT 1 FROM keys WHERE path = ?1", path, "").has_value();
    }
    std::optional<std::string> read(const std::string& path, const std::string& name) override {
        return query("SELECT value FROM vals WHERE path = ?1 AND name = ?2", path, name);
    }
    bool write(const std::string&, const std::string&, const std::string&) override {
        return false;
    }

  private:
    std::optional<std::string> query(const char* sql, const std::string& a, const std::string& b) {
        sqlite3* db = nullptr;
        std::optional<std::string> out;
        if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, a.data(), static_cast<int>(a.size()), SQLITE_STATIC);
                sqlite3_bind_text(st, 2, b.data(), static_cast<int>(b.size()), SQLITE_STATIC);
                if (sqlite3_step(st) == SQLITE_ROW) {
                    const unsigned char* t = sqlite3_column_text(st, 0);
                    out = t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
                }
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }
    std::string path_;
};

// A store file with `n` items of a few hundred characters and the options.
std::string make_store_file(int n) {
    std::string path = bench_path("items", n);
    remove_db(path);
    auto store = make_sqlite_store(path);
    store->begin();
    make_key(*store, program_key);
    for (const char* name : {"chk_wav", "mon", "ldate", "sdate", "chk_typeit"})
        write_value(*store, program_key, name, "0");
    write_value(*store, program_key, "wavfile", "c:\\windows\\ding.wav");
    write_value(*store, program_key, "Number", std::to_string(n - 1));
    for (int i = 0; i < n; ++i) {
        std::string text = "Dear customer,\r\nthank you for your message number " +
                           std::to_string(i) + ". " + std::string(300, 'x');
        make_key(*store, item_key(i));
        write_value(*store, item_key(i), "Caption", "Answer " + std::to_string(i));
        write_value_sized(*store, item_key(i), "Text", text, static_cast<long>(text.size()));
        write_value(*store, item_key(i), "size", std::to_string(text.size()));
    }
    store->commit();
    return path;
}

void store_read(benchmark::State& state, bool naive) {
    std::string path = make_store_file(30);
    std::unique_ptr<store_backend> store;
    if (naive)
        store = std::make_unique<naive_store>(path);
    else
        store = make_sqlite_store(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(read_value(*store, program_key, "Number"));
    store.reset();
    remove_db(path);
}

enum class menu_case { changed, unchanged, naive };

// One popup's build: the dates and the snippet entries. "changed" has another connection
// rewrite a caption before every build, so the store is read again each time; "unchanged"
// builds again over a store that nobody touched; "naive" rebuilds over the naive store.
void fill_menu_bench(benchmark::State& state, menu_case which) {
    int n = static_cast<int>(state.range(0));
    std::string path = make_store_file(n);
    std::unique_ptr<store_backend> store;
    if (which == menu_case::naive)
        store = std::make_unique<naive_store>(path);
    else
        store = make_sqlite_store(path);
    std::unique_ptr<store_backend> other = make_sqlite_store(path);
    headless_platform plat(std::move(store));
    program prog(plat);
    prog.state.ldate = prog.state.sdate = "0";
    fill_menu(prog);
    bool flip = false;
    for (auto _ : state) {
        if (which == menu_case::changed) {
            state.PauseTiming();
            flip = !flip;
            write_value(*other, item_key(0), "Caption", flip ? "Answer 0." : "Answer 0");
            state.ResumeTiming();
        }
        set_dates(prog);
        fill_menu(prog);
    }
    state.counters["items"] = n;
    other.reset();
    remove_db(path);
}

// Apply after a change: every listed item and option written again.
void save_all_bench(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    std::string path = make_store_file(n);
    headless_platform plat(make_sqlite_store(path));
    program prog(plat);
    frmmain_load(prog);
    for (auto _ : state)
        benchmark::DoNotOptimize(save_all(prog));
    state.counters["items"] = n;
    remove_db(path);
}

// Deleting the first item, which renumbers every other one.
void delete_bench(benchmark::State& state) {
    int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::string path = make_store_file(n);
        auto plat = std::make_unique<headless_platform>(make_sqlite_store(path));
        auto prog = std::make_unique<program>(*plat);
        frmmain_load(*prog);
        prog->frmmain.lst_items.set_list_index(0);
        state.ResumeTiming();
        prog->frmmain.cmd_delete.click();
        state.PauseTiming();
        prog.reset();
        plat.reset();
        remove_db(path);
        state.ResumeTiming();
    }
    state.counters["items"] = n;
}

// One key typed in the picker's search box: the whole list filtered and ranked again for a
// query that grows by one character, as a user types it.
void picker_filter_bench(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<picker_row> rows;
    for (int i = 0; i < n; ++i) {
        std::string text = "Dear customer,\r\nthank you for your message about order " +
                           std::to_string(10000 + i) + ". ";
        while (text.size() < 300)
            text += "We will look into it and get back to you within two working days. ";
        rows.push_back(
            {"Answer " + std::to_string(i) + " \xE2\x80\x93 r\xC3\xA9sum\xC3\xA9", text});
    }
    picker_filter filter(std::move(rows));
    const std::string queries[] = {"r", "re", "res", "resu", "resum", "resume", "resume 12"};
    std::size_t q = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(filter.match(queries[q]));
        q = (q + 1) % (sizeof(queries) / sizeof(queries[0]));
    }
    state.counters["items"] = n;
}

// One key typed in the settings window's find box over `n` listed snippets. `first`: the
// first key into the empty box, which reads every listed snippet's text from the store once
// (the box is emptied again, untimed); otherwise the next keys of a growing query, which
// narrow the rows from what the first key read.
void find_box_bench(benchmark::State& state, bool first) {
    int n = static_cast<int>(state.range(0));
    std::string path = make_store_file(n);
    headless_platform plat(make_sqlite_store(path));
    program prog(plat);
    frmmain_load(prog);
    text_box& find = prog.frmmain.txt_find;
    const std::string queries[] = {"a", "an", "ans", "answ", "answe", "answer", "answer 12"};
    std::size_t q = 0;
    find.set_text("x");
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            find.set_text("");
            state.ResumeTiming();
            find.set_text("12");
        } else {
            find.set_text(queries[q]);
            q = (q + 1) % (sizeof(queries) / sizeof(queries[0]));
        }
        benchmark::DoNotOptimize(prog.frmmain.lst_items.list_count());
    }
    state.counters["items"] = n;
    remove_db(path);
}

// One key typed in another program while abbreviations are on: what the core does with a
// key the watcher reports (the store's change stamp looked at, the key matched), over `n`
// snippets that each have an abbreviation, for text that completes none of them.
void expander_key_bench(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::string path = make_store_file(n);
    {
        auto store = make_sqlite_store(path);
        for (int i = 0; i < n; ++i)
            write_value(*store, item_key(i), "Abbreviation", ";a" + std::to_string(i));
        write_value(*store, program_key, "chk_expand", "1");
    }
    headless_platform plat(make_sqlite_store(path));
    program prog(plat);
    frmmain_load(prog);
    plat.foreground = window_handle{42};
    const std::u32string text = U"Thank you for your message; we will answer it soon. ";
    std::size_t at = 0;
    for (auto _ : state) {
        plat.keyboard().on_typed({raw_key::type::character, text[at]});
        at = (at + 1) % text.size();
    }
    if (!plat.typed.empty())
        state.SkipWithError("an abbreviation expanded");
    state.counters["items"] = n;
    remove_db(path);
}

// What the core does with a chosen snippet's text before delivery: a plain snippet's text is
// taken as it is; a template without input fields (dates, the time, the clipboard, the caret)
// is read and filled, about 400 characters either way.
void fill_bench(benchmark::State& state, bool fields) {
    std::string text =
        "Dear customer,\r\nthank you for your message of {{date-1:d mmmm}} about the order "
        "quoted below. We will answer it by {{date+2}}, before {{time}} at the latest.\r\n\r\n"
        "> {{clipboard}}\r\n\r\n{{cursor}}\r\n\r\nKind regards,\r\nthe help desk, "
        "{{date:short}}";
    while (text.size() < 400)
        text += " We look into every message within two working days.";
    fill_context c;
    c.now = {{1997, 3, 14, 5}, {9, 5, 30}};
    c.names = english_date_names();
    c.long_pattern = ldate_patterns[0];
    c.short_pattern = sdate_patterns[0];
    c.clipboard = "Order 4711 has not arrived yet.";
    c.caption = "Answer";
    std::size_t delivered = 0;
    for (auto _ : state) {
        std::string out;
        if (fields) {
            template_read r = parse_template(text);
            out = fill_template(r.parsed, c).text;
        } else {
            out = text;
        }
        delivered += out.size();
        benchmark::DoNotOptimize(out);
    }
    benchmark::DoNotOptimize(delivered);
}

}  // namespace

BENCHMARK_CAPTURE(fill_bench, plain, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(fill_bench, template, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(expander_key_bench)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(picker_filter_bench)->Arg(30)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(find_box_bench, first_key, true)
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(find_box_bench, next_keys, false)
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(save_all_bench)->Arg(30)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(delete_bench)->Arg(30)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(store_read, cached, false);
BENCHMARK_CAPTURE(store_read, naive, true);
BENCHMARK_CAPTURE(fill_menu_bench, changed, menu_case::changed)
    ->Arg(30)
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fill_menu_bench, unchanged, menu_case::unchanged)
    ->Arg(30)
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fill_menu_bench, naive, menu_case::naive)
    ->Arg(30)
    ->Arg(300)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);

}  // namespace pastrel

BENCHMARK_MAIN();
