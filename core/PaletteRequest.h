// What the main program hands the character palette it starts as a second
// process of its own: its window (where the palette's news go), the program
// in use, and the settings the palette shows and types with. The palette
// never reads the settings file: the main program is its one reader and
// writer.
#pragma once

#include "Language.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace marksmith {

struct PaletteRequest {
    std::uint64_t Main = 0;    // the main program's window
    std::uint64_t Window = 0;  // the program in use's top-level window; 0: none
    std::uint64_t Focus = 0;   // its focus window when last seen; 0: none
    std::uint8_t ControlKey = 0;
    Language Interface = Language::English;
    std::int32_t Delivery = 0;
    std::vector<char32_t> Recent;

    bool operator==(const PaletteRequest&) const = default;
};

// The arguments that carry a request: "/palette" and its fields, none with a space inside.
std::wstring PaletteArguments(const PaletteRequest& request);

// The request in a whole command line, the program's path (quoted or not)
// first; none when the first argument is not "/palette" or a field is
// missing or malformed. Anyone may start the program so: every field is
// checked, the recent list as the settings file's is read.
std::optional<PaletteRequest> ReadPaletteRequest(std::wstring_view commandLine);

}  // namespace marksmith
