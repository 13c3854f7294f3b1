#include "Shell.h"

#include <shellapi.h>

namespace tk {
namespace {

const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

void ShellExecuteCall(const ShellCall& call) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // No error box of the shell's, as ShellExecute shows none: a missing file
    // goes unreported. The program may end right after the call (the hint
    // closed at exit).
    info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC | (call.NoZoneChecks ? SEE_MASK_NOZONECHECKS : 0);
    info.hwnd = call.Owner;
    info.lpVerb = OrNull(call.Verb);
    info.lpFile = call.File.c_str();
    info.lpParameters = OrNull(call.Parameters);
    info.lpDirectory = OrNull(call.Directory);
    info.nShow = call.Show;
    ShellExecuteExW(&info);
}

ShellFunction g_shellFunction = ShellExecuteCall;

}  // namespace

void ShellOpen(const ShellCall& call) { g_shellFunction(call); }

ShellFunction ReplaceShellFunction(ShellFunction function) {
    ShellFunction old = g_shellFunction;
    g_shellFunction = function ? function : ShellExecuteCall;
    return old;
}

}  // namespace tk
