// UTF-8 read one sequence at a time: every length, and what the standard
// forbids, each refused; names read for the interface through it.
#include <gtest/gtest.h>

#include <string_view>

#include "core/CharacterText.h"
#include "core/Utf8.h"

namespace marksmith {
namespace {

TEST(Utf8, ReadsOneSoundSequenceAndRefusesWhatTheStandardForbids) {
    struct Case {
        std::string_view Text;
        char32_t Character;
        std::size_t Length;
    };
    const Case cases[] = {
        {"A", U'A', 1},
        {"Ab", U'A', 1},
        {std::string_view("\0", 1), 0, 1},
        {"\xC2\xA0", 0xA0, 2},
        {"\xD0\xB6x", 0x436, 2},
        {"\xE2\x80\x94", 0x2014, 3},
        {"\xEF\xBF\xBF", 0xFFFF, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        // Refused: nothing, a stray continuation byte, overlong forms, surrogates, past U+10FFFF,
        // leads no sequence has, a sequence cut short or broken by a byte that continues nothing.
        {"", 0, 0},
        {"\x80", 0, 0},
        {"\xBF\x80", 0, 0},
        {"\xC0\x80", 0, 0},
        {"\xC1\xBF", 0, 0},
        {"\xE0\x80\x80", 0, 0},
        {"\xE0\x9F\xBF", 0, 0},
        {"\xF0\x8F\xBF\xBF", 0, 0},
        {"\xED\xA0\x80", 0, 0},
        {"\xED\xBF\xBF", 0, 0},
        {"\xF4\x90\x80\x80", 0, 0},
        {"\xF5\x80\x80\x80", 0, 0},
        {"\xFF", 0, 0},
        {"\xE2\x80", 0, 0},
        {"\xF0\x9F\x98", 0, 0},
        {"\xE2\x28\xA1", 0, 0},
        {"\xD0"
         "A",
         0, 0},
    };
    for (const Case& each : cases) {
        const Utf8Sequence sequence = DecodeUtf8Sequence(each.Text);
        EXPECT_EQ(sequence.Length, each.Length) << testing::PrintToString(std::string(each.Text));
        if (each.Length) {
            EXPECT_EQ(sequence.Character, each.Character);
        }
    }
}

// A name for the interface: each sequence the decoder refuses is one
// replacement character a byte, and the text reads on after it.
TEST(WidenUtf8, WritesSoundSequencesAsUtf16AndEachRefusedByteAsAReplacementCharacter) {
    const struct {
        std::string_view Utf8;
        std::wstring_view Expected;
    } cases[] = {
        {"", L""},
        {"EM DASH", L"EM DASH"},
        {"\xD0\x94\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xBD\xD0\xBE\xD0\xB5 \xE2\x80\x94",
         L"\u0414\u043B\u0438\u043D\u043D\u043E\u0435 \u2014"},
        {"\xF0\x9F\x98\x80!", L"\U0001F600!"},  // a pair in UTF-16
        {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
        {"A\xFF"
         "B",
         L"A\uFFFDB"},
        {"\xC0\x80\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // overlong forms
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},                      // a surrogate
        {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},            // past U+10FFFF
        {"\xE2\x80", L"\uFFFD\uFFFD"},                                // cut short
        {"\xE2\x28\xA1", L"\uFFFD(\uFFFD"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(WidenUtf8(each.Utf8), each.Expected) << testing::PrintToString(std::string(each.Utf8));
}

}  // namespace
}  // namespace marksmith
