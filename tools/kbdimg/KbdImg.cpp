// Draws the keyboard picture from the character tables at 96 DPI (the design
// in core/KeyboardDrawing, its text from FreeType) and writes it as the
// 8-bit, 128-colour bitmap the hint program embeds as "KbdImg".
//
//   kbdimg OUTPUT.bmp [FONT_DIR]
#include "core/Bitmap8.h"
#include "core/KeyboardDrawing.h"
#include "core/KeyboardPicture.h"
#include "core/Texts.h"
#include "tools/common/Font.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

namespace marksmith {
namespace {

// The fixed colours and the gradient exactly, then blends of each ink over
// the faces for the anti-aliased edges.
std::vector<Rgb> BuildPalette() {
    std::vector<Rgb> palette;
    auto add = [&](Rgb colour) {
        if (palette.size() < 128 && std::find(palette.begin(), palette.end(), colour) == palette.end())
            palette.push_back(colour);
    };
    for (Rgb colour : {colours::kWhite, colours::kFrame, colours::kFlatFace, colours::kMuted, colours::kBlue,
                       colours::kGreen})
        add(colour);
    const PictureKey gradientKey{0, 0, 0, 'A', "", "", KeySymbol::None, KeyLook::Character};
    for (int y = gradientKey.Top() + 1; y < gradientKey.Bottom(); ++y) add(FaceColour(gradientKey, y));
    const Rgb faces[] = {colours::kGradientTop, FaceColour(gradientKey, gradientKey.Top() + 20), colours::kFlatFace};
    for (Rgb ink : {colours::kBlue, colours::kGreen, colours::kFrame, colours::kMuted})
        for (Rgb face : faces)
            for (int step = 1; step < 8; ++step) {
                auto mix = [&](std::uint8_t under, std::uint8_t over) {
                    return static_cast<std::uint8_t>((under * (8 - step) + over * step + 4) / 8);
                };
                add({mix(face.R, ink.R), mix(face.G, ink.G), mix(face.B, ink.B)});
            }
    while (palette.size() < 128) palette.push_back(colours::kWhite);
    return palette;
}

}  // namespace
}  // namespace marksmith

// kbdimg [--russian] OUTPUT.bmp [FONT_DIR]: --russian draws the picture of
// the Russian interface (its space bar's legend), for the Russian help page.
int main(int argc, char** argv) {
    const bool russian = argc > 1 && std::string(argv[1]) == "--russian";
    if (russian) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fputs("usage: kbdimg [--russian] OUTPUT.bmp [FONT_DIR]\n", stderr);
        return 64;
    }
    const std::string fonts = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu";
    try {
        const marksmith::FreeType library;
        marksmith::Font regular(library, fonts + "/DejaVuSans.ttf");
        marksmith::Font bold(library, fonts + "/DejaVuSans-Bold.ttf");
        marksmith::FreeTypeRasteriser glyphs(regular, bold);
        marksmith::KeyboardContent content = marksmith::DefaultKeyboardContent();
        if (russian) content.SpaceLegend = marksmith::texts::kRussianHint.SpaceLegend;
        const marksmith::Canvas picture =
            marksmith::DrawKeyboard(marksmith::PictureScale(marksmith::kBaseDpi), content, glyphs);
        const std::string bmp = marksmith::EncodeBmp(marksmith::Quantise(picture, marksmith::BuildPalette()));
        std::ofstream out(argv[1], std::ios::binary);
        out << bmp;
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kbdimg: %s\n", error.what());
        return 1;
    }
    return 0;
}
