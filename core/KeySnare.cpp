/*
 * Gives a key press its one-character name and decides by that name, for the Shift state, whether
 * the press is acted on: against a given key set or against the built-in tables.
 */
#include "KeySnare.h"

#include "CharTable.h"
#include "KeyNames.h"

namespace marksmith {

char LayoutKeyName(std::uint32_t vk, std::uint32_t scanCode, bool extended) {
    // The space bar is told by its virtual key, as UsKeyName yields 0 for its scan code.
    return vk == kVkSpace ? ' ' : UsKeyName(scanCode, extended);
}

bool ActsOnKey(std::uint32_t vk, std::uint32_t scanCode, bool extended, bool shift, const LayoutKeys& keys) {
    if (vk == kVkF1 || vk == kVkF2) return true;
    const char name = LayoutKeyName(vk, scanCode, extended);
    return name != 0 && keys.Has(name, shift);
}

bool ActsOnKey(std::uint32_t vk, std::uint32_t scanCode, bool extended, bool shift) {
    if (vk == kVkF1 || vk == kVkF2) return true;
    const char name = LayoutKeyName(vk, scanCode, extended);
    return name != 0 && FindCharRow(name, shift) != nullptr;
}

}  // namespace marksmith
