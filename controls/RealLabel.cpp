#include "RealLabel.h"

#include "toolkit/Shell.h"
#include "toolkit/Strings.h"

namespace marksmith {

std::string TRealLabel::Target() const {
    if (!Subject.empty() && URL.find('@') != std::string::npos) return URL + "?Subject=" + Subject;
    return URL;
}

void TRealLabel::Click() {
    if (!URL.empty()) tk::ShellOpen({nullptr, L"Open", tk::Widen(Target()), L"", L"", SW_SHOWNORMAL});
    Label::Click();
}

std::wstring TRealLabel::AccessibleValue() const { return tk::Widen(Target()); }

bool TRealLabel::KeyDown(WORD key, bool repeat) {
    if (key != VK_RETURN && key != VK_SPACE) return false;
    // Held down, the key opens the link once.
    if (!repeat) Click();
    return true;
}

void TRealLabel::MouseEnter() {
    Label::MouseEnter();
    if (HotTrack) {
        savedFont_ = GetFont();
        SetFont(fontHotTrack_);
    }
    if (OnMouseEnter) OnMouseEnter();
}

void TRealLabel::MouseLeave() {
    Label::MouseLeave();
    if (HotTrack) SetFont(savedFont_);
    if (OnMouseLeave) OnMouseLeave();
}

}  // namespace marksmith
