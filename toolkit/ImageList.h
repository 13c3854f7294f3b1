// A list of small pictures of one size, with masks, from which icons are made.
#pragma once

#include "Handle.h"

namespace tk {

class ImageList {
public:
    ImageList(int width, int height);

    // Adds the pictures of a bitmap strip resource; pixels of the mask colour
    // become transparent. Returns false if the resource cannot be loaded.
    bool AddMasked(HINSTANCE module, const wchar_t* resource, COLORREF mask);

    int Count() const { return ImageList_GetImageCount(list_.Get()); }
    UniqueIcon Icon(int index) const;

private:
    UniqueImageList list_;
};

}  // namespace tk
