#include "OtherProgram.h"

#include "tests/win/Recorder.h"
#include "toolkit/Strings.h"

#include <gtest/gtest.h>

namespace marksmith::testing {
namespace {

std::wstring HelperCommand(const std::wstring& arguments) {
    return L"\"" + tk::Widen(std::string("Z:") + MARKSMITH_TESTS_DIR) + L"/e2e_helper.exe\" " + arguments;
}

// Handles messages for up to `milliseconds`, or only waits when `pump` is false.
void Wait(DWORD milliseconds, bool pump) {
    if (!pump) {
        Sleep(milliseconds);
        return;
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLINPUT);
    PumpMessages();
}

// Starts the helper. Now and then Wine ends a new process before its main
// runs: such a start is made again, as tools/wine-test does for the test
// programs; a helper that did start leaves a mark first (MARKSMITH_TEST_STARTED).
bool StartHelper(const std::wstring& arguments, STARTUPINFOW& startup, BOOL inherit, bool pump,
                 PROCESS_INFORMATION& process) {
    wchar_t folder[MAX_PATH], mark[MAX_PATH];
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"msh", 0, mark)) return false;
    // Ours is the launcher's mark, already made; the helper gets its own.
    wchar_t launcher[MAX_PATH] = {};
    const bool hadLauncher = GetEnvironmentVariableW(L"MARKSMITH_TEST_STARTED", launcher, MAX_PATH) != 0;
    SetEnvironmentVariableW(L"MARKSMITH_TEST_STARTED", mark);
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        DeleteFileW(mark);
        std::wstring command = HelperCommand(arguments);
        process = {};
        if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, inherit, 0, nullptr, nullptr, &startup,
                            &process))
            break;
        for (const ULONGLONG end = GetTickCount64() + 30000; GetTickCount64() < end; Wait(20, pump)) {
            if (GetFileAttributesW(mark) != INVALID_FILE_ATTRIBUTES) {
                started = true;
                break;
            }
            if (WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0) {
                started = GetFileAttributesW(mark) != INVALID_FILE_ATTRIBUTES;
                break;
            }
        }
        if (!started) {
            TerminateProcess(process.hProcess, 1);
            WaitForSingleObject(process.hProcess, 10000);
            CloseHandle(process.hProcess);
            CloseHandle(process.hThread);
            process = {};
        }
    }
    SetEnvironmentVariableW(L"MARKSMITH_TEST_STARTED", hadLauncher ? launcher : nullptr);
    DeleteFileW(mark);
    return started;
}

}  // namespace

DWORD RunHelper(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    const HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                   OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = nul;
    PROCESS_INFORMATION process = {};
    const bool started = StartHelper(arguments, startup, TRUE, true, process);
    if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
    if (!started) return STILL_ACTIVE;
    const ULONGLONG end = GetTickCount64() + 60000;
    while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 50, QS_ALLINPUT) != WAIT_OBJECT_0 &&
           GetTickCount64() < end)
        PumpMessages();
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process.hProcess, &code);
    if (code == STILL_ACTIVE) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return code;
}

OtherProgram::OtherProgram(const std::wstring& arguments, const wchar_t* windowClass, const std::wstring& title) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (!StartHelper(arguments, startup, FALSE, false, process_)) return;
    for (int waited = 0; waited < 20000 && !window_; waited += 20, Sleep(20))
        window_ = FindWindowW(windowClass, title.c_str());
}

OtherProgram::~OtherProgram() {
    if (!process_.hProcess) return;
    TerminateProcess(process_.hProcess, 0);
    WaitForSingleObject(process_.hProcess, 10000);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
}

DWORD OtherProgram::Close() {
    if (!process_.hProcess || !window_) return STILL_ACTIVE;
    PostMessageW(window_, WM_CLOSE, 0, 0);
    WaitForSingleObject(process_.hProcess, 10000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

GUITHREADINFO GuiStateOf(const OtherProgram& program) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(program.ThreadId(), &info);
    return info;
}

HWND BringTypingTargetToFront(const OtherProgram& target) {
    const HWND edit = FindWindowExW(target.Window(), nullptr, L"Edit", nullptr);
    EXPECT_NE(edit, nullptr);
    MoveForeground(target.Window(),
                   [&] { return GetForegroundWindow() == target.Window() && GuiStateOf(target).hwndFocus == edit; });
    return edit;
}

}  // namespace marksmith::testing
