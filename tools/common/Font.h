// Text drawn with FreeType onto a canvas, for the picture tools.
#pragma once

#include "core/Bitmap8.h"
#include "core/KeyboardDrawing.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <optional>
#include <string>
#include <string_view>

namespace marksmith {

std::u32string DecodeUtf8(std::string_view utf8);

// The FreeType library, started once per tool run.
class FreeType {
public:
    FreeType();
    ~FreeType();
    FreeType(const FreeType&) = delete;
    FreeType& operator=(const FreeType&) = delete;
    FT_Library Get() const { return library_; }

private:
    FT_Library library_ = nullptr;
};

class Font {
public:
    Font(const FreeType& library, const std::string& path);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    struct Glyph {
        FT_GlyphSlot Slot;
        int Advance;
    };
    // Renders one character; throws if the font lacks it.
    Glyph Load(char32_t cp, int size);

    int Width(std::string_view text, int size);

    // Draws text with its baseline at y, starting at x.
    void Draw(Canvas& canvas, std::string_view text, int size, int x, int y, Rgb ink);

    // Draws one glyph centred across [left, right] by its inked box, kept
    // inside right; on the baseline, or centred in [top, bottom] without one.
    void DrawCharacter(Canvas& canvas, char32_t cp, int size, int left, int right, int top, int bottom,
                       std::optional<int> baseline, Rgb ink);

    // Draws a rendered glyph, steepened, with its bitmap's top-left at (left, top).
    static void Blit(Canvas& canvas, FT_GlyphSlot slot, int left, int top, Rgb ink);

    // The glyph's coverage, placed from the pen's start on the baseline.
    static CoveragePiece Coverage(FT_GlyphSlot slot, int penX);

private:
    FT_Face face_ = nullptr;
};

// The keyboard picture's text from two faces, glyph by glyph on whole-pixel
// advances. Throws, as Font::Load does, for a character a face lacks.
class FreeTypeRasteriser : public GlyphRasteriser {
public:
    FreeTypeRasteriser(Font& regular, Font& bold) : regular_(regular), bold_(bold) {}
    RasterisedText Rasterise(std::u32string_view text, int pixelSize, bool bold) override;

private:
    Font& regular_;
    Font& bold_;
};

}  // namespace marksmith
