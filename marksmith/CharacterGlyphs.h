// Draws any character as well as the fonts of this Windows can: with the
// first font of a stated list that has a glyph for it (GDI's own look-up in
// the basic plane, the font's 'cmap' table above it), else as its code point
// in a box; spaces as dotted boxes as wide as the space, labelled, format
// characters as labelled boxes, combining marks on a dotted circle.
#pragma once

#include "toolkit/Handle.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace marksmith {

// The faces tried, in their order: Windows' own fonts for symbols and for
// the scripts of the world, then the fonts other programs bring along.
inline constexpr const wchar_t* kGlyphFaces[] = {
    L"Segoe UI",          L"Segoe UI Symbol",  L"Segoe UI Historic", L"Segoe UI Emoji", L"Cambria Math",
    L"Nirmala UI",        L"Ebrima",           L"Gadugi",            L"Leelawadee UI",  L"Myanmar Text",
    L"Mongolian Baiti",   L"Microsoft Yi Baiti", L"Malgun Gothic",   L"Microsoft YaHei", L"Yu Gothic",
    L"SimSun-ExtB",       L"Sylfaen",          L"Arial Unicode MS",  L"Tahoma",         L"DejaVu Sans",
    L"Noto Sans Symbols2",
};

class CharacterGlyphs {
public:
    // Looks which of the faces this Windows has.
    CharacterGlyphs();
    CharacterGlyphs(const CharacterGlyphs&) = delete;
    CharacterGlyphs& operator=(const CharacterGlyphs&) = delete;

    // The faces found, in their order.
    const std::vector<const wchar_t*>& Faces() const { return faces_; }
    // The first face found that has the character; -1 for none.
    int FaceFor(HDC dc, char32_t ch);

    // Draws the character centred in the cell, `pixelSize` pixels to the em
    // (labels in `labelFont`), in the DC's text colour.
    void Draw(HDC dc, const RECT& cell, char32_t ch, int pixelSize, HFONT labelFont);

private:
    struct Face {
        const wchar_t* Name;
        std::vector<std::uint8_t> Cmap;  // read at the first character above U+FFFF
        bool CmapRead = false;
    };
    struct Made {
        int Face;
        int Size;
        tk::UniqueGdiObject Font;
    };
    HFONT FontOf(int face, int size);
    bool Has(HDC dc, int face, char32_t ch);

    std::vector<const wchar_t*> faces_;
    std::vector<Face> faceData_;
    std::vector<Made> made_;
};

// The character (a Unicode scalar value) in UTF-16.
std::wstring Utf16Of(char32_t ch);

}  // namespace marksmith
