#include "ProgramTest.h"

#include "marksmith/Settings.h"
#include "tests/win/Recorder.h"
#include "toolkit/Application.h"
#include "toolkit/Strings.h"

#include <sstream>

namespace marksmith::testing {

std::vector<tk::ShellCall> g_shellCalls;

namespace {

// Records the call, and a line in the call log so that its order among the
// library's calls shows.
void RecordShellCall(const tk::ShellCall& call) {
    g_shellCalls.push_back(call);
    wchar_t log[MAX_PATH];
    if (!GetEnvironmentVariableW(L"MARKSMITH_TEST_CALL_LOG", log, MAX_PATH)) return;
    const std::wstring file = call.File.substr(call.File.find_last_of(L'\\') + 1);
    std::string line = "shell " + tk::Narrow(file);
    if (!call.Parameters.empty()) line += " " + tk::Narrow(call.Parameters);
    WriteWholeFile(log, ReadWholeFile(log) + line + "\n");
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
    previousShell_ = tk::ReplaceShellFunction(RecordShellCall);
}

void ProgramTest::TearDown() {
    forms_.reset();
    tk::ReplaceShellFunction(previousShell_);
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
