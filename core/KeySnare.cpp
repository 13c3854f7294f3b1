#include "KeySnare.h"

#include "CharTable.h"
#include "KeyNames.h"

namespace marksmith {

bool ActsOnKey(std::uint32_t vk, std::uint32_t scanCode, bool extended, bool shift) {
    if (vk == kVkF1) return true;
    const char name = vk == kVkSpace ? ' ' : UsKeyName(scanCode, extended);
    return name != 0 && FindCharRow(name, shift) != nullptr;
}

}  // namespace marksmith
