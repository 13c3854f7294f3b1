#include "TrayIcon.h"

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
    data.uFlags = flags;
    data.uCallbackMessage = kCallbackMessage;
    data.hIcon = icon_.Get();
    CopyText(data.szTip, hint_);
    if (flags & NIF_INFO) {
        CopyText(data.szInfoTitle, BalloonTitle);
        CopyText(data.szInfo, BalloonHint);
        data.uTimeout = BalloonTimeout;
        data.dwInfoFlags = InfoFlags(BalloonFlags);
    }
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
        switch (static_cast<UINT>(lParam)) {
            case WM_RBUTTONUP:
                if (Menu) {
                    POINT at;
                    GetCursorPos(&at);
                    Menu->Popup(Handle(), at);
                }
                break;
            case WM_LBUTTONDBLCLK:
                if (OnDblClick) OnDblClick();
                break;
        }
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
