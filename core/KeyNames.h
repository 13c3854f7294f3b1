// Keys known by their place on the US English keyboard, whatever layout is
// active: the one-character names that the US English layout gives the main
// block's keys, looked up by set-1 scan code.
#pragma once

#include <cstdint>

namespace marksmith {

inline constexpr char kUsKeyNames[0x57] = {
    0,   0,   '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=',  0,   0,     // 0x00
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '[', ']', 0,   0,    'A', 'S',  // 0x10
    'D', 'F', 'G', 'H', 'J', 'K', 'L', ';', '\'', '`', 0,  '\\', 'Z', 'X', 'C', 'V',  // 0x20
    'B', 'N', 'M', ',', '.', '/', 0,   0,   0,   0,   0,   0,   0,   0,    0,   0,     // 0x30
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    0,   0,     // 0x40
    0,   0,   0,   0,   0,   0,   '\\',                                                // 0x50: the ISO key
};

// The key's one-character US English name, or 0 for keys whose name is longer
// (space bar, Enter, keypad, every extended key).
constexpr char UsKeyName(std::uint32_t scanCode, bool extended) {
    if (extended || scanCode >= sizeof kUsKeyNames) return 0;
    return kUsKeyNames[scanCode];
}

}  // namespace marksmith
