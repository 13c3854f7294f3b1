// Whether a window belongs to a process of higher rights than ours (started
// as administrator, say). Windows keeps such a process's input from our hook
// and our messages from its windows.
#pragma once

#include <windows.h>

namespace marksmith {

// A process whose token we may not open counts as higher; otherwise the
// integrity levels of its token and ours are compared (their elevation where
// a token tells no level). Our own windows, and none, are not higher.
bool RunsWithHigherRights(HWND window);

// Tests stand in for the check (Wine has no integrity levels); null puts the
// real one back. Returns the check it replaced.
using HigherRightsCheck = bool (*)(HWND window);
HigherRightsCheck ReplaceHigherRightsCheck(HigherRightsCheck check);

}  // namespace marksmith
