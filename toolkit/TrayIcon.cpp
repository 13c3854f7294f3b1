#include "TrayIcon.h"

#include "Dpi.h"

#include <windowsx.h>

#include <algorithm>

namespace tk {
namespace {

BOOL CallShell(DWORD action, NOTIFYICONDATAW* data) { return Shell_NotifyIconW(action, data); }

NotifyIconFunction g_notifyIcon = CallShell;

UINT PrimaryMonitorDpi() { return MonitorDpi(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY)); }

PrimaryDpiFunction g_primaryDpi = PrimaryMonitorDpi;

template <size_t N>
void CopyText(wchar_t (&target)[N], const std::wstring& text) {
    const size_t length = std::min(text.size(), N - 1);
    text.copy(target, length);
    target[length] = L'\0';
}

DWORD InfoFlags(BalloonIcon icon) {
    switch (icon) {
        case BalloonIcon::Info: return NIIF_INFO;
        case BalloonIcon::Warning: return NIIF_WARNING;
        case BalloonIcon::Error: return NIIF_ERROR;
        case BalloonIcon::None: break;
    }
    return NIIF_NONE;
}

}  // namespace

NotifyIconFunction ReplaceNotifyIconFunction(NotifyIconFunction function) {
    NotifyIconFunction old = g_notifyIcon;
    g_notifyIcon = function ? function : CallShell;
    return old;
}

PrimaryDpiFunction ReplacePrimaryDpiFunction(PrimaryDpiFunction function) {
    PrimaryDpiFunction old = g_primaryDpi;
    g_primaryDpi = function ? function : PrimaryMonitorDpi;
    return old;
}

TrayIcon::TrayIcon() : taskbarCreated_(RegisterWindowMessageW(L"TaskbarCreated")) {
    CreateHandle(L"MarksmithTrayIcon", L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 0, 0);
}

TrayIcon::~TrayIcon() { SetVisible(false); }

bool TrayIcon::Notify(DWORD action, UINT flags) {
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    data.hWnd = Handle();
    data.uID = kIconId;
    // With NOTIFYICON_VERSION_4 the shell shows the tip only when every
    // add and modify asks for it.
    data.uFlags = flags | (action == NIM_ADD || action == NIM_MODIFY ? NIF_SHOWTIP : 0);
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = icon_.Get();
    CopyText(data.szTip, hint_);
    if (flags & NIF_INFO) {
        CopyText(data.szInfoTitle, BalloonTitle);
        CopyText(data.szInfo, BalloonHint);
        data.uTimeout = BalloonTimeout;
        data.dwInfoFlags = InfoFlags(BalloonFlags);
    }
    if (action == NIM_SETVERSION) data.uVersion = NOTIFYICON_VERSION_4;
    return g_notifyIcon(action, &data) != FALSE;
}

void TrayIcon::TakeDpi(UINT dpi) {
    if (dpi == picturesDpi_) return;
    picturesDpi_ = dpi;
    if (OnDpiChanged) OnDpiChanged(dpi);
}

void TrayIcon::Add(bool retry) {
    constexpr UINT kAll = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    // The scale may have changed while the shell was away (or before it came
    // up), and no WM_DPICHANGED told us: the pictures go in at today's size.
    TakeDpi(g_primaryDpi());
    // A retry, and a new taskbar while the icon was held (Windows 10 and later
    // announce one when the main display's scale changes, keeping the icons),
    // modify first: an add of an icon the shell holds fails.
    added_ = ((retry || added_) && Notify(NIM_MODIFY, kAll)) || Notify(NIM_ADD, kAll);
    if (!added_) {
        if (!retry) {
            retriesLeft_ = RetryCount;
            SetTimer(Handle(), kRetryTimer, RetryInterval, nullptr);
        }
        return;
    }
    KillTimer(Handle(), kRetryTimer);
    // The shell forgets the version with the icon: asked after every add.
    // Some notification areas other than Explorer's refuse it and speak the
    // old format.
    version4_ = Notify(NIM_SETVERSION, 0);
    if (balloonPending_) {
        balloonPending_ = false;
        Notify(NIM_MODIFY, NIF_INFO);
    }
}

void TrayIcon::SetImageIndex(int index) {
    imageIndex_ = index;
    icon_ = Images ? Images->Icon(index) : UniqueIcon();
    if (added_) Notify(NIM_MODIFY, NIF_ICON);
}

void TrayIcon::SetHint(const std::wstring& hint) {
    hint_ = hint;
    if (added_) Notify(NIM_MODIFY, NIF_TIP);
}

void TrayIcon::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (visible) {
        Add(false);
        return;
    }
    KillTimer(Handle(), kRetryTimer);
    balloonPending_ = false;
    // Also when the add seemed to fail: it may have timed out and added the icon all the same.
    Notify(NIM_DELETE, 0);
    added_ = false;
}

void TrayIcon::Notified(UINT event, POINT anchor) {
    if (event == WM_MOUSEMOVE) return;
    const bool afterRightButton = std::exchange(afterRightButton_, event == WM_RBUTTONUP);
    switch (event) {
        case WM_RBUTTONUP:
            // The old format's only sign that the menu is wanted.
            if (!version4_ && Menu) Menu->Popup(Handle(), anchor);
            break;
        case WM_CONTEXTMENU:
            // After a right click, or Shift+F10 or the menu key; at the point
            // the shell gives (the pointer, or the icon). A shell of the old
            // format that sends it after all has had its menu on the release.
            if (!version4_ && afterRightButton) break;
            if (Menu) {
                const bool keyboard = !afterRightButton;
                // Cancelled from the keyboard, the menu gives the focus back
                // to the notification area, where the user was.
                if (!Menu->Popup(Handle(), anchor, keyboard) && keyboard) Notify(NIM_SETFOCUS, 0);
            }
            break;
        case NIN_KEYSELECT: {
            // Windows sends it twice for one press of Enter: the second,
            // within a double click's time, would undo the first. That time
            // runs from the end of the first's toggle too, behind which the
            // second may have waited (a shell slow to take the new picture).
            const bool again = GetTickCount64() - lastKeySelect_ < GetDoubleClickTime();
            lastKeySelect_ = GetTickCount64();
            if (!again && OnDblClick) {
                OnDblClick();
                lastKeySelect_ = GetTickCount64();
            }
            break;
        }
        case WM_LBUTTONDBLCLK:
            // NIN_SELECT, which follows every single click, does nothing.
            if (OnDblClick) OnDblClick();
            break;
    }
}

void TrayIcon::ShowBalloonHint() {
    if (added_)
        Notify(NIM_MODIFY, NIF_INFO);
    else if (visible_)
        balloonPending_ = !BalloonHint.empty();
}

LRESULT TrayIcon::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCallbackMessage) {
        // Read in the format in force, and taken only if it names our icon.
        // NOTIFYICON_VERSION_4: the event in the low word of lParam, the id
        // in its high word, the point in screen coordinates in wParam. The
        // old format: the event in lParam, the id in wParam; the point is
        // the pointer's.
        UINT event = 0, id = 0;
        POINT anchor = {};
        if (version4_) {
            event = LOWORD(lParam);
            id = HIWORD(lParam);
            anchor = {GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam)};
        } else {
            event = static_cast<UINT>(lParam);
            id = static_cast<UINT>(wParam);
            if (static_cast<WPARAM>(id) != wParam || static_cast<LPARAM>(event) != lParam) return 0;
            GetCursorPos(&anchor);
        }
        if (id != kIconId) return 0;
        // The shell may send this while the program waits in a call of its
        // own (a Shell_NotifyIcon during start-up, say); acting on it then
        // would open the menu on a program that is not ready. The message
        // loop takes it up instead.
        PostMessageW(Handle(), kDeferredMessage, MAKEWPARAM(anchor.x, anchor.y), event);
        return 0;
    }
    if (message == kDeferredMessage) {
        Notified(static_cast<UINT>(lParam), {GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam)});
        return 0;
    }
    if (message == WM_TIMER && wParam == kRetryTimer) {
        if (!visible_ || --retriesLeft_ < 0) {
            KillTimer(Handle(), kRetryTimer);
            return 0;
        }
        Add(true);
        return 0;
    }
    if (message == WM_DPICHANGED) {
        TakeDpi(LOWORD(wParam));
        return 0;
    }
    if (message == WM_CLOSE) {
        // Passed on, this would destroy the window and leave the icon behind.
        if (OnClose) OnClose();
        return 0;
    }
    if (message == taskbarCreated_ && visible_) {
        // The notification area was made anew (Explorer restarted): our icon is gone.
        KillTimer(Handle(), kRetryTimer);
        Add(false);
        return 0;
    }
    return Window::HandleMessage(message, wParam, lParam);
}

}  // namespace tk
