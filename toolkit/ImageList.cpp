#include "ImageList.h"

#include <vector>

namespace tk {

ImageList::ImageList(int width, int height)
    : list_(ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 2, 2)), width_(width), height_(height) {}

bool ImageList::AddMasked(HINSTANCE module, const wchar_t* resource, COLORREF mask) {
    UniqueGdiObject strip(LoadImageW(module, resource, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!strip) return false;
    return ImageList_AddMasked(list_.Get(), static_cast<HBITMAP>(strip.Get()), mask) >= 0;
}

bool ImageList::Add(std::span<const std::uint32_t> argb) {
    if (!list_ || argb.size() != static_cast<size_t>(width_) * static_cast<size_t>(height_)) return false;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueGdiObject picture(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!picture) return false;
    // One bit a pixel, set where transparent; CreateBitmap's rows are padded to 16 bits.
    const int stride = (width_ + 15) / 16 * 2;
    std::vector<BYTE> maskBits(static_cast<size_t>(stride) * static_cast<size_t>(height_));
    auto* out = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x);
            const bool transparent = (argb[at] >> 24) == 0;
            // Black under the mask, so that the picture adds nothing where it is transparent.
            out[at] = transparent ? 0 : argb[at];
            if (transparent) maskBits[static_cast<size_t>(y * stride + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    UniqueGdiObject mask(CreateBitmap(width_, height_, 1, 1, maskBits.data()));
    if (!mask) return false;
    return ImageList_Add(list_.Get(), static_cast<HBITMAP>(picture.Get()), static_cast<HBITMAP>(mask.Get())) >= 0;
}

UniqueIcon ImageList::Icon(int index) const { return UniqueIcon(ImageList_GetIcon(list_.Get(), index, ILD_NORMAL)); }

}  // namespace tk
