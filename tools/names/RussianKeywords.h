// Russian words that find characters: for each character of the built-in
// layout and for the common ones beyond it, what a Russian user would type to
// find it ("кавычки ёлочки", "тире длинное", "знак рубля", "альфа"). The
// names tool writes them into the names file, which the palette's search
// reads them from: no program carries the table itself.
#pragma once

#include <span>

#include "core/UnicodeNamesWriter.h"

namespace marksmith {

// The table, in code point order, each character once.
std::span<const RussianKeywords> RussianKeywordTable();

}  // namespace marksmith
