// The hint window's close button's three pictures as bitmaps, for the
// window's DPI (the design: core/ClosePicture).
#pragma once

#include "core/ClosePicture.h"
#include "toolkit/Handle.h"

namespace marksmith::crib {

using marksmith::CloseLook;

// A 32-bit DIB section the caller owns, ClosePictureSize(dpi) square; at 96
// DPI the 16 × 16 design pixel for pixel. Null when Windows refuses it.
tk::UniqueGdiObject DrawClosePicture(CloseLook look, int dpi = 96);

}  // namespace marksmith::crib
