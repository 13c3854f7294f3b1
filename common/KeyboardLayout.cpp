#include "KeyboardLayout.h"

#include "toolkit/Library.h"

namespace marksmith {

namespace {

// ToUnicodeEx's flag: do not change the keyboard state (Windows 10 1607, build 14393).
constexpr UINT kKeepKeyboardState = 0x4;

}  // namespace

HKL KeyboardLayoutInUse() {
    HWND where = GetForegroundWindow();
    const DWORD thread = where ? GetWindowThreadProcessId(where, nullptr) : 0;
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (thread && GetGUIThreadInfo(thread, &info) && info.hwndFocus) where = info.hwndFocus;
    const DWORD owner = where ? GetWindowThreadProcessId(where, nullptr) : 0;
    // No window in front: the layout of the asking thread, which follows the user's.
    return GetKeyboardLayout(owner);
}

bool ToUnicodeKeepsKeyboardState() {
    struct VersionInfo {
        ULONG Size, Major, Minor, Build, Platform;
        WCHAR ServicePack[128];
    };
    using RtlGetVersionFunction = LONG(WINAPI*)(VersionInfo*);
    // RtlGetVersion tells the truth whatever the program's manifest declares.
    // No function-local static: the hook library links none of the runtime's guards.
    auto rtlGetVersion = tk::ProcAddress<RtlGetVersionFunction>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
    VersionInfo version = {};
    version.Size = sizeof version;
    if (!rtlGetVersion || rtlGetVersion(&version) != 0) return false;
    return version.Major > 10 || (version.Major == 10 && version.Build >= 14393);
}

AltGrAnswer AskLayoutAltGr(HKL layout, std::uint32_t scanCode, bool shift) {
    AltGrAnswer answer;
    const UINT vk = MapVirtualKeyExW(scanCode, MAPVK_VSC_TO_VK, layout);
    if (vk == 0) return answer;
    // A key state of our own: the asking thread's keys play no part.
    BYTE state[256] = {};
    state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_MENU] = state[VK_RMENU] = 0x80;
    if (shift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
    WCHAR units[4] = {};
    answer.Result = ToUnicodeEx(vk, scanCode, state, units, 4, kKeepKeyboardState, layout);
    for (int i = 0; i < 4; ++i) answer.Units[i] = units[i];
    return answer;
}

LayoutAltGr ProbeLayoutAltGr(HKL layout) {
    return ProbeAltGr([layout](std::uint32_t scanCode, bool shift) { return AskLayoutAltGr(layout, scanCode, shift); },
                      !ToUnicodeKeepsKeyboardState());
}

}  // namespace marksmith
