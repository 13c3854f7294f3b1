// Draws the keyboard picture from the character tables and writes it as the
// 8-bit, 128-colour bitmap the hint program embeds as "KbdImg".
//
//   kbdimg OUTPUT.bmp [FONT_DIR]
#include "core/Bitmap8.h"
#include "core/CharTable.h"
#include "core/KeyboardPicture.h"
#include "tools/common/Font.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

namespace marksmith {
namespace {

constexpr int kLegendSize = 10;
constexpr int kCharacterSize = 15;
constexpr int kMarkSize = 24;  // a bare combining mark needs a larger size to read
constexpr int kSpaceLegendSize = 11;

void DrawKeyShape(Canvas& canvas, const PictureKey& key) {
    const Rgb border = BorderColour(key.Look);
    for (int y = key.Top(); y <= key.Bottom(); ++y) {
        for (int x = key.Left; x <= key.Right; ++x) {
            const bool edgeX = x == key.Left || x == key.Right;
            const bool edgeY = y == key.Top() || y == key.Bottom();
            if (edgeX && edgeY) continue;  // white corners look rounded
            canvas.At(x, y) = edgeX || edgeY ? border : FaceColour(key, y);
        }
    }
}

void DrawSymbol(Canvas& canvas, const PictureKey& key, Rgb ink) {
    const int left = key.Left + 6, bottom = key.Bottom() - 5;
    if (key.Symbol == KeySymbol::Windows) {
        // Four panes of the window, two by two.
        for (int pane = 0; pane < 4; ++pane) {
            const int x0 = left + (pane % 2) * 5, y0 = bottom - 9 + (pane / 2) * 5;
            for (int y = y0; y < y0 + 4; ++y)
                for (int x = x0; x < x0 + 4; ++x) canvas.Blend(x, y, ink, 255);
        }
    } else if (key.Symbol == KeySymbol::Menu) {
        // A list: a frame with three lines of text.
        const int right = left + 7, top = bottom - 9;
        for (int x = left; x <= right; ++x) canvas.Blend(x, top, ink, 255), canvas.Blend(x, bottom, ink, 255);
        for (int y = top; y <= bottom; ++y) canvas.Blend(left, y, ink, 255), canvas.Blend(right, y, ink, 255);
        for (int line = 0; line < 3; ++line)
            for (int x = left + 2; x <= right - 2; ++x) canvas.Blend(x, top + 2 + line * 2, ink, 255);
    }
}

Canvas DrawPicture(Font& regular, Font& bold) {
    Canvas canvas(kPictureWidth, kPictureHeight, colours::kWhite);
    for (int x = 0; x < kPictureWidth; ++x) canvas.At(x, 0) = canvas.At(x, kPictureHeight - 1) = colours::kFrame;
    for (int y = 0; y < kPictureHeight; ++y) canvas.At(0, y) = canvas.At(kPictureWidth - 1, y) = colours::kFrame;

    for (const PictureKey& key : PictureKeys()) {
        DrawKeyShape(canvas, key);
        const Rgb legend = LegendColour(key.Look);
        if (*key.TopLegend) regular.Draw(canvas, key.TopLegend, kLegendSize, key.Left + 5, key.Top() + 13, legend);
        if (*key.BottomLegend)
            regular.Draw(canvas, key.BottomLegend, kLegendSize, key.Left + 5, key.Bottom() - 6, legend);
        DrawSymbol(canvas, key, legend);

        if (key.Name == ' ') {
            const char* text = "Non-breaking space";
            const int width = bold.Width(text, kSpaceLegendSize);
            bold.Draw(canvas, text, kSpaceLegendSize, (key.Left + key.Right + 1 - width) / 2, key.Bottom() - 8,
                      colours::kBlue);
            continue;
        }
        if (key.Name == 0) continue;
        // Characters in the right half: with Shift on top, without at the bottom.
        const int left = (key.Left + key.Right) / 2, right = key.Right - 2;
        const int middle = key.Top() + kRowHeight / 2;
        for (bool shift : {true, false}) {
            const CharRow* row = FindCharRow(key.Name, shift);
            if (!row) continue;
            const char16_t ch = RowCharacter(*row);
            const int top = shift ? key.Top() + 2 : middle;
            const int bottom = shift ? middle - 1 : key.Bottom() - 2;
            if (IsCombiningMark(ch))
                regular.DrawCharacter(canvas, ch, kMarkSize, left, right, top, bottom, std::nullopt, colours::kGreen);
            else
                regular.DrawCharacter(canvas, ch, kCharacterSize, left, right, top, bottom, bottom - 3, colours::kBlue);
        }
    }
    return canvas;
}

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

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: kbdimg OUTPUT.bmp [FONT_DIR]\n", stderr);
        return 64;
    }
    const std::string fonts = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu";
    try {
        const marksmith::FreeType library;
        marksmith::Font regular(library, fonts + "/DejaVuSans.ttf");
        marksmith::Font bold(library, fonts + "/DejaVuSans-Bold.ttf");
        const std::string bmp = marksmith::EncodeBmp(
            marksmith::Quantise(marksmith::DrawPicture(regular, bold), marksmith::BuildPalette()));
        std::ofstream out(argv[1], std::ios::binary);
        out << bmp;
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kbdimg: %s\n", error.what());
        return 1;
    }
    return 0;
}
