// A list of small pictures of one size, with masks, from which icons are made.
#pragma once

#include "Handle.h"

#include <cstdint>
#include <span>

namespace tk {

class ImageList {
public:
    ImageList(int width, int height);

    // Adds the pictures of a bitmap strip resource; pixels of the mask colour
    // become transparent. Returns false if the resource cannot be loaded.
    bool AddMasked(HINSTANCE module, const wchar_t* resource, COLORREF mask);
    // Adds one picture of the list's size: top-down rows of 0xAARRGGBB with
    // straight (not premultiplied) alpha. A pixel of alpha 0 is transparent in
    // the mask too, for a look without alpha. Returns false for the wrong
    // number of pixels or when Windows refuses the picture.
    bool Add(std::span<const std::uint32_t> argb);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return ImageList_GetImageCount(list_.Get()); }
    HIMAGELIST Handle() const { return list_.Get(); }
    UniqueIcon Icon(int index) const;

private:
    UniqueImageList list_;
    int width_, height_;
};

}  // namespace tk
