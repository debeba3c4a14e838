// Clipboard content of any kind through the monitor's intake: no crash, and what is stored
// is the clean first 100 characters or nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/startup.h"
#include "forms/text.h"
#include "monitor/monitor.h"
#include "platform/headless/headless_platform.h"
#include "store/store.h"

using namespace pastrel;

namespace {

struct session {
    std::string path;
    std::unique_ptr<headless_platform> plat;
    std::unique_ptr<program> prog;
    int inputs = 0;

    session() {
        path = (std::filesystem::temp_directory_path() /
                ("pastrel-fuzz-" + std::to_string(::getpid()) + ".sqlite"))
                   .string();
        start();
    }
    void start() {
        prog.reset();
        plat.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            std::remove((path + suffix).c_str());
        plat = std::make_unique<headless_platform>(make_sqlite_store(path));
        prog = std::make_unique<program>(*plat);
        frmmain_load(*prog);
        prog->frmmain.chk_value.set_value(1);
        prog->frmmain.tim_clip.set_enabled(true);
        prog->frmmain.tim_clip.tick();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static session s;
    // A full list captures nothing more: start over now and then so captures go on.
    if (++s.inputs % 25 == 0)
        s.start();
    std::string raw(reinterpret_cast<const char*>(data), size);
    int rows = s.prog->frmmain.lst_items.list_count();
    s.plat->set_clipboard(raw, size > 0 && data[0] == 0x01);
    s.plat->clip().on_changed();
    int now = s.prog->frmmain.lst_items.list_count();
    if (now == rows + 1) {
        std::string expected = first_chars(clean_utf8(raw), write_cut);
        std::string key = item_key(s.prog->state.row_index.back());
        if (read_text(s.plat->store(), key, "Text") != expected)
            std::abort();
        if (s.plat->clip().is_secret())
            std::abort();
    } else if (now != rows) {
        std::abort();
    }
    if (s.plat->clipboard() != raw)  // the user's clipboard is never touched
        std::abort();
    return 0;
}
