/*
 * Draws a small keyboard as an RGBA picture from a table of fixed designs and fits it to the size
 * a tray asks for. A request is first clamped, then matched to the first design that is large
 * enough; that design is drawn as it is, sampled straight at the asked size, or drawn and averaged
 * down. Both DrawKeyboard overloads end in one routine, which tests sample points against rounded
 * boxes in the design's own coordinates. The table is constant, its margins and order are checked
 * while compiling, and the size lookups depend on that order.
 */
#include "TrayPicture.h"

#include "Error.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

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
    {.Size = 20, .Left = 0, .Top = 4, .Right = 19, .Bottom = 14, .Outline = 1, .CornerRadius = 0,
     .KeysLeft = 2, .KeysTop = 6, .KeyHeight = 1, .Gap = 1, .KeyRadius = 0,
     .Rows = {{{1, 1, 1, 1, 1, 1, 1, 2},
               {2, 1, 1, 1, 1, 1, 1, 1},
               {2, 1, 1, 1, 1, 1, 3},
               {2, 1, 6, 1, 2}}}},
    {.Size = 24, .Left = 0, .Top = 5, .Right = 23, .Bottom = 19, .Outline = 1, .CornerRadius = 0,
     .KeysLeft = 2, .KeysTop = 7, .KeyHeight = 2, .Gap = 1, .KeyRadius = 0,
     .Rows = {{{2, 2, 2, 2, 2, 2, 2},
               {3, 2, 2, 2, 2, 4},
               {4, 2, 2, 2, 2, 3},
               {2, 2, 8, 2, 2}}}},
    {.Size = 28, .Left = 0, .Top = 6, .Right = 27, .Bottom = 20, .Outline = 1, .CornerRadius = 0,
     .KeysLeft = 2, .KeysTop = 8, .KeyHeight = 2, .Gap = 1, .KeyRadius = 0,
     .Rows = {{{2, 2, 2, 2, 2, 2, 2, 3},
               {3, 2, 2, 2, 2, 2, 5},
               {4, 2, 2, 2, 2, 2, 4},
               {3, 2, 10, 2, 3}}}},
    {.Size = 32, .Left = 0, .Top = 7, .Right = 31, .Bottom = 24, .Outline = 1, .CornerRadius = 0,
     .KeysLeft = 2, .KeysTop = 9, .KeyHeight = 2, .Gap = 1, .KeyRadius = 0,
     .Rows = {{{2, 2, 2, 2, 2, 2, 2, 2, 4},
               {3, 2, 2, 2, 2, 2, 2, 2, 3},
               {4, 2, 2, 2, 2, 2, 2, 5},
               {5, 2, 2, 2, 2, 2, 7},
               {3, 2, 14, 2, 3}}}},
    {.Size = 40, .Left = 0, .Top = 8, .Right = 39, .Bottom = 30, .Outline = 1, .CornerRadius = 3,
     .KeysLeft = 2, .KeysTop = 10, .KeyHeight = 3, .Gap = 1, .KeyRadius = 0,
     .Rows = {{{3, 3, 3, 3, 3, 3, 3, 3, 4},
               {4, 3, 3, 3, 3, 3, 3, 3, 3},
               {5, 3, 3, 3, 3, 3, 3, 6},
               {7, 3, 3, 3, 3, 3, 8},
               {4, 3, 18, 3, 4}}}},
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
    // Rows are filled from the front, so counting stops at the first row whose first width is 0.
    // The bound is tested before the row is read, so a design that used all six rows would not be
    // read past its end.
    int rows = 0;
    while (rows < static_cast<int>(d.Rows.size()) && d.Rows[static_cast<size_t>(rows)][0]) ++rows;
    return rows;
}

// Every row ends where the margin on the right begins, and the rows leave
// the same margin below as above.
constexpr bool Fits(const KeyboardDesign& d) {
    const int keysRight = d.Right - (d.KeysLeft - d.Left);
    for (int row = 0; row < RowCount(d); ++row) {
        // Starting one gap early lets every mark add a gap and its width alike, and x ends one
        // past the last mark. The first 16-pixel row starts at 1, adds 2 five times and 3 once,
        // and reaches 14; column 13 is then the last, as is 15 - 2.
        int x = d.KeysLeft - d.Gap;
        for (std::uint8_t width : d.Rows[static_cast<size_t>(row)])
            if (width) x += d.Gap + width;
        if (x - 1 != keysRight) return false;
    }
    // The last row has no gap below it. For 16 pixels this is 6 + 3 * 2 - 1 - 1 = 10, which leaves
    // 2 to the bottom at 12, just as 2 lie between the top at 4 and the keys at 6.
    const int keysBottom = d.KeysTop + RowCount(d) * (d.KeyHeight + d.Gap) - d.Gap - 1;
    return d.Bottom - keysBottom == d.KeysTop - d.Top && d.Right < d.Size && d.Bottom < d.Size;
}

constexpr bool AllFit() {
    for (const KeyboardDesign& design : kDesigns)
        if (!Fits(design)) return false;
    return true;
}
// A changed width or edge that upsets the margins stops the build here.
static_assert(AllFit());

// Smallest first: the tray's chooser takes the first that is large enough.
constexpr bool Ascending() {
    // Equal sizes fail too: a lookup stops at the first match, so the second of two equal designs
    // could not be reached.
    for (size_t i = 1; i < std::size(kDesigns); ++i)
        if (kDesigns[i].Size <= kDesigns[i - 1].Size) return false;
    return true;
}
static_assert(Ascending());

// Taking the last entry as the largest holds because of the order asserted above.
constexpr int kLargestSize = kDesigns[std::size(kDesigns) - 1].Size;

std::uint8_t Mix(std::uint8_t from, std::uint8_t to, double t) {
    // Adding 0.5 before the cast rounds to the nearest value. The difference is an int, so it may
    // be negative: from 106 to 36 at t = 0.5 gives 71.5, stored as 71. t must lie in 0 to 1, or
    // the result can leave the range of a byte.
    return static_cast<std::uint8_t>(from + (to - from) * t + 0.5);
}

// Draws the design's shapes onto size × size pixels, scale pixels to the
// design's one.
RgbaImage Draw(const KeyboardDesign& d, const KeyboardColours& colours, int size) {
    const double scale = static_cast<double>(size) / d.Size;
    // One sample at the pixel's centre is exact only if no shape is round and the design is not
    // scaled; otherwise an edge can cross a pixel.
    const bool crisp = d.CornerRadius == 0 && d.KeyRadius == 0 && size == d.Size;
    // The design's right and bottom are inclusive pixels while a RoundedBox ends exclusively,
    // hence the added 1.
    const RoundedBox body{double(d.Left), double(d.Top), d.Right + 1.0, d.Bottom + 1.0,
                          double(d.CornerRadius)};
    // The radius shrinks with the outline so both curves share a centre: 24 with an outline of 6
    // leaves 18. It is held at 0 for square designs, where the difference would be negative.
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
    auto cutOff = [&](double x, double y) {  // the corner pixels of a body on whole pixels
        return d.CornerRadius == 0 && (x < d.Left + 1 || x >= d.Right) && (y < d.Top + 1 || y >= d.Bottom);
    };
    // The body is shaded row by row of the design.
    std::vector<Rgb> faces;
    for (int y = 0; y < d.Size; ++y) {
        // The shading runs over the inside of the outline only. For 16 pixels the inner box spans
        // 5 to 12, so row 5 gets t = 0 and row 11 gets t = 1. The clamp gives the rows above and
        // below a colour too, which lets faces be indexed by the design's row without an offset.
        const double t = std::clamp((y - inner.Top) / (inner.Bottom - 1 - inner.Top), 0.0, 1.0);
        faces.push_back({Mix(colours.BodyTop.R, colours.BodyBottom.R, t),
                         Mix(colours.BodyTop.G, colours.BodyBottom.G, t),
                         Mix(colours.BodyTop.B, colours.BodyBottom.B, t)});
    }

    // Sixty-four samples a pixel where edges are round or scaled; one where
    // every edge lies on the pixel grid.
    const int samples = crisp ? 1 : 8;
    RgbaImage image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            int covered = 0, r = 0, g = 0, b = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    // Samples sit in the middle of their cells and are divided by scale to get
                    // back to design coordinates. At 128 pixels from the 256-pixel design, the
                    // first sample of pixel 10 is 10.0625 / 0.5 = 20.125.
                    const double px = (x + (sx + 0.5) / samples) / scale,
                                 py = (y + (sy + 0.5) / samples) / scale;
                    if (!body.Contains(px, py) || cutOff(px, py)) continue;
                    Rgb colour = colours.Outline;
                    if (inner.Contains(px, py)) {
                        // py lies inside the inner box here, so its whole part is a valid row of
                        // the design, whatever size is drawn.
                        colour = faces[static_cast<size_t>(py)];
                        for (const RoundedBox& mark : marks)
                            if (mark.Contains(px, py)) colour = colours.Mark;
                    }
                    ++covered, r += colour.R, g += colour.G, b += colour.B;
                }
            // Without a covered sample the average would divide by zero; the pixel keeps what the
            // image was created with.
            if (!covered) continue;
            // Colours are averaged over the covered samples alone, so an edge pixel keeps the
            // body's full colour and only its alpha tells how much is covered: 32 samples of 64
            // give 128. A crisp drawing has one sample, so a covered pixel gets 255.
            auto average = [&](int sum) { return static_cast<std::uint8_t>((sum + covered / 2) / covered); };
            image.At(x, y) = {
                average(r), average(g), average(b),
                static_cast<std::uint8_t>((covered * 255 + samples * samples / 2) / (samples * samples))};
        }
    return image;
}

}  // namespace

bool RoundedBox::Contains(double x, double y) const {
    // Left and top belong to the box, right and bottom do not, so boxes that touch never share a
    // point.
    if (x < Left || x >= Right || y < Top || y >= Bottom) return false;
    // dx and dy measure how far the point lies beyond the centre of the nearest corner's circle,
    // and are 0 along the straight parts. With radius 3 at the corner (0, 0), the point (0.5, 0.5)
    // gives 6.25 + 6.25 > 9 and is outside, while (1.5, 0.5) gives 8.5 and is inside. Radius 0
    // leaves both at 0, a plain rectangle.
    const double dx = std::max({Left + Radius - x, x - (Right - Radius), 0.0});
    const double dy = std::max({Top + Radius - y, y - (Bottom - Radius), 0.0});
    return dx * dx + dy * dy <= Radius * Radius;
}

std::span<const KeyboardDesign> KeyboardDesigns() { return kDesigns; }

const KeyboardDesign& KeyboardDesignFor(int size) {
    // Only an exact size matches; TrayDesignFor is the lookup that moves up to a larger design.
    for (const KeyboardDesign& design : kDesigns)
        if (design.Size == size) return design;
    throw InvalidArgument("no keyboard design for " + std::to_string(size) + " pixels");
}

RgbaImage DrawKeyboard(const KeyboardDesign& design, const KeyboardColours& colours) {
    return Draw(design, colours, design.Size);
}

RgbaImage DrawKeyboard(const KeyboardDesign& design, const KeyboardColours& colours, int size) {
    if (size < 1) throw InvalidArgument("a picture of no pixels");
    return Draw(design, colours, size);
}

int TrayPictureSize(int requested) {
    // Zero and negative sizes become 16 here, so the tray functions don't reach the exceptions for
    // sizes below 1.
    if (requested < 1) return 16;
    return std::min(requested, kLargestSize);
}

const KeyboardDesign& TrayDesignFor(int requested) {
    const int size = TrayPictureSize(requested);
    // The first hit is the smallest design that is large enough, as the sizes ascend: 17 leads to
    // 20, and 49 to 256.
    for (const KeyboardDesign& design : kDesigns)
        if (design.Size >= size) return design;
    return kDesigns[std::size(kDesigns) - 1];  // not reached: sizes end at the largest design
}

RgbaImage DrawTrayPicture(int requested, const KeyboardColours& colours) {
    const int size = TrayPictureSize(requested);
    const KeyboardDesign& design = TrayDesignFor(size);
    // For example 24 is drawn as designed, 22 is the 24-pixel picture averaged down, and 100 is
    // sampled from the 256-pixel design. The size is below the design's when ScaleDown is reached,
    // so its check passes.
    if (design.Size == size) return DrawKeyboard(design, colours);
    // Drawn whole, the large design would cost a quarter of a second at the
    // start; its edges are round anyway, so its shapes are drawn at the size.
    if (design.Size == kLargestSize) return DrawKeyboard(design, colours, size);
    return ScaleDown(DrawKeyboard(design, colours), size, size);
}

RgbaImage ScaleDown(const RgbaImage& image, int width, int height) {
    if (width < 1 || height < 1 || width > image.Width || height > image.Height)
        throw InvalidArgument("a picture is only made smaller");
    // In units where a source pixel is `width` long and a new one image.Width
    // (likewise down), each overlap is a whole number.
    auto spans = [](int from, int to) {
        // For each new pixel: the source pixels it covers and by how much.
        std::vector<std::vector<std::pair<int, int>>> weights(static_cast<size_t>(to));
        for (int i = 0; i < to; ++i) {
            // From 3 pixels to 2, new pixel 0 spans 0 to 3 and takes 2 of source pixel 0 and 1 of
            // pixel 1; new pixel 1 spans 3 to 6 and takes 1 of pixel 1 and 2 of pixel 2. The
            // weights of a new pixel add up to `from`.
            const int begin = i * from, end = begin + from;
            for (int s = begin / to; s * to < end; ++s)
                weights[static_cast<size_t>(i)].push_back(
                    {s, std::min(end, (s + 1) * to) - std::max(begin, s * to)});
        }
        return weights;
    };
    const auto across = spans(image.Width, width), down = spans(image.Height, height);
    // The products of the weights across and down add up to this for each new pixel, so a / area
    // is the mean alpha. The sums need 64 bits: at 256 × 256 a colour sum can reach 65536 * 255 *
    // 255, more than 32 bits hold.
    const std::int64_t area = std::int64_t{image.Width} * image.Height;
    RgbaImage scaled(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::int64_t a = 0, r = 0, g = 0, b = 0;
            for (auto [sy, wy] : down[static_cast<size_t>(y)])
                for (auto [sx, wx] : across[static_cast<size_t>(x)]) {
                    const Rgba& p = image.At(sx, sy);
                    const std::int64_t w = std::int64_t{wx} * wy * p.A;
                    a += w, r += w * p.R, g += w * p.G, b += w * p.B;
                }
            // Wholly transparent sources leave no weight to divide the colours by.
            if (a == 0) continue;
            // Dividing by the alpha sum, not the area, undoes the weighting. An opaque and a
            // transparent pixel of equal share give the opaque one's colour with alpha 128.
            auto colour = [&](std::int64_t sum) { return static_cast<std::uint8_t>((sum + a / 2) / a); };
            scaled.At(x, y) = {colour(r), colour(g), colour(b),
                               static_cast<std::uint8_t>((a + area / 2) / area)};
        }
    return scaled;
}

RgbaImage DrawTrayStrip() {
    const KeyboardDesign& design = KeyboardDesignFor(16);
    RgbaImage strip(32, 16);
    int left = 0;
    // The order of this list decides which picture number each state gets in the strip.
    for (const KeyboardColours& colours : {tray_colours::kTypingOn, tray_colours::kTypingOff}) {
        const RgbaImage picture = DrawKeyboard(design, colours);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) strip.At(left + x, y) = picture.At(x, y);
        left += 16;
    }
    return strip;
}

}  // namespace marksmith
