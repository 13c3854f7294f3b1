// The keyboard layout where the user types, and what it gives with AltGr.
// Shared by the hook library, which decides by it at each press, and the
// main program, which shows it in the hint picture: no allocation, no C++
// library.
#pragma once

#include "core/LayoutAltGr.h"

#include <windows.h>

namespace marksmith {

// The layout of the thread that owns the keyboard focus (as GetGUIThreadInfo
// names it, which is right where the top-level window's thread is not, as in
// UWP and WebView2 windows), else the foreground window's thread.
HKL KeyboardLayoutInUse();

// Whether ToUnicodeEx takes the flag that leaves the keyboard state alone
// (Windows 10 1607 and later); before it, a dead key asked about stays
// pending on the asking thread until it is asked again.
bool ToUnicodeKeepsKeyboardState();

// What ToUnicodeEx answers for the key of a scan code in a layout with AltGr
// (Ctrl and Alt down in a key state of our own) and Shift as asked. On
// Windows without the flag the answer may leave a dead key pending on the
// calling thread: ProbeLayoutAltGr clears it.
AltGrAnswer AskLayoutAltGr(HKL layout, std::uint32_t scanCode, bool shift);

// The keys the layout gives a character with AltGr. Costs a hundred calls
// of ToUnicodeEx: worked out once per layout by its callers.
LayoutAltGr ProbeLayoutAltGr(HKL layout);

}  // namespace marksmith
