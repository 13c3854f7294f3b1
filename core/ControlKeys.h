// The five keys that can serve as the control key, in the order the options
// dialog offers them, with the names the interface shows.
#pragma once

#include <cstdint>
#include <iterator>
#include <optional>

namespace marksmith {

struct ControlKey {
    std::uint8_t Vk;
    const char* Name;
};

inline constexpr ControlKey kControlKeys[] = {
    {165, "AltGr"}, {162, "Left Ctrl"}, {163, "Right Ctrl"}, {91, "Left Win"}, {92, "Right Win"},
};

// The key's place in kControlKeys; nothing for a key that is none of the five.
constexpr std::optional<int> ControlKeyIndex(std::uint8_t vk) {
    for (int index = 0; index < static_cast<int>(std::size(kControlKeys)); ++index)
        if (kControlKeys[index].Vk == vk) return index;
    return std::nullopt;
}

}  // namespace marksmith
