#include "KeyTip.h"

#include "CharacterNames.h"
#include "ControlKeys.h"
#include "Texts.h"

#include <algorithm>

namespace marksmith {

namespace {

void Append(std::wstring& text, char32_t ch) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (ch >= 0x10000) {
            const char32_t value = ch - 0x10000;
            text += static_cast<wchar_t>(0xD800 + (value >> 10));
            text += static_cast<wchar_t>(0xDC00 + (value & 0x3FF));
            return;
        }
    }
    text += static_cast<wchar_t>(ch);
}

void AppendUtf8(std::wstring& text, std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        char32_t ch = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
        bool whole = length > 0 && i + length <= utf8.size();
        for (int k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            whole = (next & 0xC0) == 0x80;
            ch = ch << 6 | (next & 0x3F);
        }
        if (!whole || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
            Append(text, 0xFFFD);
            ++i;
            continue;
        }
        Append(text, ch);
        i += length;
    }
}

void AppendAscii(std::wstring& text, std::string_view ascii) { text.append(ascii.begin(), ascii.end()); }

void AppendShown(std::wstring& text, char32_t ch) {
    if (IsSpaceCharacter(ch)) {
        text += L'[';
        Append(text, ch);
        text += L']';
    } else if (ShowsNothing(ch)) {
        text += L"[]";
    } else if (DrawsAsMark(ch)) {
        Append(text, 0x25CC);  // the dotted circle a mark is shown on
        Append(text, ch);
    } else {
        Append(text, ch);
    }
}

}  // namespace

std::wstring CodePointText(char32_t ch) {
    std::wstring text = L"U+";
    const int digits = ch > 0xFFFFF ? 6 : ch > 0xFFFF ? 5 : 4;
    for (int i = digits - 1; i >= 0; --i) text += L"0123456789ABCDEF"[(ch >> (4 * i)) & 0xF];
    return text;
}

std::wstring WidenUtf8(std::string_view utf8) {
    std::wstring text;
    AppendUtf8(text, utf8);
    return text;
}

bool IsSpaceCharacter(char32_t ch) {
    return ch == 0x20 || ch == 0xA0 || (ch >= 0x2000 && ch <= 0x200A) || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

bool ShowsNothing(char32_t ch) {
    constexpr std::pair<char32_t, char32_t> ranges[] = {
        {0x0000, 0x001F}, {0x007F, 0x009F}, {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x061C, 0x061C},
        {0x115F, 0x1160}, {0x17B4, 0x17B5}, {0x180B, 0x180F},   {0x200B, 0x200F},   {0x2028, 0x202E},
        {0x2060, 0x206F}, {0x3164, 0x3164}, {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},
        {0xFFF0, 0xFFFB}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    return std::any_of(std::begin(ranges), std::end(ranges),
                       [ch](auto range) { return ch >= range.first && ch <= range.second; });
}

std::wstring WayToType(const char* controlKey, bool shift, std::wstring_view keyName) {
    std::wstring text;
    AppendAscii(text, controlKey);
    text += L'+';
    if (shift) text += L"Shift+";
    text += keyName;
    return text;
}

std::wstring PrintedKeyName(char key, Language language) {
    if (key == ' ') return texts::HintTextsFor(language).SpaceBar;
    return std::wstring(1, static_cast<wchar_t>(key));
}

std::string CharacterNameFor(char32_t ch, Language language, std::span<const std::pair<char32_t, std::string>> unicodeNames) {
    if (const std::string_view typographic = TypographicName(ch, language); !typographic.empty())
        return std::string(typographic);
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
            AppendUtf8(text, name);
        }
        text += L"  ";
        text += CodePointText(line.Character);
        // The keyboard layout's own characters are typed with its AltGr.
        if (line.Kept) {
            text += L"  ";
            text += WayToType(kControlKeys[0].Name, line.Shift, PrintedKeyName(shown.Key, context.Interface));
            text += L"  ";
            text += hint.FromKeyboardLayout;
        } else if (controlIndex) {
            text += L"  ";
            text += WayToType(kControlKeys[*controlIndex].Name, line.Shift, PrintedKeyName(shown.Key, context.Interface));
        }
    }
    if (!text.empty() && context.HigherRightsInFront) {
        text += L"\r\n";
        text += hint.HigherRightsInFront;
    }
    return text;
}

}  // namespace marksmith
