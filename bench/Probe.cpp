// The benchmark's eyes on the Windows side.
//
//   bench_probe start marksmith|minimal PATH ROUNDS
//       Starts the program ROUNDS times, one at a time, and prints for each
//       start "tray MILLISECONDS": from CreateProcess until Wine's system
//       tray window ("Wine System Tray") shows one icon more than before
//       the start (each icon is a visible child window of it). For
//       marksmith also "ready MILLISECONDS": until
//       its receptor is published and answers and its tray window exists.
//       Ends each start as it is meant to end (marksmith: /closeall; the
//       minimal tray program: WM_CLOSE) and waits until its icon is gone.
//   bench_probe wait-tray        until the system tray holds an icon
//   bench_probe wait-receptor    until marksmith's receptor answers
//   bench_probe wait-window CLASS  until a visible window of CLASS exists
//   bench_probe close CLASS      posts WM_CLOSE to the top-level windows of CLASS
//   bench_probe hint             types control key (AltGr) + F1, which opens
//                                or closes marksmith's keyboard hint
//   bench_probe palette          types control key (AltGr) + F2, which opens
//                                or closes marksmith's character palette
//   bench_probe palette-focus ROUNDS
//                                ROUNDS times: types AltGr + F2 and prints
//                                "focus MILLISECONDS": until the palette's
//                                search box has the keyboard focus; then
//                                closes it with Esc and waits until it is gone
//   bench_probe wait-gone CLASS  until no window of CLASS exists
//
// Shell_NotifyIcon cannot be asked from outside whether an icon exists,
// hence the look at the tray window.
#include "bench/Launch.h"
#include "core/KeyboardDrawing.h"
#include "tests/e2e/ReceptorProbe.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kWaitMs = 20000;

using marksmith::testing::TrayIcons;

template <typename Predicate>
bool WaitFor(Predicate predicate, DWORD timeoutMs = kWaitMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!predicate()) {
        if (GetTickCount64() > deadline) return false;
        Sleep(1);
    }
    return true;
}

double Milliseconds(LONGLONG ticks) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

LONGLONG Now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

struct ClassInProcess {
    const wchar_t* ClassName;
    DWORD Process;
    HWND Found = nullptr;
};

BOOL CALLBACK FindInProcess(HWND window, LPARAM parameter) {
    auto& search = *reinterpret_cast<ClassInProcess*>(parameter);
    wchar_t name[256] = {};
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search.Process && GetClassNameW(window, name, 256) &&
        lstrcmpW(name, search.ClassName) == 0) {
        search.Found = window;
        return FALSE;
    }
    return TRUE;
}

HWND WindowOf(const wchar_t* className, DWORD process) {
    ClassInProcess search{className, process};
    EnumWindows(FindInProcess, reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

void Stop(bool marksmith, const std::wstring& path, PROCESS_INFORMATION& process) {
    if (marksmith) {
        PROCESS_INFORMATION closer = {};
        if (bench::Launch(path, L" /closeall", closer)) {
            WaitForSingleObject(closer.hProcess, kWaitMs);
            CloseHandle(closer.hProcess);
            CloseHandle(closer.hThread);
        }
    } else if (HWND window = WindowOf(L"MarksmithBenchTray", process.dwProcessId)) {
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(process.hProcess, kWaitMs) != WAIT_OBJECT_0) {
        std::fputs("the program did not end; terminated\n", stderr);
        TerminateProcess(process.hProcess, 1);
    }
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}

int Start(bool marksmith, const std::wstring& path, int rounds) {
    for (int round = 0; round < rounds; ++round) {
        const int before = TrayIcons();
        PROCESS_INFORMATION process = {};
        const LONGLONG start = Now();
        if (!bench::Launch(path, L"", process)) {
            std::fprintf(stderr, "cannot start %ls\n", path.c_str());
            return 1;
        }
        const bool shown = WaitFor([&] { return TrayIcons() > before; });
        const LONGLONG trayAt = Now();
        const bool ready = !marksmith || WaitFor([&] {
            return marksmith::testing::ReceptorAnswers() &&
                   WindowOf(L"MarksmithTrayIcon", process.dwProcessId);
        });
        const LONGLONG readyAt = Now();
        if (shown)
            std::printf("tray %.2f\n", Milliseconds(trayAt - start));
        else
            std::puts("lost tray 1");
        if (marksmith) {
            if (ready)
                std::printf("ready %.2f\n", Milliseconds(readyAt - start));
            else
                std::puts("lost ready 1");
        }
        std::fflush(stdout);
        Stop(marksmith, path, process);
        if (!WaitFor([&] { return TrayIcons() <= before; })) {
            std::fputs("the icon stayed in the tray\n", stderr);
            return 1;
        }
        Sleep(300);
    }
    return 0;
}

BOOL CALLBACK CloseOfClass(HWND window, LPARAM className) {
    wchar_t name[256] = {};
    if (GetClassNameW(window, name, 256) && lstrcmpW(name, reinterpret_cast<const wchar_t*>(className)) == 0)
        PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

// AltGr + F1 as the keyboard gives them: down and up, each with its scan code.
// AltGr held, the key pressed and released, AltGr released.
void TypeWithControlKey(WORD vk, WORD scan) {
    INPUT inputs[4] = {};
    const WORD keys[4][2] = {{VK_RMENU, 0x38}, {vk, scan}, {vk, scan}, {VK_RMENU, 0x38}};
    for (int i = 0; i < 4; ++i) {
        inputs[i].type = INPUT_KEYBOARD;
        inputs[i].ki.wVk = keys[i][0];
        inputs[i].ki.wScan = keys[i][1];
        inputs[i].ki.dwFlags = (keys[i][0] == VK_RMENU ? KEYEVENTF_EXTENDEDKEY : 0) | (i >= 2 ? KEYEVENTF_KEYUP : 0);
    }
    SendInput(4, inputs, sizeof(INPUT));
}

void TypeHintKey() { TypeWithControlKey(VK_F1, 0x3B); }

// Whether the palette's search box (its first edit) has the keyboard focus.
bool PaletteBoxHasFocus() {
    const HWND palette = FindWindowW(L"MarksmithPalette", nullptr);
    if (!palette || !IsWindowVisible(palette)) return false;
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(palette, nullptr), &info) && info.hwndFocus &&
           info.hwndFocus == FindWindowExW(palette, nullptr, L"Edit", nullptr);
}

int PaletteFocus(int rounds) {
    for (int round = 0; round < rounds; ++round) {
        const LONGLONG began = Now();
        TypeWithControlKey(VK_F2, 0x3C);
        if (!WaitFor(PaletteBoxHasFocus)) {
            std::puts("lost focus 1");
            return 1;
        }
        std::printf("focus %.3f\n", Milliseconds(Now() - began));
        std::fflush(stdout);
        INPUT escape[2] = {};
        for (int i = 0; i < 2; ++i) {
            escape[i].type = INPUT_KEYBOARD;
            escape[i].ki.wVk = VK_ESCAPE;
            escape[i].ki.wScan = 0x01;
            escape[i].ki.dwFlags = i ? KEYEVENTF_KEYUP : 0;
        }
        SendInput(2, escape, sizeof(INPUT));
        if (!WaitFor([] { return FindWindowW(L"MarksmithPalette", nullptr) == nullptr; })) return 1;
        Sleep(200);
    }
    return 0;
}

// Moves the pointer onto the middle of a key of the hint's picture, as a
// hand would, so that its tip comes up once the pointer rests there.
bool RestOnKey(char name) {
    HWND hint = FindWindowW(L"TfrmCrib", nullptr);
    if (!hint) return false;
    using DpiFunction = UINT(WINAPI*)(HWND);
    const auto dpiOf = reinterpret_cast<DpiFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const marksmith::PictureScale scale(dpiOf ? static_cast<int>(dpiOf(hint)) : 96);
    for (const marksmith::PictureKey& key : marksmith::PictureKeys()) {
        if (key.Name != name) continue;
        const marksmith::PixelBox box = marksmith::ScaledKeyBox(key, scale);
        POINT point = {(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
        ClientToScreen(hint, &point);
        for (const int step : {8, 0}) {
            INPUT move = {};
            move.type = INPUT_MOUSE;
            move.mi.dx = (point.x - step) * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
            move.mi.dy = point.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
            move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
            SendInput(1, &move, sizeof move);
            Sleep(50);
        }
        return true;
    }
    return false;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"start" && argc > 4) {
        const std::wstring which = argv[2];
        if (which != L"marksmith" && which != L"minimal") return 64;
        return Start(which == L"marksmith", argv[3], _wtoi(argv[4]));
    }
    if (command == L"wait-tray") return WaitFor([] { return TrayIcons() > 0; }) ? 0 : 1;
    if (command == L"wait-receptor") return marksmith::testing::WaitForReceptor() ? 0 : 1;
    if (command == L"wait-window" && argc > 2) {
        const wchar_t* className = argv[2];
        return WaitFor([&] {
            HWND window = FindWindowW(className, nullptr);
            return window && IsWindowVisible(window);
        })
                   ? 0
                   : 1;
    }
    if (command == L"hint") {
        TypeHintKey();
        return 0;
    }
    if (command == L"palette") {
        TypeWithControlKey(VK_F2, 0x3C);
        return 0;
    }
    if (command == L"palette-focus" && argc > 2) return PaletteFocus(_wtoi(argv[2]));
    if (command == L"wait-gone" && argc > 2) {
        const wchar_t* className = argv[2];
        return WaitFor([&] { return FindWindowW(className, nullptr) == nullptr; }) ? 0 : 1;
    }
    if (command == L"rest-on-key" && argc > 2) return RestOnKey(static_cast<char>(argv[2][0])) ? 0 : 1;
    if (command == L"close" && argc > 2) {
        EnumWindows(CloseOfClass, reinterpret_cast<LPARAM>(argv[2]));
        return 0;
    }
    std::fputs(
        "usage: bench_probe start marksmith|minimal PATH ROUNDS\n"
        "       bench_probe wait-tray | wait-receptor | wait-window CLASS | close CLASS | hint | palette | wait-gone CLASS\n"
        "       bench_probe palette-focus ROUNDS\n"
        "       bench_probe rest-on-key KEY\n",
        stderr);
    return 64;
}
