#include "TrayPicture.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace marksmith {
namespace {

// Bodies keep about 16:9 at every size; the rows sit centred in the body.
// clang-format off
constexpr KeyboardDesign kDesigns[] = {
    {.Size = 16, .Left = 0, .Top = 4, .Right = 15, .Bottom = 12, .Outline = 1, .CornerRadius = 0,
     .KeysLeft = 2, .KeysTop = 6, .KeyHeight = 1, .Gap = 1, .KeyRadius = 0,
     .Rows = {{{1, 1, 1, 1, 1, 2},
               {2, 1, 1, 1, 1, 1},
               {2, 6, 2}}}},
    {.Size = 24, .Left = 0, .Top = 5, .Right = 23, .Bottom = 19, .Outline = 1, .CornerRadius = 0,
     .KeysLeft = 2, .KeysTop = 7, .KeyHeight = 2, .Gap = 1, .KeyRadius = 0,
     .Rows = {{{2, 2, 2, 2, 2, 2, 2},
               {3, 2, 2, 2, 2, 4},
               {4, 2, 2, 2, 2, 3},
               {2, 2, 8, 2, 2}}}},
    {.Size = 32, .Left = 0, .Top = 7, .Right = 31, .Bottom = 24, .Outline = 1, .CornerRadius = 0,
     .KeysLeft = 2, .KeysTop = 9, .KeyHeight = 2, .Gap = 1, .KeyRadius = 0,
     .Rows = {{{2, 2, 2, 2, 2, 2, 2, 2, 4},
               {3, 2, 2, 2, 2, 2, 2, 2, 3},
               {4, 2, 2, 2, 2, 2, 2, 5},
               {5, 2, 2, 2, 2, 2, 7},
               {3, 2, 14, 2, 3}}}},
    {.Size = 48, .Left = 1, .Top = 11, .Right = 46, .Bottom = 35, .Outline = 1, .CornerRadius = 3,
     .KeysLeft = 4, .KeysTop = 14, .KeyHeight = 3, .Gap = 1, .KeyRadius = 0,
     .Rows = {{{3, 3, 3, 3, 3, 3, 3, 3, 3, 4},
               {4, 3, 3, 3, 3, 3, 3, 3, 3, 3},
               {5, 3, 3, 3, 3, 3, 3, 3, 6},
               {7, 3, 3, 3, 3, 3, 3, 8},
               {4, 3, 22, 3, 4}}}},
    {.Size = 256, .Left = 8, .Top = 60, .Right = 247, .Bottom = 195, .Outline = 6, .CornerRadius = 24,
     .KeysLeft = 24, .KeysTop = 80, .KeyHeight = 16, .Gap = 4, .KeyRadius = 3,
     .Rows = {{{14, 14, 14, 14, 14, 14, 14, 14, 14, 14, 28},
               {21, 14, 14, 14, 14, 14, 14, 14, 14, 14, 21},
               {27, 14, 14, 14, 14, 14, 14, 14, 14, 33},
               {35, 14, 14, 14, 14, 14, 14, 14, 43},
               {22, 18, 112, 18, 22}}}},
};
// clang-format on

constexpr int RowCount(const KeyboardDesign& d) {
    int rows = 0;
    while (rows < static_cast<int>(d.Rows.size()) && d.Rows[static_cast<size_t>(rows)][0]) ++rows;
    return rows;
}

// Every row ends where the margin on the right begins, and the rows leave
// the same margin below as above.
constexpr bool Fits(const KeyboardDesign& d) {
    const int keysRight = d.Right - (d.KeysLeft - d.Left);
    for (int row = 0; row < RowCount(d); ++row) {
        int x = d.KeysLeft - d.Gap;
        for (std::uint8_t width : d.Rows[static_cast<size_t>(row)])
            if (width) x += d.Gap + width;
        if (x - 1 != keysRight) return false;
    }
    const int keysBottom = d.KeysTop + RowCount(d) * (d.KeyHeight + d.Gap) - d.Gap - 1;
    return d.Bottom - keysBottom == d.KeysTop - d.Top && d.Right < d.Size && d.Bottom < d.Size;
}

constexpr bool AllFit() {
    for (const KeyboardDesign& design : kDesigns)
        if (!Fits(design)) return false;
    return true;
}
static_assert(AllFit());

std::uint8_t Mix(std::uint8_t from, std::uint8_t to, double t) {
    return static_cast<std::uint8_t>(from + (to - from) * t + 0.5);
}

}  // namespace

bool RoundedBox::Contains(double x, double y) const {
    if (x < Left || x >= Right || y < Top || y >= Bottom) return false;
    const double dx = std::max({Left + Radius - x, x - (Right - Radius), 0.0});
    const double dy = std::max({Top + Radius - y, y - (Bottom - Radius), 0.0});
    return dx * dx + dy * dy <= Radius * Radius;
}

std::span<const KeyboardDesign> KeyboardDesigns() { return kDesigns; }

const KeyboardDesign& KeyboardDesignFor(int size) {
    for (const KeyboardDesign& design : kDesigns)
        if (design.Size == size) return design;
    throw std::invalid_argument("no keyboard design for " + std::to_string(size) + " pixels");
}

RgbaImage DrawKeyboard(const KeyboardDesign& d, const KeyboardColours& colours) {
    const bool crisp = d.CornerRadius == 0 && d.KeyRadius == 0;
    const RoundedBox body{double(d.Left), double(d.Top), d.Right + 1.0, d.Bottom + 1.0,
                          double(d.CornerRadius)};
    const RoundedBox inner{body.Left + d.Outline, body.Top + d.Outline, body.Right - d.Outline,
                           body.Bottom - d.Outline, std::max(0, d.CornerRadius - d.Outline) * 1.0};
    std::vector<RoundedBox> marks;
    for (int row = 0; row < RowCount(d); ++row) {
        const int top = d.KeysTop + row * (d.KeyHeight + d.Gap);
        int x = d.KeysLeft;
        for (std::uint8_t width : d.Rows[static_cast<size_t>(row)]) {
            if (!width) break;
            marks.push_back(
                {double(x), double(top), double(x + width), double(top + d.KeyHeight), double(d.KeyRadius)});
            x += width + d.Gap;
        }
    }
    auto cutOff = [&](double x, double y) {  // the corner pixels of a crisp body
        return crisp && (x < d.Left + 1 || x >= d.Right) && (y < d.Top + 1 || y >= d.Bottom);
    };

    // Sixty-four samples a pixel where edges are round; one where every edge
    // lies on the pixel grid.
    const int samples = crisp ? 1 : 8;
    RgbaImage image(d.Size, d.Size);
    for (int y = 0; y < d.Size; ++y) {
        const double t = std::clamp((y - inner.Top) / (inner.Bottom - 1 - inner.Top), 0.0, 1.0);
        const Rgb face{Mix(colours.BodyTop.R, colours.BodyBottom.R, t),
                       Mix(colours.BodyTop.G, colours.BodyBottom.G, t),
                       Mix(colours.BodyTop.B, colours.BodyBottom.B, t)};
        for (int x = 0; x < d.Size; ++x) {
            int covered = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const double px = x + (sx + 0.5) / samples, py = y + (sy + 0.5) / samples;
                    if (!body.Contains(px, py) || cutOff(px, py)) continue;
                    Rgb colour = colours.Outline;
                    if (inner.Contains(px, py)) {
                        colour = face;
                        for (const RoundedBox& mark : marks)
                            if (mark.Contains(px, py)) colour = colours.Mark;
                    }
                    ++covered, r += colour.R, g += colour.G, b += colour.B;
                }
            if (!covered) continue;
            auto average = [&](int sum) { return static_cast<std::uint8_t>((sum + covered / 2) / covered); };
            image.At(x, y) = {
                average(r), average(g), average(b),
                static_cast<std::uint8_t>((covered * 255 + samples * samples / 2) / (samples * samples))};
        }
    }
    return image;
}

RgbaImage DrawTrayStrip() {
    const KeyboardDesign& design = KeyboardDesignFor(16);
    RgbaImage strip(32, 16);
    int left = 0;
    for (const KeyboardColours& colours : {tray_colours::kTypingOn, tray_colours::kTypingOff}) {
        const RgbaImage picture = DrawKeyboard(design, colours);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) strip.At(left + x, y) = picture.At(x, y);
        left += 16;
    }
    return strip;
}

}  // namespace marksmith
