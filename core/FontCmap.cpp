#include "FontCmap.h"

#include <optional>

namespace marksmith {
namespace {

// Big-endian numbers at an offset; nullopt past the end.
std::optional<std::uint32_t> Read(std::span<const std::uint8_t> data, std::uint64_t at, int bytes) {
    if (at + static_cast<std::uint64_t>(bytes) > data.size()) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | data[static_cast<size_t>(at) + i];
    return value;
}

std::uint32_t Format4(std::span<const std::uint8_t> data, std::uint64_t table, char32_t ch) {
    if (ch > 0xFFFF) return 0;
    const auto segments2 = Read(data, table + 6, 2);
    if (!segments2 || *segments2 == 0) return 0;
    const std::uint64_t ends = table + 14, starts = ends + *segments2 + 2, deltas = starts + *segments2,
                        rangeOffsets = deltas + *segments2;
    // The segments are sorted by their last code point; the first that reaches ch holds it, if any does.
    for (std::uint64_t i = 0; i < *segments2; i += 2) {
        const auto end = Read(data, ends + i, 2);
        if (!end) return 0;
        if (*end < ch) continue;
        const auto start = Read(data, starts + i, 2), delta = Read(data, deltas + i, 2),
                   rangeOffset = Read(data, rangeOffsets + i, 2);
        if (!start || !delta || !rangeOffset || *start > ch) return 0;
        if (*rangeOffset == 0) return (ch + *delta) & 0xFFFF;
        const auto glyph = Read(data, rangeOffsets + i + *rangeOffset + 2 * (ch - *start), 2);
        if (!glyph || *glyph == 0) return 0;
        return (*glyph + *delta) & 0xFFFF;
    }
    return 0;
}

std::uint32_t Format12(std::span<const std::uint8_t> data, std::uint64_t table, char32_t ch) {
    const auto groups = Read(data, table + 12, 4);
    if (!groups) return 0;
    for (std::uint64_t i = 0; i < *groups; ++i) {
        const std::uint64_t group = table + 16 + 12 * i;
        const auto first = Read(data, group, 4), last = Read(data, group + 4, 4),
                   glyph = Read(data, group + 8, 4);
        if (!first || !last || !glyph) return 0;
        if (ch >= *first && ch <= *last) return *glyph + (ch - *first);
    }
    return 0;
}

}  // namespace

std::uint32_t CmapGlyph(std::span<const std::uint8_t> cmap, char32_t ch) {
    const auto subtables = Read(cmap, 2, 2);
    if (!subtables) return 0;
    // Of the Unicode subtables, a full one (format 12) first, as it holds every plane.
    for (int wanted : {12, 4}) {
        for (std::uint64_t i = 0; i < *subtables; ++i) {
            const auto platform = Read(cmap, 4 + 8 * i, 2), encoding = Read(cmap, 6 + 8 * i, 2),
                       offset = Read(cmap, 8 + 8 * i, 4);
            if (!platform || !encoding || !offset) return 0;
            const bool unicode = *platform == 0 || (*platform == 3 && (*encoding == 1 || *encoding == 10));
            if (!unicode || Read(cmap, *offset, 2) != static_cast<std::uint32_t>(wanted)) continue;
            if (const std::uint32_t glyph =
                    wanted == 12 ? Format12(cmap, *offset, ch) : Format4(cmap, *offset, ch))
                return glyph;
        }
    }
    return 0;
}

}  // namespace marksmith
