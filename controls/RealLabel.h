// A label that is a hyperlink: a click opens its URL through the shell, and
// while the pointer is over it the label can show a second font. It is a tab
// stop; with the focus, Enter or Space opens it as a click does.
#pragma once

#include "toolkit/Controls.h"

#include <functional>
#include <string>

namespace marksmith {

class TRealLabel : public tk::Label {
public:
    explicit TRealLabel(tk::Container& parent) : Label(parent) { TabStop = true; }

    std::string URL;      // empty: no link
    std::string Subject;  // appended to a mail address
    bool HotTrack = false;
    const tk::Font& FontHotTrack() const { return fontHotTrack_; }
    // Copies the font's attributes; the caller keeps its font.
    void SetFontHotTrack(const tk::Font& font) { fontHotTrack_ = font; }
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;

    // What a click opens: the URL as it is, or for a mail address with a
    // subject, the URL followed by "?Subject=" and the subject, unescaped.
    std::string Target() const;

    void Click() override;
    bool KeyDown(WORD key, bool repeat) override;
    // A link to a screen reader, its value the address it opens.
    tk::AccessibleRole Role() const override { return tk::AccessibleRole::Link; }
    std::wstring AccessibleValue() const override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    tk::Font fontHotTrack_;
    tk::Font savedFont_;
};

}  // namespace marksmith
