// The About box logo: a small keyboard in shades of blue whose keys carry
// typographic signs, Ctrl keys beside the space bar. Its shapes are drawn
// here; the picture tool adds the signs with FreeType and stores the result
// in 16 colours.
#pragma once

#include "Bitmap8.h"

#include <span>
#include <vector>

namespace marksmith {

namespace logo_colours {
inline constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};  // background
inline constexpr Rgb kBody{0x2B, 0x63, 0xBE};
inline constexpr Rgb kFace{0xEC, 0xF3, 0xFC};
inline constexpr Rgb kShade{0xA4, 0xC2, 0xEA};  // the lowest row of a key, its side
inline constexpr Rgb kInk{0x14, 0x3A, 0x80};    // the signs
inline constexpr Rgb kModifierFace{0x5E, 0x94, 0xDE};
inline constexpr Rgb kModifierShade{0x1D, 0x4B, 0x9A};
inline constexpr Rgb kModifierInk{0xFF, 0xFF, 0xFF};
}  // namespace logo_colours

inline constexpr int kLogoWidth = 98;
inline constexpr int kLogoHeight = 48;
inline constexpr int kLogoSignSize = 14;  // pixels to the em, at most
inline constexpr int kLogoLabelSize = 9;

// The scales the logo is drawn at, in percent: 98 × 48, 147 × 72, 196 × 96.
inline constexpr int kLogoScales[] = {100, 150, 200};

// A figure of the 100 % logo at a scale in percent, rounded half up.
constexpr int LogoScaled(int figure, int scale) { return (figure * scale + 50) / 100; }

struct LogoKey {
    int Left, Top, Right, Bottom;  // inclusive; the lowest rows are the key's side
    const char* Sign;              // UTF-8; empty on the space bar
    bool Modifier;                 // a Ctrl key, labelled in words
};

// The keys of the logo drawn at a scale of kLogoScales: the 100 % design's
// figures scaled, the keyboard centred in the picture.
std::vector<LogoKey> LogoKeys(int scale = 100);
// The rows of a key's side and the pixels cut off at each key corner (the
// corner pixel at 100 %, a chamfer above).
int LogoKeySide(int scale);

// The body and the keys without their signs, LogoScaled(kLogoWidth, scale) ×
// LogoScaled(kLogoHeight, scale).
Canvas DrawLogoKeyboard(int scale = 100);

// The logo's size in the About box on a display of dpi (96 is 100 %): 98 × 48
// scaled and rounded. A dpi below 1 counts as 96, one above 480 (500 %) as 480.
struct LogoSize {
    int Width, Height;
    bool operator==(const LogoSize&) const = default;
};
LogoSize LogoSizeFor(int dpi);
// The drawn scale the logo for dpi comes from: the one of that size, else the
// next larger one, made smaller; above 200 % the 200 % one, never enlarged.
int LogoScaleFor(int dpi);
// A drawn logo made the given size: averaged down when smaller (ScaleDown);
// when larger, centred at its own size on the logo's white ground, which is
// the About box's too, so the box keeps its layout and nothing is blurred.
// Throws InvalidArgument for a size below 1 pixel.
RgbaImage FitLogo(const RgbaImage& logo, LogoSize size);

// Every colour the finished logo may hold: the fixed ones and the blends of
// their edges, 16 at most.
std::vector<Rgb> LogoPalette();

}  // namespace marksmith
