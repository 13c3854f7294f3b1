// 32-bit top-down DIB sections made from pixels, and pixels read back from a
// bitmap: the form the pictures drawn at run time take.
#pragma once

#include "Handle.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tk {

// The header of a width × height 32-bit DIB whose rows run top down.
BITMAPINFO TopDown32(int width, int height);

// A width × height DIB section holding the pixels, top-down rows of
// 0xAARRGGBB. Null for the wrong number of pixels or when Windows refuses.
UniqueGdiObject CreateBitmapOf(int width, int height, std::span<const std::uint32_t> argb);

struct BitmapPixels {
    int Width = 0, Height = 0;
    std::vector<std::uint32_t> Argb;  // top-down; alpha as stored, 0 in a bitmap without
};
// Empty when the bitmap cannot be read.
BitmapPixels ReadBitmapPixels(HBITMAP bitmap);

}  // namespace tk
