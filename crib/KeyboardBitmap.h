// The hint's keyboard picture for a display's DPI: at 96 DPI the embedded
// "KbdImg", at any other DPI the same design drawn at that scale
// (core/KeyboardDrawing) with the glyphs rasterised by the system. Never a
// stretched copy of KbdImg.
#pragma once

#include "core/KeyboardDrawing.h"
#include "toolkit/Handle.h"

#include <string>
#include <vector>

namespace marksmith::crib {

// The picture for a window of this DPI, a bitmap the caller owns (delete it
// with DeleteObject, or hand it to a tk::UniqueGdiObject or tk::Image): at
// 96 DPI the resource "KbdImg" of the program's own module as LoadImageW
// gives it (an 8-bit DIB section of 593 x 208), otherwise a top-down 32-bit
// DIB section of MulDiv(593, dpi, 96) x MulDiv(208, dpi, 96) pixels, every
// pixel opaque. A DPI below 96 counts as 96, above 480 as 480. Null when
// Windows refuses the memory or the handles; never throws. A new DPI needs a
// new call; nothing is kept between calls.
HBITMAP DrawKeyboardBitmap(UINT dpi) noexcept;

// The same with other characters or another space-bar legend; drawn at 96
// DPI as well, unless the content is DefaultKeyboardContent().
HBITMAP DrawKeyboardBitmap(UINT dpi, const KeyboardContent& content) noexcept;

// The picture's text from GDI, glyph by glyph on whole-pixel advances as
// the build-time tool does: each character's grey outline bitmap
// (GetGlyphOutlineW, the rasteriser's linear coverage) from the first of
// "Segoe UI", "Tahoma" and "Segoe UI Symbol" that exists and has it (above
// U+FFFF as the font's own 'cmap' table says); a character none has is drawn
// by the system (black on white into a DIB, the coverage read back), which
// may find it in a linked font.
// Holds one memory DC, its DIB and the fonts it made, all deleted with it.
class GdiGlyphRasteriser : public GlyphRasteriser {
public:
    GdiGlyphRasteriser();
    ~GdiGlyphRasteriser() override;
    GdiGlyphRasteriser(const GdiGlyphRasteriser&) = delete;
    GdiGlyphRasteriser& operator=(const GdiGlyphRasteriser&) = delete;

    // Texts are cut after 1,024 characters: more never fits a key. A size
    // outside 1 to 1,000 pixels gives nothing.
    RasterisedText Rasterise(std::u32string_view text, int pixelSize, bool bold) override;

    // The faces found, in the order they are tried.
    const std::vector<const wchar_t*>& Faces() const { return faces_; }

private:
    struct MadeFont {
        size_t Face;
        int Size;
        bool Bold;
        tk::UniqueGdiObject Font;
    };
    struct FontCmap {
        size_t Face;
        bool Bold;
        std::vector<std::uint8_t> Table;
    };
    bool Select(size_t face, int size, bool bold);
    // The 'cmap' table of the face's font now selected, read once.
    const std::vector<std::uint8_t>& CmapOf(size_t face, bool bold);
    bool AddOutline(RasterisedText& out, WORD index);
    void AddDrawn(RasterisedText& out, const std::wstring& text, int pixelSize);
    bool MakeRoom(int width, int height);

    std::vector<const wchar_t*> faces_;
    std::vector<MadeFont> fonts_;
    std::vector<FontCmap> cmaps_;
    std::vector<BYTE> buffer_;
    tk::UniqueGdiObject dib_;
    const DWORD* bits_ = nullptr;
    int dibWidth_ = 0, dibHeight_ = 0;
    // Deleted before the objects above: none is ever deleted while selected.
    tk::Unique<HDC, DeleteDC> dc_;
    HGDIOBJ originalBitmap_ = nullptr, originalFont_ = nullptr;
};

}  // namespace marksmith::crib
