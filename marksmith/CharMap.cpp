#include "CharMap.h"

#include "core/CharTable.h"

#include <cstring>

namespace marksmith {

HWND FindTargetWindow() {
    if (HWND focus = GetFocus()) return focus;
    DWORD thread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    if (thread == 0) return nullptr;
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(thread, &info);
    return info.hwndFocus;
}

void SendTypographicChar(char key) {
    HWND target = FindTargetWindow();
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const CharRow* row = FindCharRow(key, shift);
    if (!row) return;

    // Mozilla's windows take typed characters as IME characters.
    char title[4097] = {};
    GetWindowTextA(GetForegroundWindow(), title, sizeof title);
    const UINT message = std::strstr(title, "Mozilla") ? WM_IME_CHAR : WM_CHAR;

    // Always the code point: an ANSI post would go through the system code
    // page, which turns Windows-1252 characters into others elsewhere.
    if (target) PostMessageW(target, message, RowCharacter(*row), 1);
}

}  // namespace marksmith
