// The names file written: which names of the Unicode Character Database it
// holds, and their encoding (the format is in UnicodeNames.h). Used by the
// build-time tool and by the tests that make files of their own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marksmith {

using CharacterNameList = std::vector<std::pair<char32_t, std::string>>;

// The names the file holds, from the text of UnicodeData.txt, in code point
// order: every entry's name but "<control>" and the "<…, First>" and
// "<…, Last>" ends of ranges, and the names Unicode generates from the code
// point ("CJK COMPATIBILITY IDEOGRAPH-F900"). Throws InvalidArgument on a
// line it cannot read or a code point out of order.
CharacterNameList NamesFromUnicodeData(std::string_view text);

// The names file's bytes. Throws InvalidArgument when there are no names,
// the code points do not ascend, a name is not of Unicode's alphabet (capital
// letters, digits, hyphens, single spaces between words) or too long, or
// there are more words than the format can number.
std::vector<std::uint8_t> EncodeUnicodeNames(std::span<const std::pair<char32_t, std::string>> names);

}  // namespace marksmith
