#include "KeyboardImage.h"

#include "core/KeyboardDrawing.h"
#include "toolkit/Bitmap.h"
#include "toolkit/Handle.h"

#include <span>
#include <vector>

namespace marksmith::crib {

namespace {

std::optional<PixelBox> BoxOf(char key, UINT dpi) {
    // The geometry does not depend on what the keys show.
    static const std::vector<PictureKey> keys = PictureKeys(KeyboardContent{});
    for (const PictureKey& each : keys)
        if (each.Name == key) return ScaledKeyBox(each, PictureScale(static_cast<int>(dpi)));
    return std::nullopt;
}

}  // namespace

RECT KeyboardImage::KeyArea(char key) const {
    const auto box = BoxOf(key, Dpi());
    if (!box) return {};
    return {Left() + box->Left, Top() + box->Top, Left() + box->Right, Top() + box->Bottom};
}

void KeyboardImage::SetPressedKey(std::optional<char> key) {
    if (key == pressed_) return;
    HWND window = Parent().ContainerHandle();
    for (const std::optional<char>& changed : {pressed_, key}) {
        if (!changed || !window) continue;
        const RECT area = KeyArea(*changed);
        InvalidateRect(window, &area, FALSE);
    }
    pressed_ = key;
}

void KeyboardImage::Paint(HDC dc) {
    tk::Image::Paint(dc);
    if (!pressed_ || !Picture()) return;
    const auto box = BoxOf(*pressed_, Dpi());
    if (!box) return;
    const int width = box->Right - box->Left, height = box->Bottom - box->Top;
    const BITMAPINFO info = tk::TopDown32(width, height);
    void* bits = nullptr;
    tk::UniqueGdiObject key(CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!key || !bits) return;
    HDC picture = CreateCompatibleDC(dc), pressed = CreateCompatibleDC(dc);
    HGDIOBJ oldPicture = SelectObject(picture, Picture());
    HGDIOBJ oldPressed = SelectObject(pressed, key.Get());
    BitBlt(pressed, 0, 0, width, height, picture, box->Left, box->Top, SRCCOPY);
    GdiFlush();
    DrawPressedKey({static_cast<std::uint32_t*>(bits), static_cast<size_t>(width) * height}, width, height,
                   PictureScale(static_cast<int>(Dpi())).Line());
    BitBlt(dc, box->Left, box->Top, width, height, pressed, 0, 0, SRCCOPY);
    SelectObject(pressed, oldPressed);
    SelectObject(picture, oldPicture);
    DeleteDC(pressed);
    DeleteDC(picture);
}

}  // namespace marksmith::crib
