// Typing one character into the program in use, the one way both programs
// do it: the main program for the control key and a key, the hint program
// for a click on its picture. Nothing asks another process to type.
#pragma once

#include "core/Delivery.h"

#include <windows.h>

namespace marksmith {

// The window that has the keyboard focus: our own focused control while one of
// our windows is active, otherwise the foreground thread's.
HWND FindTargetWindow();

// Types the character into FindTargetWindow(): posted as WM_CHAR (WM_IME_CHAR
// where the foreground title holds "Mozilla") with the code point, or
// through the input stream for hosts that read only that (or as the setting
// forces), marked as ours so that the hook lets it pass. A character above
// U+FFFF goes as its surrogate pair, whole. 0 types nothing.
void TypeCharacter(char32_t character, DeliverySetting setting);

// The same into the window given, whatever has the focus now (the palette
// hands over the focus window it remembered): a posted character goes to that
// window; one through the input stream goes where the focus is, so the caller
// waits until the window has it. Null: the route is chosen by the window in
// front, and only the input stream types.
void TypeCharacterInto(HWND target, char32_t character, DeliverySetting setting);

}  // namespace marksmith
