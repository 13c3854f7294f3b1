// Every shell call of the programs (documents, web addresses) goes through
// ShellOpen, and every start of a program of our own through StartProgram;
// tests replace both, so that none of them opens a browser, a document or a
// real program by accident.
#pragma once

#include <windows.h>

#include <string>

namespace tk {

struct ShellCall {
    HWND Owner = nullptr;
    std::wstring Verb;        // empty: the default action
    std::wstring File;
    std::wstring Parameters;  // empty: none
    std::wstring Directory;   // empty: none
    int Show = SW_SHOWNORMAL;
    // For the program's own files: no "Open File - Security Warning" for a
    // copy unpacked from a downloaded zip, whose files keep their download mark.
    bool NoZoneChecks = false;

    bool operator==(const ShellCall&) const = default;
};

using ShellFunction = void (*)(const ShellCall& call);

// Hands the call to ShellExecuteExW (or to the replacement); the result is
// not looked at. The shell may hand the call to an extension through COM,
// so the thread's apartment is entered first (EnterComApartment).
void ShellOpen(const ShellCall& call);

// Replaces the function behind ShellOpen and returns the one it replaced.
ShellFunction ReplaceShellFunction(ShellFunction function);

// A program started by its full path, not through the shell: no file
// association, no search, no COM.
struct ProgramStart {
    std::wstring Program;     // the full path
    std::wstring Parameters;  // empty: none
    std::wstring Directory;   // empty: the caller's
    int Show = SW_SHOWNORMAL;

    bool operator==(const ProgramStart&) const = default;
};

// The command line a start gives the program: its path in quotes, then the
// parameters after a space.
std::wstring ProgramCommandLine(const ProgramStart& start);

using ProgramFunction = DWORD (*)(const ProgramStart& start);

// Hands the start to CreateProcessW (or to the replacement): the window
// shown as `Show` asks, the new process's handles closed at once. Returns
// the new process's id, by which its messages are known; 0 when it failed.
DWORD StartProgram(const ProgramStart& start);

// Replaces the function behind StartProgram and returns the one it replaced.
ProgramFunction ReplaceProgramFunction(ProgramFunction function);

}  // namespace tk
