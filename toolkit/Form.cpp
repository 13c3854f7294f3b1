#include "Form.h"

#include "Application.h"
#include "Controls.h"

#include <algorithm>
#include <vector>

namespace tk {

Form::Form() { Application::Instance().AddForm(this); }

Form::Form(const wchar_t* className, DWORD style, DWORD exStyle, int clientWidth, int clientHeight) : Form() {
    CreateForm(className, style, exStyle, clientWidth, clientHeight);
}

Form::~Form() { Application::Instance().RemoveForm(this); }

void Form::CreateForm(const wchar_t* className, DWORD style, DWORD exStyle, int clientWidth, int clientHeight) {
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    style_ = (style & ~WS_VISIBLE) | WS_CLIPCHILDREN;
    exStyle_ = exStyle | WS_EX_CONTROLPARENT;
    CreateHandle(className, L"", style_, exStyle_, 0, 0, 0, 0);
    // The controls, made next as the derived form's members, take this DPI.
    dpi_ = WindowDpi(Handle());
    ApplyDpi(dpi_, nullptr);
    CenterOnWorkingMonitor();
}

UINT DpiOf(HWND window) {
    const auto* form = dynamic_cast<const Form*>(Window::FromHandle(GetAncestor(window, GA_ROOT)));
    return form ? form->Dpi() : WindowDpi(window);
}

void Form::ApplyDpi(UINT dpi) { ApplyDpi(dpi, nullptr); }

void Form::ApplyDpi(UINT dpi, const RECT* window) {
    if (dpi == 0) return;
    dpi_ = dpi;
    if (window) {
        SetWindowPos(Handle(), nullptr, window->left, window->top, window->right - window->left,
                     window->bottom - window->top, SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (clientWidth_ > 0) {
        const RECT frame = WindowRectForClient({0, 0, Scaled(clientWidth_), Scaled(clientHeight_)}, style_, exStyle_, dpi);
        SetWindowPos(Handle(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    FitClientArea();
    // Fonts first, then the windowless controls measure themselves, then
    // the form places everything.
    // Listed first, handled after: nothing may throw through the system's enumeration.
    std::vector<HWND> children;
    EnumChildWindows(
        Handle(),
        [](HWND child, LPARAM list) noexcept -> BOOL {
            try {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
                return TRUE;
            } catch (...) {
                return FALSE;
            }
        },
        reinterpret_cast<LPARAM>(&children));
    for (HWND child : children)
        if (WinControl* control = WinControl::FromHandle(child)) control->DpiChanged();
    Container::DpiChanged();
    for (HWND child : children)
        if (auto* container = dynamic_cast<Container*>(Window::FromHandle(child))) container->DpiChanged();
    Layout();
    InvalidateRect(Handle(), nullptr, TRUE);
}

bool Form::FitClientArea() {
    // The frame does not always follow the DPI (Windows 8.1's first
    // per-monitor mode, Wine), and a per-monitor frame is drawn for the
    // monitor the window is on: whatever it takes, the client area is the design's.
    if (clientWidth_ <= 0) return false;
    RECT client = {}, outer = {};
    GetClientRect(Handle(), &client);
    GetWindowRect(Handle(), &outer);
    const int dx = Scaled(clientWidth_) - client.right, dy = Scaled(clientHeight_) - client.bottom;
    if (!dx && !dy) return false;
    SetWindowPos(Handle(), nullptr, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void Form::CenterOnWorkingMonitor() {
    const HMONITOR monitor = WorkingMonitor();
    const UINT dpi = MonitorDpi(monitor);
    if (dpi != dpi_) ApplyDpi(dpi, nullptr);
    const RECT area = WorkArea(monitor);
    auto center = [&] {
        RECT rect = {};
        GetWindowRect(Handle(), &rect);
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        SetWindowPos(Handle(), nullptr, area.left + (area.right - area.left - width) / 2,
                     area.top + (area.bottom - area.top - height) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    };
    center();
    // Laid out for this monitor while still on another one, the window was
    // measured with that monitor's frame; on this one the frame may differ
    // (fitted here, or by the WM_DPICHANGED of the move), so it is centred again.
    FitClientArea();
    center();
}

void Form::SetCaption(const std::wstring& caption) { SetWindowTextW(Handle(), caption.c_str()); }

std::wstring Form::Caption() const {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(Handle())) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(Handle(), text.data(), static_cast<int>(text.size()))));
    return text;
}

bool Form::Visible() const { return IsWindowVisible(Handle()) != FALSE; }

void Form::SetVisible(bool visible) {
    if (visible == Visible()) return;
    if (visible) {
        if (CenterOnShow) CenterOnWorkingMonitor();
        FormShow();
        ShowWindow(Handle(), SW_SHOW);
        SetForegroundWindow(Handle());
    } else {
        ShowWindow(Handle(), SW_HIDE);
    }
}

int Form::ShowModal() {
    if (modal_) {
        SetForegroundWindow(Handle());
        return mrNone;
    }
    // Disable the program's other visible windows, as a modal dialog does.
    std::vector<HWND> disabled;
    std::pair<HWND, std::vector<HWND>*> context{Handle(), &disabled};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM context) -> BOOL {
            auto& list = *reinterpret_cast<std::pair<HWND, std::vector<HWND>*>*>(context);
            if (window != list.first && IsWindowVisible(window) && IsWindowEnabled(window)) {
                EnableWindow(window, FALSE);
                list.second->push_back(window);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&context));

    modal_ = true;
    ModalResult = mrNone;
    Show();
    MSG message;
    while (ModalResult == mrNone) {
        if (!Application::Instance().NextMessage(message)) {
            // The program is ending: leave the quit request for the outer loop.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        Application::Instance().ProcessMessage(message);
    }
    for (HWND window : disabled) EnableWindow(window, TRUE);
    Hide();
    modal_ = false;
    return ModalResult;
}

void Form::Close() {
    FormClose();
    if (modal_) {
        if (ModalResult == mrNone) ModalResult = mrCancel;
    } else if (Application::Instance().MainForm() == this) {
        Application::Instance().Terminate();
    } else {
        Hide();
    }
}

namespace {

// Every window of the form below `parent` and every windowless control, in
// the order Tab goes through them; `stop` tells which of them take the focus.
struct TabEntry {
    Form::TabStop Entry;
    bool Stop;
};

bool Usable(HWND window) { return IsWindowVisible(window) && IsWindowEnabled(window); }

void CollectTabEntries(HWND parent, std::vector<TabEntry>& entries) {
    if (auto* container = dynamic_cast<Container*>(Window::FromHandle(parent))) {
        for (const Container::Child& child : container->Children()) {
            if (child.Control) {
                GraphicControl& control = *child.Control;
                entries.push_back({{nullptr, &control},
                                   control.TabStop && control.Visible() && control.Enabled() && Usable(parent)});
                continue;
            }
            entries.push_back({{child.Window, nullptr},
                               (GetWindowLongPtrW(child.Window, GWL_STYLE) & WS_TABSTOP) && Usable(child.Window)});
            if ((GetWindowLongPtrW(child.Window, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && Usable(child.Window))
                CollectTabEntries(child.Window, entries);
        }
        return;
    }
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        entries.push_back({{child, nullptr}, (GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP) && Usable(child)});
        if ((GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) && Usable(child))
            CollectTabEntries(child, entries);
    }
}

// Whether the form or one of its panels has a windowless tab stop.
bool HasWindowlessTabStops(const Form& form) {
    if (form.HasTabStops()) return true;
    bool found = false;
    EnumChildWindows(
        form.Handle(),
        [](HWND child, LPARAM found) -> BOOL {
            auto* container = dynamic_cast<Container*>(Window::FromHandle(child));
            if (!container || !container->HasTabStops()) return TRUE;
            *reinterpret_cast<bool*>(found) = true;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The first child control of the form (panels included) for which the test holds.
Button* FindButton(HWND form, bool (*test)(const Button&)) {
    std::pair<bool (*)(const Button&), Button*> search{test, nullptr};
    EnumChildWindows(
        form,
        [](HWND child, LPARAM context) -> BOOL {
            auto& search = *reinterpret_cast<std::pair<bool (*)(const Button&), Button*>*>(context);
            auto* button = dynamic_cast<Button*>(WinControl::FromHandle(child));
            if (!button || !search.first(*button)) return TRUE;
            search.second = button;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.second;
}

}  // namespace

std::vector<Form::TabStop> Form::TabOrder() const {
    std::vector<TabEntry> entries;
    CollectTabEntries(Handle(), entries);
    std::vector<TabStop> stops;
    for (const TabEntry& entry : entries)
        if (entry.Stop) stops.push_back(entry.Entry);
    return stops;
}

bool Form::HandleTabKey(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB) return false;
    if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
    if (!HasWindowlessTabStops(*this)) return false;
    HWND focus = GetFocus();
    if (!focus || (focus != Handle() && !IsChild(Handle(), focus))) return false;
    // A control that takes Tab itself keeps it.
    if (SendMessageW(focus, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&message)) & (DLGC_WANTTAB | DLGC_WANTMESSAGE))
        return false;

    std::vector<TabEntry> entries;
    CollectTabEntries(Handle(), entries);
    // Where the focus is: a windowless control, a window, or inside one.
    auto current = entries.end();
    const auto* holder = dynamic_cast<const Container*>(Window::FromHandle(focus));
    if (holder && holder->FocusedControl()) {
        current = std::find_if(entries.begin(), entries.end(),
                               [&](const TabEntry& e) { return e.Entry.Control == holder->FocusedControl(); });
    }
    for (HWND window = focus; current == entries.end() && window && window != Handle(); window = GetParent(window))
        current = std::find_if(entries.begin(), entries.end(), [&](const TabEntry& e) { return e.Entry.Window == window; });

    const bool back = GetKeyState(VK_SHIFT) < 0;
    const auto count = static_cast<std::ptrdiff_t>(entries.size());
    std::ptrdiff_t index = current == entries.end() ? (back ? count : -1) : current - entries.begin();
    for (std::ptrdiff_t step = 0; step < count; ++step) {
        index = (index + (back ? count - 1 : 1)) % count;
        const TabEntry& next = entries[static_cast<size_t>(index)];
        if (!next.Stop) continue;
        if (next.Entry.Control) {
            next.Entry.Control->SetFocus();
        } else {
            // As the dialog manager does: an edit box comes with its text selected.
            if (SendMessageW(next.Entry.Window, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                SendMessageW(next.Entry.Window, EM_SETSEL, 0, -1);
            SetFocus(next.Entry.Window);
        }
        break;
    }
    // The keyboard is in use: focus rectangles show from now on.
    SendMessageW(Handle(), WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    return true;
}

LRESULT Form::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    switch (message) {
        case WM_CLOSE:
            Close();
            return 0;
        case WM_DPICHANGED:
            // Moved to a monitor of another scale. A form we laid out for it
            // already (before showing it there) keeps its layout, but its
            // frame is now drawn at that scale: the client area is kept.
            if (LOWORD(wParam) != dpi_)
                ApplyDpi(LOWORD(wParam), reinterpret_cast<const RECT*>(lParam));
            else
                FitClientArea();
            return 0;
        case DM_GETDEFID: {
            // The dialog manager asks which button Enter clicks: the one that
            // has the focus, else the default one.
            HWND focus = GetFocus();
            if (auto* focused = dynamic_cast<Button*>(WinControl::FromHandle(focus)); focused && IsChild(Handle(), focus))
                return MAKELRESULT(focused->Id(), DC_HASDEFID);
            if (Button* button = FindButton(Handle(), [](const Button& b) { return b.Default; }))
                return MAKELRESULT(button->Id(), DC_HASDEFID);
            return 0;
        }
        case WM_ACTIVATE:
            if (!DialogKeys) break;
            // As a dialog does: the keyboard focus comes back to where it
            // was, or goes to the first control that takes it.
            if (LOWORD(wParam) == WA_INACTIVE) {
                // The form itself holds the focus for a windowless control.
                HWND focus = GetFocus();
                if (focus && (focus == Handle() || IsChild(Handle(), focus))) lastFocus_ = focus;
            } else if (lastFocus_ && IsWindow(lastFocus_)) {
                SetFocus(lastFocus_);
            } else if (FirstFocus && IsWindow(FirstFocus)) {
                SetFocus(FirstFocus);
            } else if (const std::vector<TabStop> order = TabOrder(); !order.empty()) {
                if (order.front().Control)
                    order.front().Control->SetFocus();
                else
                    SetFocus(order.front().Window);
            }
            return 0;
        case WM_COMMAND:
            // Escape, from the dialog manager.
            if (LOWORD(wParam) == IDCANCEL && !WinControl::FromHandle(reinterpret_cast<HWND>(lParam))) {
                if (Button* button = FindButton(Handle(), [](const Button& b) { return b.Cancel; })) button->Click();
                return 0;
            }
            break;
    }
    if (WinControl::Reflect(Handle(), message, wParam, lParam, result)) return result;
    if (HandleContainerMessage(message, wParam, lParam, result)) return result;
    return DefaultHandler(message, wParam, lParam);
}

LRESULT Form::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    return Window::HandleMessage(message, wParam, lParam);
}

}  // namespace tk
