#include "Texts.h"

namespace marksmith::texts {

namespace {

std::wstring Combination(std::uint16_t hotKeyLetter, bool ctrl) {
    return (ctrl ? L"Ctrl+Win+" : L"Win+") + std::wstring(1, LetterOf(hotKeyLetter));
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

// An update page fetched over plain HTTP could be rewritten on its way.
std::string HomePageAddress(const std::string& siteAddress) {
    return HoldsScheme(siteAddress) ? siteAddress : "https://" + siteAddress;
}

std::string NewsPageAddress(const std::string& siteAddress) { return HomePageAddress(siteAddress) + "/news"; }

}  // namespace marksmith::texts
