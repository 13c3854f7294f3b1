// The keyboard picture drawn at other scales, with a stand-in rasteriser
// whose glyphs are solid blocks on the baseline, so every pixel of ink can be
// placed exactly: the scaled geometry (computed here on its own from the
// 96-DPI figures), one border width all round every key, the colours, where
// legends and characters go and at what size, the content as parameters, and
// nonsense from a rasteriser. At 96 DPI the committed KbdImg is the check
// (KeyboardPictureTest, KeyboardPictureIsUpToDate).
#include "core/CharTable.h"
#include "core/KeyboardDrawing.h"
#include "core/KeyboardPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace marksmith {
namespace {

constexpr Rgb kFrame{0x62, 0x62, 0x62}, kWhite{0xFF, 0xFF, 0xFF}, kFlat{0xCC, 0xC9, 0xBF};
constexpr Rgb kGradientTop{0xB6, 0xB1, 0xAA}, kMuted{0x88, 0x87, 0x84};
constexpr Rgb kBlue{0x1C, 0x45, 0x92}, kGreen{0x19, 0x89, 0x0A};

// MulDiv(x, dpi, 96) for the positive figures of the picture, written out here.
int Mul(int x, int dpi) {
    return (x * dpi + 48) / 96;
}
int LineOf(int dpi) {
    return std::max(1, (dpi + 48) / 96);
}

struct Call {
    std::u32string Text;
    int Size;
    bool Bold;
};

// Each character a solid block from the baseline up, one pixel right of the
// pen: 2/5 of the em wide, 7/10 of it high.
class BlockGlyphs : public GlyphRasteriser {
public:
    static int BlockWidth(int size) { return std::max(1, size * 2 / 5); }
    static int BlockHeight(int size) { return std::max(1, size * 7 / 10); }
    static int Advance(int size) { return BlockWidth(size) + 1 + std::max(1, size / 10); }

    RasterisedText Rasterise(std::u32string_view text, int size, bool bold) override {
        Calls.push_back({std::u32string(text), size, bold});
        RasterisedText out;
        for (size_t i = 0; i < text.size(); ++i) {
            const int width = BlockWidth(size), height = BlockHeight(size);
            out.Pieces.push_back({out.Advance + 1, -height, width, height,
                                  std::vector<std::uint8_t>(static_cast<size_t>(width) * height, 255)});
            out.Advance += Advance(size);
        }
        return out;
    }

    const Call* Find(std::u32string_view text) const {
        for (const Call& call : Calls)
            if (call.Text == text) return &call;
        return nullptr;
    }

    std::vector<Call> Calls;
};

// A rasteriser that gives nothing: the picture without any text.
class NoGlyphs : public GlyphRasteriser {
public:
    RasterisedText Rasterise(std::u32string_view, int, bool) override { return {}; }
};

// A key's rectangle at the DPI, computed here: a 96-DPI border line at c
// becomes the line's width of pixels from Mul(c), but a white pixel is left
// between the keys and the frame at the picture's edges.
struct Box {
    int Left, Top, Right, Bottom;  // right and bottom exclusive
};
Box ExpectedBox(const PictureKey& key, int dpi) {
    const int line = LineOf(dpi);
    return {Mul(key.Left, dpi), Mul(key.Top(), dpi),
            std::min(Mul(key.Right, dpi) + line, Mul(593, dpi) - line - 1),
            std::min(Mul(key.Bottom(), dpi) + line, Mul(208, dpi) - line - 1)};
}

// Ink pixels in a rectangle (right and bottom exclusive), told apart from
// the key's face by the face column beside its left border.
struct Ink {
    int Pixels = 0, Blue = 0, Green = 0;
    int Left = INT_MAX, Top = INT_MAX, Right = INT_MIN, Bottom = INT_MIN;  // the inked box, exclusive
};
Ink InkIn(const Canvas& canvas, int faceColumn, int left, int top, int right, int bottom) {
    Ink ink;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const Rgb pixel = canvas.At(x, y);
            if (pixel == canvas.At(faceColumn, y)) continue;
            ++ink.Pixels;
            ink.Blue += pixel == kBlue;
            ink.Green += pixel == kGreen;
            ink.Left = std::min(ink.Left, x), ink.Right = std::max(ink.Right, x + 1);
            ink.Top = std::min(ink.Top, y), ink.Bottom = std::max(ink.Bottom, y + 1);
        }
    return ink;
}

TEST(PictureScale, RoundsAsMulDivAndDrawsLinesOfWholePixels) {
    struct Case {
        int X, Dpi, Scaled;
    };
    constexpr Case cases[] = {
        {593, 96, 593},
        {593, 120, 741},
        {593, 144, 890},
        {593, 192, 1186},
        {208, 120, 260},
        {208, 144, 312},
        {208, 192, 416},
        {2, 120, 3},
        {1, 144, 2},
        {1, 143, 1},
        {5, 144, 8},
        {-1, 144, -2},
        {-3, 120, -4},
        {-1, 143, -1},
        {0, 480, 0},
        {593, 480, 2965},
        {INT_MAX / 480, 480, INT_MAX / 480 * 5},
    };
    for (const Case& c : cases) EXPECT_EQ(ScaleBy(c.X, c.Dpi), c.Scaled) << c.X << " at " << c.Dpi;

    constexpr std::pair<int, int> lines[] = {{96, 1},  {120, 1}, {143, 1}, {144, 2}, {192, 2},
                                             {239, 2}, {240, 3}, {288, 3}, {480, 5}};
    for (auto [dpi, line] : lines) EXPECT_EQ(PictureScale(dpi).Line(), line) << dpi;

    // Any DPI is taken; the picture stays between 96 and 480 DPI.
    constexpr std::pair<int, int> clamped[] = {{INT_MIN, 96}, {-96, 96},  {0, 96},    {95, 96},
                                               {97, 97},      {480, 480}, {481, 480}, {INT_MAX, 480}};
    for (auto [dpi, used] : clamped) EXPECT_EQ(PictureScale(dpi).Dpi(), used) << dpi;
}

TEST(PictureScale, KeysLandOnTheirPixels) {
    // Worked out by hand: the last row ends a pixel early at 144 DPI, where
    // its 2-pixel lines would meet the frame's.
    struct Case {
        int Dpi, Row, Left96;
        PixelBox Box;
    };
    constexpr Case cases[] = {
        {120, 0, 2, {3, 3, 52, 52}},         {120, 0, 511, {639, 3, 739, 52}},
        {120, 4, 182, {228, 208, 534, 257}}, {144, 0, 511, {767, 3, 887, 64}},
        {144, 4, 182, {273, 249, 641, 309}}, {144, 4, 551, {827, 249, 887, 309}},
        {192, 0, 2, {4, 4, 84, 84}},         {192, 4, 182, {364, 332, 854, 412}},
    };
    const std::vector<PictureKey> keys = PictureKeys();
    for (const Case& c : cases) {
        const auto key = std::find_if(keys.begin(), keys.end(), [&](const PictureKey& k) {
            return k.Row == c.Row && k.Left == c.Left96;
        });
        ASSERT_NE(key, keys.end());
        const PixelBox box = ScaledKeyBox(*key, PictureScale(c.Dpi));
        EXPECT_EQ(box.Left, c.Box.Left) << c.Dpi << " " << c.Left96;
        EXPECT_EQ(box.Top, c.Box.Top) << c.Dpi << " " << c.Left96;
        EXPECT_EQ(box.Right, c.Box.Right) << c.Dpi << " " << c.Left96;
        EXPECT_EQ(box.Bottom, c.Box.Bottom) << c.Dpi << " " << c.Left96;
    }
}

class ScaledPicture : public ::testing::TestWithParam<int> {
protected:
    int Dpi() const { return GetParam(); }
    int Line() const { return LineOf(Dpi()); }
    int S(int x) const { return Mul(x, Dpi()); }

    const Canvas& Drawn() {
        if (!canvas_) canvas_.emplace(DrawKeyboard(PictureScale(Dpi()), DefaultKeyboardContent(), glyphs_));
        return *canvas_;
    }
    Rgb At(int x, int y) { return Drawn().At(x, y); }

    BlockGlyphs glyphs_;
    std::optional<Canvas> canvas_;
};

TEST_P(ScaledPicture, HasTheScaledSizeAndItsFrame) {
    constexpr struct {
        int Dpi, Width, Height;
    } sizes[] = {{120, 741, 260}, {144, 890, 312}, {192, 1186, 416}};
    const Canvas& canvas = Drawn();
    for (const auto& size : sizes)
        if (size.Dpi == Dpi()) {
            EXPECT_EQ(canvas.Width, size.Width);
            EXPECT_EQ(canvas.Height, size.Height);
        }

    const int w = canvas.Width, h = canvas.Height, line = Line();
    int wrong = 0;
    for (int x = 0; x < w; ++x)
        for (int i = 0; i < line; ++i) wrong += (At(x, i) != kFrame) + (At(x, h - 1 - i) != kFrame);
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < line; ++i) wrong += (At(i, y) != kFrame) + (At(w - 1 - i, y) != kFrame);
    EXPECT_EQ(wrong, 0) << "frame pixels not " << line << " wide";
    // Inside the frame, a white margin of a pixel at least before the first
    // and after the last key, wherever the wide lines fall.
    int right = 0, bottom = 0;
    for (const PictureKey& key : PictureKeys()) {
        right = std::max(right, ExpectedBox(key, Dpi()).Right);
        bottom = std::max(bottom, ExpectedBox(key, Dpi()).Bottom);
    }
    EXPECT_GE(S(2) - line, 1);
    EXPECT_GE(w - line - right, 1);
    EXPECT_GE(h - line - bottom, 1);
    for (int x = line; x < w - line; ++x) {
        for (int y = line; y < S(2); ++y) wrong += At(x, y) != kWhite;
        for (int y = bottom; y < h - line; ++y) wrong += At(x, y) != kWhite;
    }
    for (int y = line; y < h - line; ++y) {
        for (int x = line; x < S(2); ++x) wrong += At(x, y) != kWhite;
        for (int x = right; x < w - line; ++x) wrong += At(x, y) != kWhite;
    }
    EXPECT_EQ(wrong, 0) << "the margin inside the frame";
}

TEST_P(ScaledPicture, KeysSitWhereMulDivPutsThemOneBorderWidthAllRound) {
    const int line = Line();
    for (const PictureKey& key : PictureKeys()) {
        SCOPED_TRACE(::testing::Message() << "row " << key.Row << " x " << key.Left << " at " << Dpi());
        const Box box = ExpectedBox(key, Dpi());
        const Rgb border = BorderColour(key.Look);
        // Each side: exactly `line` pixels of the border colour between what
        // lies outside (a gap, the frame's margin or a neighbour's face) and
        // the face, all along.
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
        EXPECT_EQ(wrong, 0) << "border pixels out of place";
        // Square corners of the line's size stay white.
        for (int i = 0; i < line; ++i)
            for (int j = 0; j < line; ++j) {
                EXPECT_EQ(At(box.Left + i, box.Top + j), kWhite);
                EXPECT_EQ(At(box.Right - 1 - i, box.Bottom - 1 - j), kWhite);
            }
    }
}

TEST_P(ScaledPicture, FacesKeepTheirColours) {
    const int line = Line();
    for (const PictureKey& key : PictureKeys()) {
        SCOPED_TRACE(::testing::Message() << "row " << key.Row << " x " << key.Left << " at " << Dpi());
        const Box box = ExpectedBox(key, Dpi());
        const int column = box.Left + line;  // the face column beside the border carries nothing
        const int first = box.Top + line, last = box.Bottom - line - 1;
        if (key.Look == KeyLook::Character) {
            EXPECT_EQ(At(column, first), kGradientTop);
            EXPECT_EQ(At(column, last), kFlat);
            for (int y = first + 1; y <= last; ++y) {
                const Rgb above = At(column, y - 1), here = At(column, y);
                EXPECT_TRUE(here.R >= above.R && here.G >= above.G && here.B >= above.B)
                    << "gradient at " << y;
            }
        } else {
            for (int y = first; y <= last; ++y) EXPECT_EQ(At(column, y), kFlat) << y;
        }
    }
}

TEST_P(ScaledPicture, TextIsSizedForTheScale) {
    Drawn();
    struct Expected {
        std::u32string_view Text;
        int Size;
        bool Bold;
    };
    const Expected expected[] = {
        {U"Backspace", S(10), false},
        {U"Q", S(10), false},
        {U"\u00BC", S(15), false},  // ¼ on 1
        {U"\u00A9", S(15), false},
        {U"\u0303", S(24), false},
        {U"\u0301", S(24), false},  // marks
        {U"Non-breaking space", S(11), true},
    };
    for (const Expected& e : expected) {
        const Call* call = glyphs_.Find(e.Text);
        ASSERT_NE(call, nullptr) << std::string(e.Text.begin(), e.Text.end());
        EXPECT_EQ(call->Size, e.Size);
        EXPECT_EQ(call->Bold, e.Bold);
    }
}

TEST_P(ScaledPicture, LegendsSitOnTheirScaledBaselines) {
    const int line = Line();
    for (const PictureKey& key : PictureKeys()) {
        if (key.Name == ' ' || (!*key.TopLegend && !*key.BottomLegend)) continue;
        SCOPED_TRACE(::testing::Message() << "row " << key.Row << " x " << key.Left << " at " << Dpi());
        const Box box = ExpectedBox(key, Dpi());
        const int right = key.Name ? S((key.Left + key.Right) / 2) : box.Right - line;
        const int middle = S(key.Top() + kRowHeight / 2);
        const bool top = *key.TopLegend;
        const Ink ink = InkIn(Drawn(), box.Left + line, box.Left + line, top ? box.Top + line : middle, right,
                              top ? middle : box.Bottom - line);
        const int size = S(kLegendSize);
        EXPECT_EQ(ink.Bottom, S(top ? key.Top() + 13 : key.Bottom() - 6)) << "the baseline";
        EXPECT_EQ(ink.Left, S(key.Left + 5) + 1) << "where the pen starts";
        EXPECT_EQ(ink.Top, ink.Bottom - BlockGlyphs::BlockHeight(size)) << "the legend's size";
    }
}

TEST_P(ScaledPicture, CharactersFillTheirCornersInTheirColours) {
    const int line = Line();
    for (const PictureKey& key : PictureKeys()) {
        if (key.Name == 0 || key.Name == ' ') continue;
        const Box box = ExpectedBox(key, Dpi());
        const int left = S((key.Left + key.Right) / 2), right = S(key.Right - 1);
        const int middle = S(key.Top() + kRowHeight / 2);
        for (bool shift : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << "key '" << key.Name << "' " << (shift ? "top" : "bottom") << " at " << Dpi());
            const int top = shift ? box.Top + line : middle, bottom = shift ? middle : box.Bottom - line;
            const Ink ink = InkIn(Drawn(), box.Left + line, left, top, box.Right - line, bottom);
            const CharRow* row = FindCharRow(key.Name, shift);
            if (!row) {
                EXPECT_EQ(ink.Pixels, 0) << "a character the tables lack";
                continue;
            }
            const bool mark = IsCombiningMark(RowCharacter(*row));
            const int size = S(mark ? kMarkSize : kCharacterSize);
            const int width = BlockGlyphs::BlockWidth(size), height = BlockGlyphs::BlockHeight(size);
            EXPECT_EQ(ink.Pixels, mark ? ink.Green : ink.Blue) << "one colour";
            EXPECT_EQ(ink.Pixels, width * height) << "the whole glyph, at its size";
            // Centred across its half by the inked box, kept inside the right margin.
            EXPECT_EQ(ink.Left, std::min(left + (right - left - width) / 2, right - width));
            const int halfTop = shift ? S(key.Top() + 2) : middle,
                      halfBottom = shift ? middle : S(key.Bottom() - 1);
            if (mark) {  // centred in its half of the key
                EXPECT_EQ(ink.Top, halfTop + (halfBottom - halfTop - height) / 2);
            } else {  // on the baseline
                EXPECT_EQ(ink.Bottom, S((shift ? key.Top() + kRowHeight / 2 : key.Bottom() - 1) - 4));
            }
        }
    }
}

TEST_P(ScaledPicture, SpaceBarLegendIsCentredInItsLowerHalf) {
    for (const PictureKey& key : PictureKeys()) {
        if (key.Name != ' ') continue;
        const Box box = ExpectedBox(key, Dpi());
        const int line = Line(), middle = S(key.Top() + kRowHeight / 2);
        const Ink upper =
            InkIn(Drawn(), box.Left + line, box.Left + line, box.Top + line, box.Right - line, middle);
        const Ink lower =
            InkIn(Drawn(), box.Left + line, box.Left + line, middle, box.Right - line, box.Bottom - line);
        EXPECT_EQ(upper.Pixels, 0);
        EXPECT_EQ(lower.Pixels, lower.Blue);
        EXPECT_EQ(lower.Bottom, S(key.Bottom() - 8)) << "the baseline";
        EXPECT_LE(std::abs((lower.Left - box.Left) - (box.Right - lower.Right)), 3) << "centred";
    }
}

TEST_P(ScaledPicture, SymbolsKeepEqualParts) {
    for (const PictureKey& key : PictureKeys()) {
        if (key.Symbol != KeySymbol::Windows) continue;
        SCOPED_TRACE(::testing::Message() << "x " << key.Left << " at " << Dpi());
        const Box box = ExpectedBox(key, Dpi());
        const Ink ink = InkIn(Drawn(), box.Left + Line(), box.Left + Line(), box.Top + Line(),
                              box.Right - Line(), box.Bottom - Line());
        const int pane = S(4), step = S(5);
        EXPECT_EQ(ink.Pixels, 4 * pane * pane) << "four square panes";
        EXPECT_EQ(ink.Right - ink.Left, step + pane);
        EXPECT_EQ(ink.Bottom - ink.Top, step + pane);
        EXPECT_EQ(ink.Left, S(key.Left + 6));
        EXPECT_EQ(ink.Bottom, S(key.Bottom() - 5));
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScaledPicture, ::testing::Values(120, 144, 192),
                         [](const auto& info) { return std::to_string(info.param); });

TEST(KeyboardContent, DefaultIsTheTablesAndTheNonBreakingSpace) {
    const KeyboardContent content = DefaultKeyboardContent();
    EXPECT_EQ(content.SpaceLegend, U"Non-breaking space");
    for (bool shift : {false, true})
        for (const CharRow& row : CharTableFor(shift)) {
            const KeyCharacters shown = CharactersOf(content, row.Key);
            EXPECT_EQ(shift ? shown.Shift : shown.Plain, static_cast<char32_t>(RowCharacter(row))) << row.Key;
        }
    EXPECT_EQ(CharactersOf(content, 'G'), (KeyCharacters{'G', 0, 0}));
    EXPECT_EQ(CharactersOf(content, '4'), (KeyCharacters{'4', 0, 0}));
}

TEST(KeyboardContent, MarksAreTheCombiningDiacriticalBlocksAsTheTablesHaveThem) {
    constexpr std::pair<char32_t, bool> cases[] = {
        {0x02FF, false}, {0x0300, true},   {0x030C, true},    {0x036F, true}, {0x0370, false},
        {0x1AB0, true},  {0x1DC0, true},   {0x20D7, true},    {0xFE20, true}, {0xFE30, false},
        {0x00B4, false}, {0x1F600, false}, {0x10FFFF, false},
    };
    for (auto [ch, mark] : cases) EXPECT_EQ(DrawsAsMark(ch), mark) << std::hex << static_cast<unsigned>(ch);
    for (bool shift : {false, true})
        for (const CharRow& row : CharTableFor(shift))
            EXPECT_EQ(DrawsAsMark(RowCharacter(row)), IsCombiningMark(RowCharacter(row))) << row.Key;
}

TEST(KeyboardContent, CharactersAndTheSpaceLegendAreParameters) {
    KeyboardContent content;
    content.Characters = {
        {'Q', U'\U0001D538', U'x'},  // above U+FFFF
        {'G', 0, U'\u0308'},         // a key without characters in the tables
        {'W', 0xD800, 0x110000},     // no scalar values: nothing
        {'E', U'a', 0},
        {'E', U'b', U'c'},  // the first entry of a key counts
        {'~', U'z', U'z'},  // no such key
    };
    content.SpaceLegend = U"Espace ins\u00E9cable";
    BlockGlyphs glyphs;
    const PictureScale scale(144);
    const Canvas canvas = DrawKeyboard(scale, content, glyphs);

    ASSERT_NE(glyphs.Find(U"\U0001D538"), nullptr);
    EXPECT_EQ(glyphs.Find(U"\U0001D538")->Size, scale(kCharacterSize));
    EXPECT_NE(glyphs.Find(U"x"), nullptr);
    ASSERT_NE(glyphs.Find(U"\u0308"), nullptr);
    EXPECT_EQ(glyphs.Find(U"\u0308")->Size, scale(kMarkSize));
    EXPECT_NE(glyphs.Find(U"a"), nullptr);
    EXPECT_EQ(glyphs.Find(U"b"), nullptr);
    EXPECT_EQ(glyphs.Find(U"c"), nullptr);
    EXPECT_EQ(glyphs.Find(U"z"), nullptr);
    ASSERT_NE(glyphs.Find(U"Espace ins\u00E9cable"), nullptr);
    EXPECT_TRUE(glyphs.Find(U"Espace ins\u00E9cable")->Bold);
    EXPECT_EQ(glyphs.Find(U"Non-breaking space"), nullptr);
    for (const Call& call : glyphs.Calls)
        for (char32_t ch : call.Text) EXPECT_TRUE(ch < 0xD800 || (ch > 0xDFFF && ch <= 0x10FFFF));

    // A key's look follows what it shows: 'G' gets the gradient, 'W' and 'C' (not listed) the flat face.
    for (const PictureKey& key : PictureKeys(content)) {
        if (key.Name == 'G' || key.Name == 'Q' || key.Name == 'E') {
            EXPECT_EQ(key.Look, KeyLook::Character) << key.Name;
        }
        if (key.Name == 'W' || key.Name == 'C' || key.Name == '1') {
            EXPECT_EQ(key.Look, KeyLook::Plain) << key.Name;
        }
        if (key.Name != 'G' && key.Name != 'W') continue;
        const Box box = ExpectedBox(key, scale.Dpi());
        const Ink ink = InkIn(canvas, box.Left + scale.Line(), scale((key.Left + key.Right) / 2),
                              box.Top + scale.Line(), box.Right - scale.Line(), box.Bottom - scale.Line());
        EXPECT_EQ(canvas.At(box.Left + scale.Line(), box.Top + scale.Line()),
                  key.Name == 'G' ? kGradientTop : kFlat);
        EXPECT_EQ(ink.Green, key.Name == 'G' ? ink.Pixels : 0) << key.Name;
        EXPECT_EQ(ink.Pixels > 0, key.Name == 'G') << key.Name;
    }
}

// A character the keyboard layout keeps for itself (its own AltGr
// character, left to it) is drawn in grey, the other corner as it was.
TEST(KeyboardDrawing, ACharacterLeftToTheKeyboardLayoutIsGrey) {
    ASSERT_NE(FindCharRow('-', true), nullptr);
    for (const int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        KeyboardContent content = DefaultKeyboardContent();
        for (KeyCharacters& entry : content.Characters)
            if (entry.Key == '-') entry.Plain = U'\\', entry.PlainKept = true;  // German AltGr+ß
        BlockGlyphs glyphs;
        const PictureScale scale(dpi);
        const Canvas canvas = DrawKeyboard(scale, content, glyphs);
        EXPECT_NE(glyphs.Find(U"\\"), nullptr);
        for (const PictureKey& key : PictureKeys(content)) {
            if (key.Name != '-') continue;
            const Box box = ExpectedBox(key, dpi);
            const int line = scale.Line(), left = scale((key.Left + key.Right) / 2);
            const int middle = scale(key.Top() + kRowHeight / 2);
            int grey = 0, other = 0;
            for (int y = middle; y < box.Bottom - line; ++y)
                for (int x = left; x < box.Right - line; ++x) {
                    const Rgb pixel = canvas.At(x, y);
                    if (pixel == canvas.At(box.Left + line, y)) continue;
                    ++(pixel == kMuted ? grey : other);
                }
            EXPECT_GT(grey, 0) << "the layout's backslash, grey";
            EXPECT_EQ(other, 0);
            const Ink top = InkIn(canvas, box.Left + line, left, box.Top + line, box.Right - line, middle);
            EXPECT_GT(top.Pixels, 0);
            EXPECT_EQ(top.Blue, top.Pixels) << "Marksmith's en dash with Shift, blue";
        }
    }
    // Kept marks only a character that is shown.
    KeyboardContent content;
    content.Characters = {{'Q', 0, 0, true, true}};
    EXPECT_EQ(CharactersOf(content, 'Q'), (KeyCharacters{'Q', 0, 0}));
}

// Whatever a rasteriser answers, nothing is drawn outside the faces of the keys.
class WildGlyphs : public GlyphRasteriser {
public:
    RasterisedText Rasterise(std::u32string_view, int size, bool) override {
        RasterisedText out;
        out.Advance = ++calls_ % 3 == 0 ? INT_MAX : calls_ % 3 == 1 ? INT_MIN : 1000000;
        out.Pieces.push_back({0, 0, 3, 3, std::vector<std::uint8_t>(8, 255)});  // too little coverage
        out.Pieces.push_back({-5, -5, -2, 4, {}});                              // a negative width
        out.Pieces.push_back({INT_MAX, INT_MIN, 1, 1, {255}});                  // far away
        out.Pieces.push_back({INT_MIN + 1, 0, 1, 1, {255}});
        out.Pieces.push_back({-size * 10, -size * 10, size * 20, size * 20,  // larger than most keys
                              std::vector<std::uint8_t>(static_cast<size_t>(size) * 20 * size * 20, 255)});
        return out;
    }

private:
    int calls_ = 0;
};

TEST(KeyboardDrawing, NonsenseFromTheRasteriserStaysInsideTheKeys) {
    for (int dpi : {96, 144}) {
        SCOPED_TRACE(dpi);
        const PictureScale scale(dpi);
        NoGlyphs none;
        WildGlyphs wild;
        const Canvas plain = DrawKeyboard(scale, DefaultKeyboardContent(), none);
        const Canvas drawn = DrawKeyboard(scale, DefaultKeyboardContent(), wild);
        ASSERT_EQ(drawn.Pixels.size(), plain.Pixels.size());
        std::vector<bool> face(plain.Pixels.size());
        const int line = scale.Line();
        for (const PictureKey& key : PictureKeys()) {
            const Box box = ExpectedBox(key, dpi);
            for (int y = box.Top + line; y < box.Bottom - line; ++y)
                for (int x = box.Left + line; x < box.Right - line; ++x)
                    face[static_cast<size_t>(y) * plain.Width + x] = true;
        }
        int outside = 0, inside = 0;
        for (size_t i = 0; i < face.size(); ++i)
            (face[i] ? inside : outside) += drawn.Pixels[i] != plain.Pixels[i];
        EXPECT_EQ(outside, 0);
        EXPECT_GT(inside, 0) << "the one sane piece is drawn";
    }
}

TEST(KeyboardDrawing, ALegendTooLongForItsKeyIsMadeSmallerThenCut) {
    KeyboardContent content = DefaultKeyboardContent();
    content.SpaceLegend = std::u32string(200, U'w');
    BlockGlyphs glyphs;
    const PictureScale scale(192);
    DrawKeyboard(scale, content, glyphs);
    std::vector<int> sizes;
    for (const Call& call : glyphs.Calls)
        if (call.Text == content.SpaceLegend) sizes.push_back(call.Size);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.front(), scale(kSpaceLegendSize));
    EXPECT_EQ(sizes.back(), scale(kSpaceLegendSize) * 2 / 3) << "two thirds at most";
    for (size_t i = 1; i < sizes.size(); ++i) EXPECT_EQ(sizes[i], sizes[i - 1] - 1);

    // What fits is drawn once, at its size.
    BlockGlyphs fitting;
    DrawKeyboard(scale, DefaultKeyboardContent(), fitting);
    EXPECT_EQ(std::count_if(fitting.Calls.begin(), fitting.Calls.end(),
                            [](const Call& call) { return call.Text == U"Non-breaking space"; }),
              1);
}

// Every key with a name is hit on both halves at each scale, exactly where the
// drawing fills its box; keys without a name, the gaps between rows and the
// frame are no key.
TEST(HitKey, EveryNamedKeyAndHalfIsFoundWhereItIsDrawn) {
    for (const int dpi : {96, 120, 144, 192}) {
        SCOPED_TRACE(dpi);
        const PictureScale scale(dpi);
        for (const PictureKey& key : PictureKeys()) {
            const PixelBox box = ScaledKeyBox(key, scale);
            const int middleX = (box.Left + box.Right) / 2;
            const int middleY = box.Top + (box.Bottom - box.Top) / 2;
            if (key.Name == 0) {
                EXPECT_FALSE(HitKey(scale, middleX, middleY)) << "a key without a name, at " << key.Left;
                continue;
            }
            SCOPED_TRACE(std::string(1, key.Name));
            EXPECT_EQ(HitKey(scale, middleX, box.Top + scale.Line() + 1), (KeyHit{key.Name, true}));
            EXPECT_EQ(HitKey(scale, middleX, middleY - 1), (KeyHit{key.Name, true}));
            EXPECT_EQ(HitKey(scale, middleX, middleY), (KeyHit{key.Name, false}));
            EXPECT_EQ(HitKey(scale, middleX, box.Bottom - 1), (KeyHit{key.Name, false}));
            // The box's last column is its own (or its right neighbour's shared border, which is its too).
            EXPECT_EQ(HitKey(scale, box.Right - 1, middleY)->Key, key.Name);
            if (key.Row < 4) {
                EXPECT_FALSE(HitKey(scale, middleX, box.Bottom)) << "the gap below the row";
            }
        }
        EXPECT_FALSE(HitKey(scale, 0, 0)) << "the frame";
        EXPECT_FALSE(HitKey(scale, scale.Width() - 1, scale.Height() - 1));
        EXPECT_FALSE(HitKey(scale, -1, scale(60)));
        EXPECT_FALSE(HitKey(scale, INT_MIN, INT_MAX));
    }
}

// A pressed key: its border blue but for the white corners, and what lies
// inside moved a line's width right and down and darkened to seven eighths;
// the rows and columns it leaves repeat the first ones.
TEST(DrawPressedKey, MovesTheInsideAndDarkensItWithinABlueBorder) {
    constexpr std::uint32_t kBlue = 0x1C4592, kWhite = 0xFFFFFF;
    auto darker = [](std::uint32_t pixel) {
        return (((pixel >> 16) & 0xFF) * 7 / 8) << 16 | (((pixel >> 8) & 0xFF) * 7 / 8) << 8 | (pixel & 0xFF) * 7 / 8;
    };
    for (const int line : {1, 2}) {
        SCOPED_TRACE(line);
        const int width = 9, height = 7;
        std::vector<std::uint32_t> pixels(width * height);
        // Each pixel tells where it was: x in the red, y in the green.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels[y * width + x] = 0x808080 + (x << 16) + (y << 8);
        const std::vector<std::uint32_t> before = pixels;
        DrawPressedKey(pixels, width, height, line);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                SCOPED_TRACE(testing::Message() << x << "," << y);
                const bool edgeX = x < line || x >= width - line, edgeY = y < line || y >= height - line;
                const std::uint32_t pixel = pixels[y * width + x];
                if (edgeX && edgeY)
                    EXPECT_EQ(pixel, before[y * width + x]) << "a corner stays";
                else if (edgeX || edgeY)
                    EXPECT_EQ(pixel, kBlue);
                else
                    EXPECT_EQ(pixel, darker(before[std::max(line, y - line) * width + std::max(line, x - line)]));
            }
    }
    // Too small to have an inside; a span shorter than the box changes nothing.
    std::vector<std::uint32_t> thin(2 * 5, kWhite);
    DrawPressedKey(thin, 2, 5, 1);
    EXPECT_EQ(thin[0], kWhite);
    EXPECT_EQ(thin[2], kBlue);
    std::vector<std::uint32_t> shorter(10, kWhite);
    DrawPressedKey(shorter, 4, 4, 1);
    EXPECT_EQ(shorter, std::vector<std::uint32_t>(10, kWhite));
    DrawPressedKey(shorter, -4, 4, 1);
    DrawPressedKey(shorter, 2, 2, 0);
    EXPECT_EQ(shorter, std::vector<std::uint32_t>(10, kWhite));
}

}  // namespace
}  // namespace marksmith
