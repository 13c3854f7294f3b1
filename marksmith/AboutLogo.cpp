#include "AboutLogo.h"

#include "core/LogoPicture.h"
#include "toolkit/Bitmap.h"

#include <cstdint>
#include <vector>

namespace marksmith {

tk::UniqueGdiObject LoadAboutLogo(int dpi) {
    const int scale = LogoScaleFor(dpi);
    const wchar_t* name = scale == 100 ? L"LOGO" : scale == 150 ? L"LOGO150" : L"LOGO200";
    tk::UniqueGdiObject drawn(
        LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    const LogoSize size = LogoSizeFor(dpi);
    const LogoSize drawnSize{LogoScaled(kLogoWidth, scale), LogoScaled(kLogoHeight, scale)};
    if (size == drawnSize || !drawn) return drawn;

    const tk::BitmapPixels pixels = tk::ReadBitmapPixels(static_cast<HBITMAP>(drawn.Get()));
    if (pixels.Argb.empty()) return tk::UniqueGdiObject();
    RgbaImage logo(pixels.Width, pixels.Height);
    for (size_t i = 0; i < pixels.Argb.size(); ++i) {
        const std::uint32_t p = pixels.Argb[i];
        logo.Pixels[i] = {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                          static_cast<std::uint8_t>(p), 255};
    }
    const RgbaImage fitted = FitLogo(logo, size);
    std::vector<std::uint32_t> argb;
    argb.reserve(fitted.Pixels.size());
    for (const Rgba& p : fitted.Pixels)
        argb.push_back(0xFF000000u | std::uint32_t{p.R} << 16 | std::uint32_t{p.G} << 8 | p.B);
    return tk::CreateBitmapOf(fitted.Width, fitted.Height, argb);
}

}  // namespace marksmith
