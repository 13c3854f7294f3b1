#include "Dpi.h"

#include "Library.h"

namespace tk {
namespace {

HMODULE User32() { return GetModuleHandleW(L"user32.dll"); }

}  // namespace

UINT SystemDpi() {
    using Function = UINT(WINAPI*)();
    static const auto forSystem = ProcAddress<Function>(User32(), "GetDpiForSystem");
    if (forSystem) return forSystem();
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

UINT WindowDpi(HWND window) {
    using Function = UINT(WINAPI*)(HWND);
    static const auto forWindow = ProcAddress<Function>(User32(), "GetDpiForWindow");
    const UINT dpi = forWindow && window ? forWindow(window) : 0;
    return dpi ? dpi : SystemDpi();
}

UINT MonitorDpi(HMONITOR monitor) {
    // shcore is a KnownDLL; Windows 8.1 and later have it.
    using Function = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const UniqueModule shcore = LoadSystemLibrary(L"shcore.dll");
    static const auto forMonitor = ProcAddress<Function>(shcore.Get(), "GetDpiForMonitor");
    UINT x = 0, y = 0;
    constexpr int kEffectiveDpi = 0;
    if (forMonitor && monitor && SUCCEEDED(forMonitor(monitor, kEffectiveDpi, &x, &y)) && x) return x;
    return SystemDpi();
}

RECT WindowRectForClient(const RECT& client, DWORD style, DWORD exStyle, UINT dpi) {
    using Function = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const auto forDpi = ProcAddress<Function>(User32(), "AdjustWindowRectExForDpi");
    RECT rect = client;
    if (!forDpi || !forDpi(&rect, style, FALSE, exStyle, dpi)) {
        rect = client;
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
    }
    return rect;
}

int SystemMetric(int index, UINT dpi) {
    using Function = int(WINAPI*)(int, UINT);
    static const auto forDpi = ProcAddress<Function>(User32(), "GetSystemMetricsForDpi");
    if (forDpi) return forDpi(index, dpi);
    // Sizes scale with the DPI; the system gives them at its own.
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(SystemDpi()));
}

LOGFONTW TipFont(UINT dpi) {
    using Function = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);
    static const auto forDpi = ProcAddress<Function>(User32(), "SystemParametersInfoForDpi");
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) return metrics.lfStatusFont;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        LOGFONTW font = {};
        font.lfHeight = -Scale(12, dpi);
        font.lfCharSet = DEFAULT_CHARSET;
        lstrcpynW(font.lfFaceName, L"Segoe UI", LF_FACESIZE);
        return font;
    }
    // The system gives it at its own DPI.
    metrics.lfStatusFont.lfHeight =
        MulDiv(metrics.lfStatusFont.lfHeight, static_cast<int>(dpi), static_cast<int>(SystemDpi()));
    return metrics.lfStatusFont;
}

HMONITOR WorkingMonitor() {
    POINT pointer = {};
    GetCursorPos(&pointer);
    return MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST);
}

RECT WorkArea(HMONITOR monitor) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (monitor && GetMonitorInfoW(monitor, &info)) return info.rcWork;
    RECT area = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

}  // namespace tk
