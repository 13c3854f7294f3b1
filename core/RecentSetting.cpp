// The recent characters' read rules (core/Settings.h), in a file of their
// own: only the main program keeps the list, and the hint program, which
// links the rest of the settings, stays without them.
#include "CharacterText.h"
#include "Palette.h"
#include "Settings.h"

namespace marksmith {

std::vector<char32_t> ParseRecentCharacters(std::string_view text) {
    std::vector<char32_t> recent;
    std::size_t i = 0;
    while (i < text.size() && recent.size() < kMaxRecentCharacters) {
        if (text[i] == ' ' || text[i] == ',') {
            ++i;
            continue;
        }
        // A word runs to the next space or comma.
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != ',') ++end;
        const std::string_view word = text.substr(i, end - i);
        i = end;
        if (word.size() > 6) continue;
        char32_t value = 0;
        bool hex = true;
        for (const char c : word) {
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                     : -1;
            if (digit < 0) hex = false;
            value = value * 16 + static_cast<char32_t>(digit < 0 ? 0 : digit);
        }
        if (!hex || !IsRecentCandidate(value)) continue;
        bool seen = false;
        for (const char32_t earlier : recent) seen = seen || earlier == value;
        if (!seen) recent.push_back(value);
    }
    return recent;
}

std::string FormatRecentCharacters(std::span<const char32_t> recent) {
    std::string text;
    for (const char32_t ch : recent) {
        if (!text.empty()) text += ' ';
        const std::wstring code = CodePointText(ch);
        text.append(code.begin() + 2, code.end());
    }
    return text;
}

std::vector<char32_t> LoadRecentCharacters(IniStore& store) {
    return ParseRecentCharacters(store.Read(kRecentCharacters.Section, kRecentCharacters.Name));
}

bool SaveRecentCharacters(IniStore& store, std::span<const char32_t> recent) {
    return store.Write(kRecentCharacters.Section, kRecentCharacters.Name, FormatRecentCharacters(recent));
}

}  // namespace marksmith
