#include "Graphic.h"

#include "Dpi.h"
#include "Handle.h"

#include <windowsx.h>

#include <algorithm>

namespace tk {

GraphicControl::GraphicControl(Container& parent) : parent_(parent) {
    if (HWND window = parent.ContainerHandle())
        if (HWND first = GetWindow(window, GW_CHILD)) windowBefore_ = GetWindow(first, GW_HWNDLAST);
    parent.controls_.push_back(this);
}

GraphicControl::~GraphicControl() { parent_.Remove(this); }

UINT GraphicControl::Dpi() const { return parent_.Dpi(); }

void GraphicControl::SetBounds(int left, int top, int width, int height) {
    Invalidate();
    bounds_ = {left, top, left + width, top + height};
    Invalidate();
}

void GraphicControl::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Invalidate();
}

void GraphicControl::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Invalidate();
}

bool GraphicControl::Focused() const { return parent_.focused_ == this; }

bool GraphicControl::ShowsFocus() const {
    HWND window = parent_.ContainerHandle();
    if (!Focused() || !window || ::GetFocus() != window) return false;
    return (SendMessageW(window, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) == 0;
}

void GraphicControl::SetFocus() { parent_.FocusControl(this); }

void GraphicControl::Invalidate() {
    if (HWND window = parent_.ContainerHandle()) InvalidateRect(window, &bounds_, FALSE);
}

void GraphicControl::MouseDown(MouseButton button, int x, int y) {
    if (button == MouseButton::Left) clicked_ = true;
    if (OnMouseDown) OnMouseDown(button, x, y);
}

void GraphicControl::MouseMove(int x, int y) {
    if (OnMouseMove) OnMouseMove(x, y);
}

void GraphicControl::MouseUp(MouseButton button, int x, int y) {
    const bool click = button == MouseButton::Left && clicked_ && x >= 0 && y >= 0 && x < Width() && y < Height();
    if (button == MouseButton::Left) clicked_ = false;
    if (OnMouseUp) OnMouseUp(button, x, y);
    if (click && enabled_) Click();
}

void GraphicControl::Click() {
    if (OnClick) OnClick();
}

GraphicControl* Container::ControlAt(POINT point) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
        if ((*it)->Visible() && PtInRect(&(*it)->BoundsRect(), point)) return *it;
    return nullptr;
}

namespace {

AccessibilityAnswers g_accessibility;

}  // namespace

void SetAccessibilityAnswers(const AccessibilityAnswers& answers) { g_accessibility = answers; }

UINT DefaultActionMessage() {
    static const UINT message = RegisterWindowMessageW(L"tk.DefaultAction");
    return message;
}

UINT ReportFocusMessage() {
    static const UINT message = RegisterWindowMessageW(L"tk.ReportFocus");
    return message;
}

Container::~Container() {
    // A screen reader may still hold the object: it learns that we are gone.
    if (accessible_ && g_accessibility.Disconnect) g_accessibility.Disconnect(accessible_);
}

UINT Container::Dpi() const { return DpiOf(ContainerHandle()); }

std::wstring Container::AccessibleName() const {
    HWND window = ContainerHandle();
    std::wstring text(window ? static_cast<size_t>(GetWindowTextLengthW(window)) + 1 : 1, L'\0');
    text.resize(window ? static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))) : 0);
    return text;
}

bool Container::AnswersAccessibility() const {
    return Role() != AccessibleRole::Client || std::any_of(controls_.begin(), controls_.end(), [](const GraphicControl* c) {
               return !c->Decoration && c->Role() != AccessibleRole::None;
           });
}

void Container::ReportFocus() {
    HWND window = ContainerHandle();
    if (!focused_ || !window || ::GetFocus() != window) return;
    if (!g_accessibility.ChildId) return;
    if (const LONG id = g_accessibility.ChildId(*this, focused_))
        NotifyWinEvent(EVENT_OBJECT_FOCUS, window, OBJID_CLIENT, id);
}

void Container::DpiChanged() {
    for (GraphicControl* control : controls_) control->DpiChanged();
    if (HWND window = ContainerHandle()) InvalidateRect(window, nullptr, FALSE);
}

void Container::SetColor(COLORREF color) {
    if (color == Color) return;
    Color = color;
    if (HWND window = ContainerHandle()) InvalidateRect(window, nullptr, FALSE);
    for (GraphicControl* control : controls_) control->ParentColorChanged();
}

std::vector<Container::Child> Container::Children() const {
    std::vector<Child> children;
    std::vector<GraphicControl*> placed;
    auto placeAfter = [&](HWND window) {
        for (GraphicControl* control : controls_)
            if (control->WindowBefore() == window) {
                children.push_back({nullptr, control});
                placed.push_back(control);
            }
    };
    placeAfter(nullptr);
    HWND container = ContainerHandle();
    for (HWND child = container ? GetWindow(container, GW_CHILD) : nullptr; child;
         child = GetWindow(child, GW_HWNDNEXT)) {
        children.push_back({child, nullptr});
        placeAfter(child);
    }
    // Those whose window is gone, last.
    for (GraphicControl* control : controls_)
        if (std::find(placed.begin(), placed.end(), control) == placed.end()) children.push_back({nullptr, control});
    return children;
}

void Container::FocusControl(GraphicControl* control) {
    GraphicControl* before = std::exchange(focused_, control);
    if (before) before->Invalidate();
    if (!control) return;
    control->Invalidate();
    HWND window = ContainerHandle();
    if (window && ::GetFocus() != window)
        ::SetFocus(window);  // reported on WM_SETFOCUS
    else
        ReportFocus();
}

bool Container::HasTabStops() const {
    return std::any_of(controls_.begin(), controls_.end(), [](const GraphicControl* c) { return c->TabStop; });
}

void Container::Remove(GraphicControl* control) {
    std::erase(controls_, control);
    if (focused_ == control) focused_ = nullptr;
    if (hot_ == control) hot_ = nullptr;
    if (captured_ == control) captured_ = nullptr;
}

void Container::PaintContent(HDC dc, const RECT& client) {
    UniqueGdiObject brush(CreateSolidBrush(Color));
    FillRect(dc, &client, static_cast<HBRUSH>(brush.Get()));
    for (GraphicControl* control : controls_) {
        if (!control->Visible()) continue;
        const RECT& bounds = control->BoundsRect();
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, bounds.left, bounds.top, bounds.right, bounds.bottom);
        SetViewportOrgEx(dc, bounds.left, bounds.top, nullptr);
        control->Paint(dc);
        if (control->ShowsFocus()) {
            const RECT focus = {0, 0, control->Width(), control->Height()};
            DrawFocusRect(dc, &focus);
        }
        RestoreDC(dc, saved);
    }
}

void Container::SetHot(GraphicControl* control) {
    if (control == hot_) return;
    // Cleared first: a handler may remove the control it is told about.
    GraphicControl* left = std::exchange(hot_, control);
    if (left) left->MouseLeave();
    if (control) control->MouseEnter();
}

void Container::MouseMoved(POINT point) {
    if (!tracking_) {
        TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, ContainerHandle(), 0};
        tracking_ = TrackMouseEvent(&track) != FALSE;
    }
    SetHot(ControlAt(point));
    if (GraphicControl* target = captured_ ? captured_ : hot_)
        target->MouseMove(point.x - target->Left(), point.y - target->Top());
}

namespace {

bool ButtonOf(UINT message, MouseButton& button, bool& down) {
    switch (message) {
        case WM_LBUTTONDOWN: button = MouseButton::Left, down = true; return true;
        case WM_RBUTTONDOWN: button = MouseButton::Right, down = true; return true;
        case WM_MBUTTONDOWN: button = MouseButton::Middle, down = true; return true;
        case WM_LBUTTONUP: button = MouseButton::Left, down = false; return true;
        case WM_RBUTTONUP: button = MouseButton::Right, down = false; return true;
        case WM_MBUTTONUP: button = MouseButton::Middle, down = false; return true;
    }
    return false;
}

}  // namespace

bool Container::HandleContainerMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    MouseButton button;
    bool down = false;
    if (ButtonOf(message, button, down)) {
        GraphicControl* target = captured_ ? captured_ : ControlAt(point);
        if (down && !captured_ && target) {
            captured_ = target;
            SetCapture(ContainerHandle());
        }
        if (target) {
            if (down)
                target->MouseDown(button, point.x - target->Left(), point.y - target->Top());
            else
                target->MouseUp(button, point.x - target->Left(), point.y - target->Top());
        }
        if (!down && captured_ && !(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
            captured_ = nullptr;
            if (GetCapture() == ContainerHandle()) ReleaseCapture();
        }
        result = 0;
        return true;
    }
    if (message == ReportFocusMessage()) {
        ReportFocus();
        result = 0;
        return true;
    }
    if (message == DefaultActionMessage()) {
        // A screen reader's request, carried out if the control is still there.
        auto* control = reinterpret_cast<GraphicControl*>(lParam);
        if (std::find(controls_.begin(), controls_.end(), control) != controls_.end() &&
            control->Role() == AccessibleRole::Link && control->Visible() && control->Enabled())
            control->Click();
        result = 0;
        return true;
    }
    switch (message) {
        case WM_SETFOCUS:
            if (!focused_) return false;
            // The focus rectangle comes with the window's focus; a screen
            // reader hears of the control after Windows' word on the window.
            focused_->Invalidate();
            PostMessageW(ContainerHandle(), ReportFocusMessage(), 0, 0);
            return false;
        case WM_KILLFOCUS:
            if (focused_) focused_->Invalidate();
            return false;
        case WM_GETOBJECT:
            return g_accessibility.AnswerGetObject &&
                   g_accessibility.AnswerGetObject(*this, accessible_, wParam, lParam, result);
        case WM_UPDATEUISTATE:
            // Focus rectangles shown or hidden from now on.
            if (focused_) focused_->Invalidate();
            return false;
        case WM_GETDLGCODE:
            if (!focused_ || ::GetFocus() != ContainerHandle()) return false;
            // The focused control takes Enter, which would otherwise click
            // the default button, the arrows, which would move the focus,
            // and the characters (Space's among them), which the dialog
            // manager would look for among the mnemonics.
            result = DLGC_WANTARROWS | DLGC_WANTCHARS;
            if (const auto* key = reinterpret_cast<const MSG*>(lParam);
                key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN)
                result |= DLGC_WANTMESSAGE;
            return true;
        case WM_KEYDOWN:
            if (!focused_ || ::GetFocus() != ContainerHandle()) return false;
            if (!focused_->Visible() || !focused_->Enabled()) return false;
            if (!focused_->KeyDown(static_cast<WORD>(wParam), (lParam & (1 << 30)) != 0)) return false;
            result = 0;
            return true;
        case WM_MOUSEMOVE:
            MouseMoved(point);
            result = 0;
            return true;
        case WM_MOUSELEAVE:
            tracking_ = false;
            if (!captured_) SetHot(nullptr);
            result = 0;
            return true;
        case WM_CAPTURECHANGED:
            if (reinterpret_cast<HWND>(lParam) != ContainerHandle()) captured_ = nullptr;
            return false;
        case WM_SETCURSOR: {
            if (LOWORD(lParam) != HTCLIENT) return false;
            POINT cursor;
            GetCursorPos(&cursor);
            ScreenToClient(ContainerHandle(), &cursor);
            GraphicControl* control = ControlAt(cursor);
            if (!control || !control->Cursor) return false;
            SetCursor(control->Cursor);
            result = TRUE;
            return true;
        }
        case WM_ERASEBKGND:
            result = 1;  // WM_PAINT covers everything
            return true;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC screen = BeginPaint(ContainerHandle(), &paint);
            RECT client;
            GetClientRect(ContainerHandle(), &client);
            // Composed off screen and copied once, so nothing flickers.
            HDC buffer = CreateCompatibleDC(screen);
            UniqueGdiObject bitmap(CreateCompatibleBitmap(screen, client.right, client.bottom));
            HGDIOBJ old = SelectObject(buffer, bitmap.Get());
            PaintContent(buffer, client);
            BitBlt(screen, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
            SelectObject(buffer, old);
            DeleteDC(buffer);
            EndPaint(ContainerHandle(), &paint);
            result = 0;
            return true;
        }
    }
    return false;
}

}  // namespace tk
