#include "OtherProgram.h"

#include "toolkit/Strings.h"

namespace marksmith::testing {

OtherProgram::OtherProgram(const std::wstring& arguments, const wchar_t* windowClass, const std::wstring& title) {
    std::wstring command =
        L"\"" + tk::Widen(std::string("Z:") + MARKSMITH_TESTS_DIR) + L"/e2e_helper.exe\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_))
        return;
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
    if (!process_.hProcess) return STILL_ACTIVE;
    PostMessageW(window_, WM_CLOSE, 0, 0);
    WaitForSingleObject(process_.hProcess, 10000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
}

}  // namespace marksmith::testing
