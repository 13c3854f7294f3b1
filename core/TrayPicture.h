// The small keyboard of the tray pictures and the program icon, designed on
// whole pixels for each size it is drawn at: more keys and rows as the size
// grows, crisp edges at the small sizes, rounded corners at the large ones.
#pragma once

#include "Bitmap8.h"

#include <array>
#include <cstdint>
#include <span>

namespace marksmith {

// A rectangle with rounded corners, in pixel coordinates: pixel (x, y) spans
// [x, x + 1) × [y, y + 1).
struct RoundedBox {
    double Left, Top, Right, Bottom;  // edges, right and bottom exclusive
    double Radius;
    bool Contains(double x, double y) const;
};

struct KeyboardColours {
    Rgb Outline;
    Rgb BodyTop;  // the body is shaded from top to bottom
    Rgb BodyBottom;
    Rgb Mark;  // the key marks
};

namespace tray_colours {
inline constexpr KeyboardColours kTypingOn{
    {0x1A, 0x3F, 0x7A}, {0x6A, 0xA6, 0xEA}, {0x24, 0x5E, 0xB8}, {0xFF, 0xFF, 0xFF}};
inline constexpr KeyboardColours kTypingOff{
    {0x55, 0x55, 0x55}, {0xB0, 0xB0, 0xB0}, {0x7C, 0x7C, 0x7C}, {0xE4, 0xE4, 0xE4}};
// Transparent in the committed tray strip, the colour ImageList_AddMasked is given.
inline constexpr Rgb kMask{0xFF, 0x00, 0xFF};
}  // namespace tray_colours

struct KeyboardDesign {
    int Size;  // the picture is Size × Size
    int Left, Top, Right, Bottom;  // the body, inclusive
    int Outline;       // thickness of its outline
    int CornerRadius;  // 0: crisp, with the four corner pixels cut off
    int KeysLeft, KeysTop;  // top-left pixel of the first key mark
    int KeyHeight;
    int Gap;        // between marks, across and down
    int KeyRadius;  // 0: square marks
    // Widths of the marks, row by row; 0 ends a row, an empty row the keyboard.
    std::array<std::array<std::uint8_t, 16>, 6> Rows;
};

// The designs, smallest first: 16, 20, 24, 28, 32, 40, 48 and 256 pixels,
// the small-icon sizes from 100 % to 300 % and the large icon.
std::span<const KeyboardDesign> KeyboardDesigns();
// Throws InvalidArgument for a size without a design.
const KeyboardDesign& KeyboardDesignFor(int size);

RgbaImage DrawKeyboard(const KeyboardDesign& design, const KeyboardColours& colours);
// The design's shapes scaled to size × size, 64 samples a pixel: what its
// picture averaged over each pixel's area would show, without drawing it whole.
RgbaImage DrawKeyboard(const KeyboardDesign& design, const KeyboardColours& colours, int size);

// The side of the tray picture made for a small-icon size the system asks
// for: the size itself from 1 to 256 pixels; 16, the size at 96 DPI, below 1
// (a failed metric); 256, the largest design, above it.
int TrayPictureSize(int requested);
// The design a tray picture of TrayPictureSize(requested) pixels comes
// from: the one of that size, else the next larger one, scaled down; never a
// smaller one scaled up.
const KeyboardDesign& TrayDesignFor(int requested);
// The tray picture of TrayPictureSize(requested) pixels: the design of that
// size as drawn; else the next larger whole-pixel design averaged down
// (ScaleDown); above 48 pixels the 256-pixel design drawn at the size.
RgbaImage DrawTrayPicture(int requested, const KeyboardColours& colours);

// The picture made smaller, each pixel the average of the area it covers
// (colours weighted by alpha, so a transparent pixel's colour never shows).
// Throws InvalidArgument for a size larger than the picture's or below 1.
RgbaImage ScaleDown(const RgbaImage& image, int width, int height);

// The tray icon's image list: picture 0 (typing on) and picture 1 (typing
// off), 16 × 16 each, side by side. Pixels are opaque or fully transparent.
RgbaImage DrawTrayStrip();

}  // namespace marksmith
