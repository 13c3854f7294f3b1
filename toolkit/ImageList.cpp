#include "ImageList.h"

namespace tk {

ImageList::ImageList(int width, int height)
    : list_(ImageList_Create(width, height, ILC_COLOR32 | ILC_MASK, 2, 2)) {}

bool ImageList::AddMasked(HINSTANCE module, const wchar_t* resource, COLORREF mask) {
    UniqueGdiObject strip(LoadImageW(module, resource, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (!strip) return false;
    return ImageList_AddMasked(list_.Get(), static_cast<HBITMAP>(strip.Get()), mask) >= 0;
}

UniqueIcon ImageList::Icon(int index) const { return UniqueIcon(ImageList_GetIcon(list_.Get(), index, ILD_NORMAL)); }

}  // namespace tk
