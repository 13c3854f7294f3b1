// Draws the keyboard picture from the character tables and writes it as the
// 8-bit, 128-colour bitmap the hint program embeds as "KbdImg".
//
//   kbdimg OUTPUT.bmp [FONT_DIR]
#include "core/Bitmap8.h"
#include "core/CharTable.h"
#include "core/KeyboardPicture.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace marksmith {
namespace {

constexpr int kLegendSize = 10;
constexpr int kCharacterSize = 15;
constexpr int kMarkSize = 24;  // a bare combining mark needs a larger size to read
constexpr int kSpaceLegendSize = 11;

// A true-colour canvas; quantised into the palette at the end.
struct Canvas {
    std::vector<Rgb> Pixels = std::vector<Rgb>(kPictureWidth * kPictureHeight, colours::kWhite);
    Rgb& At(int x, int y) { return Pixels[static_cast<size_t>(y) * kPictureWidth + x]; }
    void Blend(int x, int y, Rgb ink, int alpha) {
        if (x < 0 || y < 0 || x >= kPictureWidth || y >= kPictureHeight || alpha == 0) return;
        Rgb& pixel = At(x, y);
        auto mix = [&](std::uint8_t under, std::uint8_t over) {
            return static_cast<std::uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
        };
        pixel = {mix(pixel.R, ink.R), mix(pixel.G, ink.G), mix(pixel.B, ink.B)};
    }
};

std::u32string Decode(std::string_view utf8) {
    std::u32string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += cp;
        i += static_cast<size_t>(length);
    }
    return out;
}

class Font {
public:
    Font(FT_Library library, const std::string& path) {
        if (FT_New_Face(library, path.c_str(), 0, &face_)) throw std::runtime_error("cannot open font " + path);
    }
    ~Font() { FT_Done_Face(face_); }

    struct Glyph {
        FT_GlyphSlot Slot;
        int Advance;
    };
    Glyph Load(char32_t cp, int size) {
        FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(size));
        if (FT_Get_Char_Index(face_, cp) == 0)
            throw std::runtime_error("the font lacks U+" + std::to_string(static_cast<unsigned>(cp)));
        if (FT_Load_Char(face_, cp, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT))
            throw std::runtime_error("cannot render a glyph");
        return {face_->glyph, static_cast<int>(face_->glyph->advance.x >> 6)};
    }

    int Width(std::string_view text, int size) {
        int width = 0;
        for (char32_t cp : Decode(text)) width += Load(cp, size).Advance;
        return width;
    }

    // Draws text with its baseline at y, starting at x.
    void Draw(Canvas& canvas, std::string_view text, int size, int x, int y, Rgb ink) {
        for (char32_t cp : Decode(text)) {
            Glyph glyph = Load(cp, size);
            Blit(canvas, glyph.Slot, x + glyph.Slot->bitmap_left, y - glyph.Slot->bitmap_top, ink);
            x += glyph.Advance;
        }
    }

    // Draws one glyph centred across [left, right] by its inked box, kept
    // inside right; on the baseline, or centred in [top, bottom] without one.
    void DrawCharacter(Canvas& canvas, char32_t cp, int size, int left, int right, int top, int bottom,
                       std::optional<int> baseline, Rgb ink) {
        Glyph glyph = Load(cp, size);
        const auto& bitmap = glyph.Slot->bitmap;
        const int width = static_cast<int>(bitmap.width);
        const int x = std::min(left + (right - left + 1 - width) / 2, right + 1 - width);
        const int y = baseline ? *baseline - glyph.Slot->bitmap_top
                               : top + (bottom - top + 1 - static_cast<int>(bitmap.rows)) / 2;
        Blit(canvas, glyph.Slot, x, y, ink);
    }

private:
    // Coverage is steepened so that every stroke has a core of solid ink, as
    // in print, and only its edges are blended into the face.
    static int Steepen(int coverage) { return std::clamp((coverage - 40) * 255 / 130, 0, 255); }

    static void Blit(Canvas& canvas, FT_GlyphSlot slot, int left, int top, Rgb ink) {
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned column = 0; column < bitmap.width; ++column)
                canvas.Blend(left + static_cast<int>(column), top + static_cast<int>(row), ink,
                             Steepen(bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column]));
    }

    FT_Face face_ = nullptr;
};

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
    Canvas canvas;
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

Bitmap8 Quantise(const Canvas& canvas) {
    Bitmap8 image{kPictureWidth, kPictureHeight, BuildPalette(), {}};
    std::map<std::uint32_t, std::uint8_t> nearest;
    for (const Rgb& pixel : canvas.Pixels) {
        const std::uint32_t key = (pixel.R << 16) | (pixel.G << 8) | pixel.B;
        auto found = nearest.find(key);
        if (found == nearest.end()) {
            int best = 0, bestDistance = 1 << 30;
            for (int i = 0; i < static_cast<int>(image.Palette.size()); ++i) {
                const Rgb& c = image.Palette[static_cast<size_t>(i)];
                const int dr = c.R - pixel.R, dg = c.G - pixel.G, db = c.B - pixel.B;
                const int distance = dr * dr + dg * dg + db * db;
                if (distance < bestDistance) best = i, bestDistance = distance;
            }
            found = nearest.emplace(key, static_cast<std::uint8_t>(best)).first;
        }
        image.Pixels.push_back(found->second);
    }
    return image;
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
        FT_Library library;
        if (FT_Init_FreeType(&library)) throw std::runtime_error("cannot start FreeType");
        std::string bmp;
        {
            marksmith::Font regular(library, fonts + "/DejaVuSans.ttf");
            marksmith::Font bold(library, fonts + "/DejaVuSans-Bold.ttf");
            bmp = marksmith::EncodeBmp(marksmith::Quantise(marksmith::DrawPicture(regular, bold)));
        }
        FT_Done_FreeType(library);
        std::ofstream out(argv[1], std::ios::binary);
        out << bmp;
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kbdimg: %s\n", error.what());
        return 1;
    }
    return 0;
}
