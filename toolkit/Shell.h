// Every shell call of the programs (documents, programs, web addresses) goes
// through ShellOpen, which tests replace so that none of them opens a
// browser, a document or a real program by accident.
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
// not looked at.
void ShellOpen(const ShellCall& call);

// Replaces the function behind ShellOpen and returns the one it replaced.
ShellFunction ReplaceShellFunction(ShellFunction function);

}  // namespace tk
