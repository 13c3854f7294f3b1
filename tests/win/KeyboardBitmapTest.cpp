// The hint's keyboard picture for a DPI, drawn with the system's glyphs and
// read back pixel by pixel: its size, that it is drawn and not stretched, its
// borders, its characters in their corners, and KbdImg itself at 96 DPI.
// With MARKSMITH_PICTURES set to a folder, each picture drawn is also saved
// there as a .bmp file, to be looked at.
#include "core/Bitmap8.h"
#include "core/CharTable.h"
#include "core/KeyboardDrawing.h"
#include "core/KeyboardPicture.h"
#include "crib/KeyboardBitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace marksmith::crib {
namespace {

struct Picture {
    int Width = 0, Height = 0;
    std::vector<Rgb> Pixels;
    Rgb At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
    bool operator==(const Picture&) const = default;
};

// A bitmap's pixels as 32-bit colour, whatever its own format.
Picture Read(HBITMAP bitmap) {
    BITMAP info = {};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return {};
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = info.bmWidth;
    format.bmiHeader.biHeight = -info.bmHeight;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> bits(static_cast<size_t>(info.bmWidth) * info.bmHeight);
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, bitmap, 0, info.bmHeight, bits.data(), &format, DIB_RGB_COLORS);
    DeleteDC(dc);
    if (rows != info.bmHeight) return {};
    Picture picture{info.bmWidth, info.bmHeight, {}};
    for (DWORD pixel : bits)
        picture.Pixels.push_back({static_cast<std::uint8_t>(pixel >> 16),
                                  static_cast<std::uint8_t>(pixel >> 8), static_cast<std::uint8_t>(pixel)});
    return picture;
}

// Draws, reads and deletes the picture; saves it when asked to.
Picture Drawn(UINT dpi, const KeyboardContent* content = nullptr) {
    HBITMAP bitmap = content ? DrawKeyboardBitmap(dpi, *content) : DrawKeyboardBitmap(dpi);
    Picture picture = Read(bitmap);
    if (bitmap) DeleteObject(bitmap);
    if (const char* folder = std::getenv("MARKSMITH_PICTURES"); folder && picture.Width) {
        std::string file;
        auto put = [&](std::uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) file += static_cast<char>((value >> (8 * i)) & 0xFF);
        };
        const std::uint32_t size = 54 + static_cast<std::uint32_t>(picture.Pixels.size()) * 4;
        file += "BM";
        put(size, 4), put(0, 4), put(54, 4), put(40, 4), put(static_cast<std::uint32_t>(picture.Width), 4);
        put(static_cast<std::uint32_t>(-picture.Height), 4), put(1, 2), put(32, 2), put(0, 4),
            put(size - 54, 4);
        put(2835, 4), put(2835, 4), put(0, 4), put(0, 4);
        for (const Rgb& pixel : picture.Pixels) put(pixel.B | pixel.G << 8 | pixel.R << 16, 4);
        std::ofstream(
            std::string(folder) + "/keyboard-" + std::to_string(dpi) + (content ? "-content" : "") + ".bmp",
            std::ios::binary)
            << file;
    }
    return picture;
}

Picture CommittedKbdImg() {
    std::ifstream in(std::string("Z:") + MARKSMITH_KBDIMG, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    const std::optional<BmpInfo> info = DecodeBmp(content.str());
    if (!info) return {};
    Picture picture{info->Image.Width, info->Image.Height, {}};
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x) picture.Pixels.push_back(info->Image.At(x, y));
    return picture;
}

// KbdImg brought to another size the two ways a bitmap is stretched.
Picture Bilinear(const Picture& from, int width, int height) {
    Picture out{width, height, {}};
    auto channel = [](std::uint8_t Rgb::*c, Rgb a, Rgb b, Rgb d, Rgb e, double fx, double fy) {
        const double top = a.*c + (b.*c - a.*c) * fx, bottom = d.*c + (e.*c - d.*c) * fx;
        return static_cast<std::uint8_t>(std::lround(top + (bottom - top) * fy));
    };
    for (int y = 0; y < height; ++y) {
        const double sy = std::clamp((y + 0.5) * from.Height / height - 0.5, 0.0, from.Height - 1.0);
        const int y0 = static_cast<int>(sy), y1 = std::min(y0 + 1, from.Height - 1);
        for (int x = 0; x < width; ++x) {
            const double sx = std::clamp((x + 0.5) * from.Width / width - 0.5, 0.0, from.Width - 1.0);
            const int x0 = static_cast<int>(sx), x1 = std::min(x0 + 1, from.Width - 1);
            const Rgb a = from.At(x0, y0), b = from.At(x1, y0), d = from.At(x0, y1), e = from.At(x1, y1);
            const double fx = sx - x0, fy = sy - y0;
            out.Pixels.push_back({channel(&Rgb::R, a, b, d, e, fx, fy), channel(&Rgb::G, a, b, d, e, fx, fy),
                                  channel(&Rgb::B, a, b, d, e, fx, fy)});
        }
    }
    return out;
}

Picture Nearest(const Picture& from, int width, int height) {
    Picture out{width, height, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.Pixels.push_back(from.At(x * from.Width / width, y * from.Height / height));
    return out;
}

// Sharpness: the sum of squared brightness steps between neighbours. A blur
// spreads each step over several pixels, which lowers it.
double GradientEnergy(const Picture& picture) {
    auto luma = [&](int x, int y) {
        const Rgb p = picture.At(x, y);
        return 0.299 * p.R + 0.587 * p.G + 0.114 * p.B;
    };
    double energy = 0;
    for (int y = 0; y + 1 < picture.Height; ++y)
        for (int x = 0; x + 1 < picture.Width; ++x) {
            const double dx = luma(x + 1, y) - luma(x, y), dy = luma(x, y + 1) - luma(x, y);
            energy += dx * dx + dy * dy;
        }
    return energy;
}

// Pixels of colours the other picture lacks: copying pixels, whatever the
// phase of its grid, brings none.
int NewColours(const Picture& picture, const Picture& from) {
    std::vector<std::uint32_t> known;
    for (const Rgb& p : from.Pixels) known.push_back(p.R << 16 | p.G << 8 | p.B);
    std::sort(known.begin(), known.end());
    int count = 0;
    for (const Rgb& p : picture.Pixels)
        count += !std::binary_search(known.begin(), known.end(), std::uint32_t{p.R} << 16 | p.G << 8 | p.B);
    return count;
}

int Differing(const Picture& a, const Picture& b) {
    int count = 0;
    for (size_t i = 0; i < a.Pixels.size() && i < b.Pixels.size(); ++i) count += a.Pixels[i] != b.Pixels[i];
    return count;
}

TEST(KeyboardBitmap, At96DpiIsTheEmbeddedKbdImg) {
    const Picture committed = CommittedKbdImg();
    ASSERT_EQ(committed.Width, 593);
    ASSERT_EQ(committed.Height, 208);
    for (UINT dpi : {96u, 95u, 0u}) {
        const Picture drawn = Drawn(dpi);
        ASSERT_EQ(drawn.Width, 593) << dpi;
        ASSERT_EQ(drawn.Height, 208) << dpi;
        EXPECT_EQ(Differing(drawn, committed), 0) << dpi;
    }
}

TEST(KeyboardBitmap, OtherContentIsDrawnAlsoAt96Dpi) {
    KeyboardContent content = DefaultKeyboardContent();
    content.Characters.insert(content.Characters.begin(),
                              {'G', U'\u00E6', U'\u0327'});  // æ, combining cedilla
    content.SpaceLegend = U"Espace";
    const Picture drawn = Drawn(96, &content);
    ASSERT_EQ(drawn.Width, 593);
    ASSERT_EQ(drawn.Height, 208);
    EXPECT_GT(Differing(drawn, CommittedKbdImg()), 0);
    // G: blue at the top right, green at the bottom right.
    const std::vector<PictureKey> keys = PictureKeys(content);
    const auto g =
        std::find_if(keys.begin(), keys.end(), [](const PictureKey& key) { return key.Name == 'G'; });
    ASSERT_NE(g, keys.end());
    int blueAbove = 0, greenBelow = 0;
    for (int y = g->Top() + 1; y < g->Bottom(); ++y)
        for (int x = (g->Left + g->Right) / 2; x < g->Right; ++x) {
            const Rgb p = drawn.At(x, y);
            if (y < g->Top() + kRowHeight / 2)
                blueAbove += p.B > p.R + 60;
            else
                greenBelow += p.G > p.R + 60 && p.G > p.B + 40;
        }
    EXPECT_GT(blueAbove, 5);
    EXPECT_GT(greenBelow, 5);
}

TEST(KeyboardBitmap, MulDivIsTheScale) {
    for (int dpi : {96, 120, 144, 168, 192, 240, 288, 480})
        for (int x = -700; x <= 700; ++x)
            ASSERT_EQ(ScaleBy(x, dpi), MulDiv(x, dpi, 96)) << x << " at " << dpi;
}

class KeyboardBitmapAt : public ::testing::TestWithParam<UINT> {
protected:
    static void SetUpTestSuite() {
        kbdImg_ = new Picture(CommittedKbdImg());
        drawn_ = new std::vector<std::pair<UINT, Picture>>;
    }
    static void TearDownTestSuite() {
        delete kbdImg_;
        delete drawn_;
    }
    UINT Dpi() const { return GetParam(); }
    PictureScale Scale() const { return PictureScale(static_cast<int>(Dpi())); }
    // Each DPI drawn once for the suite.
    const Picture& Drawing() const {
        for (const auto& [dpi, picture] : *drawn_)
            if (dpi == Dpi()) return picture;
        drawn_->push_back({Dpi(), Drawn(Dpi())});
        return drawn_->back().second;
    }
    Rgb At(int x, int y) const { return Drawing().At(x, y); }

    static Picture* kbdImg_;
    static std::vector<std::pair<UINT, Picture>>* drawn_;
};
Picture* KeyboardBitmapAt::kbdImg_ = nullptr;
std::vector<std::pair<UINT, Picture>>* KeyboardBitmapAt::drawn_ = nullptr;

TEST_P(KeyboardBitmapAt, IsA32BitDibOfTheScaledSize) {
    HBITMAP bitmap = DrawKeyboardBitmap(Dpi());
    ASSERT_NE(bitmap, nullptr);
    DIBSECTION dib = {};
    ASSERT_EQ(GetObjectW(bitmap, sizeof dib, &dib), static_cast<int>(sizeof dib)) << "a DIB section";
    EXPECT_EQ(dib.dsBm.bmWidth, MulDiv(593, static_cast<int>(Dpi()), 96));
    EXPECT_EQ(dib.dsBm.bmHeight, MulDiv(208, static_cast<int>(Dpi()), 96));
    EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
    // Opaque, for whatever takes the fourth byte as alpha.
    const auto* bits = static_cast<const DWORD*>(dib.dsBm.bmBits);
    int transparent = 0;
    for (int i = 0; i < dib.dsBm.bmWidth * dib.dsBm.bmHeight; ++i) transparent += (bits[i] >> 24) != 0xFF;
    EXPECT_EQ(transparent, 0);
    DeleteObject(bitmap);
}

TEST_P(KeyboardBitmapAt, IsDrawnForTheDpiNotStretched) {
    const Picture& drawn = Drawing();
    ASSERT_EQ(drawn.Width, Scale().Width());
    const Picture bilinear = Bilinear(*kbdImg_, drawn.Width, drawn.Height);
    const Picture nearest = Nearest(*kbdImg_, drawn.Width, drawn.Height);
    // Measured here: 2.5 to 3.6 times the bilinear stretch's energy and as
    // much as the copied pixels' (Wine's HALFTONE stretch has half of it); a
    // fifth to a third of the pixels differ from the copied ones, and a tenth
    // to a fifth have colours KbdImg lacks.
    const double energy = GradientEnergy(drawn);
    EXPECT_GT(energy, GradientEnergy(bilinear) * 1.5) << "sharper than KbdImg stretched by a bilinear filter";
    EXPECT_GT(energy, GradientEnergy(nearest) * 0.8)
        << "as sharp as KbdImg's pixels copied: no smoothing stretch";
    EXPECT_GT(Differing(drawn, nearest), static_cast<int>(drawn.Pixels.size() / 20))
        << "not KbdImg's pixels copied";
    EXPECT_GT(NewColours(drawn, *kbdImg_), static_cast<int>(drawn.Pixels.size() / 20))
        << "colours of its own, not KbdImg's pixels copied in any grid";
}

TEST_P(KeyboardBitmapAt, EveryKeyBorderHasOneWidthAllRound) {
    const int line = Scale().Line();
    for (const PictureKey& key : PictureKeys()) {
        SCOPED_TRACE(::testing::Message() << "row " << key.Row << " x " << key.Left << " at " << Dpi());
        const PixelBox box = ScaledKeyBox(key, Scale());
        const Rgb border = BorderColour(key.Look);
        // Per side: the border colour for `line` pixels, and neither just
        // outside nor just inside.
        int wrong = 0;
        for (int y = box.Top + line; y < box.Bottom - line; ++y) {
            for (int i = 0; i < line; ++i)
                wrong += (At(box.Left + i, y) != border) + (At(box.Right - 1 - i, y) != border);
            wrong += (At(box.Left - 1, y) == border) + (At(box.Left + line, y) == border);
            wrong += (At(box.Right, y) == border) + (At(box.Right - 1 - line, y) == border);
        }
        for (int x = box.Left + line; x < box.Right - line; ++x) {
            for (int i = 0; i < line; ++i)
                wrong += (At(x, box.Top + i) != border) + (At(x, box.Bottom - 1 - i) != border);
            wrong += (At(x, box.Top - 1) == border) + (At(x, box.Top + line) == border);
            wrong += (At(x, box.Bottom) == border) + (At(x, box.Bottom - 1 - line) == border);
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_P(KeyboardBitmapAt, CharactersAreDrawnInTheirCornersMarksInGreen) {
    const PictureScale s = Scale();
    const int line = s.Line();
    for (const PictureKey& key : PictureKeys()) {
        if (key.Name == 0 || key.Name == ' ') continue;
        const PixelBox box = ScaledKeyBox(key, s);
        const int face = box.Left + line;  // the face column beside the border carries nothing
        const int middle = s(key.Top() + kRowHeight / 2);
        for (bool shift : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << "key '" << key.Name << "' " << (shift ? "top" : "bottom") << " at " << Dpi());
            int ink = 0, blue = 0, green = 0;
            for (int y = shift ? box.Top + line : middle; y < (shift ? middle : box.Bottom - line); ++y)
                for (int x = s((key.Left + key.Right) / 2); x < box.Right - line; ++x) {
                    const Rgb p = At(x, y);
                    if (p == At(face, y)) continue;
                    ++ink;
                    blue += p.B > p.R + 60 && p.B > p.G + 20;
                    green += p.G > p.R + 60 && p.G > p.B + 40;
                }
            const CharRow* row = FindCharRow(key.Name, shift);
            if (!row) {
                EXPECT_EQ(ink, 0) << "a character the tables lack";
                continue;
            }
            const bool mark = IsCombiningMark(RowCharacter(*row));
            EXPECT_GT(mark ? green : blue, 1) << (mark ? "green" : "blue") << " ink";
            EXPECT_EQ(mark ? blue : green, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, KeyboardBitmapAt, ::testing::Values(120u, 144u, 192u),
                         [](const auto& info) { return std::to_string(info.param); });

TEST(KeyboardBitmap, AnyDpiGivesAPictureWithinTheScalesWindowsHas) {
    for (auto [dpi, width] : {std::pair{481u, 2965}, std::pair{0xFFFFFFFFu, 2965}, std::pair{97u, 599}}) {
        HBITMAP bitmap = DrawKeyboardBitmap(dpi);
        BITMAP info = {};
        ASSERT_NE(bitmap, nullptr) << dpi;
        GetObjectW(bitmap, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, width) << dpi;
        DeleteObject(bitmap);
    }
}

TEST(GdiGlyphRasteriser, GlyphsSitOnTheBaselineAtTheirSize) {
    GdiGlyphRasteriser glyphs;
    const RasterisedText h = glyphs.Rasterise(U"H", 40, false);
    ASSERT_EQ(h.Pieces.size(), 1u);
    const CoveragePiece& piece = h.Pieces[0];
    EXPECT_GE(-piece.Top, 40 * 6 / 10) << "a capital's height";
    EXPECT_LE(-piece.Top, 40 * 8 / 10);
    EXPECT_LE(std::abs(piece.Top + piece.Height), 1) << "on the baseline";
    EXPECT_GE(piece.Left, 0);
    EXPECT_GT(h.Advance, piece.Left + piece.Width - 2);
    EXPECT_EQ(*std::max_element(piece.Coverage.begin(), piece.Coverage.end()), 255) << "solid stems";
    EXPECT_GT(
        std::count_if(piece.Coverage.begin(), piece.Coverage.end(), [](int c) { return c > 0 && c < 255; }),
        0)
        << "anti-aliased edges";

    const RasterisedText hh = glyphs.Rasterise(U"H H", 40, false);
    ASSERT_EQ(hh.Pieces.size(), 2u) << "a space has no ink";
    EXPECT_GT(hh.Advance, 2 * h.Advance);
    EXPECT_EQ(hh.Pieces[1].Coverage, piece.Coverage);
    EXPECT_GT(hh.Pieces[1].Left, piece.Left + h.Advance);

    auto ink = [](const RasterisedText& text) {
        long sum = 0;
        for (const CoveragePiece& p : text.Pieces)
            for (int c : p.Coverage) sum += c;
        return sum;
    };
    EXPECT_GT(ink(glyphs.Rasterise(U"H", 40, true)), ink(h) * 11 / 10) << "bold";
}

TEST(GdiGlyphRasteriser, CharactersAboveTheBasicPlaneAreDrawn) {
    GdiGlyphRasteriser glyphs;
    const RasterisedText doubleStruck = glyphs.Rasterise(U"\U0001D538", 40, false);  // 𝔸
    const RasterisedText unassigned = glyphs.Rasterise(U"\U0010FFFD", 40, false);
    ASSERT_EQ(doubleStruck.Pieces.size(), 1u);
    EXPECT_GT(doubleStruck.Advance, 0);
    EXPECT_TRUE(unassigned.Pieces.empty() || unassigned.Pieces[0].Coverage != doubleStruck.Pieces[0].Coverage)
        << "not a missing glyph's box";
}

TEST(GdiGlyphRasteriser, NonsenseGivesNothingOrAReplacement) {
    GdiGlyphRasteriser glyphs;
    for (int size : {0, -3, 1001, INT_MIN})
        EXPECT_TRUE(glyphs.Rasterise(U"H", size, false).Pieces.empty()) << size;
    EXPECT_TRUE(glyphs.Rasterise(U"", 20, false).Pieces.empty());
    EXPECT_LE(glyphs.Rasterise(U"H", 1, false).Pieces.size(), 1u);
    const std::u32string surrogates{char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}};
    EXPECT_EQ(glyphs.Rasterise(surrogates, 20, false).Advance,
              glyphs.Rasterise(U"\uFFFD\uFFFD\uFFFD", 20, false).Advance);
    const RasterisedText longText = glyphs.Rasterise(std::u32string(5000, U'i'), 10, false);
    EXPECT_EQ(longText.Pieces.size(), 1024u) << "cut after 1,024 characters";
}

}  // namespace
}  // namespace marksmith::crib
