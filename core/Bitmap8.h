// Palette and true-colour images and their Windows bitmap file forms
// (uncompressed, bottom-up rows padded to four bytes), as the picture tools
// write them and the checks read them.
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

// An opaque true-colour picture that ink is blended onto, quantised into a
// palette at the end.
struct Canvas {
    int Width;
    int Height;
    std::vector<Rgb> Pixels;  // top-down

    Canvas(int width, int height, Rgb background)
        : Width(width), Height(height), Pixels(static_cast<size_t>(width) * height, background) {}
    Rgb& At(int x, int y) { return Pixels[static_cast<size_t>(y) * Width + x]; }
    Rgb At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
    // Mixes ink over the pixel by alpha (0 to 255); pixels outside are ignored.
    void Blend(int x, int y, Rgb ink, int alpha);
};

// Each pixel becomes the nearest palette colour by RGB distance; of equally
// near colours the first.
Bitmap8 Quantise(const Canvas& canvas, std::vector<Rgb> palette);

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
