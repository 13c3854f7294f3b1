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

    bool operator==(const ShellCall&) const = default;
};

using ShellFunction = void (*)(const ShellCall& call);

// Hands the call to ShellExecuteW (or to the replacement); the result is not
// looked at.
void ShellOpen(const ShellCall& call);

// Replaces the function behind ShellOpen and returns the one it replaced.
ShellFunction ReplaceShellFunction(ShellFunction function);

}  // namespace tk
