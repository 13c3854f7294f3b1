// Waits until a running marksmith.exe has published its window in the
// receptor section and answers messages, which it does once its start-up
// sequence (and so the hook's installation) is over; counts the icons of
// Wine's system tray.
#pragma once

#include <windows.h>

namespace marksmith::testing {

// The window the main program published, if any.
inline HWND PublishedReceptor() {
    HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, "MarksmithReceptor");
    if (!section) return nullptr;
    void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, 4);
    HWND window = view ? static_cast<HWND>(LongToHandle(*static_cast<const LONG*>(view))) : nullptr;
    if (view) UnmapViewOfFile(view);
    CloseHandle(section);
    return window;
}

// Whether the published window answers now.
inline bool ReceptorAnswers() {
    HWND window = PublishedReceptor();
    DWORD_PTR result = 0;
    return window && SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result);
}

// The icons Wine's system tray shows: each is a visible child window of it.
// Shell_NotifyIcon cannot be asked from outside whether an icon exists.
struct TrayIconWindows {
    int Count = 0;
    HWND First = nullptr;
};

inline TrayIconWindows FindTrayIcons() {
    HWND tray = FindWindowW(nullptr, L"Wine System Tray");
    TrayIconWindows found;
    if (tray && IsWindowVisible(tray))
        EnumChildWindows(
            tray,
            [](HWND window, LPARAM lParam) -> BOOL {
                wchar_t name[64] = {};
                if (!IsWindowVisible(window) || !GetClassNameW(window, name, 64) ||
                    lstrcmpW(name, L"__winex11_tray_icon") != 0)
                    return TRUE;
                auto& found = *reinterpret_cast<TrayIconWindows*>(lParam);
                if (found.Count++ == 0) found.First = window;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
    return found;
}

inline int TrayIcons() { return FindTrayIcons().Count; }

inline bool WaitForReceptor(int timeoutMs = 20000) {
    for (int waited = 0; waited < timeoutMs; waited += 50, Sleep(50))
        if (ReceptorAnswers()) return true;
    return false;
}

}  // namespace marksmith::testing
