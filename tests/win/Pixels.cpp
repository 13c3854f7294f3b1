/*
 * Solid bitmaps and the canvas share one 32-bit DIB layout, so pixels are written and read
 * directly in memory.
 */
#include "Pixels.h"

namespace marksmith::testing {
namespace {

HBITMAP TopDownDib(int width, int height, void** bits) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first, so Pixel can index y * width_ + x without
    // flipping.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

HBITMAP SolidBitmap(int width, int height, COLORREF color) {
    void* bits = nullptr;
    HBITMAP bitmap = TopDownDib(width, height, &bits);
    // COLORREF keeps red in the low byte, a DIB pixel blue: RGB(1, 2, 3) is 0x030201 but is stored
    // as 0x010203.
    const DWORD pixel = (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    for (int i = 0; i < width * height; ++i) static_cast<DWORD*>(bits)[i] = pixel;
    return bitmap;
}

Canvas::Canvas(int width, int height) : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
    void* bits = nullptr;
    bitmap_ = TopDownDib(width, height, &bits);
    bits_ = static_cast<const DWORD*>(bits);
    old_ = SelectObject(dc_, bitmap_);
}

Canvas::~Canvas() {
    // A bitmap still selected into a DC can't be deleted, so the old one goes back first.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

COLORREF Canvas::Pixel(int x, int y) const {
    // GDI may batch drawing calls; flushing finishes them before the memory is read.
    GdiFlush();
    const DWORD pixel = bits_[y * width_ + x];
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

}  // namespace marksmith::testing
