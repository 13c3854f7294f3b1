#include "Utf8.h"

#include <cstdint>

namespace marksmith {

Utf8Sequence DecodeUtf8Sequence(std::string_view text) {
    if (text.empty()) return {0, 0};
    const auto lead = static_cast<std::uint8_t>(text[0]);
    const std::size_t extra = lead < 0x80   ? 0
                              : lead < 0xC2 ? 4
                              : lead < 0xE0 ? 1
                              : lead < 0xF0 ? 2
                              : lead < 0xF5 ? 3
                                            : 4;
    if (extra > 3 || text.size() <= extra) return {0, 0};
    char32_t ch = extra == 0 ? lead : lead & (0x3F >> extra);
    for (std::size_t i = 1; i <= extra; ++i) {
        const auto next = static_cast<std::uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) return {0, 0};
        ch = ch << 6 | (next & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (ch < kLeast[extra] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return {0, 0};
    return {ch, extra + 1};
}

}  // namespace marksmith
