// The About logo for a display's DPI: its size, the drawn scale it comes
// from, and how that one is made to fit.
#include "core/Error.h"
#include "core/LogoPicture.h"

#include <gtest/gtest.h>

#include <climits>

namespace marksmith {
namespace {

// Both sides are scaled by Dpi / 96 and halves round up: at 120, 98 * 120 / 96 = 122.5 gives 123.
// A DPI of zero or less counts as 96. From 480 on the size stays 490 by 240, so even INT_MAX gives
// a size that can be drawn.
TEST(LogoChooser, SizeIs98By48ScaledForTheDpiRounded) {
    constexpr struct {
        int Dpi;
        LogoSize Size;
    } cases[] = {
        {96, {98, 48}},   {120, {123, 60}}, {144, {147, 72}},  {168, {172, 84}},  {192, {196, 96}},
        {240, {245, 120}}, {72, {74, 36}},  {480, {490, 240}}, {481, {490, 240}}, {INT_MAX, {490, 240}},
        {0, {98, 48}},    {-96, {98, 48}},  {INT_MIN, {98, 48}},
    };
    for (auto c : cases) EXPECT_EQ(LogoSizeFor(c.Dpi), c.Size) << c.Dpi;
}

// The scale is the smallest drawn one that covers the DPI: 97 is just past 100 % and takes 150.
// Beyond 192 nothing larger is drawn, so 200 serves for the rest.
TEST(LogoChooser, TakesTheDrawnScaleOfTheSizeElseTheNextLargerOne) {
    constexpr struct {
        int Dpi, Scale;
    } cases[] = {{96, 100},  {72, 100},  {1, 100},   {0, 100},   {97, 150},  {120, 150}, {144, 150},
                 {145, 200}, {168, 200}, {192, 200}, {193, 200}, {288, 200}, {480, 200}, {INT_MAX, 200}};
    for (auto c : cases) EXPECT_EQ(LogoScaleFor(c.Dpi), c.Scale) << c.Dpi;
    // Never a smaller one enlarged, up to 200 %.
    for (int dpi = 1; dpi <= 192; ++dpi) {
        const LogoSize size = LogoSizeFor(dpi);
        const int scale = LogoScaleFor(dpi);
        // The loop ends at 192 because at 193 the width asked for is 197, more than the 196 of the
        // 200 % drawing.
        ASSERT_GE(LogoScaled(kLogoWidth, scale), size.Width) << dpi;
        ASSERT_GE(LogoScaled(kLogoHeight, scale), size.Height) << dpi;
    }
}

RgbaImage Filled(int width, int height, Rgba colour) {
    RgbaImage image(width, height);
    for (Rgba& p : image.Pixels) p = colour;
    return image;
}

// Each target pixel is the mean of a 2 by 2 block. The blocks are of one colour each, so any
// mixing across their border would show.
TEST(FitLogo, AveragesASmallerSizeDownAndKeepsItsOwn) {
    RgbaImage logo = Filled(4, 2, {0, 0, 0, 255});
    logo.At(0, 0) = logo.At(1, 0) = logo.At(0, 1) = logo.At(1, 1) = {200, 100, 40, 255};
    const RgbaImage half = FitLogo(logo, {2, 1});
    ASSERT_EQ(half.Width, 2);
    ASSERT_EQ(half.Height, 1);
    EXPECT_EQ(half.At(0, 0), (Rgba{200, 100, 40, 255}));
    EXPECT_EQ(half.At(1, 0), (Rgba{0, 0, 0, 255}));
    const RgbaImage same = FitLogo(logo, {4, 2});
    EXPECT_EQ(same.Pixels, logo.Pixels);
}

TEST(FitLogo, CentresALargerSizeOnWhiteWithoutEnlargingIt) {
    const Rgba ink{0x2B, 0x63, 0xBE, 255}, white{255, 255, 255, 255};
    const RgbaImage placed = FitLogo(Filled(2, 2, ink), {5, 4});
    ASSERT_EQ(placed.Width, 5);
    ASSERT_EQ(placed.Height, 4);
    // Columns 1 and 2 (the odd pixel to spare goes right), rows 1 and 2.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inLogo = x >= 1 && x <= 2 && y >= 1 && y <= 2;
            EXPECT_EQ(placed.At(x, y), inLogo ? ink : white) << x << "," << y;
        }
}

// One bad side is enough: a width of 5, larger than the logo, does not excuse a height of 0.
TEST(FitLogo, RefusesASizeOfNoPixels) {
    const RgbaImage logo(2, 2);
    EXPECT_THROW(FitLogo(logo, {0, 1}), InvalidArgument);
    EXPECT_THROW(FitLogo(logo, {1, -1}), InvalidArgument);
    EXPECT_THROW(FitLogo(logo, {5, 0}), InvalidArgument);
}

}  // namespace
}  // namespace marksmith
