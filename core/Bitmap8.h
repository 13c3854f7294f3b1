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

struct Rgba {
    std::uint8_t R, G, B, A;  // straight alpha, not premultiplied
    bool operator==(const Rgba&) const = default;
};

// A true-colour picture with transparency, as icons hold them.
struct RgbaImage {
    int Width = 0;
    int Height = 0;
    std::vector<Rgba> Pixels;  // top-down, fully transparent black at first

    RgbaImage() = default;
    RgbaImage(int width, int height)
        : Width(width), Height(height), Pixels(static_cast<size_t>(width) * height, Rgba{0, 0, 0, 0}) {}
    Rgba& At(int x, int y) { return Pixels[static_cast<size_t>(y) * Width + x]; }
    const Rgba& At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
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
    // Inline: the hint program draws on a canvas but needs nothing else of this file.
    void Blend(int x, int y, Rgb ink, int alpha) {
        if (x < 0 || y < 0 || x >= Width || y >= Height || alpha == 0) return;
        Rgb& pixel = At(x, y);
        auto mix = [&](std::uint8_t under, std::uint8_t over) {
            return static_cast<std::uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
        };
        pixel = {mix(pixel.R, ink.R), mix(pixel.G, ink.G), mix(pixel.B, ink.B)};
    }
};

// Each pixel becomes the nearest palette colour by RGB distance; of equally
// near colours the first.
Bitmap8 Quantise(const Canvas& canvas, std::vector<Rgb> palette);

// The whole .bmp file: BITMAPFILEHEADER followed by the DIB, 8 or 4 bits per
// pixel (4 takes palettes of up to 16 colours).
std::string EncodeBmp(const Bitmap8& image, int bitsPerPixel = 8);

// A 24-bit .bmp file whose transparent pixels are the mask colour, the form
// ImageList_AddMasked takes. Throws InvalidArgument for a partly
// transparent pixel or an opaque one of the mask colour.
std::string EncodeMaskedBmp(const RgbaImage& image, Rgb mask);

// One picture of an icon file: stored as a 32-bit DIB with its AND mask, or,
// when Png holds the same picture encoded as PNG, as that file (the form
// Windows reads for 256 pixels; core has no compressor).
struct IconPicture {
    RgbaImage Image;
    std::string Png;
};
// The whole .ico file, pictures in the order given.
std::string EncodeIco(const std::vector<IconPicture>& pictures);

// Reads an uncompressed 8-bit or 4-bit .bmp file; nullopt for anything else.
struct BmpInfo {
    Bitmap8 Image;
    std::uint16_t BitsPerPixel;
    std::uint32_t Compression;
    std::uint32_t ColoursUsed;
};
std::optional<BmpInfo> DecodeBmp(const std::string& file);

// Reads an uncompressed 24-bit .bmp file (all pixels opaque); nullopt for anything else.
std::optional<RgbaImage> DecodeBmp24(const std::string& file);

}  // namespace marksmith
