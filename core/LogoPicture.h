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

struct LogoKey {
    int Left, Top, Right, Bottom;  // inclusive; the bottom row is the key's side
    const char* Sign;              // UTF-8; empty on the space bar
    bool Modifier;                 // a Ctrl key, labelled in words
};

std::vector<LogoKey> LogoKeys();

// The body and the keys without their signs.
Canvas DrawLogoKeyboard();

// Every colour the finished logo may hold: the fixed ones and the blends of
// their edges, 16 at most.
std::vector<Rgb> LogoPalette();

}  // namespace marksmith
