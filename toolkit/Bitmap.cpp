#include "Bitmap.h"

#include <algorithm>

namespace tk {

BITMAPINFO TopDown32(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

UniqueGdiObject CreateBitmapOf(int width, int height, std::span<const std::uint32_t> argb) {
    if (width < 1 || height < 1 || argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return UniqueGdiObject();
    const BITMAPINFO info = TopDown32(width, height);
    void* bits = nullptr;
    UniqueGdiObject bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (bitmap) std::copy(argb.begin(), argb.end(), static_cast<std::uint32_t*>(bits));
    return bitmap;
}

BitmapPixels ReadBitmapPixels(HBITMAP bitmap) {
    BITMAP header = {};
    if (!GetObjectW(bitmap, sizeof header, &header) || header.bmWidth < 1 || header.bmHeight < 1) return {};
    BitmapPixels pixels{header.bmWidth, header.bmHeight,
                        std::vector<std::uint32_t>(static_cast<size_t>(header.bmWidth) * header.bmHeight)};
    BITMAPINFO info = TopDown32(pixels.Width, pixels.Height);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, static_cast<UINT>(pixels.Height), pixels.Argb.data(), &info,
                               DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != pixels.Height) return {};
    return pixels;
}

}  // namespace tk
