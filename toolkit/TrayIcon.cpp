#include "TrayIcon.h"

#include <shellapi.h>

#include <algorithm>

namespace tk {
namespace {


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
    return Shell_NotifyIconW(action, &data) != FALSE;
}

void TrayIcon::SetImageIndex(int index) {
    imageIndex_ = index;
    icon_ = Images ? Images->Icon(index) : UniqueIcon();
    if (visible_) Notify(NIM_MODIFY, NIF_ICON);
}

void TrayIcon::SetHint(const std::wstring& hint) {
    hint_ = hint;
    if (visible_) Notify(NIM_MODIFY, NIF_TIP);
}

void TrayIcon::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    if (visible)
        Notify(NIM_ADD, NIF_MESSAGE | NIF_ICON | NIF_TIP);
    else
        Notify(NIM_DELETE, 0);
}

void TrayIcon::ShowBalloonHint() {
    if (visible_) Notify(NIM_MODIFY, NIF_INFO);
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
    if (message == taskbarCreated_ && visible_) {
        // The notification area was made anew (Explorer restarted): our icon is gone.
        Notify(NIM_ADD, NIF_MESSAGE | NIF_ICON | NIF_TIP);
        return 0;
    }
    return Window::HandleMessage(message, wParam, lParam);
}

}  // namespace tk
