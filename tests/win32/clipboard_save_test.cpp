// Paste It's copy of the clipboard on the Win32 backend, in the test's own process (under
// Wine on this machine), when memory runs out in the middle of it: the clipboard must not
// stay locked for every other program, and what it holds must stay as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "clipboard_probe.h"
#include "platform/win32/win32_platform.h"

namespace {

// Allocations of at least this many bytes fail while it is set below its maximum.
std::atomic<std::size_t> refused_from{static_cast<std::size_t>(-1)};

}  // namespace

void* operator new(std::size_t size) {
    if (size >= refused_from.load())
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace pastrel {

namespace {

win32_platform& the_platform() {
    static auto plat = std::make_unique<win32_platform>(GetModuleHandleW(nullptr));
    return *plat;
}

}  // namespace

TEST(win32_save_clipboard, running_out_of_memory_leaves_the_clipboard_free_and_intact) {
    // A text copied by the user (not a delivery of the program's: no mark).
    const std::string text(300 * 1024, 'x');
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const std::wstring wide(text.begin(), text.end());
    HGLOBAL mem = copy_to_global(wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
    ASSERT_TRUE(mem);
    ASSERT_TRUE(SetClipboardData(CF_UNICODETEXT, mem));
    CloseClipboard();

    win32_platform& plat = the_platform();
    ASSERT_EQ(plat.clip().text().size(), text.size());
    // A copy of the text takes more than 100 KB in any of its formats.
    refused_from = 100 * 1024;
    bool ran_out = false;
    try {
        plat.clip().save();
    } catch (const std::bad_alloc&) {
        ran_out = true;
    }
    refused_from = static_cast<std::size_t>(-1);
    ASSERT_TRUE(ran_out) << "the copy never asked for the memory";

    EXPECT_TRUE(clipboard_free_for_others());
    EXPECT_EQ(plat.clip().text(), text);
    // With memory back, the copy takes the text whole.
    clipboard_content saved = plat.clip().save();
    bool has_text = false;
    for (const auto& [name, bytes] : saved.formats) {
        if (name == "CF_UNICODETEXT")
            has_text = bytes.size() >= wide.size() * sizeof(wchar_t);
    }
    EXPECT_TRUE(has_text);
    EXPECT_TRUE(clipboard_free_for_others());
}

}  // namespace pastrel
