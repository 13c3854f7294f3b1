// The names file written: which names of the Unicode Character Database and
// which HTML entity names it holds, and their encoding (the format is in
// UnicodeNames.h). Used by the build-time tool and by the tests that make
// files of their own.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "UnicodeNames.h"

namespace marksmith {

using CharacterNameList = std::vector<std::pair<char32_t, std::string>>;

// The names the file holds, from the text of UnicodeData.txt, in code point
// order: every entry's name but "<control>" and the "<…, First>" and
// "<…, Last>" ends of ranges, and the names Unicode generates from the code
// point ("CJK COMPATIBILITY IDEOGRAPH-F900"). Throws InvalidArgument on a
// line it cannot read or a code point out of order.
CharacterNameList NamesFromUnicodeData(std::string_view text);

// The ranges of UnicodeData.txt whose names are generated or that have none,
// in code point order: each "<…, First>"/"<…, Last>" pair, and the runs of
// names Unicode derives from the code point ("CJK COMPATIBILITY
// IDEOGRAPH-F900", Khitan, Nushu). Throws InvalidArgument on a line it cannot
// read, a range of a kind it does not know or a "First" without its "Last".
std::vector<GeneratedRange> GeneratedRangesFromUnicodeData(std::string_view text);

// HTML entity names and the one character each stands for, without '&' and ';'.
using EntityList = std::vector<std::pair<std::string, char32_t>>;

// The entities of a text of lines "name<TAB>hexadecimal code point" (as
// tools/names/entities.py writes them from Python's html.entities). Throws
// InvalidArgument on a line of another form or a name given twice.
EntityList EntitiesFromText(std::string_view text);

// "15.0.0" (or "15.0"); throws InvalidArgument on anything else, 0.x included.
UnicodeVersion ParseUnicodeVersion(std::string_view text);

// A character's Russian words.
struct RussianKeywords {
    char32_t Character;
    // Its Russian name for people (UTF-8, sentence case), empty where the
    // typographer's names (CharacterNames) already give one.
    std::string_view Name;
    // More words that find it, space-separated, in any letter case.
    std::string_view Keywords;
};

struct UnicodeNamesContents {
    UnicodeVersion Version;
    CharacterNameList Names;
    std::vector<GeneratedRange> Ranges;
    EntityList Entities;                   // in any order
    std::vector<RussianKeywords> Russian;  // in code point order; the texts outlive the call
};

// The names file's bytes. Throws InvalidArgument when there is no Unicode
// version or no names, the code points do not ascend, a name is not of
// Unicode's alphabet (capital letters, digits, hyphens, single spaces between
// words) or too long, there are more words than the format can number, the
// ranges do not ascend apart or hold a named character, an entity's name
// is not of letters and digits, too long or given twice, or the Russian words'
// code points do not ascend, a text is longer than its length byte counts or
// not UTF-8 without control characters, or keywords are missing.
std::vector<std::uint8_t> EncodeUnicodeNames(const UnicodeNamesContents& contents);

}  // namespace marksmith
