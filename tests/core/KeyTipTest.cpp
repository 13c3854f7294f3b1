// The key tips' words: each character of a key with its name, code point and
// way to type, in both languages, for every kind of character a key shows.
#include "core/KeyTip.h"

#include "core/CharTable.h"
#include "core/CharacterNames.h"
#include "core/KeyboardPicture.h"

#include <gtest/gtest.h>

#include <string>

namespace marksmith {
namespace {

// Stands in for the names read from a file. U+2014 is listed although the tips call it "Em dash",
// which shows that the typographic name wins over this one. U+0378, U+10FFFF and the two control
// characters are left out on purpose: their cases expect a code point without a name.
const UnicodeNameList kUnicodeNames = {
    {0x03A9, "GREEK CAPITAL LETTER OMEGA"}, {0x1F600, "GRINNING FACE"}, {0x0040, "COMMERCIAL AT"},
    {0x2014, "EM DASH"},                    {0x200D, "ZERO WIDTH JOINER"}, {0x2009, "THIN SPACE"},
    {0x0361, "COMBINING DOUBLE INVERTED BREVE"},
};

// Makes the wide tips comparable with the UTF-8 literals below, whether wchar_t has 16 or 32 bits.
// A high surrogate must be followed by its low one.
std::string Utf8(const std::wstring& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t ch = static_cast<char32_t>(text[i]);
        // With a 16-bit wchar_t, U+1F600 arrives as D83D DE00: 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600. The bound keeps a high surrogate at the very end from reading past the text.
        if (sizeof(wchar_t) == 2 && ch >= 0xD800 && ch < 0xDC00 && i + 1 < text.size())
            ch = 0x10000 + ((ch - 0xD800) << 10) + (static_cast<char32_t>(text[++i]) - 0xDC00);
        // The limits are what one, two and three bytes can hold: 7, 11 and 16 bits.
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else if (ch < 0x800) {
            // U+03A9 becomes CE A9: 0x3A9 >> 6 is 0x0E, and the low six bits are 0x29.
            out += static_cast<char>(0xC0 | ch >> 6);
            out += static_cast<char>(0x80 | (ch & 0x3F));
        } else if (ch < 0x10000) {
            out += static_cast<char>(0xE0 | ch >> 12);
            out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            // U+1F600 becomes F0 9F 98 80, six bits to each byte after the first.
            out += static_cast<char>(0xF0 | ch >> 18);
            out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

TEST(KeyTipText, NamesEachCharacterOfTheKeyWithoutShiftFirst) {
    struct Case {
        const char* Name;
        // Key, Shift character, plain character, then whether the keyboard layout keeps each of
        // the two. The tip's lines run the other way, plain first, and a 0 gives no line.
        KeyCharacters Shown;
        // Language, code of the control key, and whether the program in front has higher rights.
        // As the cases expect, 165 reads as AltGr, 162 as Left Ctrl and 92 as Right Win.
        KeyTipContext Context;
        const char* Expected;  // UTF-8
    };
    const KeyTipContext english{Language::English, 165, false};
    const KeyTipContext russian{Language::Russian, 165, false};
    // The last case sets the flag for higher rights on a key without characters: the tip must stay
    // empty, so the warning may only follow a character's line.
    const Case cases[] = {
        {"the dashes", {'-', 0x2013, 0x2014}, english, "—  Em dash  U+2014  AltGr+-\r\n–  En dash  U+2013  AltGr+Shift+-"},
        {"the dashes in Russian", {'-', 0x2013, 0x2014}, russian,
         "—  Длинное тире  U+2014  AltGr+-\r\n–  Короткое тире  U+2013  AltGr+Shift+-"},
        {"one character", {'E', 0, 0x20AC}, english, "€  Euro sign  U+20AC  AltGr+E"},
        {"another control key", {'E', 0, 0x20AC}, {Language::English, 92, false}, "€  Euro sign  U+20AC  Right Win+E"},
        {"Left Ctrl", {'N', 0, 0x2116}, {Language::Russian, 162, false}, "№  Знак номера  U+2116  Left Ctrl+N"},
        {"a control key of none of the five: no way to type",
         {'E', 0, 0x20AC},
         {Language::English, 18, false},
         "€  Euro sign  U+20AC"},
        {"the space bar", {' ', 0, 0xA0}, english, "[\xC2\xA0]  No-break space  U+00A0  AltGr+Space"},
        {"the space bar in Russian", {' ', 0, 0xA0}, russian, "[\xC2\xA0]  Неразрывный пробел  U+00A0  AltGr+Пробел"},
        {"combining marks on a dotted circle",
         {'6', 0x030C, 0x0302},
         english,
         "\xE2\x97\x8C\xCC\x82  Combining circumflex accent  U+0302  AltGr+6\r\n"
         "\xE2\x97\x8C\xCC\x8C  Combining caron  U+030C  AltGr+Shift+6"},
        {"layout.txt's characters by Unicode's names, in English in both languages",
         {'Q', 0x1F600, 0x03A9},
         russian,
         "\xCE\xA9  GREEK CAPITAL LETTER OMEGA  U+03A9  AltGr+Q\r\n\xF0\x9F\x98\x80  GRINNING FACE  U+1F600  AltGr+Shift+Q"},
        {"a mark of layout.txt", {'Q', 0, 0x0361}, english,
         "\xE2\x97\x8C\xCD\xA1  COMBINING DOUBLE INVERTED BREVE  U+0361  AltGr+Q"},
        {"no name at all: the code point alone", {'Q', 0x10FFFF, 0x0378}, english,
         "\xCD\xB8  U+0378  AltGr+Q\r\n\xF4\x8F\xBF\xBF  U+10FFFF  AltGr+Shift+Q"},
        {"a thin space between brackets", {'W', 0, 0x2009}, english, "[\xE2\x80\x89]  THIN SPACE  U+2009  AltGr+W"},
        {"a zero width joiner, empty brackets", {'W', 0x200D, 0}, english,
         "[]  ZERO WIDTH JOINER  U+200D  AltGr+Shift+W"},
        {"a control character", {'W', 0x85, 0x09}, english, "[]  U+0009  AltGr+W\r\n[]  U+0085  AltGr+Shift+W"},
        {"the keyboard layout's own characters", {'Q', 0, U'@', false, true}, english,
         "@  COMMERCIAL AT  U+0040  AltGr+Q  (from the keyboard layout)"},
        {"the keyboard layout's own beside Marksmith's", {'E', U'@', 0x20AC, true, false}, russian,
         "€  Знак евро  U+20AC  AltGr+E\r\n@  COMMERCIAL AT  U+0040  AltGr+Shift+E  (из раскладки клавиатуры)"},
        {"a program of higher rights in front", {'-', 0x2013, 0x2014}, {Language::English, 165, true},
         "—  Em dash  U+2014  AltGr+-\r\n–  En dash  U+2013  AltGr+Shift+-\r\n"
         "Marksmith cannot type into programs running as administrator"},
        {"and in Russian", {'E', 0, 0x20AC}, {Language::Russian, 165, true},
         "€  Знак евро  U+20AC  AltGr+E\r\nMarksmith не может печатать в программах, запущенных от имени администратора"},
        {"a key without characters", {'A', 0, 0}, {Language::English, 165, true}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(KeyTipText(c.Shown, c.Context, kUnicodeNames)), c.Expected) << c.Name;
}

// Every character of the built-in tables has its typographer's name in
// either language, never Unicode's from the list.
TEST(KeyTipText, EveryBuiltInCharacterHasItsTypographicName) {
    const KeyboardContent content = DefaultKeyboardContent();
    for (const Language language : kLanguages) {
        for (const KeyCharacters& key : content.Characters) {
            // One tip holds the lines of both characters, so each name is searched for within it.
            const std::string tip = Utf8(KeyTipText(key, {language, 165, false}, kUnicodeNames));
            for (const char32_t ch : {key.Shift, key.Plain}) {
                if (ch == 0) continue;
                const std::string_view name = TypographicName(ch, language);
                // Stops the whole test, since an empty name would leave nothing meaningful to
                // search for.
                ASSERT_FALSE(name.empty()) << static_cast<std::uint32_t>(ch);
                // The spaces on both sides make the name match as a whole, not as the tail of a
                // longer one.
                EXPECT_NE(tip.find("  " + std::string(name) + "  U+"), std::string::npos) << tip;
            }
        }
        EXPECT_TRUE(CharactersToLookUp(content).empty()) << "the file is not read for the built-in layout";
    }
}

TEST(CharactersToLookUp, AreThoseWithoutATypographicNameEachOnce) {
    KeyboardContent content = DefaultKeyboardContent();
    content.Characters.push_back({'Q', 0x1F600, 0x03A9});
    // U+03A9 comes a second time and must not be listed again, while '@' is listed although the
    // layout keeps it.
    content.Characters.push_back({'A', 0x03A9, U'@', false, true});
    // The order counts too: keys as they stand in the content, Shift before plain.
    EXPECT_EQ(CharactersToLookUp(content), (std::vector<char32_t>{0x1F600, 0x03A9, U'@'}));
    EXPECT_EQ(CharacterNameFor(0x2014, Language::Russian, kUnicodeNames), "Длинное тире") << "the typographer's first";
    EXPECT_EQ(CharacterNameFor(U'@', Language::Russian, kUnicodeNames), "COMMERCIAL AT");
    // A character in neither source gives an empty name.
    EXPECT_EQ(CharacterNameFor(U'#', Language::English, kUnicodeNames), "");
}

// A name from a damaged file may hold bytes that are no UTF-8: each stands
// for the replacement character, and the rest of the line reads on.
TEST(KeyTipText, ANameThatIsNoUtf8ReadsAsReplacementCharacters) {
    // The first name has a stray FF and a sequence cut off after two bytes, the second an encoded
    // surrogate, giving one, two and three replacement characters. The literal is split after \xFF
    // because the E would be read as another hex digit.
    const UnicodeNameList broken = {{0x03A9, "OM\xFF" "EGA\xE2\x82"}, {0x03A8, "\xED\xA0\x80"}};
    EXPECT_EQ(Utf8(KeyTipText({'Q', 0x03A8, 0x03A9}, {}, broken)),
              "\xCE\xA9  OM\xEF\xBF\xBD" "EGA\xEF\xBF\xBD\xEF\xBF\xBD  U+03A9  AltGr+Q\r\n"
              "\xCE\xA8  \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD  U+03A8  AltGr+Shift+Q");
}

}  // namespace
}  // namespace marksmith
