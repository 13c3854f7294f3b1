// A PNG file of an RGBA picture, compressed with zlib.
#pragma once

#include "core/Bitmap8.h"

#include <string>

namespace marksmith {

std::string EncodePng(const RgbaImage& image);

}  // namespace marksmith
