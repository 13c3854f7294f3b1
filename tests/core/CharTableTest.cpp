#include "core/CharTable.h"

#include <gtest/gtest.h>

#include <string_view>

namespace marksmith {
namespace {

struct Expected {
    char Key;
    std::uint16_t Code;
    char16_t Character;
};

// Written out independently of the tables: code, and the character a reader sees.
constexpr Expected kPlain[] = {
    {' ', 160, u'\u00A0'},  {'\'', 8242, u'\u2032'}, {',', 171, u'\u00AB'}, {'-', 151, u'\u2014'},
    {'.', 187, u'\u00BB'},  {'/', 247, u'\u00F7'},   {'0', 8805, u'\u2265'}, {'1', 185, u'\u00B9'},
    {'2', 178, u'\u00B2'},  {'3', 179, u'\u00B3'},   {'5', 137, u'\u2030'}, {'6', 770, u'\u0302'},
    {'7', 772, u'\u0304'},  {'8', 774, u'\u0306'},   {'9', 8804, u'\u2264'}, {';', 148, u'\u201D'},
    {'=', 8800, u'\u2260'}, {'B', 149, u'\u2022'},   {'C', 169, u'\u00A9'}, {'D', 176, u'\u00B0'},
    {'E', 128, u'\u20AC'},  {'F', 163, u'\u00A3'},   {'L', 147, u'\u201C'}, {'M', 181, u'\u00B5'},
    {'N', 8470, u'\u2116'}, {'P', 167, u'\u00A7'},   {'Q', 164, u'\u00A4'}, {'R', 174, u'\u00AE'},
    {'S', 223, u'\u00DF'},  {'T', 153, u'\u2122'},   {'U', 776, u'\u0308'}, {'W', 8361, u'\u20A9'},
    {'X', 215, u'\u00D7'},  {'Y', 165, u'\u00A5'},   {'\\', 769, u'\u0301'}, {'`', 180, u'\u00B4'},
};

constexpr Expected kShift[] = {
    {'\'', 8243, u'\u2033'}, {'-', 150, u'\u2013'}, {'.', 133, u'\u2026'}, {'/', 191, u'\u00BF'},
    {'0', 177, u'\u00B1'},   {'1', 188, u'\u00BC'}, {'2', 189, u'\u00BD'}, {'3', 190, u'\u00BE'},
    {'6', 780, u'\u030C'},   {'7', 773, u'\u0305'}, {'8', 779, u'\u030B'}, {';', 146, u'\u2019'},
    {'=', 8776, u'\u2248'},  {'C', 162, u'\u00A2'}, {'D', 778, u'\u030A'}, {'F', 131, u'\u0192'},
    {'L', 145, u'\u2018'},   {'P', 8369, u'\u20B1'}, {'S', 8362, u'\u20AA'}, {'U', 775, u'\u0307'},
    {'\\', 768, u'\u0300'},  {'`', 771, u'\u0303'},
};

void ExpectTableMatches(std::span<const Expected> expected, bool shift) {
    ASSERT_EQ(CharTableFor(shift).size(), expected.size());
    for (const Expected& e : expected) {
        SCOPED_TRACE(testing::Message() << "key '" << e.Key << "' shift " << shift);
        const CharRow* row = FindCharRow(e.Key, shift);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->Code, e.Code);
        EXPECT_EQ(row->Kind, e.Code < 255 ? CodeKind::Cp1252 : CodeKind::Unicode);
        EXPECT_EQ(static_cast<std::uint32_t>(RowCharacter(*row)), static_cast<std::uint32_t>(e.Character));
    }
}

TEST(CharTable, PlainRowsGiveTheirCharacters) { ExpectTableMatches(kPlain, false); }

TEST(CharTable, ShiftRowsGiveTheirCharacters) { ExpectTableMatches(kShift, true); }

TEST(CharTable, KeysWithoutCharactersHaveNoRow) {
    for (char key : std::string_view("AGHIJKOVZ4[]")) {
        EXPECT_EQ(FindCharRow(key, false), nullptr) << key;
        EXPECT_EQ(FindCharRow(key, true), nullptr) << key;
    }
    for (char key : std::string_view(" ,59BEMNQRTWXY")) {
        EXPECT_NE(FindCharRow(key, false), nullptr) << key;
        EXPECT_EQ(FindCharRow(key, true), nullptr) << key;
    }
}

TEST(CharTable, NoByteOutsideTheKeyNamesHasARow) {
    for (int byte = 0; byte < 256; ++byte) {
        const bool isKeyName = byte == ' ' || (byte >= '\'' && byte <= '`');
        if (isKeyName) continue;
        EXPECT_EQ(FindCharRow(static_cast<char>(byte), false), nullptr) << byte;
        EXPECT_EQ(FindCharRow(static_cast<char>(byte), true), nullptr) << byte;
    }
    EXPECT_EQ(FindCharRow('a', false), nullptr);
}

TEST(CharTable, EveryShiftKeyAlsoHasAPlainRow) {
    for (const CharRow& row : ShiftTable) EXPECT_NE(FindCharRow(row.Key, false), nullptr) << row.Key;
}

TEST(CharTable, TwelveCombiningMarksAreTheOnlyOnesInTheirRange) {
    int marks = 0;
    for (bool shift : {false, true})
        for (const CharRow& row : CharTableFor(shift)) marks += IsCombiningMark(RowCharacter(row));
    EXPECT_EQ(marks, 12);
}

TEST(Cp1252, HighBlockMapsThroughTheCodePage) {
    constexpr std::pair<std::uint8_t, char16_t> cases[] = {
        {0x80, u'\u20AC'}, {0x81, u'\u0081'}, {0x83, u'\u0192'}, {0x85, u'\u2026'}, {0x89, u'\u2030'},
        {0x91, u'\u2018'}, {0x97, u'\u2014'}, {0x99, u'\u2122'}, {0x9F, u'\u0178'}, {0x7F, u'\u007F'},
        {0xA0, u'\u00A0'}, {0xFE, u'\u00FE'}, {0x41, u'A'},
    };
    for (auto [byte, expected] : cases) EXPECT_EQ(Cp1252ToUnicode(byte), expected) << int(byte);
}

}  // namespace
}  // namespace marksmith
