// Draws the program's small pictures: the tray icon's image list at 16
// pixels, the program icon and the About box logo at 100, 150 and 200 %; or
// previews of the pictures the programs make at run time (the tray pictures
// at every size, the hint window's close button and the About logo at every
// DPI, the logo from the committed files).
//
//   pictures TRAY.bmp ICON.ico LOGO.bmp LOGO150.bmp LOGO200.bmp [FONT_DIR]
//   pictures --preview TRAY.png CLOSE.png LOGOS.png LOGO.bmp LOGO150.bmp LOGO200.bmp
#include "Png.h"
#include "core/Bitmap8.h"
#include "core/ClosePicture.h"
#include "core/LogoPicture.h"
#include "core/TrayPicture.h"
#include "tools/common/Font.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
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
        // A DIB costs four bytes a pixel in both programs; PNG entries, which
        // Windows reads at any size since Vista, shrink the flat design
        // twentyfold. The two smallest stay DIBs for whatever reads only those.
        if (size > 24) picture.Png = EncodePng(picture.Image);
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

// Pictures side by side, `kSpace` pixels apart and from the edges, one row
// per list, on a transparent ground: what the previews are made of.
constexpr int kSpace = 8;
RgbaImage Rows(const std::vector<std::vector<RgbaImage>>& rows) {
    int width = 0, height = kSpace;
    for (const auto& row : rows) {
        int rowWidth = kSpace, rowHeight = 0;
        for (const RgbaImage& picture : row)
            rowWidth += picture.Width + kSpace, rowHeight = std::max(rowHeight, picture.Height);
        width = std::max(width, rowWidth), height += rowHeight + kSpace;
    }
    RgbaImage sheet(width, height);
    int top = kSpace;
    for (const auto& row : rows) {
        int left = kSpace, rowHeight = 0;
        for (const RgbaImage& picture : row) {
            for (int y = 0; y < picture.Height; ++y)
                for (int x = 0; x < picture.Width; ++x) sheet.At(left + x, top + y) = picture.At(x, y);
            left += picture.Width + kSpace, rowHeight = std::max(rowHeight, picture.Height);
        }
        top += rowHeight + kSpace;
    }
    return sheet;
}

// The tray pictures at every small-icon size from 100 % to 400 %, typing on
// above typing off, as the program draws them at run time.
std::string DrawTrayPreview() {
    std::vector<std::vector<RgbaImage>> rows(2);
    for (int size : {16, 20, 24, 28, 32, 36, 40, 44, 48, 56, 64}) {
        rows[0].push_back(DrawTrayPicture(size, tray_colours::kTypingOn));
        rows[1].push_back(DrawTrayPicture(size, tray_colours::kTypingOff));
    }
    return EncodePng(Rows(rows));
}

// The close button's three looks at 96 to 288 DPI.
std::string DrawClosePreview() {
    std::vector<std::vector<RgbaImage>> rows;
    for (CloseLook look : {CloseLook::Normal, CloseLook::Active, CloseLook::Down}) {
        rows.emplace_back();
        for (int dpi : {96, 120, 144, 168, 192, 240, 288}) rows.back().push_back(DrawClosePixels(look, dpi));
    }
    return EncodePng(Rows(rows));
}

// The About logo as the main program makes it for 96 to 240 DPI (each from
// the committed file LoadAboutLogo takes it from), on a transparent ground.
std::string DrawLogoPreview(const char* const files[3]) {
    std::vector<RgbaImage> drawn;
    for (int i = 0; i < 3; ++i) {
        std::ifstream in(files[i], std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        const auto bmp = DecodeBmp(content.str());
        if (!bmp) throw std::runtime_error(std::string("cannot read ") + files[i]);
        RgbaImage logo(bmp->Image.Width, bmp->Image.Height);
        for (int y = 0; y < logo.Height; ++y)
            for (int x = 0; x < logo.Width; ++x) {
                const Rgb c = bmp->Image.At(x, y);
                logo.At(x, y) = {c.R, c.G, c.B, 255};
            }
        drawn.push_back(std::move(logo));
    }
    std::vector<std::vector<RgbaImage>> rows(1);
    for (int dpi : {96, 120, 144, 168, 192, 240}) {
        const int scale = LogoScaleFor(dpi);
        const size_t index = scale == 100 ? 0 : scale == 150 ? 1 : 2;
        rows[0].push_back(FitLogo(drawn[index], LogoSizeFor(dpi)));
    }
    return EncodePng(Rows(rows));
}

void Write(const char* path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    if (!out) throw std::runtime_error(std::string("cannot write ") + path);
}

}  // namespace
}  // namespace marksmith

int main(int argc, char** argv) {
    if (argc == 8 && std::string(argv[1]) == "--preview") {
        try {
            marksmith::Write(argv[2], marksmith::DrawTrayPreview());
            marksmith::Write(argv[3], marksmith::DrawClosePreview());
            marksmith::Write(argv[4], marksmith::DrawLogoPreview(argv + 5));
        } catch (const std::exception& error) {
            std::fprintf(stderr, "pictures: %s\n", error.what());
            return 1;
        }
        return 0;
    }
    if (argc < 6) {
        std::fputs("usage: pictures TRAY.bmp ICON.ico LOGO.bmp LOGO150.bmp LOGO200.bmp [FONT_DIR]\n"
                   "       pictures --preview TRAY.png CLOSE.png LOGOS.png"
                   " LOGO.bmp LOGO150.bmp LOGO200.bmp\n",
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
