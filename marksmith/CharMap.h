// The character map's delivery: a key name in, its typographic character
// posted to the focused window of the foreground application.
#pragma once

#include <windows.h>

namespace marksmith {

// The window that has the keyboard focus: our own focused control while one of
// our windows is active, otherwise the foreground thread's.
HWND FindTargetWindow();

// key: the key's one-character US English name, or ' ' for the space bar;
// shiftReported: the hook saw Shift held with the key.
void SendTypographicChar(char key, bool shiftReported = false);

}  // namespace marksmith
