// The display's scale. Every size and position of the forms is a figure at
// 96 DPI, scaled here for the DPI of the window it belongs to; nothing else
// knows the DPI. Functions newer than Windows 7 are looked up at run time,
// with the system's DPI where they are missing.
#pragma once

#include <windows.h>

namespace tk {

inline constexpr UINT kDesignDpi = 96;

// A 96-DPI figure at this DPI, rounded as MulDiv rounds.
inline int Scale(int value, UINT dpi) { return MulDiv(value, static_cast<int>(dpi), kDesignDpi); }

// The DPI of the system (of the primary monitor, where the notification area is).
UINT SystemDpi();
// The DPI a window is drawn at, as Windows reports it.
UINT WindowDpi(HWND window);
// The DPI a window of ours is laid out for: that of the form it belongs to
// (the one its last WM_DPICHANGED gave), else Windows' word.
UINT DpiOf(HWND window);
// The DPI of a monitor.
UINT MonitorDpi(HMONITOR monitor);

// The window rectangle around a client rectangle, its frame at this DPI.
RECT WindowRectForClient(const RECT& client, DWORD style, DWORD exStyle, UINT dpi);
// A system metric at this DPI (a size: where Windows cannot tell it for
// the DPI, the system's figure scaled).
int SystemMetric(int index, UINT dpi);

// The font Windows uses for tooltips (and status bars: lfStatusFont, not
// the message boxes' lfMessageFont), for this DPI.
LOGFONTW TipFont(UINT dpi);

// The monitor the user works on: the one holding the pointer, or else the nearest.
HMONITOR WorkingMonitor();
RECT WorkArea(HMONITOR monitor);

}  // namespace tk
