// The store-bound work of the Windows program on the real registry: one read, the popup's
// menu build, save_all and delete, with 30 to 3000 snippets. The read and the menu build
// are also timed on a naive reference store that opens the key for each value, asks for the
// value's size, reads it and closes the key, with no run of calls sharing an open key.
// Plain timing, medians of a few runs; the items live under a scratch key that is removed
// afterwards.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/headless/headless_platform.h"
#include "settings/delete.h"
#include "settings/settings.h"
#include "state/program.h"
#include "store/store.h"
#include "tray/menu.h"
#include "win32/wide.h"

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

class naive_registry_store : public store_backend {
  public:
    bool create_key(const std::string& path) override {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, full(path).c_str(), 0, nullptr, 0, KEY_WRITE,
                            nullptr, &key, nullptr) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    bool key_exists(const std::string& path) override {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, full(path).c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    std::optional<std::string> read(const std::string& path, const std::string& name) override {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, full(path).c_str(), 0, KEY_QUERY_VALUE, &key) !=
            ERROR_SUCCESS)
            return std::nullopt;
        std::wstring wname = to_wide(name);
        std::optional<std::string> result;
        DWORD type = 0, bytes = 0;
        if (RegQueryValueExW(key, wname.c_str(), nullptr, &type, nullptr, &bytes) ==
            ERROR_SUCCESS) {
            std::vector<wchar_t> buf(bytes / sizeof(wchar_t) + 1, L'\0');
            if (RegQueryValueExW(key, wname.c_str(), nullptr, &type,
                                 reinterpret_cast<BYTE*>(buf.data()), &bytes) == ERROR_SUCCESS)
                result = from_wide(buf.data());
        }
        RegCloseKey(key);
        return result;
    }
    bool write(const std::string& path,
               const std::string& name,
               const std::string& value) override {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, full(path).c_str(), 0, KEY_SET_VALUE, &key) !=
            ERROR_SUCCESS)
            return false;
        std::wstring w = to_wide(value);
        LONG rc = RegSetValueExW(key, to_wide(name).c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(w.c_str()),
                                 static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
        return rc == ERROR_SUCCESS;
    }

  private:
    static std::wstring full(const std::string& path) {
        return to_wide(std::string(scratch) + "\\" + path);
    }
};

double ms_of(const std::function<void()>& work) {
    auto t0 = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The middle value; for an even count the mean of the two middle ones, the rule of the
// scripts' median too.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

double read_us(store_backend& store) {
    constexpr int reads = 2000;
    std::vector<double> runs;
    for (int r = 0; r < 5; ++r) {
        runs.push_back(ms_of([&] {
            for (int i = 0; i < reads; ++i)
                read_value(store, program_key, "Number");
        }));
    }
    return median(runs) * 1000 / reads;
}

// One popup's build, median of a few. With `other`, a second store object on the same key
// rewrites a caption before each build (outside the timed span), so every build sees a
// change; without, the store stays as the previous build left it.
double menu_ms(program& prog, store_backend* other = nullptr) {
    std::vector<double> runs;
    for (int r = 0; r < 5; ++r) {
        if (other)
            write_value(*other, item_key(0), "Caption", r % 2 ? "Answer 0" : "Answer 0.");
        runs.push_back(ms_of([&] {
            set_dates(prog);
            fill_menu(prog);
        }));
    }
    return median(runs);
}

}  // namespace

int main() {
    wipe();
    {
        auto store = make_registry_store(scratch);
        naive_registry_store naive;
        seed(*store, 30);
        double ours = read_us(*store);
        double ref = read_us(naive);
        std::printf("one store read: %.1f us (naive %.1f us, %.1fx)\n", ours, ref, ref / ours);
    }

    for (int n : {30, 300, 3000}) {
        wipe();
        headless_platform plat(make_registry_store(scratch));
        program prog(plat);
        seed(plat.store(), n);
        frmmain_load(prog);
        auto other = make_registry_store(scratch);
        double menu = menu_ms(prog, other.get());
        double unchanged = menu_ms(prog);
        headless_platform naive_plat(std::make_unique<naive_registry_store>());
        program naive_prog(naive_plat);
        frmmain_load(naive_prog);
        double naive_menu = menu_ms(naive_prog, other.get());
        std::printf("%d items: popup build %.2f ms (naive %.2f ms, %.1fx), unchanged %.3f ms", n,
                    menu, naive_menu, naive_menu / menu, unchanged);
        if (n != 300) {
            std::vector<double> save, del;
            for (int r = 0; r < 3; ++r)
                save.push_back(ms_of([&] { save_all(prog); }));
            for (int r = 0; r < 3; ++r) {
                prog.frmmain.lst_items.set_list_index(0);
                del.push_back(ms_of([&] { prog.frmmain.cmd_delete.click(); }));
            }
            std::printf(", save_all %.1f ms, delete %.1f ms", median(save), median(del));
        }
        std::printf("\n");
    }
    wipe();
    return 0;
}
