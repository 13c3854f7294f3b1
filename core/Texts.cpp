#include "Texts.h"

namespace marksmith::texts {

namespace {

std::wstring Combination(std::uint16_t hotKeyLetter, bool ctrl) {
    return (ctrl ? L"Ctrl+Win+" : L"Win+") + std::wstring(1, LetterOf(hotKeyLetter));
}

// A count in digits, without the printf machinery std::to_wstring pulls in.
std::wstring Number(long long value) {
    if (value < 0) return L"-" + Number(-value);
    std::wstring digits;
    do digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + value % 10));
    while ((value /= 10) != 0);
    return digits;
}

bool HoldsScheme(const std::string& address) {
    return address.find("http://") != std::string::npos || address.find("https://") != std::string::npos;
}

}  // namespace

std::wstring EnableCaptionAtStart(std::uint16_t hotKeyLetter, bool ctrl) {
    return L"Enable  \u201C" + Combination(hotKeyLetter, ctrl) + L"\u201D";
}

std::wstring EnableCaptionFromOptions(std::uint16_t hotKeyLetter, bool ctrl) {
    return L"Enable \u00AB" + Combination(hotKeyLetter, ctrl) + L"\u00BB";
}

std::wstring KeyboardHintCaption(const std::wstring& controlKeyName) {
    return L"Keyboard Hint  \u201C" + controlKeyName + L"+F1\u201D";
}

std::wstring HotKeyTakenWarning(std::uint16_t hotKeyLetter) {
    return std::wstring(L"Win+") + LetterOf(hotKeyLetter) +
           L" is already used by Windows or another program. Choose another letter in Options.";
}

std::wstring HotKeyFallbackNote(std::uint16_t hotKeyLetter) {
    return Combination(hotKeyLetter, false) + L" is used by Windows. Marksmith uses " + Combination(hotKeyLetter, true) +
           L" instead.";
}

std::wstring LayoutProblemText(LayoutProblem problem) {
    switch (problem) {
        case LayoutProblem::UnknownKey: return L"unknown key (write it as printed on a US keyboard, or space)";
        case LayoutProblem::NoCharacter: return L"no character after the key";
        case LayoutProblem::BadCodePoint: return L"U+ needs 4 to 6 hex digits";
        case LayoutProblem::Surrogate: return L"U+D800 to U+DFFF are halves of a pair, not characters";
        case LayoutProblem::BeyondUnicode: return L"the value is above U+10FFFF";
        case LayoutProblem::NullCharacter: return L"U+0000 is not a character";
        case LayoutProblem::SeveralCharacters: return L"more than one character in a field";
        case LayoutProblem::TooManyFields: return L"more than three fields";
        case LayoutProblem::None: break;
    }
    return L"";
}

std::wstring LayoutMistakes(int firstBadLine, LayoutProblem problem, int skippedLines) {
    std::wstring text = std::wstring(kLayoutFileName) + L", line " + Number(firstBadLine) + L": " +
                        LayoutProblemText(problem) + L". ";
    text += skippedLines == 1 ? L"1 line skipped" : Number(skippedLines) + L" lines skipped";
    return text + L"; the others apply.";
}

std::wstring LayoutFileTooLarge() {
    return std::wstring(kLayoutFileName) + L" is larger than " + Number(kLayoutFileCap / 1024) +
           L" KB and was not read; the layout in use stays.";
}

std::wstring LayoutFileNotUtf8(int line) {
    return std::wstring(kLayoutFileName) + L" is not UTF-8 text (line " + Number(line) +
           L") and was not read; the layout in use stays. Save it as UTF-8.";
}

std::wstring LayoutFileUnreadable() {
    return std::wstring(kLayoutFileName) + L" cannot be opened at the moment; the layout in use stays.";
}

// An update page fetched over plain HTTP could be rewritten on its way.
std::string HomePageAddress(const std::string& siteAddress) {
    return HoldsScheme(siteAddress) ? siteAddress : "https://" + siteAddress;
}

std::string NewsPageAddress(const std::string& siteAddress) { return HomePageAddress(siteAddress) + "/news"; }

}  // namespace marksmith::texts
