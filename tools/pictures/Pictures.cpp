// Draws the program's small pictures: the tray icon's image list at 16
// pixels, the program icon and the About box logo at 100, 150 and 200 %; or
// a preview of the tray pictures at every size the program draws them.
//
//   pictures TRAY.bmp ICON.ico LOGO.bmp LOGO150.bmp LOGO200.bmp [FONT_DIR]
//   pictures --tray-preview PREVIEW.png
#include "Png.h"
#include "core/Bitmap8.h"
#include "core/LogoPicture.h"
#include "core/TrayPicture.h"
#include "tools/common/Font.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace marksmith {
namespace {

std::string DrawIcon() {
    std::vector<IconPicture> pictures;
    // Windows scales the nearest of these for the sizes between; each
    // further one would cost both programs its bytes.
    for (int size : {16, 24, 32, 48, 256}) {
        IconPicture picture{DrawKeyboard(KeyboardDesignFor(size), tray_colours::kTypingOn), {}};
        // Above 48 pixels a DIB would cost four bytes a pixel in every program.
        if (size > 48) picture.Png = EncodePng(picture.Image);
        pictures.push_back(std::move(picture));
    }
    return EncodeIco(pictures);
}

// The logo at a scale of kLogoScales: the design's figures and its signs'
// sizes scaled, the signs drawn for the scale.
std::string DrawLogo(Font& regular, Font& bold, int scale) {
    Canvas canvas = DrawLogoKeyboard(scale);
    const int side = LogoKeySide(scale), spare = LogoScaled(1, scale);
    const int labelSize = LogoScaled(kLogoLabelSize, scale), labelRaise = LogoScaled(3, scale);
    for (const LogoKey& key : LogoKeys(scale)) {
        const int faceBottom = key.Bottom - side;
        if (key.Modifier) {
            const int width = bold.Width(key.Sign, labelSize);
            bold.Draw(canvas, key.Sign, labelSize, (key.Left + key.Right + 1 - width) / 2,
                      faceBottom - labelRaise, logo_colours::kModifierInk);
        } else if (*key.Sign) {
            // Each sign as large as fits the face with a pixel to spare (at
            // 100 %), so that small ones (quotes, ™) still read at 1:1.
            const char32_t sign = DecodeUtf8(key.Sign)[0];
            auto fits = [&](int size) {
                const FT_Bitmap& bitmap = regular.Load(sign, size).Slot->bitmap;
                return static_cast<int>(bitmap.width) <= key.Right - key.Left + 1 - 2 * spare &&
                       static_cast<int>(bitmap.rows) <= faceBottom - key.Top + 1 - 2 * spare;
            };
            int size = LogoScaled(kLogoSignSize, scale);
            while (!fits(size))
                if (--size < 6) throw std::runtime_error(std::string("no size of ") + key.Sign + " fits its key");
            regular.DrawCharacter(canvas, sign, size, key.Left, key.Right, key.Top, faceBottom, std::nullopt,
                                  logo_colours::kInk);
        }
    }
    const std::vector<Rgb> palette = LogoPalette();
    if (palette.size() > 16) throw std::logic_error("the logo needs more than 16 colours");
    return EncodeBmp(Quantise(canvas, palette), 4);
}

// Every tray picture size the shell asks for from 100 % to 400 %, typing on
// above typing off, 8 pixels apart on a transparent ground.
std::string DrawTrayPreview() {
    constexpr int kSizes[] = {16, 20, 24, 28, 32, 36, 40, 44, 48, 56, 64};
    constexpr int kSpace = 8;
    int width = kSpace;
    for (int size : kSizes) width += size + kSpace;
    RgbaImage preview(width, 2 * 64 + 3 * kSpace);
    int left = kSpace;
    for (int size : kSizes) {
        int top = kSpace;
        for (const KeyboardColours& colours : {tray_colours::kTypingOn, tray_colours::kTypingOff}) {
            const RgbaImage picture = DrawTrayPicture(size, colours);
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) preview.At(left + x, top + y) = picture.At(x, y);
            top += 64 + kSpace;
        }
        left += size + kSpace;
    }
    return EncodePng(preview);
}

void Write(const char* path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error(std::string("cannot write ") + path);
}

}  // namespace
}  // namespace marksmith

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--tray-preview") {
        try {
            marksmith::Write(argv[2], marksmith::DrawTrayPreview());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "pictures: %s\n", error.what());
            return 1;
        }
        return 0;
    }
    if (argc < 6) {
        std::fputs("usage: pictures TRAY.bmp ICON.ico LOGO.bmp LOGO150.bmp LOGO200.bmp [FONT_DIR]\n"
                   "       pictures --tray-preview PREVIEW.png\n",
                   stderr);
        return 64;
    }
    const std::string fonts = argc > 6 ? argv[6] : "/usr/share/fonts/truetype/dejavu";
    try {
        using namespace marksmith;
        const FreeType library;
        Font regular(library, fonts + "/DejaVuSans.ttf");
        Font bold(library, fonts + "/DejaVuSans-Bold.ttf");
        Write(argv[1], EncodeMaskedBmp(DrawTrayStrip(), tray_colours::kMask));
        Write(argv[2], DrawIcon());
        for (int i = 0; i < 3; ++i) Write(argv[3 + i], DrawLogo(regular, bold, kLogoScales[i]));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pictures: %s\n", error.what());
        return 1;
    }
    return 0;
}
