// The main program in-process: its forms created as the entry creates them,
// with the recording library of the tests in place of keysnare.dll, so the
// order of its calls can be read back. No shell call and no program start
// leaves the test.
#pragma once

#include "marksmith/Entry.h"
#include "toolkit/Form.h"
#include "tests/win/TempFolder.h"
#include "toolkit/Shell.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace marksmith::testing {

using Lines = std::vector<std::string>;

// Every shell call since the test began.
extern std::vector<tk::ShellCall> g_shellCalls;
// Every program started since the test began.
extern std::vector<tk::ProgramStart> g_programStarts;

// Takes a request to end the message loop off the queue; false if there is none.
bool PeekQuit();

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void WriteSettings(const std::string& content);
    std::wstring SettingsFile() const { return appData_.Path() + L"marksmith\\marksmith.ini"; }
    std::string SettingsText() const { return ReadWholeFile(SettingsFile()); }

    void Start();
    void Stop() { forms_.reset(); }

    // Shows the form as the active window, its focus where it opens.
    static void ShowActive(tk::Form& form);
    // A key pressed where the focus is (with Shift held, or repeating as a
    // held key does), as the program's message loop hands it on.
    static void Press(WORD key, bool shift = false, bool repeat = false);

    // The library's calls, the shell calls and the program starts, in their
    // order, since the last look.
    Lines Calls();

    TempFolder appData_;
    TempFolder logs_;
    std::wstring logFile_ = logs_.Path() + L"calls.log";
    ScopedEnv appDataEnv_{L"APPDATA", appData_.Bare()};
    ScopedEnv logEnv_{L"MARKSMITH_TEST_CALL_LOG", logFile_};
    std::optional<Forms> forms_;
    tk::ShellFunction previousShell_ = nullptr;
    tk::ProgramFunction previousStart_ = nullptr;
};

}  // namespace marksmith::testing

namespace tk {

// A failing comparison of shell calls names their fields.
inline void PrintTo(const ShellCall& call, std::ostream* out) {
    using ::testing::PrintToString;
    *out << "{owner " << call.Owner << ", verb " << PrintToString(call.Verb) << ", file " << PrintToString(call.File)
         << ", parameters " << PrintToString(call.Parameters) << ", directory " << PrintToString(call.Directory)
         << ", show " << call.Show << ", no zone checks " << call.NoZoneChecks << "}";
}

inline void PrintTo(const ProgramStart& start, std::ostream* out) {
    using ::testing::PrintToString;
    *out << "{program " << PrintToString(start.Program) << ", parameters " << PrintToString(start.Parameters)
         << ", directory " << PrintToString(start.Directory) << ", show " << start.Show << "}";
}

}  // namespace tk
