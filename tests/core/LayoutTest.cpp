/*
 * Checks the path of layout.txt from a single line of text to the table of characters, and the
 * words shown for mistakes in it. ParseLayoutLine gives one line's key and characters or its
 * problem; ReadLayoutFile applies the good lines in order over BuiltInLayout() and counts the bad
 * ones, but refuses the whole text when it is not UTF-8 or too large. BuiltInLayout() is thus the
 * yardstick of several tests and is itself compared with the character rows. The last test spoils
 * a published copy of a table and reads it back.
 */
#include "core/Layout.h"

#include "core/Texts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace marksmith {
namespace {

using enum LayoutProblem;

// A bad line expects zeros beside its problem, so no half-read key or character may come out with
// it. Line is a string_view because two rows contain a NUL: they pass their lengths, 3 and 5,
// where a plain literal would end at the NUL.
struct LineCase {
    std::string_view Line;
    LayoutProblem Problem;
    char Key;
    // How many characters the line gives, the key not counted. It tells a character set to nothing
    // from one not mentioned, as both are 0: "- none" has 1 field and leaves Shift alone, "q none
    // NONE" has 2 and empties both.
    int Fields;
    char32_t Plain, Shift;
};

// Good lines with what they set, bad lines with what is wrong.
constexpr LineCase kLines[] = {
    {"q \xCE\xA9 U+1F600", None, 'Q', 2, 0x03A9, 0x1F600},
    {"Q\t\xCE\xA9", None, 'Q', 1, 0x03A9, 0},
    {"  q \t  x  \t", None, 'Q', 1, 'x', 0},
    {"- none", None, '-', 1, 0, 0},
    {"q none NONE", None, 'Q', 2, 0, 0},
    {"space U+2007 U+202F", None, ' ', 2, 0x2007, 0x202F},
    {"SPACE _", None, ' ', 1, '_', 0},
    {"[ \xE2\x80\x9E \xE2\x80\x9A", None, '[', 2, 0x201E, 0x201A},
    {"] U+0301", None, ']', 1, 0x0301, 0},
    {"; u+00e9 U+00C9", None, ';', 2, 0xE9, 0xC9},
    {"' U+10FFFF", None, '\'', 1, 0x10FFFF, 0},
    {"` U+0023", None, '`', 1, '#', 0},
    {"\\ \xF0\x9F\x98\x80", None, '\\', 1, 0x1F600, 0},
    {", #", None, ',', 1, '#', 0},
    {". U+1F600", None, '.', 1, 0x1F600, 0},
    {"/ ?", None, '/', 1, '?', 0},
    {"= U+221E", None, '=', 1, 0x221E, 0},
    {"1 \xE2\x88\x9A", None, '1', 1, 0x221A, 0},
    {"0 a", None, '0', 1, 'a', 0},
    {"z a", None, 'Z', 1, 'a', 0},
    {"", None, 0, 0, 0, 0},
    {" \t ", None, 0, 0, 0, 0},
    {"# my layout", None, 0, 0, 0, 0},
    {"#q a", None, 0, 0, 0, 0},
    {"  # a comment of many many words", None, 0, 0, 0, 0},
    {"q", NoCharacter, 0, 0, 0, 0},
    {"spacebar a", UnknownKey, 0, 0, 0, 0},
    {"qq a", UnknownKey, 0, 0, 0, 0},
    {"\xC3\xA4 a", UnknownKey, 0, 0, 0, 0},
    {"~ a", UnknownKey, 0, 0, 0, 0},
    {"U+0071 a", UnknownKey, 0, 0, 0, 0},
    {"q U+12", BadCodePoint, 0, 0, 0, 0},
    {"q U+1234567", BadCodePoint, 0, 0, 0, 0},
    {"q U+12G4", BadCodePoint, 0, 0, 0, 0},
    {"q U+D800", Surrogate, 0, 0, 0, 0},
    {"q a U+DFFF", Surrogate, 0, 0, 0, 0},
    {"q U+110000", BeyondUnicode, 0, 0, 0, 0},
    {"q U+0000", NullCharacter, 0, 0, 0, 0},
    {std::string_view("q \0", 3), NullCharacter, 0, 0, 0, 0},
    {std::string_view("q a \0", 5), NullCharacter, 0, 0, 0, 0},
    {"q ab", SeveralCharacters, 0, 0, 0, 0},
    {"q \xE2\x80\x9E\xE2\x80\x9C", SeveralCharacters, 0, 0, 0, 0},
    {"q nonee", SeveralCharacters, 0, 0, 0, 0},
    {"q a b c", TooManyFields, 0, 0, 0, 0},
    {"q a b c d e", TooManyFields, 0, 0, 0, 0},
};

TEST(LayoutFile, EachLineSaysWhatItSetsOrWhatIsWrong) {
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(c.Line);
        const LayoutLine line = ParseLayoutLine(c.Line);
        EXPECT_EQ(line.Problem, c.Problem);
        EXPECT_EQ(line.Key, c.Key);
        EXPECT_EQ(line.Fields, c.Fields);
        EXPECT_EQ(line.Plain, c.Plain);
        EXPECT_EQ(line.Shift, c.Shift);
    }
}

TEST(LayoutFile, EveryKeyOfTheUsKeyboardHasItsName) {
    // The tilde is absent because a key goes by its unshifted name. Letters come in both cases and
    // must give the same capital: 'q' is 113 - 97 + 65 = 81, which is 'Q'.
    for (char key : std::string_view("`1234567890-=qwertyuiop[]\\asdfghjkl;'zxcvbnm,./QWERTYUIOPASDFGHJKLZXCVBNM")) {
        SCOPED_TRACE(key);
        const LayoutLine line = ParseLayoutLine(std::string(1, key) + " x");
        EXPECT_EQ(line.Problem, None);
        EXPECT_EQ(line.Key, key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key);
    }
}

TEST(LayoutFile, NoFileOrCommentsOnlyGiveTheBuiltInLayout) {
    // The third text is a lone byte order mark, which must not be taken for a key. An empty text
    // counts as read, not as a failure.
    for (const char* text : {"", "\n\n", "\xEF\xBB\xBF", "# nothing here\r\n  # nor here\r\n\r\n"}) {
        const LayoutFileResult result = ReadLayoutFile(text);
        EXPECT_EQ(result.Status, LayoutFileStatus::Read);
        EXPECT_EQ(result.SkippedLines, 0);
        EXPECT_TRUE(result.Layout == BuiltInLayout());
    }
}

TEST(LayoutFile, GoodLinesChangeTheBuiltInLayoutAndBadOnesAreCounted) {
    const std::string text =
        "\xEF\xBB\xBF# my layout\r\n"
        "q   \xCE\xA9   U+1F600\r\n"
        "-\tnone\r\n"
        "w \xE2\x82\xB4\r\n"       // line 4: Shift+W stays as built in (none)
        "x U+D83D\r\n"             // line 5: bad, a surrogate
        "[ \xE2\x80\x9E \xE2\x80\x9A\r\n"
        "y a b c\r\n"              // line 7: bad
        "w \xE2\x82\xB9";          // the later line wins; no final line end
    const LayoutFileResult result = ReadLayoutFile(text);
    ASSERT_EQ(result.Status, LayoutFileStatus::Read);
    EXPECT_EQ(result.SkippedLines, 2);
    EXPECT_EQ(result.FirstBadLine, 5);
    EXPECT_EQ(result.FirstProblem, Surrogate);

    LayoutTable expected = BuiltInLayout();
    expected.Set('Q', false, 0x03A9);
    expected.Set('Q', true, 0x1F600);
    expected.Set('-', false, 0);
    expected.Set('W', false, 0x20B9);
    expected.Set('[', false, 0x201E);
    expected.Set('[', true, 0x201A);
    EXPECT_TRUE(result.Layout == expected);
    EXPECT_EQ(result.Layout.Character('-', true), 0x2013u) << "Shift+minus keeps its built-in character";
    EXPECT_EQ(result.Layout.Character('X', false), 0xD7u) << "the bad line changed nothing";
    EXPECT_EQ(result.Layout.Character(',', false), 0xABu);
}

TEST(LayoutFile, LineEndsAndSeparatorsDoNotMatter) {
    const LayoutFileResult lf = ReadLayoutFile("q a b\n- none\n");
    // Tabs part fields as blanks do, and neither the blank before the line end nor the carriage
    // return may become a field.
    const LayoutFileResult crlf = ReadLayoutFile("q\ta\tb\r\n-  none \r\n");
    ASSERT_EQ(lf.Status, LayoutFileStatus::Read);
    EXPECT_EQ(lf.SkippedLines, 0);
    EXPECT_EQ(crlf.SkippedLines, 0);
    EXPECT_TRUE(lf.Layout == crlf.Layout);
    EXPECT_EQ(lf.Layout.Character('Q', true), U'b');
}

// Such a text is refused whole, even when good lines come before the bad bytes, as in the first
// case. Line is where the first bad sequence stands, counted from 1, or 0 when the size is the
// reason.
TEST(LayoutFile, NotUtf8OrTooLargeKeepsTheLayoutInForce) {
    struct Case {
        std::string Text;
        LayoutFileStatus Status;
        int Line;
    };
    const Case cases[] = {
        {"q a\n\xE4 b\n", LayoutFileStatus::NotUtf8, 2},           // Windows-1252
        {"q \xC0\xAF\n", LayoutFileStatus::NotUtf8, 1},              // overlong
        {"# x\n\nq \xED\xA0\x80\n", LayoutFileStatus::NotUtf8, 3},   // an encoded surrogate
        {"q \xF4\x90\x80\x80\n", LayoutFileStatus::NotUtf8, 1},      // above U+10FFFF
        {"q \xE2\x82", LayoutFileStatus::NotUtf8, 1},                // cut at the end
        {"\xFF\xFEq\0 \0a\0", LayoutFileStatus::NotUtf8, 1},         // UTF-16
        {std::string(kLayoutFileCap + 1, '#'), LayoutFileStatus::TooLarge, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.substr(0, 16));
        const LayoutFileResult result = ReadLayoutFile(c.Text);
        EXPECT_EQ(result.Status, c.Status);
        EXPECT_EQ(result.FirstBadLine, c.Line);
    }
    // The cap itself is still allowed: 1 + (kLayoutFileCap - 1) bytes are read, one more is
    // refused above.
    EXPECT_EQ(ReadLayoutFile("#" + std::string(kLayoutFileCap - 1, 'x')).Status, LayoutFileStatus::Read);
}

TEST(LayoutFile, NewFileHeaderIsCommentsOnlyInEveryLanguage) {
    for (Language language : kLanguages) {
        const std::string header = texts::LayoutFileHeader(language);
        const LayoutFileResult result = ReadLayoutFile(header);
        EXPECT_EQ(result.Status, LayoutFileStatus::Read);
        EXPECT_EQ(result.SkippedLines, 0);
        EXPECT_TRUE(result.Layout == BuiltInLayout());
        // Its examples, uncommented, are good lines.
        std::string examples = header;
        // Removes the hash from each "#   " (a hash and three blanks); the reader skips the blanks
        // left before the key. Each turn uses up one hash, so the loop ends, and lines with fewer
        // blanks after the hash stay comments.
        for (size_t at = 0; (at = examples.find("#   ", at)) != std::string::npos;) examples.erase(at, 1);
        EXPECT_EQ(ReadLayoutFile(examples).SkippedLines, 0);
        EXPECT_EQ(ReadLayoutFile(examples).Layout.Character('Q', false), 0x3A9u);
        EXPECT_EQ(ReadLayoutFile(examples).Layout.Character('Q', true), 0x1F600u);
    }
}

TEST(LayoutFile, BalloonNamesTheFileTheLineAndTheCount) {
    EXPECT_EQ(texts::LayoutMistakes(Language::English, 5, Surrogate, 2),
              L"layout.txt, line 5: U+D800 to U+DFFF are halves of a pair, not characters. 2 lines skipped; "
              L"the others apply.");
    // 12 is the length of "layout.txt, ", so the line number must follow the file name directly.
    EXPECT_EQ(texts::LayoutMistakes(Language::English, 1, UnknownKey, 1).find(L"line 1: unknown key"), 12u);
    EXPECT_NE(texts::LayoutMistakes(Language::English, 1, UnknownKey, 1).find(L" 1 line skipped"),
              std::wstring::npos);
    EXPECT_EQ(texts::LayoutMistakes(Language::Russian, 12, TooManyFields, 3),
              L"layout.txt, строка 12: больше трёх полей. Пропущено строк: 3; остальные действуют.");
    EXPECT_EQ(texts::LayoutFileTooLarge(Language::English),
              L"layout.txt is larger than 64 KB and was not read; the layout in use stays.");
    for (Language language : kLanguages)
        for (auto problem : {UnknownKey, NoCharacter, BadCodePoint, Surrogate, BeyondUnicode, NullCharacter,
                             SeveralCharacters, TooManyFields})
            EXPECT_FALSE(texts::LayoutProblemText(language, problem).empty());
}

TEST(LayoutTable, BuiltInLayoutIsTheTables) {
    const LayoutTable builtIn = BuiltInLayout();
    for (int i = 0; i < kLayoutKeyCount; ++i) {
        const char key = static_cast<char>(kFirstLayoutKey + i);
        for (bool shift : {false, true}) {
            const CharRow* row = FindCharRow(key, shift);
            EXPECT_EQ(builtIn.Character(key, shift), row ? char32_t{RowCharacter(*row)} : 0) << key << shift;
        }
    }
}

TEST(LayoutTable, PublishedCopyIsReadAsUntrusted) {
    LayoutTable table = BuiltInLayout();
    table.Set('Q', true, 0x1F600);
    PublishedLayout published{};
    PublishTable(table, published);
    LayoutTable read;
    ASSERT_TRUE(TableFromPublished(published, read));
    EXPECT_TRUE(read == table);

    // These three entries must read as no character. The result still equals the table only
    // because the built-in layout has nothing on plain A and on Shift+B; giving either a character
    // there would break this comparison.
    published.Plain['A' - kFirstLayoutKey] = 0xD800;   // no scalar value
    published.Plain['~' - kFirstLayoutKey] = 'x';      // no key of the layout
    published.Shift['B' - kFirstLayoutKey] = 0xFFFFFFFF;
    ASSERT_TRUE(TableFromPublished(published, read));
    EXPECT_TRUE(read == table);

    published.Size = 8;
    EXPECT_FALSE(TableFromPublished(published, read));
    // The right size is put back so that the magic alone causes the next refusal.
    published.Size = sizeof published;
    published.Magic = 0;
    EXPECT_FALSE(TableFromPublished(published, read));
}

}  // namespace
}  // namespace marksmith
