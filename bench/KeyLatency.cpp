// Key-to-character latency: how long from injecting keys until an edit box
// of our own holds the character they make. Plain keystrokes are measured
// first with no hook at all; then the program under test is started and,
// round by round, a plain keystroke, control key + minus (em dash), control
// key + Shift + minus (en dash) and control key + 0 (U+2265, outside
// Windows-1252) are measured; last come bursts of 1,000 presses of minus
// with the control key held, timed until all 1,000 characters are in the
// edit box. For the main program, control key + Q as well: first its
// built-in character (U+00A4), then, with a layout.txt in the settings
// folder that gives Q U+03A9, the file's character on the same key, and
// the time from a save of the file to its new character typed. Last, with
// the hint program started beside it, a click on the minus key of the
// hint's picture, timed from the button's release until the em dash
// arrives.
//
//   key_latency marksmith PATH\marksmith.exe [rounds] [bursts]
//   key_latency floor PATH\minimal_hook.exe [rounds] [bursts]
//   key_latency type COUNT
//
// "floor" runs the same measurements against the benchmark's minimal hook
// program. "type" starts nothing: it types COUNT presses of minus through a
// main program that is already running, in bursts of 1,000, and checks that
// every character arrived.
//
// Prints one line per sample, "FIGURE MICROSECONDS", and "lost FIGURE COUNT"
// for samples whose character did not arrive (or arrived wrong) in time.
#include "bench/Launch.h"
#include "core/KeyboardDrawing.h"
#include "tests/e2e/ReceptorProbe.h"
#include "toolkit/Input.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kBurst = 1000;

HANDLE g_arrived = nullptr;
std::atomic<LONGLONG> g_changedAt{0};
std::atomic<int> g_changes{0};
std::atomic<int> g_expected{1};
HWND g_edit = nullptr;
DWORD g_targetThread = 0;
double g_ticksPerMicrosecond = 1;

LONGLONG Now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
        g_changedAt = Now();
        if (++g_changes >= g_expected) SetEvent(g_arrived);
        return 0;
    }
    if (message == WM_SETFOCUS) {
        SetFocus(g_edit);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void RunTarget(HANDLE ready) {
    g_targetThread = GetCurrentThreadId();
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = TargetProc;
    windowClass.lpszClassName = L"MarksmithLatencyTarget";
    RegisterClassW(&windowClass);
    HWND window =
        CreateWindowExW(0, windowClass.lpszClassName, L"Latency target", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50,
                        50, 400, 200, nullptr, nullptr, nullptr, nullptr);
    g_edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0,
                             380, 180, window, nullptr, nullptr, nullptr);
    // Room for a burst: without ES_AUTOVSCROLL a multi-line edit box takes
    // no more lines than it shows (and still reports each refused change).
    SendMessageW(g_edit, EM_SETLIMITTEXT, 0, 0);
    SetForegroundWindow(window);
    SetFocus(g_edit);
    SetEvent(ready);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void ClearEdit() {
    SendMessageW(g_edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
}

std::wstring EditText() {
    const auto length = SendMessageW(g_edit, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(
        SendMessageW(g_edit, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    return text;
}

// Why the last sample was lost.
char g_loss[128] = "";

// Microseconds from injection until `count` changes of the edit box, the
// last of which left `character` at its end; -1 if not so within the time.
double Measure(const std::vector<INPUT>& inputs, wchar_t character, int count = 1, DWORD timeoutMs = 2000) {
    g_expected = count;
    g_changes = 0;
    ResetEvent(g_arrived);
    const LONGLONG start = Now();
    SendInput(static_cast<UINT>(inputs.size()), const_cast<INPUT*>(inputs.data()), sizeof(INPUT));
    if (WaitForSingleObject(g_arrived, timeoutMs) != WAIT_OBJECT_0) {
        std::snprintf(g_loss, sizeof g_loss, "%d of %d changes within %lu ms", g_changes.load(), count,
                      timeoutMs);
        return -1;
    }
    const double elapsed = static_cast<double>(g_changedAt - start) / g_ticksPerMicrosecond;
    const std::wstring text = EditText();
    if (!text.empty() && text.back() == character) return elapsed;
    std::snprintf(g_loss, sizeof g_loss, "U+%04X arrived, not U+%04X", text.empty() ? 0u : text.back(),
                  static_cast<unsigned>(character));
    return -1;
}

void Record(const char* figure, double microseconds) {
    if (microseconds < 0) {
        std::printf("lost %s 1\n", figure);
        std::fprintf(stderr, "%s: lost, %s\n", figure, g_loss);
    } else {
        std::printf("%s %.1f\n", figure, microseconds);
    }
}

const INPUT kControlDown = tk::KeyInput(VK_RMENU, 0x38, KEYEVENTF_EXTENDEDKEY);
const INPUT kControlUp = tk::KeyInput(VK_RMENU, 0x38, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP);
const INPUT kShiftDown = tk::KeyInput(VK_LSHIFT, 0x2A, 0);
const INPUT kShiftUp = tk::KeyInput(VK_LSHIFT, 0x2A, KEYEVENTF_KEYUP);
const INPUT kMinusDown = tk::KeyInput(VK_OEM_MINUS, 0x0C, 0);
const INPUT kMinusUp = tk::KeyInput(VK_OEM_MINUS, 0x0C, KEYEVENTF_KEYUP);

// The control key held over `presses` presses of minus.
std::vector<INPUT> Burst(int presses) {
    std::vector<INPUT> inputs = {kControlDown};
    for (int press = 0; press < presses; ++press) {
        inputs.push_back(kMinusDown);
        inputs.push_back(kMinusUp);
    }
    inputs.push_back(kControlUp);
    return inputs;
}

// Microseconds until a burst's every character arrived, or -1.
double MeasureBurst() {
    ClearEdit();
    const double elapsed = Measure(Burst(kBurst), 0x2014, kBurst, 20000);
    if (elapsed < 0) return -1;
    const std::wstring text = EditText();
    if (text != std::wstring(kBurst, 0x2014)) {
        const auto dashes = std::count(text.begin(), text.end(), L'\x2014');
        std::snprintf(g_loss, sizeof g_loss, "%zu characters arrived, %lld of them em dashes", text.size(),
                      static_cast<long long>(dashes));
        return -1;
    }
    return elapsed;
}

struct Target {
    std::thread Thread;
    Target() {
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        Thread = std::thread(RunTarget, ready);
        WaitForSingleObject(ready, 10000);
        CloseHandle(ready);
    }
    ~Target() {
        PostThreadMessageW(g_targetThread, WM_QUIT, 0, 0);
        Thread.join();
    }
};

// Brings the target to the front and waits until control key + minus types
// an em dash into it. (A burst sent right after SetForegroundWindow was seen
// to type plain minus signs part of the way, as if the control key had gone
// up, while Wine's X focus caught up.)
bool ToFrontAndReady() {
    SetForegroundWindow(GetParent(g_edit));
    const std::vector<INPUT> minus = {kControlDown, kMinusDown, kMinusUp, kControlUp};
    for (int attempt = 0; attempt < 50; ++attempt) {
        Sleep(100);
        ClearEdit();
        if (Measure(minus, 0x2014) >= 0) {
            Sleep(100);
            ClearEdit();
            return true;
        }
    }
    std::fputs("control key + minus types nothing into the target\n", stderr);
    return false;
}

// Ends the program under test the way it is meant to end: the main program
// through a second start with /closeall, the floor by WM_QUIT.
void StopProgram(bool marksmith, const std::wstring& path, PROCESS_INFORMATION& process) {
    if (marksmith) {
        PROCESS_INFORMATION closer = {};
        if (bench::Launch(path, L" /closeall", closer)) {
            WaitForSingleObject(closer.hProcess, 10000);
            CloseHandle(closer.hProcess);
            CloseHandle(closer.hThread);
        }
    } else {
        PostThreadMessageW(process.dwThreadId, WM_QUIT, 0, 0);
    }
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}

const std::vector<INPUT> kQ = {kControlDown, tk::KeyInput('Q', 0x10, 0), tk::KeyInput('Q', 0x10, KEYEVENTF_KEYUP),
                               kControlUp};

// Waits until control key + Q types this character: the main program reads
// a changed layout.txt as soon as its folder tells of the change.
bool QTypes(wchar_t character) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        ClearEdit();
        if (Measure(kQ, character, 1, 500) >= 0) return true;
        Sleep(100);
    }
    return false;
}

// Saves layout.txt (in place, or as an editor that writes a new file and
// renames it over the old one does) and types control key + Q until the
// saved character arrives: microseconds from the save to that character,
// or -1 after 10 s.
double SaveToCharacter(const std::wstring& file, wchar_t character, bool byRename) {
    char text[32];
    const int length = std::snprintf(text, sizeof text, "q U+%04X\r\n", static_cast<unsigned>(character));
    const std::wstring written = byRename ? file + L".new" : file;
    HANDLE handle = CreateFileW(written.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) return -1;
    DWORD count = 0;
    WriteFile(handle, text, static_cast<DWORD>(length), &count, nullptr);
    CloseHandle(handle);
    if (byRename && !MoveFileExW(written.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) return -1;
    const LONGLONG saved = Now();
    while (static_cast<double>(Now() - saved) / g_ticksPerMicrosecond < 10e6) {
        ClearEdit();
        if (Measure(kQ, character, 1, 500) >= 0)
            return static_cast<double>(g_changedAt - saved) / g_ticksPerMicrosecond;
        Sleep(10);
    }
    std::snprintf(g_loss, sizeof g_loss, "U+%04X not typed within 10 s of the save",
                  static_cast<unsigned>(character));
    return -1;
}

// Control key + Q with its character from the layout file, then the time
// from each of 10 saves of the file to its new character; the file is
// removed again afterwards. A user's own file is left alone (no figure).
void LayoutFileRounds(int rounds) {
    wchar_t appData[MAX_PATH] = {};
    GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
    const std::wstring folder = std::wstring(appData) + L"\\marksmith\\", file = folder + L"layout.txt";
    CreateDirectoryW(folder.c_str(), nullptr);
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        std::fputs("a layout.txt exists already: no figure with a layout file\n", stderr);
        return;
    }
    const char text[] = "q U+03A9\r\n";
    DWORD written = 0;
    WriteFile(handle, text, sizeof text - 1, &written, nullptr);
    CloseHandle(handle);
    if (QTypes(0x03A9)) {
        for (int round = 0; round < rounds; ++round) {
            if (round % 20 == 0) ClearEdit();
            Record("q-file", Measure(kQ, 0x03A9));
            Sleep(5);
        }
        const wchar_t characters[] = {0x2211, 0x03A9};
        for (int save = 0; save < 10; ++save)
            Record("layout-save", SaveToCharacter(file, characters[save % 2], save % 4 >= 2));
    } else {
        std::fputs("the layout file's character never arrived\n", stderr);
    }
    DeleteFileW(file.c_str());
    QTypes(0x00A4);
}

INPUT MouseButton(DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

// The hint program beside the main program: a click on its minus key, the
// lower half (the character without Shift), timed from the release. The
// pointer leaves the picture between clicks, so no key tip comes up.
void ClickRounds(const std::wstring& marksmithPath, int rounds) {
    const std::wstring crib = marksmithPath.substr(0, marksmithPath.find_last_of(L'\\') + 1) + L"crib.en.exe";
    PROCESS_INFORMATION process = {};
    if (!bench::Launch(crib, L"", process)) {
        std::fprintf(stderr, "cannot start %ls\n", crib.c_str());
        return;
    }
    HWND hint = nullptr;
    for (int waited = 0; waited < 200 && !(hint && IsWindowVisible(hint)); ++waited) {
        Sleep(50);
        hint = FindWindowW(L"TfrmCrib", nullptr);
    }
    if (hint && IsWindowVisible(hint)) {
        using DpiFunction = UINT(WINAPI*)(HWND);
        const auto dpiOf = reinterpret_cast<DpiFunction>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
        const marksmith::PictureScale scale(dpiOf ? static_cast<int>(dpiOf(hint)) : 96);
        POINT point = {};
        for (const marksmith::PictureKey& key : marksmith::PictureKeys()) {
            if (key.Name != '-') continue;
            const marksmith::PixelBox box = marksmith::ScaledKeyBox(key, scale);
            point = {(box.Left + box.Right) / 2, box.Top + (box.Bottom - box.Top) * 3 / 4};
        }
        ClientToScreen(hint, &point);
        RECT away = {};
        GetWindowRect(GetParent(g_edit), &away);
        const std::vector<INPUT> release = {MouseButton(MOUSEEVENTF_LEFTUP)};
        for (int round = 0; round < rounds; ++round) {
            if (round % 20 == 0) ClearEdit();
            SetCursorPos(point.x, point.y);
            const INPUT press = MouseButton(MOUSEEVENTF_LEFTDOWN);
            SendInput(1, const_cast<INPUT*>(&press), sizeof(INPUT));
            Sleep(20);  // the press drawn, as a hand's click takes a moment
            Record("click-minus", Measure(release, 0x2014));
            SetCursorPos(away.left + 5, away.top + 5);
            Sleep(5);
        }
    } else {
        std::fputs("the hint's window did not show\n", stderr);
    }
    PROCESS_INFORMATION closer = {};
    if (bench::Launch(crib, L" /closeall", closer)) {
        WaitForSingleObject(closer.hProcess, 10000);
        CloseHandle(closer.hProcess);
        CloseHandle(closer.hThread);
    }
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
}

int Latency(bool marksmith, const std::wstring& path, int rounds, int bursts) {
    Target target;
    const std::vector<INPUT> plain = {tk::KeyInput('X', 0x2D, 0), tk::KeyInput('X', 0x2D, KEYEVENTF_KEYUP)};
    for (int round = 0; round < rounds; ++round) {
        if (round % 50 == 0) ClearEdit();
        Record("nohook", Measure(plain, L'x'));
    }

    HANDLE floorReady = CreateEventW(nullptr, TRUE, FALSE, L"MarksmithBenchFloorReady");
    PROCESS_INFORMATION process = {};
    if (!bench::Launch(path, L"", process)) {
        std::fprintf(stderr, "cannot start %ls\n", path.c_str());
        return 1;
    }
    const bool ready = marksmith ? marksmith::testing::WaitForReceptor()
                                 : WaitForSingleObject(floorReady, 20000) == WAIT_OBJECT_0;
    CloseHandle(floorReady);
    if (!ready) {
        std::fprintf(stderr, "%ls did not become ready\n", path.c_str());
        TerminateProcess(process.hProcess, 1);
        return 1;
    }
    if (!ToFrontAndReady()) {
        StopProgram(marksmith, path, process);
        return 1;
    }
    const std::vector<INPUT> minus = {kControlDown, kMinusDown, kMinusUp, kControlUp};
    const std::vector<INPUT> shiftMinus = {kControlDown, kShiftDown, kMinusDown,
                                           kMinusUp,     kShiftUp,   kControlUp};
    const std::vector<INPUT> zero = {kControlDown, tk::KeyInput('0', 0x0B, 0),
                                     tk::KeyInput('0', 0x0B, KEYEVENTF_KEYUP), kControlUp};
    for (int round = 0; round < rounds; ++round) {
        if (round % 20 == 0) ClearEdit();
        Record("plain", Measure(plain, L'x'));
        Record("minus", Measure(minus, 0x2014));
        Sleep(5);  // let the release and the mask key settle before the next keys
        Record("shift-minus", Measure(shiftMinus, 0x2013));
        Sleep(5);
        Record("zero", Measure(zero, 0x2265));
        Sleep(5);
        if (!marksmith) continue;
        Record("q-builtin", Measure(kQ, 0x00A4));
        Sleep(5);
    }
    if (marksmith) LayoutFileRounds(rounds);
    if (marksmith) ClickRounds(path, rounds);
    for (int burst = 0; burst < bursts; ++burst) {
        Record("burst", MeasureBurst());
        Sleep(50);
    }
    StopProgram(marksmith, path, process);
    return 0;
}

int Type(int count) {
    Target target;
    if (!marksmith::testing::WaitForReceptor()) {
        std::fputs("no main program answers\n", stderr);
        return 1;
    }
    if (!ToFrontAndReady()) return 1;
    int lost = 0;
    for (int typed = 0; typed < count; typed += kBurst) {
        const double elapsed = MeasureBurst();
        Record("burst", elapsed);
        if (elapsed < 0) ++lost;
        Sleep(50);
    }
    return lost == 0 ? 0 : 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    g_ticksPerMicrosecond = static_cast<double>(frequency.QuadPart) / 1e6;
    g_arrived = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if ((mode == L"marksmith" || mode == L"floor") && argc > 2)
        return Latency(mode == L"marksmith", argv[2], argc > 3 ? _wtoi(argv[3]) : 200,
                       argc > 4 ? _wtoi(argv[4]) : 5);
    if (mode == L"type" && argc > 2) return Type(_wtoi(argv[2]));
    std::fputs(
        "usage: key_latency marksmith|floor PATH [rounds] [bursts]\n"
        "       key_latency type COUNT\n",
        stderr);
    return 64;
}
