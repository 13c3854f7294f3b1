// The Unicode names of the characters the layout gives, for the help page's
// table. Only what the character tables hold: the page generator refuses to
// run when a table character is missing here.
#pragma once

#include <string_view>

namespace marksmith::readme {

// One character and its name; the table below is built from these at compile time.
struct CharacterName {
    // A single UTF-16 unit, so an entry can only hold a character up to U+FFFF.
    char16_t Code;
    // Views a string literal, which lives as long as the program, so a name handed out by the
    // lookup stays valid without a copy.
    std::string_view Name;
};

// Entries stand in ascending order of code, which helps a reader find a gap, but the lookup does
// not depend on it. Each code should appear once, since a second entry for it would never be
// reached.
inline constexpr CharacterName kCharacterNames[] = {
    {0x00A0, "NO-BREAK SPACE"},
    {0x00A2, "CENT SIGN"},
    {0x00A3, "POUND SIGN"},
    {0x00A4, "CURRENCY SIGN"},
    {0x00A5, "YEN SIGN"},
    {0x00A7, "SECTION SIGN"},
    {0x00A9, "COPYRIGHT SIGN"},
    {0x00AB, "LEFT-POINTING DOUBLE ANGLE QUOTATION MARK"},
    {0x00AE, "REGISTERED SIGN"},
    {0x00B0, "DEGREE SIGN"},
    {0x00B1, "PLUS-MINUS SIGN"},
    {0x00B2, "SUPERSCRIPT TWO"},
    {0x00B3, "SUPERSCRIPT THREE"},
    {0x00B4, "ACUTE ACCENT"},
    {0x00B5, "MICRO SIGN"},
    {0x00B9, "SUPERSCRIPT ONE"},
    {0x00BB, "RIGHT-POINTING DOUBLE ANGLE QUOTATION MARK"},
    {0x00BC, "VULGAR FRACTION ONE QUARTER"},
    {0x00BD, "VULGAR FRACTION ONE HALF"},
    {0x00BE, "VULGAR FRACTION THREE QUARTERS"},
    {0x00BF, "INVERTED QUESTION MARK"},
    {0x00D7, "MULTIPLICATION SIGN"},
    {0x00DF, "LATIN SMALL LETTER SHARP S"},
    {0x00F7, "DIVISION SIGN"},
    {0x0192, "LATIN SMALL LETTER F WITH HOOK"},
    {0x0300, "COMBINING GRAVE ACCENT"},
    {0x0301, "COMBINING ACUTE ACCENT"},
    {0x0302, "COMBINING CIRCUMFLEX ACCENT"},
    {0x0303, "COMBINING TILDE"},
    {0x0304, "COMBINING MACRON"},
    {0x0305, "COMBINING OVERLINE"},
    {0x0306, "COMBINING BREVE"},
    {0x0307, "COMBINING DOT ABOVE"},
    {0x0308, "COMBINING DIAERESIS"},
    {0x030A, "COMBINING RING ABOVE"},
    {0x030B, "COMBINING DOUBLE ACUTE ACCENT"},
    {0x030C, "COMBINING CARON"},
    {0x2013, "EN DASH"},
    {0x2014, "EM DASH"},
    {0x2018, "LEFT SINGLE QUOTATION MARK"},
    {0x2019, "RIGHT SINGLE QUOTATION MARK"},
    {0x201C, "LEFT DOUBLE QUOTATION MARK"},
    {0x201D, "RIGHT DOUBLE QUOTATION MARK"},
    {0x2022, "BULLET"},
    {0x2026, "HORIZONTAL ELLIPSIS"},
    {0x2030, "PER MILLE SIGN"},
    {0x2032, "PRIME"},
    {0x2033, "DOUBLE PRIME"},
    {0x20A9, "WON SIGN"},
    {0x20AA, "NEW SHEQEL SIGN"},
    {0x20AC, "EURO SIGN"},
    {0x20B1, "PESO SIGN"},
    {0x2116, "NUMERO SIGN"},
    {0x2122, "TRADE MARK SIGN"},
    {0x2248, "ALMOST EQUAL TO"},
    {0x2260, "NOT EQUAL TO"},
    {0x2264, "LESS-THAN OR EQUAL TO"},
    {0x2265, "GREATER-THAN OR EQUAL TO"},
};

// The name, or an empty view for a character not in the list.
constexpr std::string_view CharacterNameOf(char16_t code) {
    // A plain scan from the top that stops at the first match; it also works in constant
    // expressions.
    for (const CharacterName& entry : kCharacterNames)
        if (entry.Code == code) return entry.Name;
    // No entry has an empty name, so an empty result can only mean that the character is not
    // listed. U+00A1, for one, falls between two entries and ends up here.
    return {};
}

}  // namespace marksmith::readme
