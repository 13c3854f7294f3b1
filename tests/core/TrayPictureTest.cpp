// The tray pictures at every size the shell may ask for: which design each
// comes from, how a picture is made smaller, and what each size shows.
#include "core/Error.h"
#include "core/TrayPicture.h"
#include "tests/core/KeyboardLook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace marksmith {
namespace {

#ifdef _WIN32
// ReadFile puts this before the path it is given, so on Windows that path must start at the root
// and carry no drive of its own.
const std::string kRoot = "Z:";
#else
const std::string kRoot;
#endif

// Zero and below fall back to 16, anything above 256 is held at 256, and 1 to 256 pass through
// unchanged. INT_MIN and INT_MAX check that the ends of int are held in the same way.
TEST(TrayPictureChooser, TakesTheSizeAskedForWithinOneTo256) {
    constexpr struct {
        int Requested, Size;
    } cases[] = {{INT_MIN, 16}, {-1, 16}, {0, 16}, {1, 1},     {15, 15},   {16, 16},       {20, 20},
                 {36, 36},      {80, 80}, {255, 255}, {256, 256}, {257, 256}, {INT_MAX, 256}};
    for (auto c : cases) EXPECT_EQ(TrayPictureSize(c.Requested), c.Size) << c.Requested;
}

// Expects the smallest design no smaller than the picture: 17 takes 20, 41 takes 48, and 49
// already takes 256 because no design lies between 48 and 256. A request of 0 is first turned into
// 16, and 300 into 256.
TEST(TrayPictureChooser, TakesTheDesignOfTheSizeElseTheNextLargerOne) {
    constexpr struct {
        int Requested, Design;
    } cases[] = {{0, 16},   {1, 16},   {15, 16},  {16, 16},  {17, 20},  {20, 20},  {21, 24},
                 {24, 24},  {25, 28},  {28, 28},  {29, 32},  {32, 32},  {33, 40},  {36, 40},
                 {40, 40},  {41, 48},  {44, 48},  {48, 48},  {49, 256}, {56, 256}, {64, 256},
                 {80, 256}, {255, 256}, {256, 256}, {300, 256}};
    for (auto c : cases) EXPECT_EQ(TrayDesignFor(c.Requested).Size, c.Design) << c.Requested;
    // Never a smaller design scaled up, at any size.
    for (int requested = -2; requested <= 300; ++requested)
        ASSERT_GE(TrayDesignFor(requested).Size, TrayPictureSize(requested)) << requested;
}

// ---- Made smaller: each new pixel the alpha-weighted average of its area ----

RgbaImage Row(std::initializer_list<Rgba> pixels) {
    RgbaImage image(static_cast<int>(pixels.size()), 1);
    int x = 0;
    for (const Rgba& p : pixels) image.At(x++, 0) = p;
    return image;
}

Rgba Grey(std::uint8_t level, std::uint8_t alpha = 255) { return {level, level, level, alpha}; }

TEST(ScaleDown, AveragesEachNewPixelsAreaWeightedByAlpha) {
    // The four levels add up to 555, and 555 / 4 = 138.75, so the expected 139 also shows that
    // results are rounded rather than cut off.
    RgbaImage square(2, 2);
    square.At(0, 0) = Grey(0), square.At(1, 0) = Grey(100);
    square.At(0, 1) = Grey(200), square.At(1, 1) = Grey(255);
    // The top row is 0, 40, 80, 120 and the bottom row is 0. Halved both ways, the left pixel is
    // (0 + 40 + 0 + 0) / 4 = 10 and the right one (80 + 120 + 0 + 0) / 4 = 50.
    RgbaImage wide(4, 2);
    for (int x = 0; x < 4; ++x)
        wide.At(x, 0) = Grey(static_cast<std::uint8_t>(40 * x)), wide.At(x, 1) = Grey(0);
    // Three into two makes each new pixel cover one and a half old ones: (30 + 60 / 2) / 1.5 = 40
    // and (60 / 2 + 90) / 1.5 = 80. Alpha is a plain average, colour a weighted one: levels 255
    // and 0 with alphas 255 and 85 give 255 * 255 / 340 = 191.25, so 191, with alpha 340 / 2 =
    // 170. With no alpha at all there is no weight to divide by, and the result must be all zeros.
    const struct {
        const char* Name;
        RgbaImage From;
        int Width, Height;
        RgbaImage Expected;
    } cases[] = {
        {"four into one, 138.75 rounded", square, 1, 1, Row({Grey(139)})},
        {"three into two: two thirds and one third", Row({Grey(30), Grey(60), Grey(90)}), 2, 1,
         Row({Grey(40), Grey(80)})},
        {"across and down at once", wide, 2, 1, Row({Grey(10), Grey(50)})},
        {"a transparent pixel's colour never shows", Row({{255, 0, 0, 0}, {0, 0, 255, 255}}), 1, 1,
         Row({{0, 0, 255, 128}})},
        {"colours weighted by alpha", Row({Grey(255, 255), Grey(0, 85)}), 1, 1, Row({Grey(191, 170)})},
        {"nothing but transparency stays transparent black", Row({{9, 9, 9, 0}, {200, 1, 1, 0}}), 1, 1,
         Row({{0, 0, 0, 0}})},
        {"the same size changes nothing", Row({Grey(1), {2, 3, 4, 5}, {250, 0, 7, 255}}), 3, 1,
         Row({Grey(1), {2, 3, 4, 5}, {250, 0, 7, 255}})},
    };
    for (const auto& c : cases) {
        const RgbaImage scaled = ScaleDown(c.From, c.Width, c.Height);
        // Both sides are compared as well as the pixels, since a flat pixel list alone cannot tell
        // a 2 x 1 picture from a 1 x 2 one.
        EXPECT_EQ(scaled.Width, c.Expected.Width) << c.Name;
        EXPECT_EQ(scaled.Height, c.Expected.Height) << c.Name;
        EXPECT_EQ(scaled.Pixels, c.Expected.Pixels) << c.Name;
    }
}

TEST(ScaleDown, NeverMakesAPictureLarger) {
    const RgbaImage image(4, 3);
    // One side too large is enough to be refused, as is a side of zero or less. Only the first
    // element names std::pair; the type of the list is deduced from it.
    for (auto [width, height] : {std::pair{5, 3}, {4, 4}, {0, 3}, {4, 0}, {-1, -1}})
        EXPECT_THROW(ScaleDown(image, width, height), InvalidArgument) << width << " x " << height;
}

// ---- What each size shows ----

constexpr int kDrawnSizes[] = {16, 20, 24, 28, 32, 40, 48};

TEST(TrayPicturesDrawn, EachDrawnSizeShowsAKeyboardDesignedForIt) {
    int previousRows = 0;
    // The sizes must run upwards, because each row count is checked against that of the size
    // before. The first size is only held to the minimum of three rows.
    for (int size : kDrawnSizes) {
        SCOPED_TRACE(::testing::Message() << size << " px");
        const int rows =
            testing::ExpectKeyboardDesignedFor(DrawTrayPicture(size, tray_colours::kTypingOn), size);
        EXPECT_GE(rows, std::max(3, previousRows)) << "rows of keys never fewer than at a smaller size";
        previousRows = rows;
    }
}

TEST(TrayPicturesDrawn, TypingOffIsTheSameKeyboardInGreysAtEverySize) {
    // Takes in the sizes with a design of their own, 36 and 44 that are made smaller from the next
    // one, and 64 from the large design.
    for (int size : {16, 20, 24, 28, 32, 36, 40, 44, 48, 64}) {
        SCOPED_TRACE(::testing::Message() << size << " px");
        const RgbaImage on = DrawTrayPicture(size, tray_colours::kTypingOn);
        const RgbaImage off = DrawTrayPicture(size, tray_colours::kTypingOff);
        ASSERT_EQ(off.Width, size);
        ASSERT_EQ(off.Height, size);
        int wrong = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const Rgba& p = off.At(x, y);
                // The alpha must match the typing-on picture exactly, while the colour only counts
                // where something shows. Bad pixels are counted, so a broken picture gives one
                // message per size instead of thousands.
                wrong += p.A != on.At(x, y).A || (p.A && (p.R != p.G || p.G != p.B));
            }
        EXPECT_EQ(wrong, 0) << "pixels of another outline or not grey";
    }
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps Windows from translating line ends inside the picture's bytes. A file that
    // cannot be opened raises nothing here; the caller has to check what it got.
    std::ifstream in(kRoot + path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

TEST(TrayPicturesDrawn, At16PixelsAreTheCommittedStripPixelForPixel) {
    const auto strip = DecodeBmp24(ReadFile(MARKSMITH_TRAY_ICONS));
    ASSERT_TRUE(strip) << MARKSMITH_TRAY_ICONS;
    int left = 0;
    // The strip holds the two pictures side by side, typing on in columns 0 to 15 and typing off
    // from 16, so this order must follow the strip.
    for (const KeyboardColours& colours : {tray_colours::kTypingOn, tray_colours::kTypingOff}) {
        const RgbaImage picture = DrawTrayPicture(16, colours);
        ASSERT_EQ(picture.Width, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const Rgba& committed = strip->At(left + x, y);
                // The mask colour stands for transparency in the strip, so such a pixel must be
                // transparent black in the drawn picture. Every other pixel is compared whole,
                // alpha included.
                const bool transparent = Rgb{committed.R, committed.G, committed.B} == tray_colours::kMask;
                // The outer brackets keep the commas inside Rgba{0, 0, 0, 0} from splitting the
                // macro's arguments.
                EXPECT_EQ(picture.At(x, y), (transparent ? Rgba{0, 0, 0, 0} : committed))
                    << "picture " << left / 16 << " at " << x << "," << y;
            }
        left += 16;
    }
}

// Sizes between the designs: the next larger design made smaller keeps its
// covered area, scaled, and its place in the middle.
TEST(TrayPicturesDrawn, BetweenTheDesignsKeepTheNextLargerOnesAreaAndPlace) {
    for (int size : {12, 18, 22, 26, 30, 36, 44}) {
        SCOPED_TRACE(::testing::Message() << size << " px");
        const RgbaImage picture = DrawTrayPicture(size, tray_colours::kTypingOn);
        ASSERT_EQ(picture.Width, size);
        ASSERT_EQ(picture.Height, size);
        const KeyboardDesign& design = TrayDesignFor(size);
        const RgbaImage whole = DrawKeyboard(design, tray_colours::kTypingOn);
        double covered = 0, designCovered = 0;
        // An empty box to start with: any covered pixel lies above bottom and right and below top
        // and left, so the first one sets all four.
        int top = size, bottom = -1, left = size, right = -1;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (const int a = picture.At(x, y).A) {
                    covered += a;
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    left = std::min(left, x), right = std::max(right, x);
                }
        for (const Rgba& p : whole.Pixels) designCovered += p.A;
        // At 36 pixels the 40-pixel design is used, and the ratio is 1296 / 1600 = 0.81. The one
        // per cent allowed below leaves room for each pixel's alpha being rounded.
        const double ratio = double(size) * size / (double(design.Size) * design.Size);
        EXPECT_NEAR(covered, designCovered * ratio, designCovered * ratio * 0.01);
        // Compares the empty rows above with those below; one row of difference is allowed, as an
        // odd number of spare rows cannot be halved. An empty picture would pass, both margins
        // being the full size, so the area check above has to catch it.
        EXPECT_LE(std::abs(top - (size - 1 - bottom)), 1) << "centred down";
        EXPECT_LE(std::abs(left - (size - 1 - right)), 1) << "centred across";
    }
}

// Above 48 pixels the 256-pixel design is drawn at the size: the same as its
// whole picture averaged down, within the error of 64 samples a pixel.
TEST(TrayPicturesDrawn, AboveTheWholePixelDesignsTheLargeOneDrawnAtTheSizeIsItsPictureAveragedDown) {
    const RgbaImage whole = DrawKeyboard(KeyboardDesignFor(256), tray_colours::kTypingOn);
    for (int size : {56, 64, 80}) {
        SCOPED_TRACE(::testing::Message() << size << " px");
        const RgbaImage drawn = DrawTrayPicture(size, tray_colours::kTypingOn);
        const RgbaImage averaged = ScaleDown(whole, size, size);
        ASSERT_EQ(drawn.Width, size);
        ASSERT_EQ(drawn.Height, size);
        int worst = 0;
        long total = 0;
        for (size_t i = 0; i < drawn.Pixels.size(); ++i) {
            const Rgba& a = drawn.Pixels[i];
            const Rgba& b = averaged.Pixels[i];
            // Colours compared as they show: premultiplied by alpha.
            for (auto [p, q] : {std::pair{a.R * a.A, b.R * b.A},
                                {a.G * a.A, b.G * b.A},
                                {a.B * a.A, b.B * b.A},
                                {a.A * 255, b.A * 255}}) {
                // The products reach 255 * 255, so dividing by 255 brings the difference back to
                // levels of 0 to 255. Alpha is multiplied by 255 to be on the same scale. A
                // difference of less than one level counts as none.
                const int difference = std::abs(p - q) / 255;
                worst = std::max(worst, difference);
                total += difference;
            }
        }
        EXPECT_LE(worst, 16);
        // Each pixel adds four differences, hence the 4: at 64 pixels the total must stay below
        // 4096 * 4 = 16384.
        EXPECT_LT(total, static_cast<long>(drawn.Pixels.size()) * 4) << "less than a level on average";
    }
}

}  // namespace
}  // namespace marksmith
