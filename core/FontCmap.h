// A font's character map read by hand: GDI's own look-up of glyphs
// (GetGlyphIndicesW) knows UTF-16 code units only, so characters above
// U+FFFF are looked up in the font's 'cmap' table (GetFontData) here.
#pragma once


#include <cstdint>
#include <span>

namespace marksmith {

// The glyph index the 'cmap' table of a TrueType or OpenType font gives the
// code point, from its Unicode subtables of format 4 (the basic plane) or 12
// (all planes); 0, the missing glyph, when it gives none or the table is
// damaged.
std::uint32_t CmapGlyph(std::span<const std::uint8_t> cmap, char32_t ch);

}  // namespace marksmith
