// The hint window's close button drawn for each DPI: the 16-pixel design's
// figures scaled, checked by what the picture shows.
#include "core/ClosePicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <vector>

namespace marksmith {
namespace {

constexpr Rgb kFace{0xCC, 0xC9, 0xBF}, kGrey{0x62, 0x62, 0x62}, kBlue{0x1C, 0x45, 0x92},
    kTop{0x99, 0xC1, 0xF1}, kBottom{0xD2, 0xE6, 0xFD};

TEST(ClosePictureSize, Is16PixelsScaledAndItsLinesRoundScaleWide) {
    constexpr struct {
        int Dpi, Size, Line;
    } cases[] = {{96, 16, 1},  {120, 20, 1}, {144, 24, 2}, {168, 28, 2}, {192, 32, 2},       {240, 40, 3},
                 {288, 48, 3}, {72, 12, 1},  {48, 8, 1},   {0, 16, 1},   {INT_MIN, 16, 1},   {960, 160, 10},
                 {INT_MAX, 160, 10}};
    for (auto c : cases) {
        EXPECT_EQ(ClosePictureSize(c.Dpi), c.Size) << c.Dpi;
        EXPECT_EQ(CloseLineWidth(c.Dpi), c.Line) << c.Dpi;
    }
}

Rgb At(const RgbaImage& image, int x, int y) {
    const Rgba& p = image.At(x, y);
    return {p.R, p.G, p.B};
}

// Each DPI, with where the cross begins: 4 of 16 pixels, scaled.
constexpr struct {
    int Dpi, Size, Line, CrossStart;
} kScales[] = {{96, 16, 1, 4},   {120, 20, 1, 5},  {144, 24, 2, 6},  {168, 28, 2, 7},
               {192, 32, 2, 8},  {240, 40, 3, 10}, {288, 48, 3, 12}};

TEST(ClosePictureDesign, FramesTheHoveredAndPressedLooksAllRoundInOneWidth) {
    for (auto scale : kScales) {
        SCOPED_TRACE(::testing::Message() << scale.Dpi << " DPI");
        const int n = scale.Size, line = scale.Line;
        for (CloseLook look : {CloseLook::Normal, CloseLook::Active, CloseLook::Down}) {
            const RgbaImage picture = DrawClosePixels(look, scale.Dpi);
            ASSERT_EQ(picture.Width, n);
            ASSERT_EQ(picture.Height, n);
            for (const Rgba& p : picture.Pixels) ASSERT_EQ(p.A, 255);
            const bool framed = look != CloseLook::Normal;
            // Along every side: `line` pixels of frame, then the inside.
            for (int i = line; i < n - line; ++i)
                for (int depth = 0; depth <= line; ++depth) {
                    const bool frame = framed && depth < line;
                    const Rgb sides[] = {At(picture, depth, i), At(picture, n - 1 - depth, i),
                                         At(picture, i, depth), At(picture, i, n - 1 - depth)};
                    for (Rgb c : sides)
                        ASSERT_EQ(c == kBlue, frame)
                            << "look " << int(look) << " at " << i << ", depth " << depth;
                }
            if (!framed) {
                EXPECT_EQ(At(picture, 0, 0), kFace);
                EXPECT_EQ(At(picture, n - 1, n - 1), kFace);
                continue;
            }
            // The gradient, from the top colour below the frame to the bottom one above it.
            EXPECT_EQ(At(picture, line, line), kTop);
            EXPECT_EQ(At(picture, line, n - 1 - line), kBottom);
            for (int y = line + 1; y < n - line; ++y) {
                const Rgb above = At(picture, line, y - 1), here = At(picture, line, y);
                EXPECT_TRUE(here.R >= above.R && here.G >= above.G && here.B >= above.B) << "row " << y;
            }
        }
    }
}

// The cross's pixels of a look: those of its colour inside the frame.
std::vector<std::vector<bool>> Cross(const RgbaImage& picture, Rgb colour, int line) {
    std::vector<std::vector<bool>> cross(static_cast<size_t>(picture.Height),
                                         std::vector<bool>(static_cast<size_t>(picture.Width)));
    for (int y = line; y < picture.Height - line; ++y)
        for (int x = line; x < picture.Width - line; ++x)
            cross[static_cast<size_t>(y)][static_cast<size_t>(x)] = At(picture, x, y) == colour;
    return cross;
}

TEST(ClosePictureDesign, CrossesTwoDiagonalsRoundScaleWideInTheDesignsPlace) {
    for (auto scale : kScales) {
        SCOPED_TRACE(::testing::Message() << scale.Dpi << " DPI");
        const int n = scale.Size, line = scale.Line, start = scale.CrossStart;
        const auto idle = Cross(DrawClosePixels(CloseLook::Normal, scale.Dpi), kGrey, line);
        const auto hovered = Cross(DrawClosePixels(CloseLook::Active, scale.Dpi), kBlue, line);
        const auto pressed = Cross(DrawClosePixels(CloseLook::Down, scale.Dpi), kBlue, line);
        EXPECT_EQ(hovered, idle) << "the same cross in blue";
        for (int y = 0; y < n; ++y) {
            const auto& row = idle[static_cast<size_t>(y)];
            int count = 0, first = n, last = -1;
            for (int x = 0; x < n; ++x)
                if (row[static_cast<size_t>(x)]) {
                    ++count, first = std::min(first, x), last = std::max(last, x);
                    EXPECT_TRUE(row[static_cast<size_t>(n - 1 - x)]) << "mirrored across, " << x << "," << y;
                }
            if (y < start || y >= n - start) {
                EXPECT_EQ(count, 0) << "row " << y << " outside the cross";
                continue;
            }
            // Where the diagonals meet their pixels may overlap.
            const bool middle = std::abs(2 * y + 1 - n) < 2 * line;
            if (!middle) {
                EXPECT_EQ(count, 2 * line) << "row " << y;
            }
            // Each diagonal runs one pixel a row, corner to corner.
            EXPECT_LE(std::abs(first - std::min(y, n - 1 - y)), line) << "row " << y;
            EXPECT_LE(std::abs(last - std::max(y, n - 1 - y)), line) << "row " << y;
        }
        EXPECT_TRUE(idle[static_cast<size_t>(start)][static_cast<size_t>(start)]) << "the first pixel";
        // Pressed: the same cross, `line` pixels right and down.
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const bool moved = x >= line && y >= line &&
                                   idle[static_cast<size_t>(y - line)][static_cast<size_t>(x - line)];
                if (x >= line && y >= line && x < n - line && y < n - line) {
                    EXPECT_EQ(pressed[static_cast<size_t>(y)][static_cast<size_t>(x)], moved)
                        << x << "," << y;
                }
            }
    }
}

}  // namespace
}  // namespace marksmith
