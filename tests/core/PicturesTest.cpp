// Checks the committed tray pictures, program icon and About logos: their
// file formats, and what each picture must show, read from the files alone.
#include "core/Bitmap8.h"
#include "core/LogoPicture.h"
#include "tests/core/KeyboardLook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace marksmith {
namespace {

#ifdef _WIN32
// ReadFile puts this in front of each path it is given, so on Windows the files are looked up on
// drive Z:, and elsewhere at the path as it stands.
const std::string kRoot = "Z:";
#else
const std::string kRoot;
#endif

// Reports no error itself: a file that cannot be opened gives an empty string, and the callers
// notice it when decoding or a size check fails. Binary mode matters on Windows, where text mode
// would alter line-end bytes inside the pictures.
std::string ReadFile(const std::string& path) {
    std::ifstream in(kRoot + path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

// Starts at the last byte, the most significant, and shifts each earlier one in below it: 20 00 00
// 00 gives 32. The cast keeps bytes from 0x80 up from being sign-extended. The index is not
// checked, so callers must first know that the data are long enough; bytes may be at most 4.
std::uint32_t Le(const std::string& data, size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(data[at + i]);
    return value;
}
// The counterpart of Le for PNG fields, which store the most significant byte first: 00 00 00 0D
// gives 13. The range is the caller's duty here too.
std::uint32_t Be32(const std::string& data, size_t at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<std::uint8_t>(data[at + i]);
    return value;
}

// Transparency in the tray strip is an exact match with this colour, as a 24-bit bitmap has no
// alpha to carry it.
constexpr Rgb kMagenta{0xFF, 0x00, 0xFF};
constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};

using testing::IsBlue;
// Blue in hue, however light: the logo's key faces are a blue-tinted white.
bool IsBluish(Rgb c) { return c.B >= c.R + 10 && c.B >= c.G; }
bool IsGrey(Rgb c) { return c.R == c.G && c.G == c.B; }
// The weights add up to 1000, so black gives 0 and white exactly 255; the division rounds down.
int Luminance(Rgb c) { return (c.R * 299 + c.G * 587 + c.B * 114) / 1000; }

// ---- The tray strip: two 16 × 16 pictures, magenta where transparent ----

class TrayPictures : public ::testing::Test {
protected:
    // Runs once for the whole suite, so the file is read and decoded a single time. The tests
    // share the result and must only read it.
    static void SetUpTestSuite() {
        file_ = new std::string(ReadFile(MARKSMITH_TRAY_ICONS));
        strip_ = new std::optional<RgbaImage>(DecodeBmp24(*file_));
    }
    static void TearDownTestSuite() { delete strip_, delete file_; }
    // A fatal failure here keeps the test body from running, so the tests and At may dereference
    // the optional without asking again.
    void SetUp() override {
        ASSERT_TRUE(strip_->has_value()) << "not a 24-bit bitmap: " << MARKSMITH_TRAY_ICONS;
    }

    // Pixel (x, y) of picture 0 or 1.
    static Rgb At(int picture, int x, int y) {
        // Picture 1 starts at column 16 of the strip, so its pixel (3, y) is strip column 19.
        const Rgba& p = (*strip_)->At(picture * 16 + x, y);
        return {p.R, p.G, p.B};
    }
    static bool Opaque(int picture, int x, int y) { return At(picture, x, y) != kMagenta; }

    static std::string* file_;
    static std::optional<RgbaImage>* strip_;
};
std::string* TrayPictures::file_ = nullptr;
std::optional<RgbaImage>* TrayPictures::strip_ = nullptr;

TEST_F(TrayPictures, AreAStripOfTwo16PixelPicturesIn24BitUncompressedBmp) {
    // These come from the raw header, since the decoded image no longer tells how the file stored
    // it. The offsets count from the start of the file, whose first 14 bytes are the file header.
    EXPECT_EQ(Le(*file_, 18, 4), 32u);
    // A top-down bitmap stores a negative height; -16 would be read here as 0xFFFFFFF0 and fail.
    EXPECT_EQ(Le(*file_, 22, 4), 16u) << "positive height: bottom-up rows";
    EXPECT_EQ(Le(*file_, 28, 2), 24u);
    EXPECT_EQ(Le(*file_, 30, 4), 0u) << "uncompressed";
}

TEST_F(TrayPictures, KeepRowsAboveAndBelowTheKeyboardTransparent) {
    for (int picture : {0, 1})
        for (int y : {0, 1, 2, 3, 13, 14, 15})
            for (int x = 0; x < 16; ++x)
                EXPECT_FALSE(Opaque(picture, x, y)) << picture << ": " << x << "," << y;
}

TEST_F(TrayPictures, BodySpansTheFullWidthOfRowsFourToTwelve) {
    for (int picture : {0, 1})
        for (int y = 4; y <= 12; ++y) {
            SCOPED_TRACE(::testing::Message() << "picture " << picture << " row " << y);
            // Start values for an empty row: if no pixel is opaque, 16 and -1 remain and both
            // limits below fail, while the loop looking for holes does not run.
            int first = 16, last = -1;
            for (int x = 0; x < 16; ++x)
                if (Opaque(picture, x, y)) first = std::min(first, x), last = std::max(last, x);
            // Only the outline's corner pixels may be cut off.
            const bool edgeRow = y == 4 || y == 12;
            // Rows 4 and 12 may lack one pixel at either end, so they reach at least from column 1
            // to 14; the rows between must run from 0 to 15.
            EXPECT_LE(first, edgeRow ? 1 : 0);
            EXPECT_GE(last, edgeRow ? 14 : 15);
            for (int x = first; x <= last; ++x) EXPECT_TRUE(Opaque(picture, x, y)) << "a hole at " << x;
        }
}

TEST_F(TrayPictures, HoldNoMagentaLikeColourButTheMaskItself) {
    for (int picture : {0, 1})
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const Rgb c = At(picture, x, y);
                if (c == kMagenta) continue;
                // Red and blue both more than 96 above green is a magenta tint: (200, 90, 200)
                // fails with 110 twice. Such a near miss would count as opaque, because only the
                // exact mask colour is transparent.
                EXPECT_FALSE(c.R - c.G > 96 && c.B - c.G > 96) << picture << ": " << x << "," << y;
            }
}

TEST_F(TrayPictures, TypingOnIsABlueBodyWithWhiteMarksInThreeRows) {
    // The two vectors are filled together: longestRun[i] belongs to the row markRows[i]. Rows
    // without white enter neither.
    std::vector<int> markRows;
    std::vector<int> longestRun;
    for (int y = 0; y < 16; ++y) {
        int run = 0, longest = 0;
        for (int x = 0; x < 16; ++x) {
            const Rgb c = At(0, x, y);
            if (c == kWhite) {
                // The run grows with each white pixel and starts again at 0 after any other. White
                // at columns 3, 4 and 6 gives runs of 2 and 1, so the longest is 2.
                longest = std::max(longest, ++run);
                EXPECT_TRUE(x > 0 && x < 15 && y > 4 && y < 12)
                    << "a mark on the outline at " << x << "," << y;
            } else {
                run = 0;
                if (c != kMagenta) {
                    EXPECT_TRUE(IsBlue(c)) << x << "," << y;
                }
            }
        }
        if (longest) markRows.push_back(y), longestRun.push_back(longest);
    }
    // Fatal, because the checks below index rows 0 to 2.
    ASSERT_EQ(markRows.size(), 3u);
    // The extra 1 demands at least one row without white in between: marks in rows 6 and 8 pass,
    // in 6 and 7 they fail.
    EXPECT_GT(markRows[1], markRows[0] + 1) << "a gap between rows of marks";
    EXPECT_GT(markRows[2], markRows[1] + 1);
    EXPECT_GE(longestRun[2], 5) << "the lowest row holds a long space bar";
    EXPECT_GT(longestRun[2], std::max(longestRun[0], longestRun[1]));
}

TEST_F(TrayPictures, TypingOffIsTheSameKeyboardInGreysWithLightGreyMarks) {
    // A set keeps equal greys once, so a size of 1 proves that all marks share one grey.
    std::set<std::uint8_t> markGreys;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            SCOPED_TRACE(::testing::Message() << x << "," << y);
            EXPECT_EQ(Opaque(1, x, y), Opaque(0, x, y)) << "the same outline";
            // Transparent pixels must be left out before the grey test, as magenta is not grey.
            if (!Opaque(1, x, y)) continue;
            const Rgb c = At(1, x, y);
            EXPECT_TRUE(IsGrey(c));
            // Picture 0 tells where the marks are. Red alone can stand for the colour, since the
            // line above expects all three channels to be equal.
            if (At(0, x, y) == kWhite) markGreys.insert(c.R);
        }
    ASSERT_EQ(markGreys.size(), 1u) << "marks in one grey, where picture 0 has its white ones";
    EXPECT_GE(*markGreys.begin(), 0xC0);
    EXPECT_LT(*markGreys.begin(), 0xFF);
    // A second pass is needed because the grey of the marks is known only after the first has seen
    // every pixel. Everything else in the body must be darker than it.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (Opaque(1, x, y) && At(0, x, y) != kWhite) {
                EXPECT_LT(At(1, x, y).R, *markGreys.begin()) << x << "," << y;
            }
}

TEST_F(TrayPictures, BodiesAreShadedFromLightAtTheTopToDarkAtTheBottom) {
    for (int picture : {0, 1}) {
        SCOPED_TRACE(::testing::Message() << "picture " << picture);
        // Inside the outline, leaving out the marks (white in picture 0).
        std::vector<int> rowLight;
        for (int y = 5; y <= 11; ++y) {
            int sum = 0, count = 0;
            // Picture 0 is asked for the marks in both rounds, since those of picture 1 are grey
            // and could not be told from the body by being white.
            for (int x = 1; x <= 14; ++x)
                if (At(0, x, y) != kWhite) sum += Luminance(At(picture, x, y)), ++count;
            // Guards the division below; a row made up of marks alone fails here.
            ASSERT_GT(count, 0);
            rowLight.push_back(sum / count);
        }
        // Neighbouring rows may be equally light, but none may be lighter than the one above. The
        // check after the loop rules out a flat body by asking for a drop of more than 30 overall.
        // Index i stands for row i + 5.
        for (size_t i = 1; i < rowLight.size(); ++i)
            EXPECT_LE(rowLight[i], rowLight[i - 1]) << "row " << i + 5;
        EXPECT_GT(rowLight.front() - rowLight.back(), 30);
    }
}

// ---- The program icon ----

struct IconEntry {
    // Width and Height hold real pixel counts, with the stored 0 already turned into 256 by Entry.
    // Offset counts from the start of the icon file.
    int Width, Height, Planes, BitCount;
    std::uint32_t Bytes, Offset;
};

class ProgramIcon : public ::testing::Test {
protected:
    static void SetUpTestSuite() { file_ = new std::string(ReadFile(MARKSMITH_ICON)); }
    static void TearDownTestSuite() { delete file_; }
    // The order matters, as Le does not check its range: first the 6-byte header must be there,
    // then the count in it must be 5, and only then is room for five entries of 16 bytes asked
    // for, 86 bytes in all. After this, Entry can read any of them.
    void SetUp() override {
        ASSERT_GE(file_->size(), 6u) << "cannot read " << MARKSMITH_ICON;
        ASSERT_EQ(Le(*file_, 4, 2), 5u);
        ASSERT_GE(file_->size(), 6u + 5 * 16);
    }

    static IconEntry Entry(int i) {
        const size_t at = 6 + static_cast<size_t>(i) * 16;
        auto side = [&](size_t offset) {
            // The side is stored in one byte, which cannot hold 256; a 0 stands for it.
            return Le(*file_, at + offset, 1) ? int(Le(*file_, at + offset, 1)) : 256;
        };
        return {side(0),
                side(1),
                int(Le(*file_, at + 4, 2)),
                int(Le(*file_, at + 6, 2)),
                Le(*file_, at + 8, 4),
                Le(*file_, at + 12, 4)};
    }
    // An entry that runs past the end of the file comes back shortened, and substr throws if its
    // offset lies beyond the end.
    static std::string Data(int i) { return file_->substr(Entry(i).Offset, Entry(i).Bytes); }

    // The pixels of a DIB entry, top-down; throws (a failure) if the entry is short.
    static RgbaImage Pixels(int i) {
        const std::string dib = Data(i);
        // The width serves for both sides, so this works for square entries only.
        const int size = Entry(i).Width;
        RgbaImage image(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // The pixels follow a 40-byte header, four bytes each, with the bottom row first.
                // In the 16-pixel entry the top left pixel is therefore at 40 + 15 * 16 * 4 =
                // 1000.
                const size_t at = 40 + (static_cast<size_t>(size - 1 - y) * size + x) * 4;
                auto byte = [&](size_t k) { return static_cast<std::uint8_t>(dib.at(at + k)); };
                // The file stores blue, green, red, alpha; the image takes red first.
                image.At(x, y) = {byte(2), byte(1), byte(0), byte(3)};
            }
        return image;
    }

    static std::string* file_;
};
std::string* ProgramIcon::file_ = nullptr;

// In the order of the icon's directory, so an index here is also an entry number for Entry, Data
// and Pixels.
constexpr int kIconSizes[] = {16, 24, 32, 48, 256};
// The first entries are DIBs, the rest PNGs (each program carries them all).
constexpr int kDibEntries = 2;

TEST_F(ProgramIcon, ListsFiveSizesWhoseDataLieInTheFileWithoutOverlap) {
    EXPECT_EQ(Le(*file_, 0, 2), 0u);
    EXPECT_EQ(Le(*file_, 2, 2), 1u) << "an icon, not a cursor";
    // The first byte not yet taken, at the start the one after the directory. Each entry must
    // begin there or later, which rules out overlap and also requires the data to be in directory
    // order.
    std::uint32_t end = 6 + 5 * 16;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(::testing::Message() << "entry " << i);
        const IconEntry entry = Entry(i);
        EXPECT_EQ(entry.Width, kIconSizes[i]);
        EXPECT_EQ(entry.Height, kIconSizes[i]);
        EXPECT_EQ(entry.Planes, 1);
        EXPECT_EQ(entry.BitCount, 32);
        EXPECT_GE(entry.Offset, end);
        // Widened before the addition, so that with a 64-bit size_t a huge offset plus length
        // cannot wrap round to a small sum and pass.
        EXPECT_LE(static_cast<size_t>(entry.Offset) + entry.Bytes, file_->size());
        end = entry.Offset + entry.Bytes;
    }
    // The last entry must end with the file, so no stray bytes follow it.
    EXPECT_EQ(end, file_->size());
    EXPECT_LT(file_->size(), 10u * 1024) << "the larger sizes compressed";
}

TEST_F(ProgramIcon, SmallestSizesAre32BitDibsWhoseAndMaskCoversTheTransparentPixels) {
    for (int i = 0; i < kDibEntries; ++i) {
        const int size = kIconSizes[i];
        SCOPED_TRACE(::testing::Message() << size << " px");
        const std::string dib = Data(i);
        // The mask has one bit per pixel, and its rows are padded to a multiple of 4 bytes. Both
        // 16 and 24 pixels give 4 bytes a row.
        const size_t maskStride = static_cast<size_t>((size + 31) / 32 * 4);
        // The exact length, 1128 bytes for 16 pixels and 2440 for 24, is asserted first because
        // the header and mask reads below do not check their range.
        ASSERT_EQ(dib.size(), 40 + static_cast<size_t>(size) * size * 4 + maskStride * size);
        EXPECT_EQ(Le(dib, 0, 4), 40u);
        EXPECT_EQ(Le(dib, 4, 4), static_cast<std::uint32_t>(size));
        EXPECT_EQ(Le(dib, 8, 4), static_cast<std::uint32_t>(2 * size)) << "the picture and its mask";
        EXPECT_EQ(Le(dib, 12, 2), 1u);
        EXPECT_EQ(Le(dib, 14, 2), 32u);
        EXPECT_EQ(Le(dib, 16, 4), 0u);
        const RgbaImage image = Pixels(i);
        const size_t maskAt = 40 + static_cast<size_t>(size) * size * 4;
        int wrong = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // Mask rows run from the bottom up like the pixels, and the leftmost pixel is the
                // highest bit of its byte: x = 10 is bit 0x20 of the second byte.
                const auto byte =
                    static_cast<std::uint8_t>(dib[maskAt + (size - 1 - y) * maskStride + x / 8]);
                // A set bit must go with alpha 0 and a clear one with any other alpha, so partly
                // transparent pixels count as covered by the picture. Counting gives one failure
                // per size instead of one per pixel.
                wrong += bool(byte & (0x80 >> (x % 8))) != (image.At(x, y).A == 0);
            }
        EXPECT_EQ(wrong, 0) << "mask bits that disagree with alpha";
    }
}

// A CRC-32 as PNG defines it, bit by bit.
std::uint32_t Crc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (char ch : data) {
        crc ^= static_cast<std::uint8_t>(ch);
        // The bit shifted out at the low end decides whether the polynomial is mixed in; it is
        // written in reversed bit order to suit the right shift.
        for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
    }
    return ~crc;
}

TEST_F(ProgramIcon, LargerSizesAreWellFormedRgbaPngs) {
    for (int i = kDibEntries; i < 5; ++i) {
        const auto size = static_cast<std::uint32_t>(kIconSizes[i]);
        SCOPED_TRACE(::testing::Message() << size << " px");
        const std::string png = Data(i);
        // The 8-byte signature plus the whole first chunk: 4 bytes of length, 4 of type, 13 of
        // data and 4 of checksum. This covers the fixed offsets read below.
        ASSERT_GE(png.size(), 8u + 25);
        ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(png.substr(12, 4), "IHDR");
        EXPECT_EQ(Be32(png, 8), 13u);
        EXPECT_EQ(Be32(png, 16), size);
        EXPECT_EQ(Be32(png, 20), size);
        EXPECT_EQ(png[24], 8) << "bits per sample";
        EXPECT_EQ(png[25], 6) << "RGBA";
        std::vector<std::string> types;
        size_t at = 8;
        // A chunk takes 12 bytes besides its data. The loop ends when fewer remain, and the
        // comparison of at with the size afterwards catches any leftover bytes.
        while (at + 12 <= png.size()) {
            const std::uint32_t length = Be32(png, at);
            // Must come before the checksum is read, as Be32 would otherwise index past the end.
            ASSERT_LE(at + 12 + length, png.size()) << "a chunk runs past the entry";
            types.push_back(png.substr(at + 4, 4));
            // The checksum covers the type and the data but not the length field, hence the start
            // at + 4 and the 4 extra bytes.
            EXPECT_EQ(Crc32(png.substr(at + 4, 4 + length)), Be32(png, at + 8 + length)) << types.back();
            at += 12 + length;
        }
        EXPECT_EQ(at, png.size());
        ASSERT_FALSE(types.empty());
        EXPECT_EQ(types.back(), "IEND");
        EXPECT_NE(std::find(types.begin(), types.end(), "IDAT"), types.end());
    }
}

// The PNG sizes are checked as Windows decodes them, in the Windows tests.
TEST_F(ProgramIcon, EachDibSizeShowsAKeyboardDesignedForIt) {
    int previousRows = 0;
    for (int i = 0; i < kDibEntries; ++i) {
        const int size = kIconSizes[i];
        SCOPED_TRACE(::testing::Message() << size << " px");
        const int rows = testing::ExpectKeyboardDesignedFor(Pixels(i), size);
        // Starting from 0, the first size needs only the minimum of 3 rows, and the next must at
        // least match what the first one showed.
        EXPECT_GE(rows, std::max(3, previousRows)) << "rows of keys never fewer than at a smaller size";
        previousRows = rows;
    }
    // After the loop this holds the count of the last DIB, the 24-pixel one.
    EXPECT_GE(previousRows, 4);
}

TEST_F(ProgramIcon, Its16PixelPictureIsTheTypingOnTrayPicture) {
    // Decoded anew, as the strip of the TrayPictures fixture does not belong to this one.
    const auto strip = DecodeBmp24(ReadFile(MARKSMITH_TRAY_ICONS));
    ASSERT_TRUE(strip);
    const RgbaImage icon = Pixels(0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const Rgba& tray = strip->At(x, y);
            const Rgba& p = icon.At(x, y);
            // Strip columns 0 to 15 are picture 0. Where it is transparent only the icon's alpha
            // counts; the colour beneath is left free.
            if (Rgb{tray.R, tray.G, tray.B} == kMagenta) {
                EXPECT_EQ(p.A, 0) << x << "," << y;
            } else {
                EXPECT_EQ(p, tray) << x << "," << y;
            }
        }
}

// ---- The About logo, at 100, 150 and 200 % ----

// Each logo and the figures of its design, written out here: the 100 % ones
// scaled, the keyboard centred (an odd pixel to spare right and below).
struct LogoFile {
    const char* Path;
    // In percent.
    int Scale;
    int Width, Height;
    int KeyWidth, KeyHeight, Gap;
    // The body pixels before the first key. At 150 % seven keys and their gaps take 7 * 21 - 3 =
    // 144 of 147 columns, which leaves 1 on the left and 2 on the right.
    int KeysLeft, KeysTop;
    int Side;  // rows of a key's side below its face
};
constexpr LogoFile kLogos[] = {
    {MARKSMITH_LOGO, 100, 98, 48, 12, 14, 2, 1, 1, 1},
    {MARKSMITH_LOGO150, 150, 147, 72, 18, 21, 3, 1, 1, 2},
    {MARKSMITH_LOGO200, 200, 196, 96, 24, 28, 4, 2, 2, 2},
};

// Empty if the file cannot be read or decoded. Only the picture is kept; the test of the file
// format calls DecodeBmp itself, as it also needs the depth and compression.
std::optional<Bitmap8> ReadLogo(const LogoFile& logo) {
    const auto info = DecodeBmp(ReadFile(logo.Path));
    if (!info) return std::nullopt;
    return info->Image;
}

TEST(AboutLogo, EachScaleIsItsSizeIn16ColoursUncompressed) {
    for (const LogoFile& logo : kLogos) {
        SCOPED_TRACE(logo.Path);
        const auto info = DecodeBmp(ReadFile(logo.Path));
        ASSERT_TRUE(info) << "cannot read it";
        EXPECT_EQ(info->Image.Width, logo.Width);
        EXPECT_EQ(info->Image.Height, logo.Height);
        EXPECT_EQ(info->BitsPerPixel, 4);
        EXPECT_EQ(info->Compression, 0u);
        EXPECT_LE(info->Image.Palette.size(), 16u);
    }
}

TEST(AboutLogo, EachScaleIsABlueKeyboardWithSignsOnWhite) {
    for (const LogoFile& file : kLogos) {
        SCOPED_TRACE(file.Path);
        const auto logo = ReadLogo(file);
        // Checking the size first keeps the loops below, which run over the design's figures,
        // inside the picture.
        ASSERT_TRUE(logo && logo->Width == file.Width && logo->Height == file.Height);
        const int right = file.Width - 1, bottom = file.Height - 1;
        for (auto [x, y] : {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}})
            EXPECT_EQ(logo->At(x, y), kWhite) << x << "," << y;
        int ink = 0, blue = 0;
        std::set<std::uint32_t> blues;
        for (int y = 0; y < file.Height; ++y)
            for (int x = 0; x < file.Width; ++x) {
                const Rgb c = logo->At(x, y);
                if (c == kWhite) continue;
                ++ink;
                // The three channels are packed into one number so that the set counts distinct
                // colours.
                if (IsBluish(c)) ++blue, blues.insert((c.R << 16) | (c.G << 8) | c.B);
            }
        EXPECT_GT(ink, file.Width * file.Height / 2) << "the keyboard fills the logo";
        // In whole numbers: more than nine tenths of the pixels that are not white.
        EXPECT_GT(blue * 10, ink * 9) << "mostly blue";
        EXPECT_GE(blues.size(), 4u) << "in several shades";
        // Dark signs on the keys across the whole width, above the space bar row.
        const int pitch = file.KeyWidth + file.Gap, signRows = 2 * (file.KeyHeight + file.Gap);
        for (int band = 0; band < 7; ++band) {
            int dark = 0;
            for (int y = 0; y < signRows; ++y)
                for (int x = band * pitch; x < band * pitch + pitch; ++x)
                    dark += Luminance(logo->At(x, y)) < 80;
            // The limit grows with the area: more than 10 dark pixels at 100 %, 22.5 at 150 % and
            // 40 at 200 %. Multiplying both sides keeps the sum in whole numbers.
            EXPECT_GT(dark * 100 * 100, 10 * file.Scale * file.Scale) << "band " << band;
        }
    }
}

TEST(AboutLogo, EachScaleHasItsKeysWhereTheDesignScaledPutsThem) {
    using namespace logo_colours;
    for (const LogoFile& file : kLogos) {
        SCOPED_TRACE(file.Path);
        const auto logo = ReadLogo(file);
        ASSERT_TRUE(logo && logo->Width == file.Width && logo->Height == file.Height);
        // Left, top, right, bottom (inclusive) and whether a Ctrl key.
        struct Key {
            int Left, Top, Right, Bottom;
            bool Ctrl;
        };
        std::vector<Key> keys;
        // The distance from one key's edge to the same edge of the next, so a key ends at its
        // start plus its own size less 1.
        const int pitch = file.KeyWidth + file.Gap, rowPitch = file.KeyHeight + file.Gap;
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 7; ++column)
                keys.push_back({file.KeysLeft + column * pitch, file.KeysTop + row * rowPitch,
                                file.KeysLeft + column * pitch + file.KeyWidth - 1,
                                file.KeysTop + row * rowPitch + file.KeyHeight - 1, false});
        const int top = file.KeysTop + 2 * rowPitch, bottom = top + file.KeyHeight - 1;
        // A Ctrl key is as wide as two keys and the gap between them, and the middle key fills
        // what is left. At 100 % a Ctrl key is 26 wide, so the bottom row has keys in columns 1 to
        // 26, 29 to 68 and 71 to 96.
        const int keysRight = file.KeysLeft + 7 * pitch - file.Gap - 1, ctrl = 2 * file.KeyWidth + file.Gap;
        keys.push_back({file.KeysLeft, top, file.KeysLeft + ctrl - 1, bottom, true});
        keys.push_back({file.KeysLeft + ctrl + file.Gap, top, keysRight - ctrl - file.Gap, bottom, false});
        keys.push_back({keysRight - ctrl + 1, top, keysRight, bottom, true});
        for (const Key& key : keys) {
            SCOPED_TRACE(::testing::Message() << "key at " << key.Left << "," << key.Top);
            const Rgb face = key.Ctrl ? kModifierFace : kFace, side = key.Ctrl ? kModifierShade : kShade;
            // The side is taken off so that middleY halves the face alone: rows 1 to 14 with one
            // row of side give row 7. The probes below sit on the edges of a key, not at its
            // centre.
            const int middleX = (key.Left + key.Right) / 2, middleY = (key.Top + key.Bottom - file.Side) / 2;
            // The figures leave at least one body pixel around every key, also next to the border,
            // so these steps outside a key stay within the picture.
            EXPECT_EQ(logo->At(key.Left - 1, middleY), kBody) << "body left of the key";
            EXPECT_EQ(logo->At(key.Left, middleY), face);
            EXPECT_EQ(logo->At(key.Right, middleY), face);
            EXPECT_EQ(logo->At(key.Right + 1, middleY), kBody) << "body right of the key";
            EXPECT_EQ(logo->At(middleX, key.Top - 1), kBody) << "body above the key";
            EXPECT_EQ(logo->At(key.Left + file.Side, key.Top), face) << "beside the cut corner";
            // The side takes the lowest rows of the key: at 150 % the first key ends at row 21, so
            // rows 20 and 21 are side and row 19 is still face.
            for (int y = key.Bottom - file.Side + 1; y <= key.Bottom; ++y)
                EXPECT_EQ(logo->At(middleX, y), side) << "the key's side, row " << y;
            EXPECT_EQ(logo->At(middleX, key.Bottom - file.Side), face) << "the face above the side";
            EXPECT_EQ(logo->At(middleX, key.Bottom + 1), kBody) << "body below the key";
            // Cut corners show the body, unless they lie in its rounded corners, blended into white.
            const int radius = 4 * file.Scale / 100;
            auto inBodyCorner = [&](int x, int y) {
                return (x < radius || x >= file.Width - radius) && (y < radius || y >= file.Height - radius);
            };
            for (auto [x, y] : {std::pair{key.Left, key.Top}, {key.Right, key.Top}, {key.Left, key.Bottom},
                                {key.Right, key.Bottom}})
                if (!inBodyCorner(x, y)) {
                    EXPECT_EQ(logo->At(x, y), kBody) << "a cut corner at " << x << "," << y;
                }
        }
    }
}

// Drawn for their scale: a 150 or 200 % logo is no enlarged copy of the 100 %
// one, and its signs have grown with it.
TEST(AboutLogo, LargerScalesAreDrawnNotEnlarged) {
    const auto small = ReadLogo(kLogos[0]);
    ASSERT_TRUE(small);
    // Uses the same limit of 80 as the sign check above, so dark pixels mean the same in both.
    auto darkPixels = [](const Bitmap8& logo) {
        int dark = 0;
        for (int y = 0; y < logo.Height; ++y)
            for (int x = 0; x < logo.Width; ++x) dark += Luminance(logo.At(x, y)) < 80;
        return dark;
    };
    for (const LogoFile& file : {kLogos[1], kLogos[2]}) {
        SCOPED_TRACE(file.Path);
        const auto logo = ReadLogo(file);
        ASSERT_TRUE(logo && logo->Width == file.Width && logo->Height == file.Height);
        int differing = 0;
        for (int y = 0; y < file.Height; ++y)
            for (int x = 0; x < file.Width; ++x)
                differing += logo->At(x, y) != small->At(x * 100 / file.Scale, y * 100 / file.Scale);
        EXPECT_GT(differing * 10, file.Width * file.Height)
            << "more than a tenth unlike a pixel-copying stretch";
        // If the small logo had no dark pixels, this would be infinite or not a number, and the
        // upper limit below would fail.
        const double grown = double(darkPixels(*logo)) / darkPixels(*small);
        // How many times larger the area is: 2.25 at 150 %, so the ink may grow 1.35 to 3.6 times,
        // and 4 at 200 %, which allows 2.4 to 6.4 times.
        const double area = file.Scale * file.Scale / 1e4;
        EXPECT_GT(grown, area * 0.6) << "the ink of the signs grows with the area";
        EXPECT_LT(grown, area * 1.6);
    }
}

}  // namespace
}  // namespace marksmith
