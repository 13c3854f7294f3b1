#include "ProgramTest.h"

#include "marksmith/Settings.h"
#include "tests/win/Recorder.h"
#include "toolkit/Application.h"
#include "toolkit/Strings.h"

#include <sstream>

namespace marksmith::testing {

std::vector<tk::ShellCall> g_shellCalls;
std::vector<tk::ProgramStart> g_programStarts;

namespace {

// A line in the call log, so that the order of shell calls and program
// starts among the library's calls shows.
void LogCall(const char* what, const std::wstring& path, const std::wstring& parameters) {
    wchar_t log[MAX_PATH];
    if (!GetEnvironmentVariableW(L"MARKSMITH_TEST_CALL_LOG", log, MAX_PATH)) return;
    const std::wstring file = path.substr(path.find_last_of(L'\\') + 1);
    std::string line = what + (" " + tk::Narrow(file));
    if (!parameters.empty()) line += " " + tk::Narrow(parameters);
    WriteWholeFile(log, ReadWholeFile(log) + line + "\n");
}

void RecordShellCall(const tk::ShellCall& call) {
    g_shellCalls.push_back(call);
    LogCall("shell", call.File, call.Parameters);
}

DWORD RecordProgramStart(const tk::ProgramStart& start) {
    g_programStarts.push_back(start);
    LogCall("start", start.Program, start.Parameters);
    return 0;
}

}  // namespace

bool PeekQuit() {
    MSG message;
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

void ProgramTest::SetUp() {
    Settings = MainSettings{};
    OneInstMsg = RegisterWindowMessageW(L"CM_ONEINST");
    g_shellCalls.clear();
    g_programStarts.clear();
    previousShell_ = tk::ReplaceShellFunction(RecordShellCall);
    previousStart_ = tk::ReplaceProgramFunction(RecordProgramStart);
}

void ProgramTest::TearDown() {
    forms_.reset();
    tk::ReplaceShellFunction(previousShell_);
    tk::ReplaceProgramFunction(previousStart_);
    while (PeekQuit()) {
    }
}

void ProgramTest::WriteSettings(const std::string& content) {
    CreateDirectoryW((appData_.Path() + L"marksmith").c_str(), nullptr);
    WriteWholeFile(SettingsFile(), content);
}

void ProgramTest::Start() {
    forms_.emplace();
    ASSERT_NE(frmMain, nullptr);
}

void ProgramTest::ShowActive(tk::Form& form) {
    form.Show();
    SetForegroundWindow(form.Handle());
    PumpMessages();
    ASSERT_EQ(GetActiveWindow(), form.Handle());
}

void ProgramTest::Press(WORD key, bool shift, bool repeat) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    MSG message = {};
    message.hwnd = GetFocus();
    message.message = WM_KEYDOWN;
    message.wParam = key;
    message.lParam = 1 | (repeat ? 1 << 30 : 0);
    tk::Application::Instance().ProcessMessage(message);
    PumpMessages();
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

Lines ProgramTest::Calls() {
    Lines lines;
    std::istringstream in(ReadWholeFile(logFile_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    DeleteFileW(logFile_.c_str());
    return lines;
}

}  // namespace marksmith::testing
