#include "Font.h"

namespace tk {

HFONT Font::Handle() const {
    const FontAttributes& now = *this;
    if (!handle_ || !(madeFor_ == now)) {
        handle_.Reset(CreateFontW(Height, 0, 0, 0, Bold ? FW_BOLD : FW_NORMAL, Italic, Underline, FALSE, Charset,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  DEFAULT_PITCH | FF_DONTCARE, Name.c_str()));
        madeFor_ = now;
    }
    return static_cast<HFONT>(handle_.Get());
}

}  // namespace tk
