#include "ProgramTest.h"

#include "marksmith/Settings.h"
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

Lines ProgramTest::Calls() {
    Lines lines;
    std::istringstream in(ReadWholeFile(logFile_));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    DeleteFileW(logFile_.c_str());
    return lines;
}

}  // namespace marksmith::testing
