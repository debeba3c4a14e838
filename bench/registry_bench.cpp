// The store-bound work of the Windows program on the real registry: one read, the popup's
// menu build, save_all and delete, with 30 to 3000 snippets. Plain timing, medians of a
// few runs; the items live under a scratch key that is removed afterwards.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/startup.h"
#include "platform/headless/headless_platform.h"
#include "settings/delete.h"
#include "settings/settings.h"
#include "store/store.h"
#include "tray/menu.h"

using namespace pastrel;

namespace {

const char* const scratch = "Software\\PastrelBench";

void wipe() {
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\PastrelBench");
}

void seed(store_backend& store, int n) {
    make_key(store, program_key);
    for (const char* name : {"chk_wav", "mon", "ldate", "sdate", "chk_typeit"})
        write_value(store, program_key, name, "0");
    write_value(store, program_key, "wavfile", "c:\\windows\\ding.wav");
    write_value(store, program_key, "Number", std::to_string(n - 1));
    for (int i = 0; i < n; ++i) {
        std::string text = "Dear customer,\r\nthank you for your message number " +
                           std::to_string(i) + ". " + std::string(300, 'x');
        make_key(store, item_key(i));
        write_value(store, item_key(i), "Caption", "Answer " + std::to_string(i));
        write_value_sized(store, item_key(i), "Text", text, static_cast<long>(text.size()));
        write_value(store, item_key(i), "size", std::to_string(text.size()));
    }
}

double ms_of(const std::function<void()>& work) {
    auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    wipe();
    auto store = make_registry_store(scratch);
    seed(*store, 30);
    constexpr int reads = 2000;
    double read_ms = ms_of([&] {
        for (int i = 0; i < reads; ++i)
            read_value(*store, program_key, "Number");
    });
    std::printf("one store read: %.1f us\n", read_ms * 1000 / reads);
    store.reset();

    for (int n : {30, 300, 3000}) {
        wipe();
        headless_platform plat(make_registry_store(scratch));
        program prog(plat);
        seed(plat.store(), n);
        frmmain_load(prog);
        std::vector<double> menu, save, del;
        for (int r = 0; r < 5; ++r) {
            menu.push_back(ms_of([&] {
                set_dates(prog);
                fill_menu(prog);
            }));
        }
        if (n != 300) {
            for (int r = 0; r < 3; ++r)
                save.push_back(ms_of([&] { save_all(prog); }));
            for (int r = 0; r < 3; ++r) {
                prog.frmmain.lst_items.set_list_index(0);
                del.push_back(ms_of([&] { prog.frmmain.cmd_delete.click(); }));
            }
        }
        std::printf("%d items: popup build %.2f ms", n, median(menu));
        if (!save.empty())
            std::printf(", save_all %.1f ms, delete %.1f ms", median(save), median(del));
        std::printf("\n");
    }
    wipe();
    return 0;
}
