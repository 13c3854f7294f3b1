/*
 * Paints the keyboard picture key by key: first the shape with its border, then legends, symbol
 * and characters through a painter clipped to that key's face. ScaledKeyBox supplies the pixel
 * boxes for both the drawing and HitKey, so a point is matched to the key drawn there. Text comes
 * from the GlyphRasteriser as coverage pieces, which are checked before their sizes are used to
 * index the coverage. DrawPressedKey stands apart: it changes the pixels of one key that is
 * already drawn.
 */
#include "KeyboardDrawing.h"

#include <algorithm>
#include <optional>
#include <string>

namespace marksmith {
namespace {

// Beyond these a rasteriser's answer is nonsense; leaving it out keeps the
// arithmetic far from overflow.
constexpr int kFarthest = 1 << 20;
constexpr int kLargest = 1 << 16;

// The signs are checked before the product, since a negative size cast to size_t would turn into a
// huge one.
bool IsSane(const CoveragePiece& piece) {
    return piece.Width >= 0 && piece.Height >= 0 && piece.Width <= kLargest && piece.Height <= kLargest &&
           piece.Left >= -kFarthest && piece.Left <= kFarthest && piece.Top >= -kFarthest &&
           piece.Top <= kFarthest &&
           piece.Coverage.size() == static_cast<size_t>(piece.Width) * static_cast<size_t>(piece.Height);
}

// A negative advance counts as 0 and a huge one is capped, so the centring sum in DrawKeyboard
// cannot overflow through it.
int AdvanceOf(const RasterisedText& text) {
    return std::clamp(text.Advance, 0, kFarthest);
}

// Draws onto the canvas inside one key's face only, so no text crosses a border.
class KeyPainter {
public:
    KeyPainter(Canvas& canvas, PixelBox clip) : canvas_(canvas), clip_(clip) {}

    // Right and bottom are exclusive. The rectangle is cut to the clip, and an empty or reversed
    // one draws nothing.
    void Fill(int left, int top, int right, int bottom, Rgb ink) {
        for (int y = std::max(top, clip_.Top); y < std::min(bottom, clip_.Bottom); ++y)
            for (int x = std::max(left, clip_.Left); x < std::min(right, clip_.Right); ++x)
                canvas_.At(x, y) = ink;
    }

    // The pieces with the pen's start on the baseline at (x, y).
    void Text(const RasterisedText& text, int x, int y, Rgb ink) {
        for (const CoveragePiece& piece : text.Pieces) {
            if (!IsSane(piece)) continue;
            const int left = x + piece.Left, top = y + piece.Top;
            // Rows and columns before the clip are skipped by starting later: with clip_.Top 10
            // and top 7, row starts at 3, which lands on y 10.
            for (int row = std::max(0, clip_.Top - top); row < piece.Height && top + row < clip_.Bottom;
                 ++row)
                for (int column = std::max(0, clip_.Left - left);
                     column < piece.Width && left + column < clip_.Right; ++column)
                    canvas_.Blend(left + column, top + row, ink,
                                  Steepen(piece.Coverage[static_cast<size_t>(row) * piece.Width + column]));
        }
    }

    // One character centred across [left, right) by its inked box, kept
    // inside right; on the baseline, or centred in [top, bottom) without one.
    void Character(const RasterisedText& text, int left, int right, int top, int bottom,
                   std::optional<int> baseline, Rgb ink) {
        // The box is the union of the inked pieces, measured from the pen's start. Pieces without
        // area are skipped, as their position would stretch it.
        std::optional<PixelBox> box;
        for (const CoveragePiece& piece : text.Pieces) {
            if (!IsSane(piece) || piece.Width == 0 || piece.Height == 0) continue;
            const PixelBox own{piece.Left, piece.Top, piece.Left + piece.Width, piece.Top + piece.Height};
            box = box ? PixelBox{std::min(box->Left, own.Left), std::min(box->Top, own.Top),
                                 std::max(box->Right, own.Right), std::max(box->Bottom, own.Bottom)}
                      : own;
        }
        if (!box) return;
        const int width = box->Right - box->Left, height = box->Bottom - box->Top;
        // The minimum matters only for a character wider than its room. With left 20, right 32 and
        // width 15, centring gives 19, but 32 - 15 = 17 is taken, so the excess goes to the left
        // and the right edge holds.
        const int x = std::min(left + (right - left - width) / 2, right - width);
        const int y = baseline ? *baseline + box->Top : top + (bottom - top - height) / 2;
        // x and y are where the ink's top left corner goes, so the box's own offset is taken off
        // to get the pen's start. With a baseline, box->Top cancels out and the pen sits exactly
        // on it.
        Text(text, x - box->Left, y - box->Top, ink);
    }

private:
    Canvas& canvas_;
    PixelBox clip_;
};

// Text at the size, made smaller step by step (to two thirds at most) until
// its advance fits the room.
RasterisedText Fitted(GlyphRasteriser& glyphs, std::u32string_view text, int size, bool bold, int room) {
    RasterisedText fitted = glyphs.Rasterise(text, size, bold);
    // At size 10 the tries are 9, 8, 7 and 6, as 10 * 2 / 3 is 6. Text still too wide at the last
    // size is returned as it is, and the painter's clip cuts what leaves the face.
    for (int smaller = size - 1; AdvanceOf(fitted) > room && smaller >= std::max(1, size * 2 / 3); --smaller)
        fitted = glyphs.Rasterise(text, smaller, bold);
    return fitted;
}

// Each byte becomes one character, which is right for ASCII only; UTF-8 legends would need
// decoding here.
std::u32string Widen(const char* ascii) {
    return {ascii, ascii + std::char_traits<char>::length(ascii)};
}

void DrawKeyShape(Canvas& canvas, const PictureKey& key, const PixelBox& box, int line) {
    const Rgb border = BorderColour(key.Look);
    const int faceTop = box.Top + line, faceBottom = box.Bottom - line;
    for (int y = box.Top; y < box.Bottom; ++y) {
        const bool edgeY = y < faceTop || y >= faceBottom;
        const Rgb face =
            HasGradientFace(key.Look) ? GradientColour(y, faceTop, faceBottom - 1) : colours::kFlatFace;
        for (int x = box.Left; x < box.Right; ++x) {
            const bool edgeX = x < box.Left + line || x >= box.Right - line;
            // The corner is skipped rather than painted, so it keeps what the canvas already holds
            // there.
            if (edgeX && edgeY) continue;  // white corners look rounded
            canvas.At(x, y) = edgeX || edgeY ? border : face;
        }
    }
}

void DrawSymbol(KeyPainter& painter, const PictureKey& key, const PictureScale& s, Rgb ink) {
    // Laid out from its bottom left corner with scaled sizes, so equal parts stay equal.
    const int left = s(key.Left + 6);
    // The top is worked out upwards from the lower edge: one step and one pane above it. The gap
    // between panes is step - pane, 1 pixel at 96 DPI and 2 at 192.
    if (key.Symbol == KeySymbol::Windows) {
        // Four panes of the window, two by two.
        const int pane = s(4), step = s(5), top = s(key.Bottom() - 5) - step - pane;
        for (int i = 0; i < 4; ++i) {
            const int x = left + (i % 2) * step, y = top + (i / 2) * step;
            painter.Fill(x, y, x + pane, y + pane, ink);
        }
    } else if (key.Symbol == KeySymbol::Menu) {
        // A list: a frame with three lines of text.
        const int line = s.Line(), right = left + s(8), bottom = s(key.Bottom() - 4), top = bottom - s(10);
        // At 96 DPI the frame is 10 rows high, with its lines on rows 0 and 9 and the text on rows
        // 2, 4 and 6.
        const int step = s(2);
        painter.Fill(left, top, right, top + line, ink);
        painter.Fill(left, bottom - line, right, bottom, ink);
        painter.Fill(left, top, left + line, bottom, ink);
        painter.Fill(right - line, top, right, bottom, ink);
        for (int i = 1; i <= 3; ++i)
            painter.Fill(left + step, top + i * step, right - step, top + i * step + line, ink);
    }
}

}  // namespace

PixelBox ScaledKeyBox(const PictureKey& key, const PictureScale& s) {
    const int line = s.Line();
    // The border begins at the scaled Right and is `line` wide, hence the addition. At 144 DPI a
    // key from 10 to 40 covers columns 15 to 61, and a neighbour starting at 40 begins at column
    // 60, so both paint columns 60 and 61. The cap leaves at least one pixel free before the
    // frame.
    return {s(key.Left), s(key.Top()), std::min(s(key.Right) + line, s.Width() - line - 1),
            std::min(s(key.Bottom()) + line, s.Height() - line - 1)};
}

std::optional<KeyHit> HitKey(const PictureScale& scale, int x, int y) {
    // The geometry does not depend on what the keys show.
    static const std::vector<PictureKey> keys = PictureKeys(KeyboardContent{});
    for (const PictureKey& key : keys) {
        if (key.Name == 0) continue;
        const PixelBox box = ScaledKeyBox(key, scale);
        // The first box holding the point wins, so the order of PictureKeys decides who owns a
        // shared border.
        if (x < box.Left || x >= box.Right || y < box.Top || y >= box.Bottom) continue;
        return KeyHit{key.Name, y < box.Top + (box.Bottom - box.Top) / 2};
    }
    return std::nullopt;
}

void DrawPressedKey(std::span<std::uint32_t> pixels, int width, int height, int line) {
    // The pixel count is checked once here, because the accesses through `at` below have no bounds
    // check.
    if (width <= 0 || height <= 0 || line <= 0 || pixels.size() < static_cast<size_t>(width) * height) return;
    auto at = [&](int x, int y) -> std::uint32_t& { return pixels[static_cast<size_t>(y) * width + x]; };
    const std::uint32_t blue = std::uint32_t{colours::kBlue.R} << 16 | colours::kBlue.G << 8 | colours::kBlue.B;
    const int innerLeft = std::min(line, width), innerTop = std::min(line, height);
    const int innerRight = std::max(innerLeft, width - line), innerBottom = std::max(innerTop, height - line);
    // From the bottom right up, so each pixel is read before it is written.
    for (int y = innerBottom - 1; y >= innerTop; --y)
        for (int x = innerRight - 1; x >= innerLeft; --x) {
            const std::uint32_t from = at(std::max(innerLeft, x - line), std::max(innerTop, y - line));
            // Each channel is scaled on its own and put back in place, 240 becoming 210, so
            // nothing carries into its neighbour. The top byte ends as 0.
            auto darker = [from](int shift) { return (((from >> shift) & 0xFF) * 7 / 8) << shift; };
            at(x, y) = darker(16) | darker(8) | darker(0);
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool edgeX = x < innerLeft || x >= innerRight, edgeY = y < innerTop || y >= innerBottom;
            // Exactly one of the two holds along the sides; at a corner both do, and inside
            // neither.
            if (edgeX != edgeY) at(x, y) = blue;  // the corners stay white
        }
}

Canvas DrawKeyboard(const PictureScale& s, const KeyboardContent& content, GlyphRasteriser& glyphs) {
    const int width = s.Width(), height = s.Height(), line = s.Line();
    Canvas canvas(width, height, colours::kWhite);
    KeyPainter whole(canvas, {0, 0, width, height});
    whole.Fill(0, 0, width, line, colours::kFrame);
    whole.Fill(0, height - line, width, height, colours::kFrame);
    whole.Fill(0, 0, line, height, colours::kFrame);
    whole.Fill(width - line, 0, width, height, colours::kFrame);

    for (const PictureKey& key : PictureKeys(content)) {
        const PixelBox box = ScaledKeyBox(key, s);
        DrawKeyShape(canvas, key, box, line);
        // The clip leaves out the border, so neither legends nor characters can paint over it.
        KeyPainter painter(canvas, {box.Left + line, box.Top + line, box.Right - line, box.Bottom - line});

        const Rgb legend = LegendColour(key.Look);
        // Beside characters a legend keeps to the left half.
        const int legendLeft = s(key.Left + 5);
        // A key without a name shows no characters, so its legend may run to the inner edge of the
        // right border.
        const int legendRoom = (key.Name ? s((key.Left + key.Right) / 2) : box.Right - line) - legendLeft;
        if (*key.TopLegend)
            painter.Text(Fitted(glyphs, Widen(key.TopLegend), s(kLegendSize), false, legendRoom), legendLeft,
                         s(key.Top() + 13), legend);
        if (*key.BottomLegend)
            painter.Text(Fitted(glyphs, Widen(key.BottomLegend), s(kLegendSize), false, legendRoom),
                         legendLeft, s(key.Bottom() - 6), legend);
        DrawSymbol(painter, key, s, legend);

        if (key.Name == ' ') {
            const int room = box.Right - box.Left - 2 * (line + s(5));
            const RasterisedText text = Fitted(glyphs, content.SpaceLegend, s(kSpaceLegendSize), true, room);
            painter.Text(text, (box.Left + box.Right - AdvanceOf(text)) / 2, s(key.Bottom() - 8),
                         colours::kBlue);
            // The space bar shows only its legend; its characters are not drawn in the picture.
            continue;
        }
        if (key.Name == 0) continue;
        // Characters in the right half: with Shift on top, without at the bottom.
        const KeyCharacters shown = CharactersOf(content, key.Name);
        const int left = s((key.Left + key.Right) / 2), right = s(key.Right - 1);
        // The upper half ends and the lower half begins at this same row, so rounding leaves no
        // gap or overlap between them.
        const int middle = s(key.Top() + kRowHeight / 2);
        for (bool shift : {true, false}) {
            const char32_t ch = shift ? shown.Shift : shown.Plain;
            if (ch == 0) continue;
            const int top = shift ? s(key.Top() + 2) : middle;
            const int bottom = shift ? middle : s(key.Bottom() - 1);
            // The view points at the local ch, so it must not be kept beyond this pass of the
            // loop.
            const std::u32string_view text(&ch, 1);
            // The keyboard layout's own character, which Marksmith leaves to it: grey.
            const bool kept = shift ? shown.ShiftKept : shown.PlainKept;
            // A mark is centred in its half by its ink, since its place relative to the baseline
            // would put it off centre. Other characters share a baseline 4 design pixels above the
            // lower end of their half, so they line up from key to key.
            if (DrawsAsMark(ch))
                painter.Character(glyphs.Rasterise(text, s(kMarkSize), false), left, right, top, bottom,
                                  std::nullopt, kept ? colours::kMuted : colours::kGreen);
            else
                painter.Character(glyphs.Rasterise(text, s(kCharacterSize), false), left, right, top, bottom,
                                  s((shift ? key.Top() + kRowHeight / 2 : key.Bottom() - 1) - 4),
                                  kept ? colours::kMuted : colours::kBlue);
        }
    }
    return canvas;
}

}  // namespace marksmith
