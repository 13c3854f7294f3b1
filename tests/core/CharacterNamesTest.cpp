// The typographer's names of the built-in characters, in each language.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/CharTable.h"
#include "core/CharacterNames.h"
#include "core/UnicodeNames.h"

namespace marksmith {
namespace {

std::vector<char32_t> TableCharacters() {
    std::vector<char32_t> characters;
    for (bool shift : {false, true})
        for (const CharRow& row : CharTableFor(shift)) characters.push_back(RowCharacter(row));
    return characters;
}

TEST(CharacterNames, EveryTableCharacterHasANameOfItsOwnInEveryLanguage) {
    const std::vector<char32_t> characters = TableCharacters();
    ASSERT_EQ(characters.size(), std::size(PlainTable) + std::size(ShiftTable));
    // The space bar's no-break space among them.
    ASSERT_NE(std::find(characters.begin(), characters.end(), 0xA0), characters.end());
    for (Language language : kLanguages) {
        std::map<std::string_view, char32_t> owners;
        for (char32_t ch : characters) {
            const std::string_view name = TypographicName(ch, language);
            EXPECT_FALSE(name.empty()) << std::hex << static_cast<unsigned>(ch);
            const auto [owner, added] = owners.emplace(name, ch);
            EXPECT_TRUE(added) << "\"" << name << "\" names both U+" << std::hex << static_cast<unsigned>(ch)
                               << " and U+" << static_cast<unsigned>(owner->second);
        }
    }
    // Nothing outside the tables, so the names file names those.
    for (char32_t other : {0x41, 0x2015, 0x1F600})
        for (Language language : kLanguages) EXPECT_TRUE(TypographicName(other, language).empty());
    // The list of the named characters (what the search reads their names by) is the tables', each once.
    std::vector<char32_t> listed(TypographicNameCharacters().begin(), TypographicNameCharacters().end());
    std::vector<char32_t> expected = characters;
    std::sort(listed.begin(), listed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
}

std::string SentenceCase(std::string name) {
    for (std::size_t i = 1; i < name.size(); ++i)
        if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
    return name;
}

TEST(CharacterNames, EnglishNamesAreUnicodesInSentenceCaseButWhereTheyAreObscure) {
    // Guillemets, fractions, the ellipsis, eszett and florin: the trade's words.
    const std::set<char32_t> ownWords = {0xAB, 0xBB, 0xBC, 0xBD, 0xBE, 0xDF, 0x192, 0x2026};
    std::ifstream in(MARKSMITH_UNICODE_NAMES, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
    const std::optional<UnicodeNames> names = UnicodeNames::Open(file);
    ASSERT_TRUE(names);
    for (char32_t ch : TableCharacters()) {
        const std::string unicode = SentenceCase(names->Find(ch));
        ASSERT_FALSE(unicode.empty());
        if (ownWords.count(ch))
            EXPECT_NE(TypographicName(ch, Language::English), unicode);
        else
            EXPECT_EQ(TypographicName(ch, Language::English), unicode);
    }
}

}  // namespace
}  // namespace marksmith
