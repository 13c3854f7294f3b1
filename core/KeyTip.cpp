/*
 * Composes a key's tip, the Plain character's line before the Shift one, leaving out a character
 * that is 0. Names come from TypographicName first and then from the caller's list, and
 * CharactersToLookUp gathers the characters that list is meant to cover.
 */
#include "KeyTip.h"

#include "CharacterNames.h"
#include "ControlKeys.h"
#include "Texts.h"

#include <algorithm>

namespace marksmith {

namespace {

void AppendShown(std::wstring& text, char32_t ch) {
    // Tested before ShowsNothing, so a character for which both hold still stands between its
    // brackets.
    if (IsSpaceCharacter(ch)) {
        text += L'[';
        AppendCharacter(text, ch);
        text += L']';
    } else if (ShowsNothing(ch)) {
        text += L"[]";
    } else if (DrawsAsMark(ch)) {
        AppendCharacter(text, 0x25CC);  // the dotted circle a mark is shown on
        AppendCharacter(text, ch);
    } else {
        AppendCharacter(text, ch);
    }
}

}  // namespace

std::string CharacterNameFor(char32_t ch, Language language, std::span<const std::pair<char32_t, std::string>> unicodeNames) {
    if (const std::string_view typographic = TypographicName(ch, language); !typographic.empty())
        return std::string(typographic);
    // If a character is listed twice, the first entry wins.
    for (const auto& [named, name] : unicodeNames)
        if (named == ch) return name;
    return {};
}

std::vector<char32_t> CharactersToLookUp(const KeyboardContent& content) {
    std::vector<char32_t> wanted;
    for (const KeyCharacters& key : content.Characters)
        for (const char32_t ch : {key.Shift, key.Plain})
            if (ch != 0 && TypographicName(ch, Language::English).empty() &&
                std::find(wanted.begin(), wanted.end(), ch) == wanted.end())
                wanted.push_back(ch);
    return wanted;
}

std::wstring KeyTipText(const KeyCharacters& shown, const KeyTipContext& context,
                        std::span<const std::pair<char32_t, std::string>> unicodeNames) {
    const texts::HintTable& hint = texts::HintTextsFor(context.Interface);
    // Empty when the virtual key is none of the listed control keys; an unkept character's line
    // then ends with its code point.
    const auto controlIndex = ControlKeyIndex(context.ControlKey);
    struct Line {
        char32_t Character;
        bool Shift;
        bool Kept;
    };
    const Line lines[] = {{shown.Plain, false, shown.PlainKept}, {shown.Shift, true, shown.ShiftKept}};
    std::wstring text;
    for (const Line& line : lines) {
        if (line.Character == 0) continue;
        if (!text.empty()) text += L"\r\n";
        AppendShown(text, line.Character);
        if (const std::string name = CharacterNameFor(line.Character, context.Interface, unicodeNames); !name.empty()) {
            text += L"  ";
            text += WidenUtf8(name);
        }
        text += L"  ";
        text += CodePointText(line.Character);
        // The keyboard layout's own characters are typed with its AltGr.
        if (line.Kept) {
            text += L"  ";
            // Entry 0 is used whatever context.ControlKey holds, so this relies on kControlKeys
            // listing AltGr first.
            text += WayToType(kControlKeys[0].Name, line.Shift, PrintedKeyName(shown.Key, context.Interface));
            text += L"  ";
            text += hint.FromKeyboardLayout;
        } else if (controlIndex) {
            text += L"  ";
            text += WayToType(kControlKeys[*controlIndex].Name, line.Shift, PrintedKeyName(shown.Key, context.Interface));
        }
    }
    // The note only follows a character's line: a key that shows none keeps an empty text, even
    // with HigherRightsInFront set.
    if (!text.empty() && context.HigherRightsInFront) {
        text += L"\r\n";
        text += hint.HigherRightsInFront;
    }
    return text;
}

}  // namespace marksmith
