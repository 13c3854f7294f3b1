// An icon in the notification area, with its tip, balloons, pop-up menu and
// double click, for the mouse and the keyboard alike. It has a hidden
// top-level window of its own for the shell's notifications; a top-level
// one, because the shell announces a restart of the taskbar
// ("TaskbarCreated") only to top-level windows.
#pragma once

#include "ImageList.h"
#include "Menu.h"
#include "Window.h"

#include <shellapi.h>

#include <functional>
#include <string>

namespace tk {

enum class BalloonIcon { None, Info, Warning, Error };

// The shell call behind every change of the icon; tests replace it to fail
// adds as a notification area that is not ready yet does.
using NotifyIconFunction = BOOL (*)(DWORD action, NOTIFYICONDATAW* data);
NotifyIconFunction ReplaceNotifyIconFunction(NotifyIconFunction function);

// The primary monitor's DPI, for which the shell wants the icon's pictures;
// tests replace it, since Wine gives every process one DPI.
using PrimaryDpiFunction = UINT (*)();
PrimaryDpiFunction ReplacePrimaryDpiFunction(PrimaryDpiFunction function);

class TrayIcon : public Window {
public:
    // The icon's id with the shell and the message its notifications arrive by.
    static constexpr UINT kIconId = 1;
    static constexpr UINT kCallbackMessage = WM_APP + 1;
    // A notification handed on to the message loop.
    static constexpr UINT kDeferredMessage = WM_APP + 2;
    // A failed add is tried again this often, this many times (a program
    // started at sign-in may come before the notification area).
    static constexpr UINT_PTR kRetryTimer = 1;
    inline static UINT RetryInterval = 4000;
    inline static int RetryCount = 45;

    TrayIcon();
    ~TrayIcon() override;

    const ImageList* Images = nullptr;
    // Opens on the shell's WM_CONTEXTMENU: after a right click, or Shift+F10
    // or the menu key on the icon (then with its first item selected). A
    // shell that refuses NOTIFYICON_VERSION_4 sends no WM_CONTEXTMENU: there
    // the right button's release opens it, at the pointer.
    const PopupMenu* Menu = nullptr;
    // A double click, or Enter or Space on the icon; a single click does nothing.
    std::function<void()> OnDblClick;
    // WM_CLOSE reached the icon's window (taskkill sends it to every window).
    std::function<void()> OnClose;
    // The pictures are wanted for another DPI: the primary monitor's scale
    // changed (its hidden window hears of it), or an add (the first, a
    // retry's, a new taskbar's) found the primary monitor at a DPI the
    // pictures were not drawn for. Called before the add, so it carries them.
    std::function<void(UINT dpi)> OnDpiChanged;

    void SetImageIndex(int index);
    int ImageIndex() const { return imageIndex_; }
    void SetHint(const std::wstring& hint);
    const std::wstring& Hint() const { return hint_; }

    // Adds the icon to the notification area, or removes it.
    void SetVisible(bool visible);
    bool Visible() const { return visible_; }
    // Whether the shell holds the icon now; a failed add is retried on a timer.
    bool Added() const { return added_; }
    // Whether the shell took NOTIFYICON_VERSION_4 at the last add; if not,
    // its notifications come in the old format (the event in lParam, the
    // icon's id in wParam, no point).
    bool Version4() const { return version4_; }

    // The balloon's parts, shown by ShowBalloonHint; an empty text takes
    // down a balloon that is up. Asked for while the icon is missing, the
    // balloon shows once the icon is there.
    BalloonIcon BalloonFlags = BalloonIcon::None;
    std::wstring BalloonTitle;
    std::wstring BalloonHint;
    UINT BalloonTimeout = 3000;
    void ShowBalloonHint();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool Notify(DWORD action, UINT flags);
    // Adds the icon; on failure the timer tries again. A retry first
    // modifies: an add that timed out may have added the icon after all; so
    // does an add while the icon is held. Once the shell holds the icon, it
    // is asked for the notifications of NOTIFYICON_VERSION_4, the keyboard's
    // among them.
    void Add(bool retry);
    // A notification of the shell: the event and the point it concerns.
    void Notified(UINT event, POINT anchor);
    // Hands the DPI on to OnDpiChanged if the pictures are not drawn for it.
    void TakeDpi(UINT dpi);

    int imageIndex_ = -1;
    std::wstring hint_;
    bool visible_ = false;
    bool added_ = false;
    bool version4_ = false;
    UINT picturesDpi_ = 0;  // 0: not drawn yet
    bool balloonPending_ = false;
    // The last notification was a release of the right button: the
    // WM_CONTEXTMENU that follows it comes from the mouse.
    bool afterRightButton_ = false;
    ULONGLONG lastKeySelect_ = 0;  // when NIN_KEYSELECT last came, or its toggle ended
    int retriesLeft_ = 0;
    UniqueIcon icon_;
    UINT taskbarCreated_;
};

}  // namespace tk
