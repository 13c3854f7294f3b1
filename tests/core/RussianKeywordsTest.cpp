// The Russian keywords: which characters they cover, that the names file the
// build writes holds them exactly, and that each name and keyword finds its
// character through the search, which reads them from that file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/CharTable.h"
#include "core/CharacterNames.h"
#include "core/CharacterSearch.h"
#include "tools/names/RussianKeywords.h"

namespace marksmith {
namespace {

std::string Hex(char32_t ch) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(ch));
    return text;
}

const RussianKeywords* RowOf(char32_t ch) {
    const auto table = RussianKeywordTable();
    const auto row =
        std::find_if(table.begin(), table.end(), [&](const RussianKeywords& r) { return r.Character == ch; });
    return row == table.end() ? nullptr : &*row;
}

const UnicodeNames& BuiltNames() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::ifstream in(MARKSMITH_UNICODE_NAMES, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>());
    }();
    static const std::optional<UnicodeNames> names = UnicodeNames::Open(bytes);
    if (!names) throw std::runtime_error("the names file the build wrote does not open");
    return *names;
}

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t space = std::min(text.find(' ', at), text.size());
        if (space > at) words.emplace_back(text.substr(at, space - at));
        at = space + 1;
    }
    return words;
}

TEST(RussianKeywords, CoverTheLayoutAndTheCommonCharacters) {
    const auto table = RussianKeywordTable();
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].Character, table[i].Character)
            << "in code point order, each once: " << Hex(table[i].Character);
    std::vector<char32_t> wanted;
    for (bool shift : {false, true})
        for (const CharRow& row : CharTableFor(shift)) wanted.push_back(RowCharacter(row));
    const std::pair<char32_t, char32_t> ranges[] = {
        {0x2010, 0x2015},                                      // dashes and hyphens
        {0x2018, 0x201A}, {0x201C, 0x201E}, {0x2039, 0x203A},  // quotation marks
        {0x2002, 0x2005}, {0x2007, 0x200B},                    // spaces
        {0x2190, 0x2199},                                      // arrows
        {0x0391, 0x03A1}, {0x03A3, 0x03A9}, {0x03B1, 0x03C9},  // Greek letters
        {0x2153, 0x215E},                                      // fractions
        {0x2070, 0x2070}, {0x2074, 0x208E},                    // super- and subscripts
    };
    for (const auto& [first, last] : ranges)
        for (char32_t ch = first; ch <= last; ++ch) wanted.push_back(ch);
    // A few each of spaces, currency signs and mathematical operators.
    wanted.insert(wanted.end(),
                  {0x00A0, 0x202F, 0x2060, 0x00AD, 0x2212, 0x20BD, 0x20B4, 0x20B8, 0x0024, 0x20AC,
                   0x221E, 0x221A, 0x2211, 0x2208, 0x2205, 0x2227, 0x2261, 0x22C5, 0x00AB, 0x00BB});
    for (char32_t ch : wanted) EXPECT_TRUE(RowOf(ch)) << Hex(ch) << " has no Russian keywords";
}

TEST(RussianKeywords, TheNamesFileHoldsEveryRowAsWritten) {
    const UnicodeNames& names = BuiltNames();
    const auto table = RussianKeywordTable();
    std::size_t row = 0;
    names.ForEachRussian([&](char32_t ch, std::string_view name, std::string_view keywords) {
        ASSERT_LT(row, table.size());
        EXPECT_EQ(ch, table[row].Character);
        EXPECT_EQ(name, table[row].Name) << Hex(ch);
        EXPECT_EQ(keywords, table[row].Keywords) << Hex(ch);
        EXPECT_EQ(names.RussianName(ch), table[row].Name) << Hex(ch);
        EXPECT_TRUE(names.HasName(ch)) << Hex(ch) << " is no character of the file";
        ++row;
    });
    EXPECT_EQ(row, table.size());
    EXPECT_EQ(names.RussianCount(), table.size());
    EXPECT_EQ(names.RussianName(0x41), "");
    EXPECT_EQ(names.RussianName(0x10FFFF), "");
}

TEST(RussianKeywords, EveryCharacterHasARussianNameAndEveryWordFindsIt) {
    const CharacterSearch search(&BuiltNames(), Language::Russian, {}, {});
    for (const RussianKeywords& row : RussianKeywordTable()) {
        SCOPED_TRACE(Hex(row.Character));
        // The name for people: its own, or the typographer's where that already has one, never both.
        const std::string_view typographic = TypographicName(row.Character, Language::Russian);
        EXPECT_NE(row.Name.empty(), typographic.empty());
        EXPECT_EQ(search.NameOf(row.Character), row.Name.empty() ? typographic : row.Name);
        // Russian at heart: it starts with a capital Cyrillic letter (two bytes, D0 80 to D0 AF).
        const std::string name = search.NameOf(row.Character);
        ASSERT_GE(name.size(), 2u);
        EXPECT_EQ(static_cast<unsigned char>(name[0]), 0xD0);
        EXPECT_LE(static_cast<unsigned char>(name[1]), 0xAF);
        EXPECT_FALSE(row.Keywords.empty());
        // Every keyword, and the whole name, find the character.
        std::vector<std::string> queries = Words(row.Keywords);
        queries.push_back(name);
        for (const std::string& query : queries) {
            const SearchResults results = search.Find(query, 100000);
            EXPECT_NE(std::find(results.Characters.begin(), results.Characters.end(), row.Character),
                      results.Characters.end())
                << "\"" << query << "\"";
        }
    }
}

}  // namespace
}  // namespace marksmith
