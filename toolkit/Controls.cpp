#include "Controls.h"

#include "Application.h"

#include <commctrl.h>

namespace tk {
namespace {

constexpr wchar_t kControlProperty[] = L"tk.WinControl";

// Ids from 100 on, clear of IDOK, IDCANCEL and the other dialog ids.
int NextControlId() {
    static int next = 100;
    return next++;
}

}  // namespace

void Label::SetCaption(const std::wstring& caption) {
    caption_ = caption;
    Resize();
    Invalidate();
}

void Label::SetFont(const Font& font) {
    font_ = font;
    Resize();
    Invalidate();
}

void Label::Resize() {
    if (!AutoSize) return;
    const SIZE size = TextExtent(font_, caption_, Dpi());
    SetBounds(Left(), Top(), size.cx, size.cy);
}

void Label::DpiChanged() {
    Resize();
    Invalidate();
}

void Label::Paint(HDC dc) {
    RECT rect = {0, 0, Width(), Height()};
    if (!Transparent) {
        UniqueGdiObject brush(CreateSolidBrush(Parent().Color));
        FillRect(dc, &rect, static_cast<HBRUSH>(brush.Get()));
    }
    HGDIOBJ old = SelectObject(dc, font_.Handle(Dpi()));
    SetTextColor(dc, Enabled() ? font_.Color : GetSysColor(COLOR_GRAYTEXT));
    SetBkMode(dc, TRANSPARENT);
    const UINT align = TextAlignment == Alignment::Right ? DT_RIGHT : TextAlignment == Alignment::Center ? DT_CENTER : DT_LEFT;
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &rect, DT_NOPREFIX | DT_SINGLELINE | align);
    SelectObject(dc, old);
}

void Image::SetPicture(HBITMAP picture) {
    picture_.Reset(picture);
    if (AutoSize && picture) {
        BITMAP info = {};
        GetObjectW(picture, sizeof info, &info);
        SetBounds(Left(), Top(), info.bmWidth, info.bmHeight);
    }
    Invalidate();
}

void Image::Paint(HDC dc) {
    if (!picture_) return;
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, picture_.Get());
    BitBlt(dc, 0, 0, Width(), Height(), source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

void TopLineBevel::Paint(HDC dc) {
    RECT shadow = {0, 0, Width(), 1}, highlight = {0, 1, Width(), 2};
    FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
    FillRect(dc, &highlight, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
}

WinControl::WinControl(HWND parent, const wchar_t* className, DWORD style, DWORD exStyle, int left, int top,
                       int width, int height)
    : id_(NextControlId()) {
    hwnd_ = CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | style, left, top, width, height, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), GetModuleHandleW(nullptr), nullptr);
    SetPropW(hwnd_, kControlProperty, this);
    ApplyFont();
}

WinControl::~WinControl() {
    RemovePropW(hwnd_, kControlProperty);
    DestroyWindow(hwnd_);
}

WinControl* WinControl::FromHandle(HWND window) {
    return window ? static_cast<WinControl*>(GetPropW(window, kControlProperty)) : nullptr;
}

std::wstring WinControl::Text() const {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd_)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(hwnd_, text.data(), static_cast<int>(text.size()))));
    return text;
}

void WinControl::SetText(const std::wstring& text) {
    if (Text() != text) SetWindowTextW(hwnd_, text.c_str());
}

void WinControl::SetFont(const Font& font) {
    font_ = font;
    ApplyFont();
}

void WinControl::ApplyFont() {
    UniqueGdiObject font = font_.Create(DpiOf(hwnd_));
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), TRUE);
    // Deleted only now that the control no longer uses it.
    fontHandle_ = std::move(font);
}

void WinControl::DpiChanged() { ApplyFont(); }

void WinControl::SetBounds(int left, int top, int width, int height) {
    MoveWindow(hwnd_, left, top, width, height, TRUE);
}

RECT WinControl::BoundsRect() const {
    RECT rect = {};
    GetWindowRect(hwnd_, &rect);
    MapWindowPoints(nullptr, GetParent(hwnd_), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void WinControl::SetVisible(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }

void WinControl::SetEnabled(bool enabled) { EnableWindow(hwnd_, enabled); }

HBRUSH WinControl::ControlColor(HDC dc) {
    // Text in the font's colour on the dialog face.
    if (!background_) background_.Reset(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
    SetTextColor(dc, font_.Color);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    return static_cast<HBRUSH>(background_.Get());
}

bool WinControl::Reflect(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
        case WM_COMMAND:
            if (WinControl* control = FromHandle(reinterpret_cast<HWND>(lParam))) {
                control->Command(HIWORD(wParam));
                result = 0;
                return true;
            }
            return false;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            if (WinControl* control = FromHandle(reinterpret_cast<HWND>(lParam))) {
                HBRUSH brush = control->ControlColor(reinterpret_cast<HDC>(wParam));
                if (!brush) return false;
                result = reinterpret_cast<LRESULT>(brush);
                return true;
            }
            return false;
    }
    return false;
}

Button::Button(HWND parent, int left, int top, int width, int height)
    : WinControl(parent, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, left, top, width, height) {}

void Button::SetDefault(bool isDefault) {
    Default = isDefault;
    SendMessageW(Handle(), BM_SETSTYLE, isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

void Button::Click() {
    if (OnClick) OnClick();
}

void Button::Command(WORD notification) {
    if (notification == BN_CLICKED) Click();
}

}  // namespace tk
