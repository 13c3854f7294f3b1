// Checks the committed keyboard picture against the character tables and the
// geometry it must have, pixel by pixel.
#include "core/Bitmap8.h"
#include "core/CharTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string_view>

namespace marksmith {
namespace {

#ifdef _WIN32
const std::string kPicturePath = std::string("Z:") + MARKSMITH_KBDIMG;
#else
const std::string kPicturePath = MARKSMITH_KBDIMG;
#endif

constexpr Rgb kFrame{0x62, 0x62, 0x62}, kWhite{0xFF, 0xFF, 0xFF}, kFlat{0xCC, 0xC9, 0xBF};
constexpr Rgb kGradientTop{0xB6, 0xB1, 0xAA}, kMuted{0x88, 0x87, 0x84};
constexpr Rgb kBlue{0x1C, 0x45, 0x92}, kGreen{0x19, 0x89, 0x0A};

enum Look { Character, Plain, Neutral, Modifier };

// The geometry written out on its own, not taken from the drawing code.
struct Key {
    int Row;
    int Left, Right;
    char Name;  // 0: a named key without characters
    Look KeyLook;
};

std::vector<Key> ExpectedKeys() {
    constexpr std::string_view plain = "4IO[]AGHJKZV";
    std::vector<Key> keys;
    auto ordinary = [&](int row, int left, std::string_view names) {
        for (char name : names) {
            keys.push_back({row, left, left + 39, name, plain.find(name) != plain.npos ? Plain : Character});
            left += 39;
        }
    };
    ordinary(0, 2, "`1234567890-=");
    keys.push_back({0, 511, 590, 0, Neutral});
    keys.push_back({1, 2, 60, 0, Neutral});
    ordinary(1, 62, "QWERTYUIOP[]");
    keys.push_back({1, 532, 590, '\\', Character});
    keys.push_back({2, 2, 72, 0, Neutral});
    ordinary(2, 74, "ASDFGHJKL;'");
    keys.push_back({2, 505, 590, 0, Plain});
    keys.push_back({3, 2, 92, 0, Modifier});
    ordinary(3, 94, "ZXCVBNM,./");
    keys.push_back({3, 486, 590, 0, Modifier});
    for (Key key : {Key{4, 2, 60, 0, Modifier}, Key{4, 62, 120, 0, Modifier}, Key{4, 122, 180, 0, Neutral},
                    Key{4, 182, 426, ' ', Character}, Key{4, 428, 467, 0, Modifier}, Key{4, 469, 508, 0, Modifier},
                    Key{4, 510, 549, 0, Neutral}, Key{4, 551, 590, 0, Modifier}})
        keys.push_back(key);
    return keys;
}

int Top(const Key& key) { return 2 + key.Row * 41; }
int Bottom(const Key& key) { return Top(key) + 39; }
Rgb Border(Look look) { return look == Neutral ? kMuted : look == Modifier ? kBlue : kFrame; }
Rgb Legend(Look look) { return look == Character ? kFrame : look == Modifier ? kBlue : kMuted; }

std::string Hex(Rgb c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.R, c.G, c.B);
    return text;
}

class KeyboardPictureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ifstream in(kPicturePath, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        info_ = new std::optional<BmpInfo>(DecodeBmp(content.str()));
    }
    static void TearDownTestSuite() { delete info_; }

    void SetUp() override { ASSERT_TRUE(info_->has_value()) << "cannot read " << kPicturePath; }
    const Bitmap8& Image() const { return (*info_)->Image; }
    Rgb At(int x, int y) const { return Image().At(x, y); }

    // Pixels of the region that differ from the key's face, by colour.
    struct Ink {
        int Pixels = 0;
        std::vector<std::pair<Rgb, int>> Colours;
        int Exact(Rgb colour) const {
            for (auto& [c, n] : Colours)
                if (c == colour) return n;
            return 0;
        }
    };
    Ink InkIn(const Key& key, int left, int top, int right, int bottom) const {
        Ink ink;
        for (int y = top; y <= bottom; ++y) {
            const Rgb face = At(key.Left + 1, y);  // the face column beside the border carries nothing
            for (int x = left; x <= right; ++x) {
                const Rgb pixel = At(x, y);
                if (pixel == face) continue;
                ++ink.Pixels;
                auto found = std::find_if(ink.Colours.begin(), ink.Colours.end(),
                                          [&](auto& entry) { return entry.first == pixel; });
                if (found == ink.Colours.end())
                    ink.Colours.push_back({pixel, 1});
                else
                    ++found->second;
            }
        }
        return ink;
    }

    static std::optional<BmpInfo>* info_;
};

std::optional<BmpInfo>* KeyboardPictureTest::info_ = nullptr;

TEST_F(KeyboardPictureTest, IsAn8BitUncompressedBitmapWith128Colours) {
    const BmpInfo& info = **info_;
    EXPECT_EQ(Image().Width, 593);
    EXPECT_EQ(Image().Height, 208);
    EXPECT_EQ(info.BitsPerPixel, 8);
    EXPECT_EQ(info.Compression, 0u);
    EXPECT_EQ(info.ColoursUsed, 128u);
}

TEST_F(KeyboardPictureTest, FrameInnerLineAndRowGapsAreInPlace) {
    for (int x = 0; x < 593; ++x) {
        EXPECT_EQ(At(x, 0), kFrame) << x;
        EXPECT_EQ(At(x, 207), kFrame) << x;
        if (x == 0 || x == 592) continue;
        for (int y : {1, 42, 83, 124, 165, 206}) EXPECT_EQ(At(x, y), kWhite) << x << "," << y;
    }
    for (int y = 0; y < 208; ++y) {
        EXPECT_EQ(At(0, y), kFrame) << y;
        EXPECT_EQ(At(592, y), kFrame) << y;
        if (y == 0 || y == 207) continue;
        EXPECT_EQ(At(1, y), kWhite) << y;
        EXPECT_EQ(At(591, y), kWhite) << y;
    }
}

TEST_F(KeyboardPictureTest, KeysHaveTheirBordersCornersAndFaces) {
    for (const Key& key : ExpectedKeys()) {
        SCOPED_TRACE(::testing::Message() << "row " << key.Row << " x " << key.Left << "-" << key.Right);
        const int top = Top(key), bottom = Bottom(key);
        for (int x : {key.Left, key.Right})
            for (int y : {top, bottom}) EXPECT_EQ(At(x, y), kWhite) << "corner " << x << "," << y;
        int wrongBorder = 0;
        for (int x = key.Left + 1; x < key.Right; ++x) wrongBorder += At(x, top) != Border(key.KeyLook);
        for (int x = key.Left + 1; x < key.Right; ++x) wrongBorder += At(x, bottom) != Border(key.KeyLook);
        for (int y = top + 1; y < bottom; ++y) wrongBorder += At(key.Left, y) != Border(key.KeyLook);
        for (int y = top + 1; y < bottom; ++y) wrongBorder += At(key.Right, y) != Border(key.KeyLook);
        EXPECT_EQ(wrongBorder, 0) << "border should be " << Hex(Border(key.KeyLook));

        // The face column beside the left border shows the face alone.
        if (key.KeyLook == Character) {
            EXPECT_EQ(At(key.Left + 1, top + 1), kGradientTop);
            EXPECT_EQ(At(key.Left + 1, bottom - 1), kFlat);
            for (int y = top + 2; y < bottom; ++y) {
                const Rgb above = At(key.Left + 1, y - 1), here = At(key.Left + 1, y);
                EXPECT_TRUE(here.R >= above.R && here.G >= above.G && here.B >= above.B) << "gradient at " << y;
            }
        } else {
            for (int y = top + 1; y < bottom; ++y) EXPECT_EQ(At(key.Left + 1, y), kFlat) << "flat at " << y;
        }
    }
}

TEST_F(KeyboardPictureTest, WideKeysAndRowFiveStandApartOrdinaryKeysShareBorders) {
    const auto keys = ExpectedKeys();
    for (size_t i = 1; i < keys.size(); ++i) {
        const Key &previous = keys[i - 1], &key = keys[i];
        if (previous.Row != key.Row) continue;
        SCOPED_TRACE(::testing::Message() << "row " << key.Row << " x " << key.Left);
        if (key.Left == previous.Right) continue;  // a shared border, checked with the borders
        EXPECT_EQ(key.Left, previous.Right + 2);
        for (int y = Top(key); y <= Bottom(key); ++y) EXPECT_EQ(At(key.Left - 1, y), kWhite) << y;
    }
}

TEST_F(KeyboardPictureTest, EveryTableRowIsDrawnAtItsKeysCorner) {
    for (const Key& key : ExpectedKeys()) {
        if (key.Name == 0 || key.Name == ' ') continue;
        const int middle = (key.Left + key.Right) / 2;
        for (bool shift : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "key '" << key.Name << "' " << (shift ? "top" : "bottom"));
            const int top = shift ? Top(key) + 1 : Top(key) + 20;
            const int bottom = shift ? Top(key) + 19 : Bottom(key) - 1;
            const Ink ink = InkIn(key, middle, top, key.Right - 1, bottom);
            const CharRow* row = FindCharRow(key.Name, shift);
            if (!row) {
                EXPECT_EQ(ink.Pixels, 0) << "a character the tables lack";
                continue;
            }
            const bool mark = IsCombiningMark(RowCharacter(*row));
            EXPECT_GT(ink.Exact(mark ? kGreen : kBlue), 0) << "drawn in " << Hex(mark ? kGreen : kBlue);
            EXPECT_EQ(ink.Exact(mark ? kBlue : kGreen), 0);
        }
    }
}

TEST_F(KeyboardPictureTest, OverlineIsLongerThanMacron) {
    // Key 7: combining overline on top, combining macron below.
    const Key seven{0, 275, 314, '7', Character};
    auto greenWidth = [&](int top, int bottom) {
        int left = 600, right = -1;
        for (int y = top; y <= bottom; ++y)
            for (int x = 295; x < 314; ++x)
                if (At(x, y) == kGreen) left = std::min(left, x), right = std::max(right, x);
        return right - left + 1;
    };
    EXPECT_GT(greenWidth(Top(seven) + 1, Top(seven) + 19), greenWidth(Top(seven) + 20, Bottom(seven) - 1));
}

TEST_F(KeyboardPictureTest, LeftHalvesHoldTheLegendsInTheirColours) {
    for (const Key& key : ExpectedKeys()) {
        if (key.Name == ' ') continue;
        SCOPED_TRACE(::testing::Message() << "row " << key.Row << " x " << key.Left);
        const int right = key.Name ? (key.Left + key.Right) / 2 - 1 : key.Right - 1;
        const Ink ink = InkIn(key, key.Left + 2, Top(key) + 1, right, Bottom(key) - 1);
        EXPECT_GT(ink.Exact(Legend(key.KeyLook)), 0) << "legend in " << Hex(Legend(key.KeyLook));
        if (key.KeyLook != Modifier) {
            EXPECT_EQ(ink.Exact(kBlue), 0);
        }
        EXPECT_EQ(ink.Exact(kGreen), 0);
    }
}

TEST_F(KeyboardPictureTest, SpaceBarCarriesItsLegendInTheLowerHalf) {
    const Key space{4, 182, 426, ' ', Character};
    const Ink upper = InkIn(space, 183, Top(space) + 1, 425, Top(space) + 19);
    const Ink lower = InkIn(space, 183, Top(space) + 20, 425, Bottom(space) - 1);
    EXPECT_EQ(upper.Pixels, 0);
    EXPECT_GT(lower.Exact(kBlue), 20);
    // Centred: the ink is balanced about the key's middle.
    int leftmost = 600, rightmost = 0;
    for (int y = Top(space) + 20; y < Bottom(space); ++y)
        for (int x = 183; x < 426; ++x)
            if (At(x, y) != At(183, y)) leftmost = std::min(leftmost, x), rightmost = std::max(rightmost, x);
    EXPECT_LE(std::abs((leftmost - 182) - (426 - rightmost)), 2);
}

}  // namespace
}  // namespace marksmith
