#include "Shell.h"

#include "Com.h"

#include <shellapi.h>

namespace tk {
namespace {

const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

void ShellExecuteCall(const ShellCall& call) {
    // Documents and web addresses may go to a shell extension, which needs COM.
    EnterComApartment();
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

DWORD CreateProcessCall(const ProgramStart& start) {
    std::wstring commandLine = ProgramCommandLine(start);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(start.Show);
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(start.Program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        OrNull(start.Directory), &startup, &process))
        return 0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return process.dwProcessId;
}

ProgramFunction g_programFunction = CreateProcessCall;

}  // namespace

void ShellOpen(const ShellCall& call) { g_shellFunction(call); }

ShellFunction ReplaceShellFunction(ShellFunction function) {
    ShellFunction old = g_shellFunction;
    g_shellFunction = function ? function : ShellExecuteCall;
    return old;
}

}  // namespace tk

namespace tk {

std::wstring ProgramCommandLine(const ProgramStart& start) {
    // A path holds no quotes (Windows forbids them in names), so quoting it
    // whole keeps its spaces inside the first argument.
    std::wstring line = L"\"" + start.Program + L"\"";
    if (!start.Parameters.empty()) line += L" " + start.Parameters;
    return line;
}

DWORD StartProgram(const ProgramStart& start) { return g_programFunction(start); }

ProgramFunction ReplaceProgramFunction(ProgramFunction function) {
    ProgramFunction old = g_programFunction;
    g_programFunction = function ? function : CreateProcessCall;
    return old;
}

}  // namespace tk
