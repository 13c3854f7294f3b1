#include "Bitmap8.h"

#include <unordered_map>
#include <utility>

namespace marksmith {
namespace {

void Put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}
std::uint32_t Get(const std::string& in, size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(in[at + i]);
    return value;
}

int Stride(int width) { return (width + 3) & ~3; }

constexpr std::uint32_t kFileHeaderSize = 14, kInfoHeaderSize = 40;

}  // namespace

void Canvas::Blend(int x, int y, Rgb ink, int alpha) {
    if (x < 0 || y < 0 || x >= Width || y >= Height || alpha == 0) return;
    Rgb& pixel = At(x, y);
    auto mix = [&](std::uint8_t under, std::uint8_t over) {
        return static_cast<std::uint8_t>((under * (255 - alpha) + over * alpha + 127) / 255);
    };
    pixel = {mix(pixel.R, ink.R), mix(pixel.G, ink.G), mix(pixel.B, ink.B)};
}

Bitmap8 Quantise(const Canvas& canvas, std::vector<Rgb> palette) {
    Bitmap8 image{canvas.Width, canvas.Height, std::move(palette), {}};
    std::unordered_map<std::uint32_t, std::uint8_t> nearest;
    image.Pixels.reserve(canvas.Pixels.size());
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

std::string EncodeBmp(const Bitmap8& image) {
    const std::uint32_t paletteSize = static_cast<std::uint32_t>(image.Palette.size()) * 4;
    const std::uint32_t pixelSize = static_cast<std::uint32_t>(Stride(image.Width) * image.Height);
    const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize + paletteSize;
    std::string out;
    out += "BM";
    Put32(out, offset + pixelSize);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<std::uint32_t>(image.Width));
    Put32(out, static_cast<std::uint32_t>(image.Height));  // positive: bottom-up rows
    Put16(out, 1);
    Put16(out, 8);
    Put32(out, 0);  // BI_RGB
    Put32(out, pixelSize);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, static_cast<std::uint32_t>(image.Palette.size()));
    Put32(out, 0);
    for (const Rgb& colour : image.Palette) {
        out += static_cast<char>(colour.B);
        out += static_cast<char>(colour.G);
        out += static_cast<char>(colour.R);
        out += '\0';
    }
    for (int y = image.Height - 1; y >= 0; --y) {
        out.append(reinterpret_cast<const char*>(&image.Pixels[static_cast<size_t>(y) * image.Width]),
                   static_cast<size_t>(image.Width));
        out.append(static_cast<size_t>(Stride(image.Width) - image.Width), '\0');
    }
    return out;
}

std::optional<BmpInfo> DecodeBmp(const std::string& file) {
    if (file.size() < kFileHeaderSize + kInfoHeaderSize || file.compare(0, 2, "BM") != 0) return std::nullopt;
    const std::uint32_t offset = Get(file, 10, 4);
    const std::uint32_t headerSize = Get(file, 14, 4);
    BmpInfo info;
    const auto width = static_cast<std::int32_t>(Get(file, 18, 4));
    const auto height = static_cast<std::int32_t>(Get(file, 22, 4));
    info.BitsPerPixel = static_cast<std::uint16_t>(Get(file, 28, 2));
    info.Compression = Get(file, 30, 4);
    info.ColoursUsed = Get(file, 46, 4);
    if (headerSize < kInfoHeaderSize || info.BitsPerPixel != 8 || info.Compression != 0) return std::nullopt;
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536) return std::nullopt;
    const std::uint32_t colours = info.ColoursUsed ? info.ColoursUsed : 256;
    const size_t paletteAt = kFileHeaderSize + headerSize;
    const size_t stride = static_cast<size_t>(Stride(width));
    if (colours > 256 || paletteAt + colours * 4 > offset || offset + stride * height > file.size())
        return std::nullopt;

    Bitmap8& image = info.Image;
    image.Width = width;
    image.Height = height;
    for (std::uint32_t i = 0; i < colours; ++i) {
        const size_t at = paletteAt + i * 4;
        image.Palette.push_back({static_cast<std::uint8_t>(file[at + 2]), static_cast<std::uint8_t>(file[at + 1]),
                                 static_cast<std::uint8_t>(file[at])});
    }
    image.Pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const size_t row = offset + stride * static_cast<size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const auto index = static_cast<std::uint8_t>(file[row + x]);
            if (index >= colours) return std::nullopt;
            image.Pixels[static_cast<size_t>(y) * width + x] = index;
        }
    }
    return info;
}

}  // namespace marksmith
