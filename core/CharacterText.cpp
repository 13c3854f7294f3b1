#include "CharacterText.h"

#include "Texts.h"
#include "Utf8.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace marksmith {

void AppendCharacter(std::wstring& text, char32_t ch) {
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

std::wstring CodePointText(char32_t ch) {
    std::wstring text = L"U+";
    const int digits = ch > 0xFFFFF ? 6 : ch > 0xFFFF ? 5 : 4;
    for (int i = digits - 1; i >= 0; --i) text += L"0123456789ABCDEF"[(ch >> (4 * i)) & 0xF];
    return text;
}

std::wstring WidenUtf8(std::string_view utf8) {
    std::wstring text;
    while (!utf8.empty()) {
        const Utf8Sequence sequence = DecodeUtf8Sequence(utf8);
        AppendCharacter(text, sequence.Length ? sequence.Character : 0xFFFD);
        utf8.remove_prefix(sequence.Length ? sequence.Length : 1);
    }
    return text;
}

bool IsSpaceCharacter(char32_t ch) {
    return ch == 0x20 || ch == 0xA0 || (ch >= 0x2000 && ch <= 0x200A) || ch == 0x202F || ch == 0x205F ||
           ch == 0x3000;
}

bool ShowsNothing(char32_t ch) {
    static constexpr std::pair<char32_t, char32_t> ranges[] = {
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
    text.append(controlKey, controlKey + std::strlen(controlKey));
    text += L'+';
    if (shift) text += L"Shift+";
    text += keyName;
    return text;
}

std::wstring PrintedKeyName(char key, Language language) {
    if (key == ' ') return texts::HintTextsFor(language).SpaceBar;
    return std::wstring(1, static_cast<wchar_t>(key));
}

bool DrawsAsMark(char32_t ch) {
    static constexpr std::pair<char32_t, char32_t> blocks[] = {
        {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F}};
    for (auto [first, last] : blocks)
        if (ch >= first && ch <= last) return true;
    return false;
}

}  // namespace marksmith
