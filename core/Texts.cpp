#include "Texts.h"

namespace marksmith::texts {

std::wstring EnableCaptionAtStart(std::uint16_t hotKeyLetter) {
    return std::wstring(L"Enable  \u201CWin+") + LetterOf(hotKeyLetter) + L"\u201D";
}

std::wstring EnableCaptionFromOptions(std::uint16_t hotKeyLetter) {
    return std::wstring(L"Enable \u00ABWin+") + LetterOf(hotKeyLetter) + L"\u00BB";
}

std::wstring KeyboardHintCaption(const std::wstring& controlKeyName) {
    return L"Keyboard Hint  \u201C" + controlKeyName + L"+F1\u201D";
}

std::wstring HotKeyTakenWarning(std::uint16_t hotKeyLetter) {
    return std::wstring(L"Win+") + LetterOf(hotKeyLetter) +
           L" is already used by Windows or another program. Choose another letter in Options.";
}

std::string HomePageAddress(const std::string& siteAddress) {
    return siteAddress.find("http://") != std::string::npos ? siteAddress : "http://" + siteAddress;
}

std::string NewsPageAddress(const std::string& siteAddress) { return "http://" + siteAddress + "/news"; }

}  // namespace marksmith::texts
