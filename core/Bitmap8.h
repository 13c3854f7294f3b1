// An 8-bit palette image and its Windows bitmap file form (uncompressed,
// bottom-up rows padded to four bytes), as the picture tool writes it and the
// checks read it.
#pragma once

#include "KeyboardPicture.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marksmith {

struct Bitmap8 {
    int Width = 0;
    int Height = 0;
    std::vector<Rgb> Palette;
    std::vector<std::uint8_t> Pixels;  // top-down, Width * Height palette indices

    Rgb At(int x, int y) const { return Palette[Pixels[static_cast<size_t>(y) * Width + x]]; }
};

// The whole .bmp file: BITMAPFILEHEADER followed by the DIB.
std::string EncodeBmp(const Bitmap8& image);

// Reads an uncompressed 8-bit .bmp file; nullopt for anything else.
struct BmpInfo {
    Bitmap8 Image;
    std::uint16_t BitsPerPixel;
    std::uint32_t Compression;
    std::uint32_t ColoursUsed;
};
std::optional<BmpInfo> DecodeBmp(const std::string& file);

}  // namespace marksmith
