// The byte layouts the picture files depend on, checked against hand-written
// bytes rather than against the decoder, which shares the writer's view.
#include "core/Bitmap8.h"
#include "core/Error.h"

#include <gtest/gtest.h>


namespace marksmith {
namespace {

std::uint32_t Le(const std::string& file, size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(file[at + i]);
    return value;
}

TEST(Bitmap4, PacksTheLeftPixelHighBottomRowFirstPaddedToFourBytes) {
    const Bitmap8 image{3, 2, {{0, 0, 0}, {0xFF, 0, 0}, {0, 0, 0xFF}}, {1, 2, 0, 2, 0, 1}};
    const std::string file = EncodeBmp(image, 4);
    EXPECT_EQ(Le(file, 28, 2), 4u);   // bits per pixel
    EXPECT_EQ(Le(file, 46, 4), 3u);   // colours used
    EXPECT_EQ(Le(file, 10, 4), 66u);  // pixels after 14 + 40 header bytes and 3 palette entries
    EXPECT_EQ(Le(file, 58, 4), 0x00FF0000u) << "palette entries are blue, green, red, 0";
    ASSERT_EQ(file.size(), 66u + 8u);
    EXPECT_EQ(file.substr(66), std::string("\x20\x10\0\0\x12\0\0\0", 8));

    const auto decoded = DecodeBmp(file);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->BitsPerPixel, 4);
    EXPECT_EQ(decoded->Image.Pixels, image.Pixels);
    EXPECT_EQ(decoded->Image.Palette, image.Palette);
}

TEST(Bitmap4, RefusesMoreThanSixteenColours) {
    const Bitmap8 image{1, 1, std::vector<Rgb>(17, Rgb{0, 0, 0}), {0}};
    EXPECT_THROW(EncodeBmp(image, 4), InvalidArgument);
    EXPECT_NO_THROW(EncodeBmp(image, 8));
}

TEST(MaskedBitmap, WritesTransparentPixelsAsTheMaskColour) {
    constexpr Rgb kMagenta{0xFF, 0x00, 0xFF};
    RgbaImage image(2, 1);
    image.At(0, 0) = {0x10, 0x20, 0x30, 0xFF};
    image.At(1, 0) = {0x10, 0x20, 0x30, 0x00};
    const std::string file = EncodeMaskedBmp(image, kMagenta);
    EXPECT_EQ(Le(file, 28, 2), 24u);
    ASSERT_EQ(file.size(), 54u + 8u);
    EXPECT_EQ(file.substr(54), std::string("\x30\x20\x10\xFF\x00\xFF\0\0", 8));
}

TEST(MaskedBitmap, RefusesWhatAMaskCannotShow) {
    constexpr Rgb kMagenta{0xFF, 0x00, 0xFF};
    constexpr Rgba cases[] = {
        {0x10, 0x20, 0x30, 0x80},  // partly transparent
        {0xFF, 0x00, 0xFF, 0xFF},  // opaque, but would read back as transparent
    };
    for (const Rgba& pixel : cases) {
        RgbaImage image(1, 1);
        image.At(0, 0) = pixel;
        EXPECT_THROW(EncodeMaskedBmp(image, kMagenta), InvalidArgument) << int(pixel.A);
    }
}

TEST(Bitmap24, ReadsBottomUpRowsInBlueGreenRedOrder) {
    RgbaImage image(1, 2);
    image.At(0, 0) = {1, 2, 3, 255};
    image.At(0, 1) = {4, 5, 6, 255};
    const auto decoded = DecodeBmp24(EncodeMaskedBmp(image, {0xFF, 0, 0xFF}));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Pixels, image.Pixels);
    EXPECT_FALSE(DecodeBmp24(EncodeBmp(Bitmap8{1, 1, {{0, 0, 0}}, {0}})));
}

}  // namespace
}  // namespace marksmith
