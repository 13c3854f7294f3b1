// The hint program's entry: one hint window per logon session; a start while
// one is open closes it instead.
#pragma once

#include <windows.h>

#include <string_view>

namespace marksmith::crib {

// The window that was in front when this process started; taken first, never changed.
extern HWND ForegroundAtStart;
// The number registered for "CM_KBDONEINST", by which a new start closes the open window.
extern UINT KbdOneInstMsg;

// Runs the program and returns its exit code, always 0.
int CribMain(std::wstring_view commandLine);

}  // namespace marksmith::crib
