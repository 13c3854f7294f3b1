// The Marksmith layout: which typographic character each key gives with the
// control key held, with and without Shift. Written once here and read by the
// delivery code, the keyboard picture generator and the tests alike.
#pragma once

#include <cstdint>
#include <span>

namespace marksmith {

// Codes below 255 are Windows-1252 bytes, the rest Unicode code points; the
// kind is spelled out in every row so that readers never have to re-derive it.
enum class CodeKind : std::uint8_t { Cp1252, Unicode };

struct CharRow {
    char Key;            // the key's one-character US English name, ' ' for the space bar
    std::uint16_t Code;  // 0 never appears: it stands for "no character"
    CodeKind Kind;
};

inline constexpr CharRow PlainTable[] = {
    {' ', 160, CodeKind::Cp1252},   {'\'', 8242, CodeKind::Unicode},
    {',', 171, CodeKind::Cp1252},   {'-', 151, CodeKind::Cp1252},
    {'.', 187, CodeKind::Cp1252},   {'/', 247, CodeKind::Cp1252},
    {'0', 8805, CodeKind::Unicode}, {'1', 185, CodeKind::Cp1252},
    {'2', 178, CodeKind::Cp1252},   {'3', 179, CodeKind::Cp1252},
    {'5', 137, CodeKind::Cp1252},   {'6', 770, CodeKind::Unicode},
    {'7', 772, CodeKind::Unicode},  {'8', 774, CodeKind::Unicode},
    {'9', 8804, CodeKind::Unicode}, {';', 148, CodeKind::Cp1252},
    {'=', 8800, CodeKind::Unicode}, {'B', 149, CodeKind::Cp1252},
    {'C', 169, CodeKind::Cp1252},   {'D', 176, CodeKind::Cp1252},
    {'E', 128, CodeKind::Cp1252},   {'F', 163, CodeKind::Cp1252},
    {'L', 147, CodeKind::Cp1252},   {'M', 181, CodeKind::Cp1252},
    {'N', 8470, CodeKind::Unicode}, {'P', 167, CodeKind::Cp1252},
    {'Q', 164, CodeKind::Cp1252},   {'R', 174, CodeKind::Cp1252},
    {'S', 223, CodeKind::Cp1252},   {'T', 153, CodeKind::Cp1252},
    {'U', 776, CodeKind::Unicode},  {'W', 8361, CodeKind::Unicode},
    {'X', 215, CodeKind::Cp1252},   {'Y', 165, CodeKind::Cp1252},
    {'\\', 769, CodeKind::Unicode}, {'`', 180, CodeKind::Cp1252},
};

inline constexpr CharRow ShiftTable[] = {
    {'\'', 8243, CodeKind::Unicode}, {'-', 150, CodeKind::Cp1252},
    {'.', 133, CodeKind::Cp1252},    {'/', 191, CodeKind::Cp1252},
    {'0', 177, CodeKind::Cp1252},    {'1', 188, CodeKind::Cp1252},
    {'2', 189, CodeKind::Cp1252},    {'3', 190, CodeKind::Cp1252},
    {'6', 780, CodeKind::Unicode},   {'7', 773, CodeKind::Unicode},
    {'8', 779, CodeKind::Unicode},   {';', 146, CodeKind::Cp1252},
    {'=', 8776, CodeKind::Unicode},  {'C', 162, CodeKind::Cp1252},
    {'D', 778, CodeKind::Unicode},   {'F', 131, CodeKind::Cp1252},
    {'L', 145, CodeKind::Cp1252},    {'P', 8369, CodeKind::Unicode},
    {'S', 8362, CodeKind::Unicode},  {'U', 775, CodeKind::Unicode},
    {'\\', 768, CodeKind::Unicode},  {'`', 771, CodeKind::Unicode},
};

constexpr std::span<const CharRow> CharTableFor(bool shift) {
    if (shift) return ShiftTable;
    return PlainTable;
}

// The row for a key name, or nullptr when the key gives no character.
constexpr const CharRow* FindCharRow(char key, bool shift) {
    for (const CharRow& row : CharTableFor(shift))
        if (row.Key == key) return &row;
    return nullptr;
}

// Windows-1252 differs from Latin-1 only in 0x80-0x9F; its five unassigned
// bytes map to the C1 controls, as the system conversion does.
inline constexpr char16_t Cp1252HighBlock[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char16_t Cp1252ToUnicode(std::uint8_t byte) {
    if (byte >= 0x80 && byte <= 0x9F) return Cp1252HighBlock[byte - 0x80];
    return byte;
}

// The Unicode character a row stands for, whatever its kind.
constexpr char16_t RowCharacter(const CharRow& row) {
    if (row.Kind == CodeKind::Cp1252) return Cp1252ToUnicode(static_cast<std::uint8_t>(row.Code));
    return static_cast<char16_t>(row.Code);
}

constexpr bool IsCombiningMark(char16_t ch) { return ch >= 0x0300 && ch <= 0x030C; }

namespace detail {
constexpr bool RowsAreConsistent(std::span<const CharRow> rows) {
    for (const CharRow& row : rows) {
        if (row.Code == 0) return false;
        if ((row.Code < 255) != (row.Kind == CodeKind::Cp1252)) return false;
        if (row.Key < 32 || row.Key > 96) return false;
    }
    return true;
}
}  // namespace detail

static_assert(std::size(PlainTable) == 36 && std::size(ShiftTable) == 22);
static_assert(detail::RowsAreConsistent(PlainTable) && detail::RowsAreConsistent(ShiftTable));

}  // namespace marksmith
