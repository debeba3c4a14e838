#include "platform/win32/dpi.h"

#include "forms/view_rules.h"
#include "win32/handles.h"

namespace pastrel {

namespace {

template <typename F>
F user32_proc(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                  : nullptr;
}

}  // namespace

UINT dpi_for_system() {
    using fn = UINT(WINAPI*)();
    static fn get = user32_proc<fn>("GetDpiForSystem");
    if (get)
        return get();
    window_dc screen(nullptr);
    UINT dpi = static_cast<UINT>(GetDeviceCaps(screen.get(), LOGPIXELSX));
    return dpi ? dpi : 96;
}

UINT dpi_for_window(HWND hwnd) {
    using fn = UINT(WINAPI*)(HWND);
    static fn get = user32_proc<fn>("GetDpiForWindow");
    if (get && hwnd) {
        UINT dpi = get(hwnd);
        if (dpi)
            return dpi;
    }
    return dpi_for_system();
}

RECT window_rect_for_client(const RECT& client, DWORD style, DWORD ex_style, UINT dpi) {
    using fn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static fn adjust = user32_proc<fn>("AdjustWindowRectExForDpi");
    RECT r = client;
    if (!adjust || !adjust(&r, style, FALSE, ex_style, dpi))
        AdjustWindowRectEx(&r, style, FALSE, ex_style);
    return r;
}

int system_metric_for_dpi(int index, UINT dpi) {
    using fn = int(WINAPI*)(int, UINT);
    static fn get = user32_proc<fn>("GetSystemMetricsForDpi");
    if (get)
        return get(index, dpi);
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi),
                  static_cast<int>(dpi_for_system()));
}

int twips_to_px(int twips, UINT dpi) {
    return twips_to_pixels(twips, static_cast<double>(dpi));
}

int px_to_twips(int px, UINT dpi) {
    return MulDiv(px, 1440, static_cast<int>(dpi));
}

}  // namespace pastrel
