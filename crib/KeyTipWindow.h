// The tip shown while the pointer rests on a key of the hint: a small
// pop-up of our own beside the pointer, whose window text is its words, so
// screen readers and tests read them as they are. It never takes the
// activation or the mouse: the program in use keeps the keyboard, and the
// picture beneath keeps the pointer. Painted as the system paints its
// tooltips (their colours, their font at the hint's DPI); made at its
// first showing, so a hint nobody rests on costs nothing more.
#pragma once

#include "toolkit/Handle.h"
#include "toolkit/Window.h"

#include <string>

namespace marksmith::crib {

class KeyTipWindow : public tk::Window {
public:
    // Owned by the window, which it stays above.
    explicit KeyTipWindow(const tk::Window& owner) : owner_(owner) {}

    // Shows the words below the pointer (a screen point), inside the work
    // area of the pointer's monitor, drawn for the DPI; shown already, it
    // takes the new words and place.
    void Show(const std::wstring& text, POINT pointer, UINT dpi);
    void Hide();
    bool Visible() const;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    HFONT FontFor(UINT dpi);
    void Paint(HDC dc) const;

    const tk::Window& owner_;
    std::wstring text_;
    UINT dpi_ = 96;
    tk::UniqueGdiObject font_;
    UINT fontDpi_ = 0;
};

}  // namespace marksmith::crib
