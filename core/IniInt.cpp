// The integer read rule of the settings file, apart from the rest so that
// the hook library links it alone.
#include "Settings.h"

namespace marksmith {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view StripHexPrefix(std::string_view text, bool& isHex) {
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.starts_with(prefix)) {
            isHex = true;
            text.remove_prefix(prefix.size());
            return text;
        }
    }
    isHex = false;
    return text;
}

}  // namespace

std::optional<std::int32_t> ParseIniInt(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    bool isHex = false;
    text = StripHexPrefix(text, isHex);
    if (text.empty()) return std::nullopt;

    if (isHex) {
        // Eight significant digits fill 32 bits; the result is their bit
        // pattern, so "0x80000000" is the most negative integer.
        std::uint32_t bits = 0;
        int significant = 0;
        for (char c : text) {
            int digit = HexDigit(c);
            if (digit < 0) return std::nullopt;
            if (significant > 0 || digit != 0) ++significant;
            if (significant > 8) return std::nullopt;
            bits = (bits << 4) | static_cast<std::uint32_t>(digit);
        }
        if (negative) bits = 0u - bits;
        return static_cast<std::int32_t>(bits);
    }

    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace marksmith
