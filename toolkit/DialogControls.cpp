// The controls only the dialogs use: check boxes, edits, static texts,
// panels, group boxes and radio groups. In a file of their own, so that a program without
// dialogs (the hint program) links none of their code.
#include "Controls.h"

#include "Application.h"

#include <commctrl.h>

namespace tk {

Edit::Edit(HWND parent, int left, int top, int width, int height)
    : WinControl(parent, L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, left, top, width, height) {
    SetWindowSubclass(Handle(), SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

Edit::~Edit() { RemoveWindowSubclass(Handle(), SubclassProc, 1); }

LRESULT CALLBACK Edit::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                    DWORD_PTR data) {
    auto* self = reinterpret_cast<Edit*>(data);
    if (message == WM_KEYDOWN && self->OnKeyDown) {
        WORD key = static_cast<WORD>(wParam);
        Application::Instance().Guard([&] { self->OnKeyDown(key); });
        if (key == 0) return 0;
        wParam = key;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

void Edit::Command(WORD notification) {
    if (notification == EN_CHANGE && OnChange) OnChange();
}

CheckBox::CheckBox(HWND parent, int left, int top, int width, int height)
    : WinControl(parent, L"BUTTON", BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP, 0, left, top, width, height) {}

bool CheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void CheckBox::SetChecked(bool checked) {
    SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CheckBox::Command(WORD notification) {
    if (notification == BN_CLICKED && OnClick) OnClick();
}

namespace {

DWORD StaticAlignment(Alignment alignment) {
    switch (alignment) {
        case Alignment::Right: return SS_RIGHT;
        case Alignment::Center: return SS_CENTER;
        case Alignment::Left: break;
    }
    return SS_LEFT;
}

}  // namespace

StaticText::StaticText(HWND parent, int left, int top, int width, int height, Alignment alignment)
    : WinControl(parent, L"STATIC", StaticAlignment(alignment) | SS_NOPREFIX, 0, left, top, width, height) {}

ContainerWindow::ContainerWindow(HWND parent, int left, int top, int width, int height) {
    CreateHandle(L"TkContainer", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, left, top, width,
                 height, parent);
}

void ContainerWindow::SetBounds(int left, int top, int width, int height) {
    MoveWindow(Handle(), left, top, width, height, TRUE);
}

RECT ContainerWindow::BoundsRect() const {
    RECT rect = {};
    GetWindowRect(Handle(), &rect);
    MapWindowPoints(nullptr, GetParent(Handle()), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

LRESULT ContainerWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (WinControl::Reflect(Handle(), message, wParam, lParam, result)) return result;
    if (HandleContainerMessage(message, wParam, lParam, result)) return result;
    return Window::HandleMessage(message, wParam, lParam);
}

void Panel::PaintContent(HDC dc, const RECT& client) {
    Container::PaintContent(dc, client);
    if (GrooveSide == BorderSide::None) return;
    RECT edge = client;
    DrawEdge(dc, &edge, EDGE_ETCHED, GrooveSide == BorderSide::Top ? BF_TOP : BF_BOTTOM);
}

void GroupBox::SetCaption(const std::wstring& caption) {
    caption_ = caption;
    SetWindowTextW(Handle(), caption.c_str());
    InvalidateRect(Handle(), nullptr, FALSE);
}

void GroupBox::SetFont(const Font& font) {
    font_ = font;
    InvalidateRect(Handle(), nullptr, FALSE);
}

void GroupBox::PaintContent(HDC dc, const RECT& client) {
    Container::PaintContent(dc, client);
    const UINT dpi = Dpi();
    const SIZE text = TextExtent(font_, caption_, dpi);
    RECT frame = {client.left, client.top + text.cy / 2, client.right, client.bottom};
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (caption_.empty()) return;
    // The caption interrupts the frame's top edge.
    const int indent = Scale(8, dpi);
    RECT label = {indent, 0, indent + text.cx, text.cy};
    UniqueGdiObject brush(CreateSolidBrush(Color));
    FillRect(dc, &label, static_cast<HBRUSH>(brush.Get()));
    HGDIOBJ old = SelectObject(dc, font_.Handle(dpi));
    SetTextColor(dc, font_.Color);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, caption_.c_str(), static_cast<int>(caption_.size()), &label, DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(dc, old);
}

class RadioGroup::Item : public WinControl {
public:
    Item(RadioGroup& group, bool first)
        : WinControl(group.Handle(), L"BUTTON", BS_AUTORADIOBUTTON | (first ? WS_GROUP | WS_TABSTOP : 0), 0, 0, 0, 0,
                     0),
          group_(group) {}

protected:
    void Command(WORD notification) override {
        if (notification != BN_CLICKED) return;
        for (size_t index = 0; index < group_.buttons_.size(); ++index)
            if (group_.buttons_[index].get() == this) group_.SetItemIndex(static_cast<int>(index));
    }

private:
    RadioGroup& group_;
};

RadioGroup::RadioGroup(HWND parent, int left, int top, int width, int height)
    : GroupBox(parent, left, top, width, height) {}

RadioGroup::~RadioGroup() = default;

void RadioGroup::SetItems(const std::vector<std::wstring>& items) {
    items_ = items;
    buttons_.clear();
    itemIndex_ = -1;
    for (const std::wstring& text : items_) {
        auto button = std::make_unique<Item>(*this, buttons_.empty());
        button->SetFont(GetFont());
        button->SetText(text);
        buttons_.push_back(std::move(button));
    }
    Arrange();
}

HWND RadioGroup::ItemHandle(int index) const {
    return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[index]->Handle() : nullptr;
}

void RadioGroup::Arrange() {
    if (buttons_.empty()) return;
    // One column: the room under the caption shared evenly among the items.
    RECT client;
    GetClientRect(Handle(), &client);
    const UINT dpi = Dpi();
    const int count = static_cast<int>(buttons_.size());
    const int textHeight = TextExtent(GetFont(), L"X", dpi).cy;
    const int room = client.bottom - textHeight - Scale(5, dpi);
    const int itemHeight = room / count;
    const int topMargin = textHeight + Scale(1, dpi) + (room % count) / 2;
    for (int index = 0; index < count; ++index)
        buttons_[index]->SetBounds(Scale(8, dpi), topMargin + index * itemHeight, client.right - Scale(10, dpi),
                                   itemHeight);
}

void RadioGroup::DpiChanged() {
    GroupBox::DpiChanged();
    Arrange();
}

LRESULT RadioGroup::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SIZE) Arrange();
    return GroupBox::HandleMessage(message, wParam, lParam);
}

void RadioGroup::SetItemIndex(int index) {
    if (index < -1 || index >= static_cast<int>(buttons_.size()) || index == itemIndex_) return;
    itemIndex_ = index;
    for (int i = 0; i < static_cast<int>(buttons_.size()); ++i)
        SendMessageW(buttons_[i]->Handle(), BM_SETCHECK, i == index ? BST_CHECKED : BST_UNCHECKED, 0);
    if (OnClick) OnClick();
}

}  // namespace tk
