/*
 * Turns an RGBA picture into the bytes of a PNG file, held in one string. The pixels are laid out
 * as rows of bytes, each row goes through the filter that promises to pack best, and zlib
 * compresses the rows together. The result follows the signature as three chunks, whose order the
 * format fixes: header, data, end. Nothing is kept between calls, and a zlib failure leaves as an
 * exception.
 */
#include "Png.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <stdexcept>

namespace marksmith {
namespace {

// PNG stores its integers with the highest byte first, whatever the machine's own order.
void PutBig32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The length counts the data alone, while the checksum covers the type and the data. Type and data
// are joined first so that one crc32 call sees both.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = type + data;
    out += typed;
    PutBig32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                                   static_cast<uInt>(typed.size()))));
}

// Picks the neighbour closest to left + up - upLeft. With left 10, up 20 and upLeft 12 the
// estimate is 18, the distances are 8, 2 and 6, and up wins. Ties must go to left, then up, as a
// decoder repeats the same choice.
int Paeth(int left, int up, int upLeft) {
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - upLeft);
    return pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
}

// Each row filtered by whichever of the five filters leaves the smallest sum
// of magnitudes, the usual guess at what deflate packs best.
std::string FilteredRows(const RgbaImage& image) {
    const size_t stride = static_cast<size_t>(image.Width) * 4;
    std::string raw(stride * static_cast<size_t>(image.Height), '\0');
    for (size_t i = 0; i < image.Pixels.size(); ++i) {
        const Rgba& p = image.Pixels[i];
        raw[i * 4] = static_cast<char>(p.R), raw[i * 4 + 1] = static_cast<char>(p.G);
        raw[i * 4 + 2] = static_cast<char>(p.B), raw[i * 4 + 3] = static_cast<char>(p.A);
    }
    // Neighbours above the first row or before the first pixel count as 0. Predictions read the
    // unfiltered bytes, which a decoder has restored by then.
    auto byte = [&](int y, long x) -> int {
        return y < 0 || x < 0
                   ? 0
                   : static_cast<std::uint8_t>(raw[static_cast<size_t>(y) * stride + static_cast<size_t>(x)]);
    };
    std::string out;
    for (int y = 0; y < image.Height; ++y) {
        std::array<std::string, 5> candidates;
        long bestCost = -1;
        int best = 0;
        for (int filter = 0; filter < 5; ++filter) {
            std::string& row = candidates[static_cast<size_t>(filter)];
            row += static_cast<char>(filter);
            long cost = 0;
            for (long x = 0; x < static_cast<long>(stride); ++x) {
                // Four bytes back is the same channel of the pixel to the left.
                const int here = byte(y, x), left = byte(y, x - 4), up = byte(y - 1, x),
                          upLeft = byte(y - 1, x - 4);
                const int predicted = filter == 0 ? 0
                                      : filter == 1 ? left
                                      : filter == 2 ? up
                                      : filter == 3 ? (left + up) / 2
                                                    : Paeth(left, up, upLeft);
                // The difference wraps modulo 256: 5 predicted as 250 is stored as 11, and adding
                // 250 back gives 5.
                const auto value = static_cast<std::uint8_t>(here - predicted);
                row += static_cast<char>(value);
                // A byte counts as a signed difference, so 255 costs 1, not 255.
                cost += value < 128 ? value : 256 - value;
            }
            // A tie keeps the lower filter number.
            if (bestCost < 0 || cost < bestCost) bestCost = cost, best = filter;
        }
        out += candidates[static_cast<size_t>(best)];
    }
    return out;
}

}  // namespace

std::string EncodePng(const RgbaImage& image) {
    std::string header;
    PutBig32(header, static_cast<std::uint32_t>(image.Width));
    PutBig32(header, static_cast<std::uint32_t>(image.Height));
    header += '\x08';  // bits per sample
    header += '\x06';  // RGBA
    header += std::string(3, '\0');  // deflate, adaptive filtering, no interlace

    const std::string rows = FilteredRows(image);
    // The size goes in as the buffer's capacity and comes back as the length used, hence the
    // resize below.
    uLongf size = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
                  static_cast<uLong>(rows.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib cannot compress the picture");
    packed.resize(size);

    std::string out = "\x89PNG\r\n\x1a\n";
    PutChunk(out, "IHDR", header);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", "");
    return out;
}

}  // namespace marksmith
