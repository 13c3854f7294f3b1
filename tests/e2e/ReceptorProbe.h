// Waits until a running marksmith.exe has published its window in the
// receptor section and answers messages, which it does once its start-up
// sequence (and so the hook's installation) is over.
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

inline bool WaitForReceptor(int timeoutMs = 20000) {
    for (int waited = 0; waited < timeoutMs; waited += 50, Sleep(50))
        if (ReceptorAnswers()) return true;
    return false;
}

}  // namespace marksmith::testing
