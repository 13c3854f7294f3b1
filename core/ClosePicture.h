// The hint window's close button: a cross on the button's face while idle,
// framed on a gradient under the pointer and while pressed, the cross then a
// step right and down. Designed on 16 × 16 pixels for 96 DPI; at any other
// DPI the same design scaled, its lines round(scale) pixels wide.
#pragma once

#include "Bitmap8.h"

namespace marksmith {

enum class CloseLook { Normal, Active, Down };

// The picture's side at dpi: 16 scaled and rounded. A dpi below 1 counts as
// 96, one above 960 (1000 %) as 960.
int ClosePictureSize(int dpi);
// The width of its lines, the frame's and the step of the pressed look:
// round(dpi / 96), at least 1.
int CloseLineWidth(int dpi);

// Opaque pixels, ClosePictureSize(dpi) square.
RgbaImage DrawClosePixels(CloseLook look, int dpi);

}  // namespace marksmith
