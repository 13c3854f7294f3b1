#include "ImageList.h"

#include "Bitmap.h"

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
    std::vector<std::uint32_t> colours(argb.begin(), argb.end());
    // One bit a pixel, set where transparent; CreateBitmap's rows are padded to 16 bits.
    const int stride = (width_ + 15) / 16 * 2;
    std::vector<BYTE> maskBits(static_cast<size_t>(stride) * static_cast<size_t>(height_));
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            std::uint32_t& pixel =
                colours[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
            if (pixel >> 24) continue;
            // Black under the mask, so that the picture adds nothing where it is transparent.
            pixel = 0;
            maskBits[static_cast<size_t>(y * stride + x / 8)] |= static_cast<BYTE>(0x80 >> (x % 8));
        }
    UniqueGdiObject picture = CreateBitmapOf(width_, height_, colours);
    UniqueGdiObject mask(CreateBitmap(width_, height_, 1, 1, maskBits.data()));
    if (!picture || !mask) return false;
    return ImageList_Add(list_.Get(), static_cast<HBITMAP>(picture.Get()),
                         static_cast<HBITMAP>(mask.Get())) >= 0;
}

UniqueIcon ImageList::Icon(int index) const { return UniqueIcon(ImageList_GetIcon(list_.Get(), index, ILD_NORMAL)); }

}  // namespace tk
