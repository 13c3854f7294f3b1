#include "Bitmap8.h"

#include "Error.h"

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

// A palette entry or a 24-bit pixel: blue, green, red.
Rgb GetBgr(const std::string& in, size_t at) {
    return {static_cast<std::uint8_t>(in[at + 2]), static_cast<std::uint8_t>(in[at + 1]),
            static_cast<std::uint8_t>(in[at])};
}

// Bytes in a row of pixels, padded to four.
int Stride(int width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

constexpr std::uint32_t kFileHeaderSize = 14, kInfoHeaderSize = 40;

// BITMAPINFOHEADER; an icon's holds twice the height, for its AND mask.
void PutInfoHeader(std::string& out, int width, int height, int bitsPerPixel, std::uint32_t pixelSize,
                   std::uint32_t colours) {
    Put32(out, kInfoHeaderSize);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));  // positive: bottom-up rows
    Put16(out, 1);
    Put16(out, static_cast<std::uint32_t>(bitsPerPixel));
    Put32(out, 0);  // BI_RGB
    Put32(out, pixelSize);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, colours);
    Put32(out, 0);
}

}  // namespace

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

namespace {

void PutHeaders(std::string& out, int width, int height, int bitsPerPixel, size_t colours) {
    const std::uint32_t paletteSize = static_cast<std::uint32_t>(colours) * 4;
    const std::uint32_t pixelSize = static_cast<std::uint32_t>(Stride(width, bitsPerPixel) * height);
    const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize + paletteSize;
    out += "BM";
    Put32(out, offset + pixelSize);
    Put32(out, 0);
    Put32(out, offset);
    PutInfoHeader(out, width, height, bitsPerPixel, pixelSize, static_cast<std::uint32_t>(colours));
}

}  // namespace

std::string EncodeBmp(const Bitmap8& image, int bitsPerPixel) {
    if (bitsPerPixel != 8 && bitsPerPixel != 4)
        throw InvalidArgument("a palette bitmap has 4 or 8 bits");
    const size_t limit = size_t{1} << bitsPerPixel;
    if (image.Palette.size() > limit) throw InvalidArgument("too many colours for the bit depth");
    std::string out;
    PutHeaders(out, image.Width, image.Height, bitsPerPixel, image.Palette.size());
    for (const Rgb& colour : image.Palette) {
        out += static_cast<char>(colour.B);
        out += static_cast<char>(colour.G);
        out += static_cast<char>(colour.R);
        out += '\0';
    }
    const int stride = Stride(image.Width, bitsPerPixel);
    for (int y = image.Height - 1; y >= 0; --y) {
        std::string row(static_cast<size_t>(stride), '\0');
        for (int x = 0; x < image.Width; ++x) {
            const std::uint8_t index = image.Pixels[static_cast<size_t>(y) * image.Width + x];
            if (index >= image.Palette.size()) throw InvalidArgument("a pixel outside the palette");
            if (bitsPerPixel == 8)
                row[static_cast<size_t>(x)] = static_cast<char>(index);
            else  // the left pixel of each pair in the high nibble
                row[static_cast<size_t>(x / 2)] |= static_cast<char>(x % 2 ? index : index << 4);
        }
        out += row;
    }
    return out;
}

std::string EncodeMaskedBmp(const RgbaImage& image, Rgb mask) {
    std::string out;
    PutHeaders(out, image.Width, image.Height, 24, 0);
    const int stride = Stride(image.Width, 24);
    for (int y = image.Height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < image.Width; ++x) {
            const Rgba& pixel = image.At(x, y);
            Rgb colour{pixel.R, pixel.G, pixel.B};
            if (pixel.A == 0)
                colour = mask;
            else if (pixel.A != 255)
                throw InvalidArgument("a mask cannot hold a partly transparent pixel");
            else if (colour == mask)
                throw InvalidArgument("an opaque pixel of the mask colour");
            row += static_cast<char>(colour.B);
            row += static_cast<char>(colour.G);
            row += static_cast<char>(colour.R);
        }
        row.resize(static_cast<size_t>(stride), '\0');
        out += row;
    }
    return out;
}

std::string EncodeIco(const std::vector<IconPicture>& pictures) {
    constexpr std::uint32_t kDirectorySize = 6, kEntrySize = 16;
    std::string directory, images;
    Put16(directory, 0);
    Put16(directory, 1);  // an icon, not a cursor
    Put16(directory, static_cast<std::uint32_t>(pictures.size()));
    std::uint32_t offset = kDirectorySize + kEntrySize * static_cast<std::uint32_t>(pictures.size());
    for (const IconPicture& picture : pictures) {
        const RgbaImage& image = picture.Image;
        if (image.Width < 1 || image.Height < 1 || image.Width > 256 || image.Height > 256)
            throw InvalidArgument("an icon picture has 1 to 256 pixels a side");
        std::string data = picture.Png;
        if (data.empty()) {
            const int maskStride = Stride(image.Width, 1);
            const auto size =
                static_cast<std::uint32_t>((Stride(image.Width, 32) + maskStride) * image.Height);
            PutInfoHeader(data, image.Width, image.Height * 2, 32, size, 0);
            for (int y = image.Height - 1; y >= 0; --y)
                for (int x = 0; x < image.Width; ++x) {
                    const Rgba& pixel = image.At(x, y);
                    data += static_cast<char>(pixel.B);
                    data += static_cast<char>(pixel.G);
                    data += static_cast<char>(pixel.R);
                    data += static_cast<char>(pixel.A);
                }
            // The AND mask marks the fully transparent pixels, for whatever ignores alpha.
            for (int y = image.Height - 1; y >= 0; --y) {
                std::string row(static_cast<size_t>(maskStride), '\0');
                for (int x = 0; x < image.Width; ++x)
                    if (image.At(x, y).A == 0)
                        row[static_cast<size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
                data += row;
            }
        }
        directory += static_cast<char>(image.Width & 0xFF);  // 0 stands for 256
        directory += static_cast<char>(image.Height & 0xFF);
        directory += '\0';  // no palette
        directory += '\0';
        Put16(directory, 1);
        Put16(directory, 32);
        Put32(directory, static_cast<std::uint32_t>(data.size()));
        Put32(directory, offset);
        offset += static_cast<std::uint32_t>(data.size());
        images += data;
    }
    return directory + images;
}

namespace {

struct Layout {
    std::uint32_t Offset, HeaderSize;
    int Width, Height;
    std::uint16_t BitsPerPixel;
    std::uint32_t Compression, ColoursUsed;
};

// The headers of an uncompressed, bottom-up file whose pixels lie within it.
std::optional<Layout> ReadLayout(const std::string& file) {
    if (file.size() < kFileHeaderSize + kInfoHeaderSize || file.compare(0, 2, "BM") != 0) return std::nullopt;
    Layout layout{Get(file, 10, 4),
                  Get(file, 14, 4),
                  static_cast<std::int32_t>(Get(file, 18, 4)),
                  static_cast<std::int32_t>(Get(file, 22, 4)),
                  static_cast<std::uint16_t>(Get(file, 28, 2)),
                  Get(file, 30, 4),
                  Get(file, 46, 4)};
    if (layout.HeaderSize < kInfoHeaderSize || layout.Compression != 0) return std::nullopt;
    if (layout.BitsPerPixel != 4 && layout.BitsPerPixel != 8 && layout.BitsPerPixel != 24)
        return std::nullopt;
    if (layout.Width <= 0 || layout.Height <= 0 || layout.Width > 65536 || layout.Height > 65536)
        return std::nullopt;
    const size_t pixelSize = static_cast<size_t>(Stride(layout.Width, layout.BitsPerPixel)) * layout.Height;
    if (layout.Offset > file.size() || file.size() - layout.Offset < pixelSize) return std::nullopt;
    return layout;
}

}  // namespace

std::optional<BmpInfo> DecodeBmp(const std::string& file) {
    const std::optional<Layout> layout = ReadLayout(file);
    if (!layout || (layout->BitsPerPixel != 8 && layout->BitsPerPixel != 4)) return std::nullopt;
    const int bits = layout->BitsPerPixel;
    const std::uint32_t colours = layout->ColoursUsed ? layout->ColoursUsed : 1u << bits;
    const size_t paletteAt = kFileHeaderSize + layout->HeaderSize;
    if (colours > (1u << bits) || paletteAt + colours * 4 > layout->Offset) return std::nullopt;

    BmpInfo info{{}, layout->BitsPerPixel, layout->Compression, layout->ColoursUsed};
    Bitmap8& image = info.Image;
    image.Width = layout->Width;
    image.Height = layout->Height;
    for (std::uint32_t i = 0; i < colours; ++i) image.Palette.push_back(GetBgr(file, paletteAt + i * 4));
    const size_t stride = static_cast<size_t>(Stride(image.Width, bits));
    image.Pixels.resize(static_cast<size_t>(image.Width) * image.Height);
    for (int y = 0; y < image.Height; ++y) {
        const size_t row = layout->Offset + stride * static_cast<size_t>(image.Height - 1 - y);
        for (int x = 0; x < image.Width; ++x) {
            auto index = static_cast<std::uint8_t>(file[row + static_cast<size_t>(x * bits / 8)]);
            if (bits == 4) index = x % 2 ? index & 0x0F : index >> 4;
            if (index >= colours) return std::nullopt;
            image.Pixels[static_cast<size_t>(y) * image.Width + x] = index;
        }
    }
    return info;
}

std::optional<RgbaImage> DecodeBmp24(const std::string& file) {
    const std::optional<Layout> layout = ReadLayout(file);
    if (!layout || layout->BitsPerPixel != 24) return std::nullopt;
    RgbaImage image(layout->Width, layout->Height);
    const size_t stride = static_cast<size_t>(Stride(image.Width, 24));
    for (int y = 0; y < image.Height; ++y) {
        const size_t row = layout->Offset + stride * static_cast<size_t>(image.Height - 1 - y);
        for (int x = 0; x < image.Width; ++x) {
            const Rgb colour = GetBgr(file, row + static_cast<size_t>(x) * 3);
            image.At(x, y) = {colour.R, colour.G, colour.B, 255};
        }
    }
    return image;
}

}  // namespace marksmith
