// Pictures for the painting tests: solid bitmaps to hand to controls, and an
// off-screen canvas whose pixels can be read back exactly.
#pragma once

#include <windows.h>

namespace marksmith::testing {

// A width x height bitmap (a 32-bit DIB) of one colour; the caller owns it.
HBITMAP SolidBitmap(int width, int height, COLORREF color);

// A 32-bit canvas to paint into; its pixels are read as COLORREF.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    RECT Rect() const { return {0, 0, width_, height_}; }
    COLORREF Pixel(int x, int y) const;

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    const DWORD* bits_ = nullptr;
};

}  // namespace marksmith::testing
