// The keyboard picture drawn at any scale: the 96-DPI design of
// KeyboardPicture with its positions scaled to a display's DPI, its lines a
// whole number of pixels wide and its text sized for the DPI. The text comes
// through one seam, so the build-time tool renders it with FreeType and the
// hint program with the system.
#pragma once

#include "Bitmap8.h"
#include "KeyboardPicture.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace marksmith {

inline constexpr int kBaseDpi = 96;
inline constexpr int kMaxDpi = 480;  // Windows scales to 500 % at most

// x * dpi / 96 rounded to the nearest, halves away from zero, as Windows'
// MulDiv rounds.
constexpr int ScaleBy(int x, int dpi) {
    const long long product = static_cast<long long>(x) * dpi;
    const long long rounded =
        product >= 0 ? (product + kBaseDpi / 2) / kBaseDpi : -((kBaseDpi / 2 - product) / kBaseDpi);
    return static_cast<int>(rounded);
}

// The 96-DPI figures of the design in pixels at one DPI.
class PictureScale {
public:
    // Any DPI is taken: below 96 counts as 96, above 480 as 480.
    explicit PictureScale(int dpi) : dpi_(dpi < kBaseDpi ? kBaseDpi : dpi > kMaxDpi ? kMaxDpi : dpi) {}

    int Dpi() const { return dpi_; }
    // A position or a size of the design.
    int operator()(int x) const { return ScaleBy(x, dpi_); }
    // Lines and borders: round(scale) pixels, at least one.
    int Line() const { return ScaleBy(1, dpi_) < 1 ? 1 : ScaleBy(1, dpi_); }
    int Width() const { return ScaleBy(kPictureWidth, dpi_); }
    int Height() const { return ScaleBy(kPictureHeight, dpi_); }

private:
    int dpi_;
};

// A key's rectangle in pixels, right and bottom exclusive. Each 96-DPI line
// (a border column or row) becomes Line() pixels from its scaled place, so
// neighbours still share one border and every border has one width. Where
// wide lines would close the one-pixel margin inside the frame (at 144 to 155
// DPI), the last row and column end a pixel earlier.
struct PixelBox {
    int Left, Top, Right, Bottom;
};
PixelBox ScaledKeyBox(const PictureKey& key, const PictureScale& scale);

// The key of the picture under a point of the picture drawn at the scale,
// and which half: the upper half shows the key's character with Shift, the
// lower half the one without. Only keys with a name (those that can carry
// characters) are hit; the border two neighbours share belongs to the left
// or upper one. Worked out from the same boxes the drawing fills.
struct KeyHit {
    char Key;  // the one-character key name, ' ' for the space bar
    bool UpperHalf;
    bool operator==(const KeyHit&) const = default;
};
std::optional<KeyHit> HitKey(const PictureScale& scale, int x, int y);

// A key drawn pressed while a click holds it, in place over its box of the
// picture (pixels 0x00RRGGBB, top-down, width by height, the key's border
// `line` pixels wide): its border in the picture's blue, the white corners
// kept, and what lies inside moved `line` pixels right and down, as a
// pressed key's top sinks, and darkened to seven eighths. Boxes too small
// to have an inside only get the border.
void DrawPressedKey(std::span<std::uint32_t> pixels, int width, int height, int line);

// Rendered text: pieces of coverage (0 none to 255 full ink, as the font
// engine gives it), each placed relative to the pen's start on the baseline,
// steepened and blended in order.
struct CoveragePiece {
    int Left = 0;  // of the first column, from the pen's start
    int Top = 0;   // of the first row, from the baseline (negative above it)
    int Width = 0;
    int Height = 0;
    std::vector<std::uint8_t> Coverage;  // Width * Height, rows top down
};
struct RasterisedText {
    std::vector<CoveragePiece> Pieces;
    int Advance = 0;  // where the pen ends
};

// The one seam between the design and a font engine.
class GlyphRasteriser {
public:
    virtual ~GlyphRasteriser() = default;
    // The text in the picture's font at an em of pixelSize pixels. The
    // drawing leaves out a piece whose coverage is not Width * Height values
    // or that lies absurdly far, and draws nothing outside a key's face.
    virtual RasterisedText Rasterise(std::u32string_view text, int pixelSize, bool bold) = 0;
};

// Coverage is steepened so that every stroke has a core of solid ink, as in
// print, and only its edges are blended into what lies under it.
constexpr int Steepen(int coverage) {
    const int steep = (coverage - 40) * 255 / 130;
    return steep < 0 ? 0 : steep > 255 ? 255 : steep;
}

// The design's text sizes (em, 96-DPI pixels).
inline constexpr int kLegendSize = 10;
inline constexpr int kCharacterSize = 15;
inline constexpr int kMarkSize = 24;  // a bare combining mark needs a larger size to read
inline constexpr int kSpaceLegendSize = 11;

// The whole picture at the scale. At 96 DPI with FreeType and DejaVu Sans it
// is KbdImg before its quantisation.
Canvas DrawKeyboard(const PictureScale& scale, const KeyboardContent& content, GlyphRasteriser& glyphs);

}  // namespace marksmith
