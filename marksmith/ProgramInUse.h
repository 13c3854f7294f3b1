// The program the palette types into, as the palette finds it when it opens:
// its window in front, that window's focus, and where its caret is, for the
// palette to open beside it.
#pragma once

#include "core/Palette.h"

#include <windows.h>

#include <optional>
#include <string>

namespace marksmith {

// What the palette asks of Windows where tests stand in: Windows refuses the
// foreground in ways Wine never does, Wine gives no accessible objects, and a
// screen reader's notifications leave no trace to read back.
struct PaletteSystemCalls {
    BOOL(WINAPI* SetForeground)(HWND window);
    // The accessible caret of a focus window, on screen; false when it gives
    // none or does not answer within the time the palette waits.
    bool (*AccessibleCaret)(HWND focus, RECT& caret);
    // Says a text to screen readers; null: UI Automation's notification.
    void (*Announce)(HWND window, const std::wstring& text);
};
extern PaletteSystemCalls PaletteCalls;

struct ProgramInUse {
    HWND Window = nullptr;  // its top-level window; null: none known
    HWND Focus = nullptr;   // the focus window of that window's thread; null: none
    std::optional<ScreenRect> Caret;      // on screen, in physical pixels
    std::optional<ScreenRect> FocusRect;  // the focus window's rectangle, or the window's
    bool HigherRights = false;
};

// The program whose top-level window is `window`, its focus and its caret
// now: the caret GetGUIThreadInfo knows, scaled as Windows scales that
// program, else the accessible one. A program out of the foreground has no
// focus: then `lastFocus`, the one it had when last in front, if it is still
// one of its windows.
ProgramInUse FindProgramInUse(HWND window, HWND lastFocus = nullptr);

// Whether a window in front may be the program in use: none of ours (the
// windows of this thread), not the desktop, the taskbar nor the hint.
bool MayBeProgramInUse(HWND window);

// The highest top-level window in the Z order that may be the program in
// use, shown and not minimised: the program used last where no foreground
// event told of it (Wine raises none for other programs' windows); null
// when there is none.
HWND TopProgramWindow();

// How long the palette waits for a program's accessible caret, which it
// asks for on a thread of its own: a program that does not answer in time
// is placed by its focus window.
inline constexpr DWORD kAccessibleCaretTime = 150;
bool AccessibleCaretInTime(HWND focus, RECT& caret);

// Where the palette goes for the program, and the monitor it goes on.
struct PaletteSpot {
    HMONITOR Monitor = nullptr;
    ScreenRect WorkArea;
    std::optional<ScreenRect> Caret, Focus;
};
PaletteSpot SpotFor(const ProgramInUse& program);

}  // namespace marksmith
