// UTF-8 read one sequence at a time: every length, and what the standard
// forbids, each refused.
#include <gtest/gtest.h>

#include <string_view>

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

}  // namespace
}  // namespace marksmith
