#include <process.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/win32/win32_platform.h"
#include "store/store.h"
#include "win32/wide.h"

namespace pastrel {

namespace {

struct background_job {
    std::function<void()> work;
    std::function<void()> done;
};

unsigned __stdcall run_thread(void* arg) noexcept {
    std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(arg));
    (*f)();
    return 0;
}

}  // namespace

// The run time's own thread start (_beginthreadex) is used, so that the thread may use the C
// and C++ run time; std::thread would bring a second threads library into the exe.
bool start_thread(std::function<void()> f) {
    auto owned = std::make_unique<std::function<void()>>(std::move(f));
    uintptr_t thread = _beginthreadex(nullptr, 0, run_thread, owned.get(), 0, nullptr);
    if (thread == 0)
        return false;
    owned.release();
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    return true;
}

// The watch of one folder on a thread of its own, until `stop` is set. The thread is not
// waited for: on a share that stops answering, opening the folder may block for minutes,
// and the window's thread must not block with it. It holds the watch until it ends.
struct file_watch {
    unique_handle stop;
};

namespace {

bool same_name(const wchar_t* a, std::size_t a_length, const std::wstring& b) {
    return CompareStringOrdinal(a, static_cast<int>(a_length), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Waits for changes in `folder` and posts one message for each batch that names the file
// (or that overflowed, when the system lost count). Ends when `stop` is set or the folder
// cannot be watched (removed, or a share that offers no notifications): the program then
// still looks at the file each time the popup opens.
void watch_folder(HWND window,
                  WPARAM number,
                  const std::wstring& folder,
                  const std::wstring& name,
                  std::shared_ptr<file_watch> watch) {
    HANDLE stop = watch->stop.get();
    unique_handle dir(CreateFileW(
        folder.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr));
    if (!dir)
        return;
    unique_handle done_event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED ov{};
    ov.hEvent = done_event.get();
    std::vector<DWORD> records(8 * 1024);  // FILE_NOTIFY_INFORMATION is DWORD-aligned
    auto* buffer = reinterpret_cast<BYTE*>(records.data());
    const DWORD buffer_size = static_cast<DWORD>(records.size() * sizeof(DWORD));
    const DWORD filter =
        FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;
    while (ov.hEvent) {
        ResetEvent(ov.hEvent);
        if (!ReadDirectoryChangesW(dir.get(), buffer, buffer_size, FALSE, filter, nullptr, &ov,
                                   nullptr))
            break;
        HANDLE events[2] = {ov.hEvent, stop};
        DWORD n = 0;
        if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
            CancelIo(dir.get());
            GetOverlappedResult(dir.get(), &ov, &n, TRUE);
            break;
        }
        if (!GetOverlappedResult(dir.get(), &ov, &n, FALSE))
            break;
        bool named = n == 0;
        for (DWORD at = 0; n != 0 && !named;) {
            auto* info = reinterpret_cast<FILE_NOTIFY_INFORMATION*>(buffer + at);
            named = same_name(info->FileName, info->FileNameLength / sizeof(wchar_t), name);
            if (info->NextEntryOffset == 0)
                break;
            at += info->NextEntryOffset;
        }
        if (named)
            PostMessageW(window, watched_file_message, number, 0);
    }
}

}  // namespace

// The work runs on a thread of its own; its completion comes back as a message to the
// hidden window and runs there, on the interface thread, wherever a message loop runs.
// Without a thread the work runs here, so that its completion never goes missing.
void win32_system_services::run_in_background(std::function<void()> work,
                                              std::function<void()> done) {
    auto job = std::make_unique<background_job>(background_job{std::move(work), std::move(done)});
    HWND window = p_.tray_hwnd_;
    background_job* raw = job.get();
    bool started = start_thread([raw, window] {
        std::unique_ptr<background_job> owned(raw);
        if (owned->work)
            owned->work();
        if (PostMessageW(window, background_done_message, 0, reinterpret_cast<LPARAM>(raw)))
            owned.release();
    });
    if (started) {
        job.release();
        return;
    }
    if (job->work)
        job->work();
    if (job->done)
        job->done();
}

// Each call has a timer of its own on the hidden window, which runs it once.
void win32_system_services::run_later(std::function<void()> f, int delay_ms) {
    UINT_PTR id = p_.next_later_++;
    p_.later_[id] = std::move(f);
    if (!SetTimer(p_.tray_hwnd_, id, static_cast<UINT>(std::max(delay_ms, 0)), nullptr))
        p_.later_.erase(id);
}

bool win32_platform::handle_background(UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_TIMER && wp >= first_later_timer) {
        KillTimer(tray_hwnd_, wp);
        auto it = later_.find(wp);
        if (it == later_.end())
            return true;
        std::function<void()> f = std::move(it->second);
        later_.erase(it);
        if (f && !background_stopped_)
            f();
        return true;
    }
    if (msg == background_done_message) {
        std::unique_ptr<background_job> job(reinterpret_cast<background_job*>(lp));
        if (job && job->done && !background_stopped_)
            job->done();
        return true;
    }
    if (msg == store_written_message) {
        if (system_role_.on_store_written && !background_stopped_)
            system_role_.on_store_written();
        return true;
    }
    if (msg == watched_file_message) {
        if (wp == watch_number_ && system_role_.on_watched_file_changed && !background_stopped_)
            system_role_.on_watched_file_changed();
        return true;
    }
    return false;
}

namespace {

// Posts one message for each batch of writes under `key` (the values of the program key and
// of every snippet's key), until `stop` is set. A key that cannot be watched ends the watch:
// the popup then still asks the store at each click whether anything changed.
void watch_registry(HWND window, HKEY key, std::shared_ptr<file_watch> watch) {
    unique_handle changed(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (changed) {
        const HANDLE both[2] = {watch->stop.get(), changed.get()};
        while (RegNotifyChangeKeyValue(key, TRUE, REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                       changed.get(), TRUE) == ERROR_SUCCESS &&
               WaitForMultipleObjects(2, both, FALSE, INFINITE) == WAIT_OBJECT_0 + 1)
            PostMessageW(window, store_written_message, 0, 0);
    }
    RegCloseKey(key);
}

}  // namespace

void win32_platform::start_store_watch() {
    if (store_watch_ || background_stopped_ || !tray_hwnd_)
        return;
    auto watch = std::make_shared<file_watch>();
    watch->stop.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    HKEY key = nullptr;
    if (!watch->stop || RegOpenKeyExW(HKEY_CURRENT_USER, to_wide(program_key).c_str(), 0,
                                      KEY_NOTIFY, &key) != ERROR_SUCCESS)
        return;
    HWND window = tray_hwnd_;
    if (!start_thread([=] { watch_registry(window, key, watch); })) {
        RegCloseKey(key);
        return;
    }
    store_watch_ = std::move(watch);
}

void win32_platform::stop_file_watch() {
    if (file_watch_)
        SetEvent(file_watch_->stop.get());
    file_watch_.reset();
}

void win32_platform::stop_background() {
    background_stopped_ = true;
    stop_file_watch();
    if (store_watch_)
        SetEvent(store_watch_->stop.get());
    store_watch_.reset();
    system_role_.on_store_written = nullptr;
    system_role_.on_watched_file_changed = nullptr;
}

// The folder is watched rather than the file, so that a file replaced by an editor, or
// one that appears later, is seen as well.
void win32_system_services::watch_file(const std::string& path) {
    p_.stop_file_watch();
    ++p_.watch_number_;
    if (path.empty() || p_.background_stopped_)
        return;
    std::wstring wide = to_wide(path);
    DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return;
    std::wstring full(size, L'\0');
    wchar_t* name = nullptr;
    DWORD length = GetFullPathNameW(wide.c_str(), size, &full[0], &name);
    if (length == 0 || length >= size || !name || !*name)
        return;
    std::wstring folder(full.c_str(), static_cast<std::size_t>(name - full.c_str()));
    std::wstring file_name = name;
    auto watch = std::make_shared<file_watch>();
    watch->stop.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!watch->stop)
        return;
    HWND window = p_.tray_hwnd_;
    WPARAM number = p_.watch_number_;
    if (!start_thread([=] { watch_folder(window, number, folder, file_name, watch); }))
        return;
    p_.file_watch_ = std::move(watch);
}

}  // namespace pastrel
