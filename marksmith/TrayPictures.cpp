#include "TrayPictures.h"

#include "core/TrayPicture.h"

#include <cstdint>
#include <vector>

namespace marksmith {

tk::ImageList MakeTrayImageList(int size) {
    const int side = TrayPictureSize(size);
    tk::ImageList list(side, side);
    for (const KeyboardColours& colours : {tray_colours::kTypingOn, tray_colours::kTypingOff}) {
        const RgbaImage picture = DrawTrayPicture(side, colours);
        std::vector<std::uint32_t> argb;
        argb.reserve(picture.Pixels.size());
        for (const Rgba& p : picture.Pixels)
            argb.push_back(std::uint32_t{p.A} << 24 | std::uint32_t{p.R} << 16 | std::uint32_t{p.G} << 8 |
                           p.B);
        list.Add(argb);
    }
    return list;
}

}  // namespace marksmith
