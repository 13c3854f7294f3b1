#include "Shell.h"

#include <shellapi.h>

namespace tk {
namespace {

const wchar_t* OrNull(const std::wstring& text) { return text.empty() ? nullptr : text.c_str(); }

void ShellExecuteCall(const ShellCall& call) {
    ShellExecuteW(call.Owner, OrNull(call.Verb), call.File.c_str(), OrNull(call.Parameters),
                  OrNull(call.Directory), call.Show);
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
