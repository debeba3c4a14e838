// The owners of native handles (src/platform/win32/handles.h), without the rest of the
// program: each gives its handle back at the end of its scope, also when an exception
// leaves it. The clipboard is checked from a second thread, as another program sees it.
#include "win32/handles.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

#include "clipboard_probe.h"

namespace pastrel {

namespace {

// A hidden window of the test's own to open the clipboard with, as the program opens it
// with its tray window.
class owner_window {
  public:
    // HWND_MESSAGE makes this a message-only window, so it never shows and gets no broadcasts. A
    // failed creation is seen only as a null get(), which is why the tests assert it before they
    // go on.
    owner_window() {
        hwnd_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    }
    ~owner_window() { DestroyWindow(hwnd_); }
    HWND get() const { return hwnd_; }

  private:
    HWND hwnd_;
};

// A type of its own, so that the catch in run_scope swallows this one alone and any other
// exception still reaches gtest as a failure.
struct failure : std::runtime_error {
    failure() : std::runtime_error("out of memory while the handle is held") {}
};

// How a scope that holds a handle ends: as usual, or by an exception thrown inside it.
struct scope_end {
    const char* name;
    bool throws;
};
const scope_end scope_ends[] = {{"normal end", false}, {"exception", true}};

// Runs `body` inside a scope that ends as `end` says; `body` checks the held state.
void run_scope(const scope_end& end, const std::function<void()>& body) {
    try {
        body();
        if (end.throws)
            throw failure();
    } catch (const failure&) {
    }
}

}  // namespace

TEST(clipboard_session, holds_the_clipboard_until_its_scope_ends) {
    // Declared before the sessions, so it is destroyed after them: the window has to outlive the
    // clipboard opened with it.
    owner_window owner;
    ASSERT_TRUE(owner.get());
    // The clipboard is shared by the whole desktop. If another program had it open now, the checks
    // below would fail for a reason outside the tested class.
    ASSERT_TRUE(clipboard_free_for_others()) << "something else holds the clipboard";
    for (const scope_end& end : scope_ends) {
        SCOPED_TRACE(end.name);
        run_scope(end, [&] {
            clipboard_session session(owner.get());
            // A failed ASSERT returns from the lambda only, so the check after run_scope still
            // runs for this round.
            ASSERT_TRUE(session);
            EXPECT_FALSE(clipboard_free_for_others());
        });
        EXPECT_TRUE(clipboard_free_for_others());
    }
}

TEST(clipboard_session, a_moved_session_closes_once_and_close_gives_it_back_early) {
    owner_window owner;
    ASSERT_TRUE(owner.get());
    // A default-constructed session holds nothing and tests false, so it can be the target of the
    // move below.
    clipboard_session outer;
    EXPECT_FALSE(outer);
    {
        clipboard_session inner(owner.get());
        ASSERT_TRUE(inner);
        outer = std::move(inner);
    }
    // The moved-from session ended without closing what the other one now holds.
    EXPECT_TRUE(outer);
    EXPECT_FALSE(clipboard_free_for_others());
    // Closes before the end of the scope. The destructor still runs later, on a session that is
    // already empty.
    outer.close();
    EXPECT_FALSE(outer);
    EXPECT_TRUE(clipboard_free_for_others());
}

TEST(clipboard_session, opening_gives_up_while_another_thread_holds_it) {
    owner_window owner;
    ASSERT_TRUE(owner.get());
    // Both events are manual-reset and start unsignaled. Once set they stay set, so it does not
    // matter whether SetEvent or the wait for it comes first.
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The window is made inside the thread because only the thread that created a window can
    // destroy it. The session is declared after it and so closes first.
    std::thread other([held, done] {
        owner_window theirs;
        clipboard_session session(theirs.get());
        SetEvent(held);
        // The wait keeps the session in scope while the main thread tries to open the clipboard.
        // The limit of 5 seconds lets the thread end even if `done` is never set.
        WaitForSingleObject(done, 5000);
    });
    ASSERT_EQ(WaitForSingleObject(held, 5000), WAIT_OBJECT_0);
    {
        clipboard_session session(owner.get(), 3);
        EXPECT_FALSE(session);
    }
    // Order matters here: without `done` the join would sit out the thread's wait, and the events
    // may be closed only once the thread no longer uses them. After the join its session is
    // destroyed, so the clipboard must be free.
    SetEvent(done);
    other.join();
    CloseHandle(held);
    CloseHandle(done);
    EXPECT_TRUE(clipboard_free_for_others());
}

TEST(global_lock, unlocks_the_block_at_the_end_of_its_scope) {
    // The block has to be moveable: Windows keeps no lock count for fixed memory, and the count
    // would read 0 even while locked.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_TRUE(mem);
    for (const scope_end& end : scope_ends) {
        SCOPED_TRACE(end.name);
        run_scope(end, [&] {
            global_lock<char> bytes(mem);
            ASSERT_TRUE(bytes);
            // GlobalAlloc may round the size up, so 16 is a lower limit and not the exact size.
            EXPECT_GE(bytes.size(), 16u);
            // GMEM_LOCKCOUNT masks the low byte of the flags, which holds the lock count: 1 while
            // `bytes` lives, 0 again after its scope.
            EXPECT_EQ(GlobalFlags(mem) & GMEM_LOCKCOUNT, 1u);
        });
        EXPECT_EQ(GlobalFlags(mem) & GMEM_LOCKCOUNT, 0u);
    }
    GlobalFree(mem);
    // A null block gives an empty lock that tests false, and its destructor has to cope with that
    // too.
    global_lock<char> none(nullptr);
    EXPECT_FALSE(none);
}

TEST(gdi_object, deletes_its_object_at_the_end_of_its_scope_and_on_reset) {
    for (const scope_end& end : scope_ends) {
        SCOPED_TRACE(end.name);
        // Keeps the raw value outside the scope, so that GDI can be asked about it after its owner
        // is gone. GetObjectType returns 0 for a handle that is no longer valid.
        HBRUSH brush = nullptr;
        run_scope(end, [&] {
            gdi_object<HBRUSH> owned(CreateSolidBrush(RGB(1, 2, 3)));
            brush = owned.get();
            ASSERT_EQ(GetObjectType(brush), static_cast<DWORD>(OBJ_BRUSH));
        });
        EXPECT_EQ(GetObjectType(brush), 0u);
    }
    gdi_object<HBRUSH> owned(CreateSolidBrush(RGB(1, 2, 3)));
    HBRUSH first = owned.get();
    // The new brush is created while the first still exists, so the two values differ and the 0
    // expected for `first` cannot be hidden by a reused handle.
    owned.reset(CreateSolidBrush(RGB(4, 5, 6)));
    EXPECT_EQ(GetObjectType(first), 0u);
    EXPECT_EQ(GetObjectType(owned.get()), static_cast<DWORD>(OBJ_BRUSH));
    gdi_object<HBRUSH> moved = std::move(owned);
    EXPECT_FALSE(owned);
    EXPECT_EQ(GetObjectType(moved.get()), static_cast<DWORD>(OBJ_BRUSH));
}

TEST(selected_object, selects_the_old_object_back_and_the_dcs_go_back) {
    window_dc screen(nullptr);
    ASSERT_TRUE(screen);
    memory_dc mem(screen.get());
    ASSERT_TRUE(mem);
    HGDIOBJ before = GetCurrentObject(mem.get(), OBJ_BRUSH);
    // Declared after `mem`, so it is deleted before the DC. That works only if it is no longer
    // selected there, since GDI does not delete a brush that is selected into a DC.
    gdi_object<HBRUSH> brush(CreateSolidBrush(RGB(7, 8, 9)));
    for (const scope_end& end : scope_ends) {
        SCOPED_TRACE(end.name);
        run_scope(end, [&] {
            selected_object chosen(mem.get(), brush.get());
            EXPECT_EQ(GetCurrentObject(mem.get(), OBJ_BRUSH), brush.get());
        });
        EXPECT_EQ(GetCurrentObject(mem.get(), OBJ_BRUSH), before);
    }
    HDC kept = nullptr;
    {
        memory_dc inner(screen.get());
        kept = inner.get();
        EXPECT_EQ(GetObjectType(kept), static_cast<DWORD>(OBJ_MEMDC));
    }
    EXPECT_EQ(GetObjectType(kept), 0u);
}

TEST(unique_handle, closes_at_the_end_of_its_scope_and_reports_an_early_close) {
    for (const scope_end& end : scope_ends) {
        SCOPED_TRACE(end.name);
        // The raw value outlives its owner here as well. GetHandleInformation serves as the test
        // for an open handle, and the flags it returns are not looked at.
        HANDLE event = nullptr;
        run_scope(end, [&] {
            unique_handle owned(CreateEventW(nullptr, TRUE, FALSE, nullptr));
            event = owned.get();
            DWORD flags = 0;
            ASSERT_TRUE(GetHandleInformation(event, &flags));
        });
        DWORD flags = 0;
        EXPECT_FALSE(GetHandleInformation(event, &flags));
    }
    // INVALID_HANDLE_VALUE counts as empty, and closing an empty handle reports success.
    unique_handle none(INVALID_HANDLE_VALUE);
    EXPECT_FALSE(none);
    EXPECT_TRUE(none.close());
    unique_handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    EXPECT_TRUE(event.close());
    EXPECT_FALSE(event);
}

}  // namespace pastrel
