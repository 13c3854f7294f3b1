#include "TrayIcon.h"

#include <windowsx.h>

#include <algorithm>

namespace tk {
namespace {

BOOL CallShell(DWORD action, NOTIFYICONDATAW* data) { return Shell_NotifyIconW(action, data); }

NotifyIconFunction g_notifyIcon = CallShell;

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

void TrayIcon::Add(bool retry) {
    constexpr UINT kAll = NIF_MESSAGE | NIF_ICON | NIF_TIP;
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
    Notify(NIM_SETVERSION, 0);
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
        case WM_CONTEXTMENU:
            // After a right click, or Shift+F10 or the menu key; at the point
            // the shell gives (the pointer, or the icon).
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
        // The shell may send this while the program waits in a call of its
        // own (a Shell_NotifyIcon during start-up, say); acting on it then
        // would open the menu on a program that is not ready. The message
        // loop takes it up instead.
        PostMessageW(Handle(), kDeferredMessage, wParam, lParam);
        return 0;
    }
    if (message == kDeferredMessage) {
        // NOTIFYICON_VERSION_4: the event in the low word of lParam, the
        // point in screen coordinates in wParam.
        Notified(LOWORD(lParam), {GET_X_LPARAM(wParam), GET_Y_LPARAM(wParam)});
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
        if (OnDpiChanged) OnDpiChanged(LOWORD(wParam));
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
