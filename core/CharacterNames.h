// Names of characters for people. Each character of the built-in tables has
// a name a typographer would use, in each interface language; any other
// character is named by Unicode (English in every language), from the names
// file that tools/ builds from the Unicode Character Database.
#pragma once

#include <span>
#include <string_view>

#include "Language.h"

namespace marksmith {

// The typographer's name (UTF-8, sentence case: "Em dash", "Длинное тире")
// of a character of the built-in tables in the language; empty for any
// other character.
std::string_view TypographicName(char32_t character, Language language);

// The characters that have the typographer's names: those of the built-in
// tables, each once, in the names' own order.
std::span<const char32_t> TypographicNameCharacters();

}  // namespace marksmith
