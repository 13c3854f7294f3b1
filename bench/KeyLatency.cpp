// Key-to-character latency under the real hook: how long from injecting the
// control key + minus until an edit box holds the em dash, beside how long a
// plain keystroke takes to reach the same edit box, measured alternately in
// one run with marksmith.exe running. Plain keystrokes are first measured
// without marksmith.exe: the difference is what the hook adds to every key.
//
//   key_latency PATH\marksmith.exe [rounds]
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

HANDLE g_changed = nullptr;
std::atomic<LONGLONG> g_changedAt{0};
HWND g_edit = nullptr;
DWORD g_targetThread = 0;

LONGLONG Now() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

LRESULT CALLBACK TargetProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
        g_changedAt = Now();
        SetEvent(g_changed);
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
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Latency target", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  50, 50, 400, 200, nullptr, nullptr, nullptr, nullptr);
    g_edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 380, 180, window, nullptr,
                             nullptr, nullptr);
    SetForegroundWindow(window);
    SetFocus(g_edit);
    SetEvent(ready);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Microseconds from injection until the edit box changed, or -1 on a time-out.
double Measure(std::vector<INPUT> inputs, double ticksPerMicrosecond) {
    ResetEvent(g_changed);
    const LONGLONG start = Now();
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    if (WaitForSingleObject(g_changed, 2000) != WAIT_OBJECT_0) return -1;
    return static_cast<double>(g_changedAt - start) / ticksPerMicrosecond;
}

void Report(const char* name, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const size_t lost = static_cast<size_t>(std::count(samples.begin(), samples.end(), -1.0));
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(lost));
    if (samples.empty()) {
        std::printf("%-28s no samples\n", name);
        return;
    }
    auto at = [&](double q) { return samples[std::min(samples.size() - 1, static_cast<size_t>(q * samples.size()))]; };
    std::printf("%-28s median %8.0f us   p95 %8.0f us   (%zu samples, %zu lost)\n", name, at(0.5), at(0.95),
                samples.size(), lost);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: key_latency PATH\\marksmith.exe [rounds]\n", stderr);
        return 64;
    }
    const int rounds = argc > 2 ? _wtoi(argv[2]) : 200;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double ticksPerMicrosecond = static_cast<double>(frequency.QuadPart) / 1e6;

    g_changed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread target(RunTarget, ready);
    WaitForSingleObject(ready, 10000);

    const std::vector<INPUT> plain = {tk::KeyInput('X', 0x2D, 0), tk::KeyInput('X', 0x2D, KEYEVENTF_KEYUP)};
    const std::vector<INPUT> control = {
        tk::KeyInput(VK_RMENU, 0x38, KEYEVENTF_EXTENDEDKEY), tk::KeyInput(VK_OEM_MINUS, 0x0C, 0),
        tk::KeyInput(VK_OEM_MINUS, 0x0C, KEYEVENTF_KEYUP), tk::KeyInput(VK_RMENU, 0x38, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP)};
    std::vector<double> unhookedSamples, plainSamples, controlSamples;
    for (int round = 0; round < rounds; ++round) {
        if (round % 50 == 0) SendMessageW(g_edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        unhookedSamples.push_back(Measure(plain, ticksPerMicrosecond));
    }

    auto stopTarget = [&] {
        PostThreadMessageW(g_targetThread, WM_QUIT, 0, 0);
        target.join();
    };
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION marksmith = {};
    std::wstring commandLine = std::wstring(L"\"") + argv[1] + L"\"";
    if (!CreateProcessW(argv[1], commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &marksmith)) {
        std::fputs("cannot start marksmith.exe\n", stderr);
        stopTarget();
        return 1;
    }
    if (!marksmith::testing::WaitForReceptor()) {
        std::fputs("marksmith.exe did not publish its receptor\n", stderr);
        TerminateProcess(marksmith.hProcess, 1);
        stopTarget();
        return 1;
    }
    SetForegroundWindow(GetParent(g_edit));
    for (int round = 0; round < rounds; ++round) {
        if (round % 50 == 0) SendMessageW(g_edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        plainSamples.push_back(Measure(plain, ticksPerMicrosecond));
        controlSamples.push_back(Measure(control, ticksPerMicrosecond));
        Sleep(5);  // let the release and the mask key settle before the next round
    }
    Report("plain keystroke, no hook", unhookedSamples);
    Report("plain keystroke", plainSamples);
    Report("control key + minus", controlSamples);

    TerminateProcess(marksmith.hProcess, 0);
    stopTarget();
    return 0;
}
