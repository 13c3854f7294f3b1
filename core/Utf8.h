// UTF-8 read one sequence at a time, the one decoder the names file's checks,
// the palette's search and the names written for the interface share.
#pragma once

#include <cstddef>
#include <string_view>

namespace marksmith {

struct Utf8Sequence {
    char32_t Character;
    std::size_t Length;  // 0: no sound sequence starts the text
};

// The sequence at the start of the text, as the standard has it: no overlong
// form, no surrogate, nothing past U+10FFFF, nothing cut short.
Utf8Sequence DecodeUtf8Sequence(std::string_view text);

}  // namespace marksmith
