// A font as the forms describe it: name, height at 96 DPI (negative: the
// character height in pixels), colour, style and character set. Copying a
// font copies these attributes; each copy makes its own Windows font, for
// the DPI it is drawn at, when it is drawn.
#pragma once

#include "Dpi.h"
#include "Handle.h"

#include <string>

namespace tk {

struct FontAttributes {
    std::wstring Name = L"Tahoma";
    int Height = -11;
    COLORREF Color = RGB(0, 0, 0);
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    BYTE Charset = DEFAULT_CHARSET;

    bool operator==(const FontAttributes&) const = default;
};

class Font : public FontAttributes {
public:
    Font() = default;
    Font(const Font& other) : FontAttributes(other) {}
    Font& operator=(const Font& other) {
        FontAttributes::operator=(other);
        return *this;
    }

    // The Windows font for the current attributes at this DPI, made anew
    // (and the one before deleted) after a change of either.
    HFONT Handle(UINT dpi = kDesignDpi) const;
    // A Windows font of its own for the caller, who keeps it.
    UniqueGdiObject Create(UINT dpi) const;
    // The font Handle made last, if any (for tests of what is deleted).
    HFONT Made() const { return static_cast<HFONT>(handle_.Get()); }

private:
    mutable UniqueGdiObject handle_;
    mutable FontAttributes madeFor_;
    mutable UINT madeForDpi_ = 0;
};

// A text's width in this font at this DPI, and the font's line height.
SIZE TextExtent(const Font& font, const std::wstring& text, UINT dpi);

}  // namespace tk
