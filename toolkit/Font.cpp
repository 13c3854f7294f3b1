#include "Font.h"

namespace tk {

UniqueGdiObject Font::Create(UINT dpi) const {
    return UniqueGdiObject(CreateFontW(Scale(Height, dpi), 0, 0, 0, Bold ? FW_BOLD : FW_NORMAL, Italic, Underline,
                                       FALSE, Charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                       DEFAULT_PITCH | FF_DONTCARE, Name.c_str()));
}

HFONT Font::Handle(UINT dpi) const {
    const FontAttributes& now = *this;
    if (!handle_ || !(madeFor_ == now) || madeForDpi_ != dpi) {
        handle_ = Create(dpi);
        madeFor_ = now;
        madeForDpi_ = dpi;
    }
    return static_cast<HFONT>(handle_.Get());
}

SIZE TextExtent(const Font& font, const std::wstring& text, UINT dpi) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font.Handle(dpi));
    SIZE size = {};
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    size.cy = metrics.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size;
}

}  // namespace tk
