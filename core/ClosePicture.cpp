#include "ClosePicture.h"

#include <algorithm>

namespace marksmith {
namespace {

constexpr Rgb kFace{0xCC, 0xC9, 0xBF}, kGreyCross{0x62, 0x62, 0x62}, kBlue{0x1C, 0x45, 0x92},
    kGradientTop{0x99, 0xC1, 0xF1}, kGradientBottom{0xD2, 0xE6, 0xFD};
// The cross spans [4, 12) of the 16-pixel design both ways.
constexpr int kDesignSize = 16, kCrossStart = 4;
constexpr int kMaxDpi = 960;

int ClampDpi(int dpi) { return dpi < 1 ? 96 : std::min(dpi, kMaxDpi); }

// A 96-DPI figure at dpi, rounded half up.
int Scaled(int figure, int dpi) { return (figure * ClampDpi(dpi) + 48) / 96; }

Rgb Mix(Rgb from, Rgb to, int step, int steps) {
    auto channel = [&](int a, int b) {
        return static_cast<std::uint8_t>((a * (steps - step) + b * step + steps / 2) / steps);
    };
    return {channel(from.R, to.R), channel(from.G, to.G), channel(from.B, to.B)};
}

}  // namespace

int ClosePictureSize(int dpi) { return Scaled(kDesignSize, dpi); }

int CloseLineWidth(int dpi) { return std::max(1, Scaled(1, dpi)); }

RgbaImage DrawClosePixels(CloseLook look, int dpi) {
    const int size = ClosePictureSize(dpi), line = CloseLineWidth(dpi);
    const bool framed = look != CloseLook::Normal;
    // Rows inside the frame go from the top colour to the bottom one.
    const int steps = std::max(1, size - 2 * line - 1);
    // Each diagonal `line` pixels in every row it crosses (an even width lies
    // half a pixel right), so both ends are cut level.
    const int across = -(line - 1) / 2;
    const int start = Scaled(kCrossStart, dpi), end = size - start;
    const int shift = look == CloseLook::Down ? line : 0;
    auto onCross = [&](int x, int y) {
        x -= shift, y -= shift;
        if (y < start || y >= end) return false;
        const int down = x - y, up = (size - 1 - x) - y;  // 0 on the diagonals' middles
        return (down >= across && down < across + line) || (up >= across && up < across + line);
    };
    RgbaImage image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgb colour = kFace;
            if (framed) {
                const bool frame = x < line || y < line || x >= size - line || y >= size - line;
                const int step = std::clamp(y - line, 0, steps);
                colour = frame ? kBlue : Mix(kGradientTop, kGradientBottom, step, steps);
            }
            if (onCross(x, y)) colour = framed ? kBlue : kGreyCross;
            image.At(x, y) = {colour.R, colour.G, colour.B, 255};
        }
    return image;
}

}  // namespace marksmith
