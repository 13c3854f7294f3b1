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

}  // namespace tk
