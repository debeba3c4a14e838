#pragma once

#include <windows.h>

namespace pastrel {

// Per-monitor DPI support, looked up at run time so the exe still starts on systems that
// predate it; each call falls back to the system-wide value there.
UINT dpi_for_window(HWND hwnd);
UINT dpi_for_system();
// The outer size of a window whose client area is `client`, for `dpi`.
RECT window_rect_for_client(const RECT& client, DWORD style, DWORD ex_style, UINT dpi);
int system_metric_for_dpi(int index, UINT dpi);

// Twips (1/1440 inch) to pixels at `dpi`, and back.
int twips_to_px(int twips, UINT dpi);
int px_to_twips(int px, UINT dpi);

}  // namespace pastrel
