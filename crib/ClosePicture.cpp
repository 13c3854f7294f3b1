#include "ClosePicture.h"

#include "toolkit/Bitmap.h"

#include <cstdint>
#include <vector>

namespace marksmith::crib {

tk::UniqueGdiObject DrawClosePicture(CloseLook look, int dpi) {
    const RgbaImage picture = DrawClosePixels(look, dpi);
    std::vector<std::uint32_t> argb;
    argb.reserve(picture.Pixels.size());
    // Without alpha, as the button copies it onto the picture behind it.
    for (const Rgba& p : picture.Pixels)
        argb.push_back(std::uint32_t{p.R} << 16 | std::uint32_t{p.G} << 8 | p.B);
    return tk::CreateBitmapOf(picture.Width, picture.Height, argb);
}

}  // namespace marksmith::crib
