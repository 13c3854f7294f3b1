// A font as the forms describe it: name, height (negative: the character
// height in pixels), colour, style and character set. Copying a font copies
// these attributes; each copy makes its own Windows font when it is drawn.
#pragma once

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

    // The Windows font for the current attributes, made anew after a change.
    HFONT Handle() const;

private:
    mutable UniqueGdiObject handle_;
    mutable FontAttributes madeFor_;
};

}  // namespace tk
