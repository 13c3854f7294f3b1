// Russian words that find characters: for each character of the built-in
// layout and for the common ones beyond it, what a Russian user would type to
// find it ("кавычки ёлочки", "тире длинное", "знак рубля", "альфа").
#pragma once

#include <span>
#include <string_view>

namespace marksmith {

struct RussianKeywords {
    char32_t Character;
    // The character's Russian name for people (UTF-8, sentence case), empty
    // where the typographer's names (CharacterNames) already give one.
    std::string_view Name;
    // More words that find it, space-separated, in any letter case.
    std::string_view Keywords;
};

// The table, in code point order, each character once.
std::span<const RussianKeywords> RussianKeywordTable();

}  // namespace marksmith
