#pragma once

// Owners of the system's handles: each one gives its handle back when it goes out of scope,
// also when an exception leaves that scope. None can be copied, and none allocates.

#include <windows.h>

#include <utility>

namespace pastrel {

// The system clipboard, open for this thread while the session lives. Another program may
// hold it open for a moment, so opening is tried `attempts` times, 5 ms apart.
class clipboard_session {
  public:
    clipboard_session() = default;
    explicit clipboard_session(HWND owner, int attempts = 20) {
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (attempt)
                Sleep(5);
            if (OpenClipboard(owner)) {
                open_ = true;
                return;
            }
        }
    }
    ~clipboard_session() { close(); }
    clipboard_session(clipboard_session&& other) noexcept
        : open_(std::exchange(other.open_, false)) {}
    clipboard_session& operator=(clipboard_session&& other) noexcept {
        if (this != &other) {
            close();
            open_ = std::exchange(other.open_, false);
        }
        return *this;
    }
    clipboard_session(const clipboard_session&) = delete;
    clipboard_session& operator=(const clipboard_session&) = delete;

    explicit operator bool() const { return open_; }
    // Closes the clipboard before the end of the scope (to let others read it at once).
    void close() {
        if (std::exchange(open_, false))
            CloseClipboard();
    }

  private:
    bool open_ = false;
};

// A movable memory block locked for reading or writing; null when the block has gone
// (a discarded block, or no block at all).
template <typename T>
class global_lock {
  public:
    explicit global_lock(HGLOBAL mem)
        : mem_(mem), data_(mem ? static_cast<T*>(GlobalLock(mem)) : nullptr) {}
    ~global_lock() {
        if (data_)
            GlobalUnlock(mem_);
    }
    global_lock(global_lock&& other) noexcept
        : mem_(other.mem_), data_(std::exchange(other.data_, nullptr)) {}
    global_lock& operator=(global_lock&&) = delete;
    global_lock(const global_lock&) = delete;
    global_lock& operator=(const global_lock&) = delete;

    explicit operator bool() const { return data_ != nullptr; }
    T* get() const { return data_; }
    T* operator->() const { return data_; }
    // The size of the block in bytes: at least what was asked for when it was made.
    SIZE_T size() const { return GlobalSize(mem_); }

  private:
    HGLOBAL mem_;
    T* data_;
};

// A kernel handle (file, event, process, thread, mutex); both null and INVALID_HANDLE_VALUE
// stand for none.
class unique_handle {
  public:
    unique_handle() = default;
    explicit unique_handle(HANDLE h) : h_(h) {}
    ~unique_handle() { close(); }
    unique_handle(unique_handle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    unique_handle& operator=(unique_handle&& other) noexcept {
        if (this != &other) {
            close();
            h_ = std::exchange(other.h_, nullptr);
        }
        return *this;
    }
    unique_handle(const unique_handle&) = delete;
    unique_handle& operator=(const unique_handle&) = delete;

    explicit operator bool() const { return h_ && h_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return h_; }
    // Closes the handle now and tells whether the system did: for a file written, a failed
    // close can mean data that never reached the disk.
    bool close() {
        HANDLE h = std::exchange(h_, nullptr);
        return !h || h == INVALID_HANDLE_VALUE || CloseHandle(h);
    }
    void reset(HANDLE h) {
        close();
        h_ = h;
    }

  private:
    HANDLE h_ = nullptr;
};

// A GDI object of this program's own (font, brush, bitmap, pen).
template <typename T>
class gdi_object {
  public:
    gdi_object() = default;
    explicit gdi_object(T object) : object_(object) {}
    ~gdi_object() { reset(); }
    gdi_object(gdi_object&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    gdi_object& operator=(gdi_object&& other) noexcept {
        if (this != &other)
            reset(std::exchange(other.object_, nullptr));
        return *this;
    }
    gdi_object(const gdi_object&) = delete;
    gdi_object& operator=(const gdi_object&) = delete;

    explicit operator bool() const { return object_ != nullptr; }
    T get() const { return object_; }
    void reset(T object = nullptr) {
        if (object_)
            DeleteObject(object_);
        object_ = object;
    }

  private:
    T object_ = nullptr;
};

// The device context of a window (or of the screen, for a null window), from GetDC.
class window_dc {
  public:
    explicit window_dc(HWND hwnd) : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    ~window_dc() {
        if (dc_)
            ReleaseDC(hwnd_, dc_);
    }
    window_dc(const window_dc&) = delete;
    window_dc& operator=(const window_dc&) = delete;

    explicit operator bool() const { return dc_ != nullptr; }
    HDC get() const { return dc_; }

  private:
    HWND hwnd_;
    HDC dc_;
};

// The painting of a window's invalid part, for WM_PAINT.
class paint_dc {
  public:
    explicit paint_dc(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &ps_)) {}
    ~paint_dc() { EndPaint(hwnd_, &ps_); }
    paint_dc(const paint_dc&) = delete;
    paint_dc& operator=(const paint_dc&) = delete;

    HDC get() const { return dc_; }
    const PAINTSTRUCT& paint() const { return ps_; }

  private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

// A memory device context to draw into a bitmap, from CreateCompatibleDC.
class memory_dc {
  public:
    explicit memory_dc(HDC like) : dc_(CreateCompatibleDC(like)) {}
    ~memory_dc() {
        if (dc_)
            DeleteDC(dc_);
    }
    memory_dc(const memory_dc&) = delete;
    memory_dc& operator=(const memory_dc&) = delete;

    explicit operator bool() const { return dc_ != nullptr; }
    HDC get() const { return dc_; }

  private:
    HDC dc_;
};

// An object selected into a device context, the one it replaced selected back at the end.
// A null object selects nothing.
class selected_object {
  public:
    selected_object(HDC dc, HGDIOBJ object)
        : dc_(dc), old_(dc && object ? SelectObject(dc, object) : nullptr) {}
    ~selected_object() {
        if (old_)
            SelectObject(dc_, old_);
    }
    selected_object(const selected_object&) = delete;
    selected_object& operator=(const selected_object&) = delete;

  private:
    HDC dc_;
    HGDIOBJ old_;
};

}  // namespace pastrel
