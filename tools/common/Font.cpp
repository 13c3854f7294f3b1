#include "Font.h"

#include <algorithm>
#include <stdexcept>

namespace marksmith {

std::u32string DecodeUtf8(std::string_view utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += cp;
        i += static_cast<size_t>(length);
    }
    return out;
}

FreeType::FreeType() {
    if (FT_Init_FreeType(&library_)) throw std::runtime_error("cannot start FreeType");
}
FreeType::~FreeType() { FT_Done_FreeType(library_); }

Font::Font(const FreeType& library, const std::string& path) {
    if (FT_New_Face(library.Get(), path.c_str(), 0, &face_))
        throw std::runtime_error("cannot open font " + path);
}
Font::~Font() { FT_Done_Face(face_); }

Font::Glyph Font::Load(char32_t cp, int size) {
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size));
    if (FT_Get_Char_Index(face_, cp) == 0)
        throw std::runtime_error("the font lacks U+" + std::to_string(static_cast<unsigned>(cp)));
    if (FT_Load_Char(face_, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT))
        throw std::runtime_error("cannot render a glyph");
    return {face_->glyph, static_cast<int>(face_->glyph->advance.x >> 6)};
}

int Font::Width(std::string_view text, int size) {
    int width = 0;
    for (char32_t cp : DecodeUtf8(text)) width += Load(cp, size).Advance;
    return width;
}

void Font::Draw(Canvas& canvas, std::string_view text, int size, int x, int y, Rgb ink) {
    for (char32_t cp : DecodeUtf8(text)) {
        Glyph glyph = Load(cp, size);
        Blit(canvas, glyph.Slot, x + glyph.Slot->bitmap_left, y - glyph.Slot->bitmap_top, ink);
        x += glyph.Advance;
    }
}

void Font::DrawCharacter(Canvas& canvas, char32_t cp, int size, int left, int right, int top, int bottom,
                         std::optional<int> baseline, Rgb ink) {
    Glyph glyph = Load(cp, size);
    const auto& bitmap = glyph.Slot->bitmap;
    const int width = static_cast<int>(bitmap.width);
    const int x = std::min(left + (right - left + 1 - width) / 2, right + 1 - width);
    const int y = baseline ? *baseline - glyph.Slot->bitmap_top
                           : top + (bottom - top + 1 - static_cast<int>(bitmap.rows)) / 2;
    Blit(canvas, glyph.Slot, x, y, ink);
}

CoveragePiece Font::Coverage(FT_GlyphSlot slot, int penX) {
    const FT_Bitmap& bitmap = slot->bitmap;
    CoveragePiece piece{penX + slot->bitmap_left, -slot->bitmap_top, static_cast<int>(bitmap.width),
                        static_cast<int>(bitmap.rows), {}};
    piece.Coverage.reserve(static_cast<size_t>(bitmap.width) * bitmap.rows);
    for (unsigned row = 0; row < bitmap.rows; ++row)
        for (unsigned column = 0; column < bitmap.width; ++column)
            piece.Coverage.push_back(bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column]);
    return piece;
}

RasterisedText FreeTypeRasteriser::Rasterise(std::u32string_view text, int pixelSize, bool bold) {
    RasterisedText out;
    for (char32_t cp : text) {
        const Font::Glyph glyph = (bold ? bold_ : regular_).Load(cp, pixelSize);
        out.Pieces.push_back(Font::Coverage(glyph.Slot, out.Advance));
        out.Advance += glyph.Advance;
    }
    return out;
}

void Font::Blit(Canvas& canvas, FT_GlyphSlot slot, int left, int top, Rgb ink) {
    const FT_Bitmap& bitmap = slot->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row)
        for (unsigned column = 0; column < bitmap.width; ++column)
            canvas.Blend(left + static_cast<int>(column), top + static_cast<int>(row), ink,
                         Steepen(bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column]));
}

}  // namespace marksmith
