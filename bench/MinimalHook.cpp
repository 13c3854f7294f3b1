// The floor of this design's key-to-character latency: a low-level keyboard
// hook on the program's one thread that, while Right Alt is held, posts the
// character straight from the hook to the foreground thread's focus window
// and swallows the key. When it swallowed a key it masks the Alt release
// (an unassigned key down and up before it), or the target would enter its
// menu loop. It knows three keys: minus (em dash, with Shift en dash) and 0
// (greater-than or equal to, outside Windows-1252).
//
// Sets the event "MarksmithBenchFloorReady" once its hook is in place; ends
// on WM_QUIT posted to its thread.
#include "toolkit/Input.h"

#include <windows.h>

namespace {

constexpr ULONG_PTR kOurInput = 0x464C4F52;  // "FLOR": our own injected events
constexpr WORD kVkMask = 0xE8;               // unassigned

bool g_altDown = false;
bool g_shiftDown = false;
bool g_swallowedSince = false;  // a key was swallowed since Right Alt went down
bool g_swallowed[256] = {};     // whose release is swallowed too

wchar_t CharacterOf(DWORD vk) {
    if (vk == VK_OEM_MINUS) return g_shiftDown ? 0x2013 : 0x2014;
    if (vk == '0' && !g_shiftDown) return 0x2265;
    return 0;
}

LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam) noexcept {
    if (code != HC_ACTION) return CallNextHookEx(nullptr, code, wParam, lParam);
    const auto& key = *reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    const bool up = (key.flags & LLKHF_UP) != 0;
    const DWORD vk = key.vkCode & 0xFF;
    if (key.dwExtraInfo == kOurInput) return CallNextHookEx(nullptr, code, wParam, lParam);

    if (vk == VK_LSHIFT || vk == VK_RSHIFT || vk == VK_SHIFT) {
        g_shiftDown = !up;
    } else if (vk == VK_RMENU) {
        g_altDown = !up;
        if (up && g_swallowedSince) {
            g_swallowedSince = false;
            INPUT inputs[] = {
                tk::KeyInput(kVkMask, 0, 0, kOurInput), tk::KeyInput(kVkMask, 0, KEYEVENTF_KEYUP, kOurInput),
                tk::KeyInput(VK_RMENU, static_cast<WORD>(key.scanCode), KEYEVENTF_KEYUP | KEYEVENTF_EXTENDEDKEY,
                             kOurInput)};
            SendInput(ARRAYSIZE(inputs), inputs, sizeof(INPUT));
            return 1;
        }
    } else if (up && g_swallowed[vk]) {
        g_swallowed[vk] = false;
        return 1;
    } else if (!up && g_altDown) {
        if (const wchar_t character = CharacterOf(vk)) {
            GUITHREADINFO info = {};
            info.cbSize = sizeof info;
            const DWORD thread = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
            if (thread && GetGUIThreadInfo(thread, &info) && info.hwndFocus)
                PostMessageW(info.hwndFocus, WM_CHAR, character, 1);
            g_swallowed[vk] = true;
            g_swallowedSince = true;
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before we are ready
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST);
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, HookProc, instance, 0);
    if (!hook) return 1;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, L"MarksmithBenchFloorReady");
    if (ready) SetEvent(ready);
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    UnhookWindowsHookEx(hook);
    if (ready) CloseHandle(ready);
    return 0;
}
