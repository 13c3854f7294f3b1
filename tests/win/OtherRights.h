// A program instance's mutex as one started with other rights (as
// administrator) leaves it to a normal start: it may be opened to wait on,
// never with full access, as Windows does for a higher integrity level.
#pragma once

#include "toolkit/Handle.h"

#include <string>

namespace marksmith::testing {

tk::UniqueHandle MutexOfOtherRights(const wchar_t* name);

// The first dialog box (a message box) of the thread, waited for within a
// bound; null if none came.
HWND WaitForDialogOf(DWORD threadId, int milliseconds = 10000);

// The text and caption of a message box.
std::wstring MessageBoxText(HWND box);
std::wstring WindowText(HWND window);

}  // namespace marksmith::testing
