// The palette's search: every form of query against the names file the build
// writes, the order of results on a small file of our own, and what is never
// offered.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/CharTable.h"
#include "core/CharacterSearch.h"
#include "core/UnicodeNamesWriter.h"

namespace marksmith {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The layout's characters as the palette passes them: without Shift, then with.
std::vector<char32_t> LayoutCharacters() {
    std::vector<char32_t> characters;
    for (bool shift : {false, true})
        for (const CharRow& row : CharTableFor(shift)) characters.push_back(RowCharacter(row));
    return characters;
}

const Bytes& RealFile() {
    static const Bytes bytes = [] {
        std::ifstream in(MARKSMITH_UNICODE_NAMES, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

const UnicodeNames& RealNames() {
    static const std::optional<UnicodeNames> names = UnicodeNames::Open(RealFile());
    if (!names) throw std::runtime_error("the names file the build wrote does not open");
    return *names;
}

std::string Hex(char32_t ch) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(ch));
    return text;
}

std::string Listed(const std::vector<char32_t>& characters, std::size_t most = 12) {
    std::string out;
    for (std::size_t i = 0; i < characters.size() && i < most; ++i) out += Hex(characters[i]) + " ";
    return out;
}

struct FirstCase {
    const char* Query;
    char32_t First;
};

TEST(CharacterSearch, EveryFormOfQueryFindsItsCharacterFirst) {
    const FirstCase cases[] = {
        {"2014", 0x2014},
        {"U+2014", 0x2014},
        {"u+2014", 0x2014},
        {"u+1f600", 0x1F600},
        {"U+1F600", 0x1F600},
        {"0x2014", 0x2014},
        {"&#8212;", 0x2014},
        {"&#x2014;", 0x2014},
        {"U+E000", 0xE000},
        {"4e00", 0x4E00},
        // HTML entity names, with or without '&' and ';', letter case as HTML has it else any.
        {"mdash", 0x2014},
        {"&mdash;", 0x2014},
        {"&mdash", 0x2014},
        {"MDASH", 0x2014},
        {"laquo", 0x00AB},
        {"&laquo;", 0x00AB},
        {"raquo", 0x00BB},
        {"&amp;", 0x0026},
        {"alpha", 0x03B1},
        {"Alpha", 0x0391},
        {"ALPHA", 0x03B1},
        {"—", 0x2014},
        {"  —  ", 0x2014},
        {" - ", 0x002D},
        {"(", 0x0028},
        {",", 0x002C},
        {"😀", 0x1F600},
        {"❤️", 0x2764},
        {"\u00A0", 0x00A0},
        {"no-break space", 0x00A0},
        {"em dash", 0x2014},
        {"EM DASH", 0x2014},
        {"Em-Dash", 0x2014},
        {"  em   dash ", 0x2014},
        {"en dash", 0x2013},
        {"u+2116", 0x2116},
        {"numero", 0x2116},
        {"section", 0x00A7},
        {"guillemet", 0x00AB},
        {"Eszett (sharp s)", 0x00DF},
        {"left-pointing double angle quotation mark", 0x00AB},
        // On the wrong keyboard layout.
        {"nbht", 0x2014},
        {"уь вфыр", 0x2014},
        {"ьвфыр", 0x2014},
        {"УЬ ВФЫР", 0x2014},
        // Russian: names and keywords, ё as е, any case.
        {"тире", 0x2014},
        {"тире длинное", 0x2014},
        {"длинное тире", 0x2014},
        {"короткое тире", 0x2013},
        {"кавычки ёлочки", 0x00AB},
        {"ёлочки", 0x00AB},
        {"елочки", 0x00AB},
        {"ЁЛОЧКИ", 0x00AB},
        {"альфа", 0x03B1},
        {"знак рубля", 0x20BD},
        {"рубль", 0x20BD},
        {"номер", 0x2116},
        {"параграф", 0x00A7},
        {"стрелка вправо", 0x2192},
        {"бесконечность", 0x221E},
        {"тонкая шпация", 0x2009},
        {"пробел неразрывный узкий", 0x202F},
        {"дробь одна третья", 0x2153},
        {"нижний индекс два", 0x2082},
        {"кавычки лапки", 0x201C},
        {"кавычки лапки нижние", 0x201E},
        {"dash em", 0x2014},
        // In the query's order before the layout's own in another order.
        {"минус плюс", 0x2213},
        {"плюс минус", 0x00B1},
    };
    const CharacterSearch search(&RealNames(), Language::English, LayoutCharacters(), {});
    for (const FirstCase& each : cases) {
        const SearchResults results = search.Find(each.Query, 50);
        ASSERT_FALSE(results.Characters.empty()) << each.Query;
        EXPECT_EQ(results.Characters.front(), each.First)
            << "\"" << each.Query << "\" gives " << Listed(results.Characters);
        EXPECT_GE(results.Total, results.Characters.size());
    }
}

// A query of letters only that is also a code point finds names first, the code point after them.
TEST(CharacterSearch, LettersThatAreACodePointComeAfterTheNames) {
    const CharacterSearch search(&RealNames(), Language::English, LayoutCharacters(), {});
    for (const auto& [query, code] : {std::pair{"face", 0xFACE}, std::pair{"cafe", 0xCAFE},
                                      std::pair{"bed", 0x0BED}, std::pair{"Bed", 0x0BED}}) {
        const SearchResults results = search.Find(query, 100000);
        ASSERT_EQ(results.Total, results.Characters.size());
        ASSERT_FALSE(results.Characters.empty()) << query;
        EXPECT_EQ(results.Characters.back(), static_cast<char32_t>(code)) << query;
        EXPECT_EQ(std::count(results.Characters.begin(), results.Characters.end(), code), 1) << query;
    }
    EXPECT_GT(search.Find("face", 10).Total, 100u);
    EXPECT_GT(search.Find("bed", 10).Total, 1u);
    // With a digit it is a code point first.
    EXPECT_EQ(search.Find("1f600", 5).Characters.front(), 0x1F600u);
}

TEST(CharacterSearch, NeverOffersControlsSurrogatesNoncharactersOrUnassigned) {
    const CharacterSearch search(&RealNames(), Language::English, LayoutCharacters(), {0x7, 0x2014, 0xFFFE});
    const char32_t never[] = {0x0000,  0x0007,   0x001F, 0x007F, 0x0080,  0x009F, 0xD800,
                              0xDBFF,  0xDC00,   0xDFFF, 0xFDD0, 0xFDEF,  0xFFFE, 0xFFFF,
                              0x1FFFE, 0x10FFFF, 0x0378, 0x088F, 0x110000};
    for (char32_t ch : never) {
        EXPECT_FALSE(IsOfferedCharacter(ch, &RealNames())) << Hex(ch);
        for (const std::string& query : {Hex(ch), Hex(ch).substr(2)}) {
            const SearchResults results = search.Find(query, 100000);
            EXPECT_EQ(std::count(results.Characters.begin(), results.Characters.end(), ch), 0) << query;
        }
    }
    // Named, generated, private use.
    for (char32_t ch : {0x20, 0x41, 0xA0, 0x2014, 0x1F600, 0x4E00, 0xAC00, 0xCAFE, 0xFACE, 0x17000, 0xE000,
                        0xF0000, 0x10FFFD})
        EXPECT_TRUE(IsOfferedCharacter(ch, &RealNames())) << Hex(ch);
    // HTML entities of two characters are no entities here: nothing found, even as their first character.
    for (const char* entity : {"&acE;", "&nvlt;", "&bne;", "&fjlig;", "&NotEqualTilde;"})
        EXPECT_TRUE(search.Find(entity, 10).Characters.empty()) << entity;
    // The recent list is read from the settings file: what it must not hold is dropped.
    const SearchResults empty = search.Find("", 1000);
    EXPECT_EQ(empty.Characters.front(), 0x2014u);
    EXPECT_EQ(std::count(empty.Characters.begin(), empty.Characters.end(), 0x7), 0);
    EXPECT_EQ(std::count(empty.Characters.begin(), empty.Characters.end(), 0xFFFE), 0);
}

// Even a file that puts them in a range of its own never gets them offered.
TEST(CharacterSearch, NeverOffersThemWhateverTheFileSays) {
    using K = GeneratedRangeKind;
    const Bytes file = EncodeUnicodeNames({{15, 0, 0},
                                           {{0x41, "LATIN CAPITAL LETTER A"}},
                                           {{0x00, 0x1F, K::PrivateUse},
                                            {0x7F, 0x9F, K::PrivateUse},
                                            {0xD800, 0xDFFF, K::PrivateUse},
                                            {0xFD00, 0xFFFF, K::PrivateUse},
                                            {0x1FFFE, 0x1FFFF, K::PrivateUse},
                                            {0x10FFFE, 0x10FFFF, K::PrivateUse}},
                                           {{"bell", 0x07}, {"nonchar", 0xFFFE}},
                                           {{0x07, "Звонок", "звонок"},
                                            {0x41, "", "буква"},
                                            {0xD800, "", "суррогат"},
                                            {0xFFFE, "", "несимвол"}}});
    const std::optional<UnicodeNames> names = UnicodeNames::Open(file);
    ASSERT_TRUE(names);
    for (char32_t ch : {0x00u, 0x07u, 0x1Fu, 0x7Fu, 0x85u, 0x9Fu, 0xD800u, 0xDFFFu, 0xFDD0u, 0xFDEFu, 0xFFFEu,
                        0xFFFFu, 0x1FFFEu, 0x10FFFFu})
        EXPECT_FALSE(IsOfferedCharacter(ch, &*names)) << Hex(ch);
    // Inside the same ranges, what is no control, surrogate or noncharacter is offered.
    for (char32_t ch : {0xFDCFu, 0xFDF0u, 0xFFFDu}) EXPECT_TRUE(IsOfferedCharacter(ch, &*names)) << Hex(ch);
    const CharacterSearch search(&*names, Language::English, {}, {});
    for (const char* query :
         {"bell", "&nonchar;", "U+0007", "fffe", "U+DC00", "звонок", "суррогат", "несимвол"})
        EXPECT_TRUE(search.Find(query, 10).Characters.empty()) << query;
    EXPECT_EQ(search.Find("буква", 10).Characters, std::vector<char32_t>{0x41});
}

TEST(CharacterSearch, EmptyQueryListsTheRecentThenTheLayoutEachOnce) {
    const std::vector<char32_t> layout = LayoutCharacters();
    const std::vector<char32_t> recent = {0x1F600, 0x00AB, 0x2116};
    const CharacterSearch search(&RealNames(), Language::English, layout, recent);
    std::vector<char32_t> expected = recent;
    for (char32_t ch : layout)
        if (std::find(recent.begin(), recent.end(), ch) == recent.end()) expected.push_back(ch);
    for (const char* query : {"", "   ", " \t "}) {
        const SearchResults all = search.Find(query, 1000);
        EXPECT_EQ(all.Characters, expected) << "\"" << query << "\"";
        EXPECT_EQ(all.Total, expected.size());
    }
    const SearchResults few = search.Find("", 4);
    EXPECT_EQ(few.Characters, std::vector<char32_t>(expected.begin(), expected.begin() + 4));
    EXPECT_EQ(few.Total, expected.size());
}

TEST(CharacterSearch, TheLimitCutsTheListButNotTheTotal) {
    const CharacterSearch search(&RealNames(), Language::English, LayoutCharacters(), {});
    const SearchResults all = search.Find("a", 1000000);
    EXPECT_GT(all.Total, 1000u);
    EXPECT_EQ(all.Characters.size(), all.Total);
    const SearchResults few = search.Find("a", 10);
    EXPECT_EQ(few.Total, all.Total);
    EXPECT_EQ(few.Characters, std::vector<char32_t>(all.Characters.begin(), all.Characters.begin() + 10));
    EXPECT_TRUE(search.Find("a", 0).Characters.empty());
    // Each character once.
    std::vector<char32_t> sorted = all.Characters;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

// A small names file where the order of results can be stated exactly.
Bytes FixtureFile() {
    return EncodeUnicodeNames({{15, 0, 0},
                               {
                                   {0x0041, "LATIN CAPITAL LETTER A"},
                                   {0x2013, "EN DASH"},
                                   {0x2014, "EM DASH"},
                                   {0x2E3A, "TWO-EM DASH"},
                                   {0x2E3B, "THREE-EM DASH"},
                                   {0x10000, "DASH WITH EMPHASIS"},
                                   {0x10001, "EMBER DASHBOARD"},
                                   {0x10002, "DASHED EMBLEM"},
                               },
                               {},
                               {},
                               {}});
}

TEST(CharacterSearch, InOrderBeforeAnyOrderThenLayoutThenCommonThenCodePoint) {
    const Bytes file = FixtureFile();
    const std::optional<UnicodeNames> names = UnicodeNames::Open(file);
    ASSERT_TRUE(names);
    struct Case {
        const char* Query;
        std::vector<char32_t> Layout;
        std::vector<char32_t> Expected;
    };
    const Case cases[] = {
        // In order: the layout's first, then the common ones (— before –), then by code point.
        {"dash", {}, {0x2014, 0x2013, 0x2E3A, 0x2E3B, 0x10000, 0x10001, 0x10002}},
        {"dash", {0x10002, 0x2E3B}, {0x10002, 0x2E3B, 0x2014, 0x2013, 0x2E3A, 0x10000, 0x10001}},
        {"em dash", {}, {0x2014, 0x2E3A, 0x2E3B, 0x10001, 0x10000, 0x10002}},
        // "two em dash" and "two-em dash" alike: a hyphen parts words in names and queries.
        {"two-em dash", {}, {0x2E3A}},
        {"two em", {}, {0x2E3A}},
        // In order first, whatever the layout; then any order.
        {"dash em", {0x2014}, {0x10000, 0x10002, 0x2014, 0x2E3A, 0x2E3B, 0x10001}},
        {"dashe emb", {}, {0x10002}},
        {"emb dashe", {}, {0x10002}},
        {"three two", {}, {}},
    };
    for (const Case& each : cases) {
        const CharacterSearch search(&*names, Language::English, each.Layout, {});
        const SearchResults results = search.Find(each.Query, 100);
        EXPECT_EQ(results.Characters, each.Expected)
            << "\"" << each.Query << "\" gives " << Listed(results.Characters);
    }
}

// The query as typed comes first; as typed on the other layout ("a" is "ф" there), after it.
TEST(CharacterSearch, TheOtherLayoutAfterTheQueryAsTyped) {
    const Bytes file = FixtureFile();
    const std::optional<UnicodeNames> names = UnicodeNames::Open(file);
    ASSERT_TRUE(names);
    const CharacterSearch search(&*names, Language::English, LayoutCharacters(), {});
    const SearchResults results = search.Find("w", 100);
    // The names with a word of W ("Won sign" of the layout first, then "DASH WITH EMPHASIS"), then the
    // letter itself, then the words of Ц: "циркумфлекс" (U+0302) and "цент" (¢), in the layout's order.
    ASSERT_GE(results.Characters.size(), 5u) << Listed(results.Characters);
    EXPECT_EQ(std::vector<char32_t>(results.Characters.begin(), results.Characters.begin() + 3),
              (std::vector<char32_t>{0x20A9, 0x10000, 0x77}))
        << Listed(results.Characters);
    const auto circumflex = std::find(results.Characters.begin(), results.Characters.end(), 0x302);
    const auto cent = std::find(results.Characters.begin(), results.Characters.end(), 0xA2);
    EXPECT_TRUE(results.Characters.begin() + 3 == circumflex && circumflex < cent &&
                cent != results.Characters.end())
        << Listed(results.Characters);
    // Russian typed on the US layout: "ntcn" is "тест", which names nothing; "nbht" is "тире".
    EXPECT_TRUE(search.Find("ntcn", 100).Characters.empty());
    EXPECT_EQ(search.Find("nbht", 100).Characters.front(), 0x2014u);
}

TEST(CharacterSearch, NamesInTheInterfaceLanguageElseUnicodes) {
    const CharacterSearch english(&RealNames(), Language::English, LayoutCharacters(), {});
    const CharacterSearch russian(&RealNames(), Language::Russian, LayoutCharacters(), {});
    const CharacterSearch without(nullptr, Language::Russian, LayoutCharacters(), {});
    EXPECT_EQ(english.NameOf(0x2014), "Em dash");
    EXPECT_EQ(russian.NameOf(0x2014), "Длинное тире");
    EXPECT_EQ(without.NameOf(0x2014), "Длинное тире");
    EXPECT_EQ(english.NameOf(0x20BD), "RUBLE SIGN");
    EXPECT_EQ(russian.NameOf(0x20BD), "Знак рубля");
    EXPECT_EQ(without.NameOf(0x20BD), "");
    EXPECT_EQ(russian.NameOf(0x1F600), "GRINNING FACE");
    EXPECT_EQ(without.NameOf(0x1F600), "");
    EXPECT_EQ(english.NameOf(0x0378), "");
    // Generated names: the file holds only the ranges.
    EXPECT_EQ(english.NameOf(0x4E00), "CJK UNIFIED IDEOGRAPH-4E00");
    EXPECT_EQ(russian.NameOf(0xFACE), "CJK COMPATIBILITY IDEOGRAPH-FACE");
    EXPECT_EQ(english.NameOf(0xCAFE), "HANGUL SYLLABLE JJWAELM");
    EXPECT_EQ(english.NameOf(0x18B00), "KHITAN SMALL SCRIPT CHARACTER-18B00");
    EXPECT_EQ(english.NameOf(0xE000), "");
    EXPECT_EQ(english.NameOf(0xD800), "");
}

// The Russian names and keywords are the file's: a file of a few shows them.
TEST(CharacterSearch, RussianNamesAndKeywordsComeFromTheFile) {
    const Bytes file = EncodeUnicodeNames({{15, 0, 0},
                                           {{0x2014, "EM DASH"}, {0x20BD, "RUBLE SIGN"}, {0x2603, "SNOWMAN"}},
                                           {},
                                           {},
                                           {{0x2014, "", "черта длинная"},
                                            {0x20BD, "Знак рубля", "рубль валюта"},
                                            {0x2603, "Снеговик", "снег ёлка"}}});
    const std::optional<UnicodeNames> names = UnicodeNames::Open(file);
    ASSERT_TRUE(names);
    const CharacterSearch russian(&*names, Language::Russian, LayoutCharacters(), {});
    const CharacterSearch english(&*names, Language::English, LayoutCharacters(), {});
    for (const CharacterSearch* search : {&russian, &english}) {
        EXPECT_EQ(search->Find("снег", 10).Characters, std::vector<char32_t>{0x2603});
        EXPECT_EQ(search->Find("елка", 10).Characters, std::vector<char32_t>{0x2603});
        EXPECT_EQ(search->Find("снеговик", 10).Characters, std::vector<char32_t>{0x2603});
        EXPECT_EQ(search->Find("валюта рубль", 10).Characters, std::vector<char32_t>{0x20BD});
        EXPECT_EQ(search->Find("черта длинная", 10).Characters.front(), 0x2014u);
    }
    EXPECT_EQ(russian.NameOf(0x2603), "Снеговик");
    EXPECT_EQ(russian.NameOf(0x20BD), "Знак рубля");
    EXPECT_EQ(russian.NameOf(0x2014), "Длинное тире");
    EXPECT_EQ(english.NameOf(0x2603), "SNOWMAN");
}

TEST(CharacterSearch, WithoutTheNamesFileOwnNamesAndCodePointsStillFind) {
    const CharacterSearch search(nullptr, Language::English, LayoutCharacters(), {});
    EXPECT_EQ(search.Find("em dash", 10).Characters.front(), 0x2014u);
    EXPECT_EQ(search.Find("тире", 10).Characters.front(), 0x2014u);
    EXPECT_EQ(search.Find("неразрывный пробел", 10).Characters.front(), 0x00A0u);
    // The Russian keywords come with the file: a character beyond the layout is not found by them.
    EXPECT_TRUE(search.Find("знак рубля", 10).Characters.empty());
    EXPECT_EQ(search.Find("U+2014", 10).Characters.front(), 0x2014u);
    EXPECT_EQ(search.Find("41", 10).Characters.front(), 0x41u);
    // Unknown without the file: not known to be assigned.
    EXPECT_TRUE(search.Find("U+1F600", 10).Characters.empty());
    EXPECT_TRUE(search.Find("grinning", 10).Characters.empty());
}

}  // namespace
}  // namespace marksmith
