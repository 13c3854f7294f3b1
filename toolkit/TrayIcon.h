// An icon in the notification area, with its tip, balloons, pop-up menu and
// double click. It has a hidden top-level window of its own for the shell's
// notifications; a top-level one, because the shell announces a restart of
// the taskbar ("TaskbarCreated") only to top-level windows.
#pragma once

#include "ImageList.h"
#include "Menu.h"
#include "Window.h"

#include <functional>
#include <string>

namespace tk {

enum class BalloonIcon { None, Info, Warning, Error };

class TrayIcon : public Window {
public:
    // The icon's id with the shell and the message its notifications arrive by.
    static constexpr UINT kIconId = 1;
    static constexpr UINT kCallbackMessage = WM_APP + 1;
    // A notification handed on to the message loop.
    static constexpr UINT kDeferredMessage = WM_APP + 2;

    TrayIcon();
    ~TrayIcon() override;

    const ImageList* Images = nullptr;
    const PopupMenu* Menu = nullptr;
    std::function<void()> OnDblClick;

    void SetImageIndex(int index);
    int ImageIndex() const { return imageIndex_; }
    void SetHint(const std::wstring& hint);
    const std::wstring& Hint() const { return hint_; }

    // Adds the icon to the notification area, or removes it.
    void SetVisible(bool visible);
    bool Visible() const { return visible_; }

    // The balloon's parts, shown by ShowBalloonHint; an empty text takes
    // down a balloon that is up.
    BalloonIcon BalloonFlags = BalloonIcon::None;
    std::wstring BalloonTitle;
    std::wstring BalloonHint;
    UINT BalloonTimeout = 3000;
    void ShowBalloonHint();

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    bool Notify(DWORD action, UINT flags);

    int imageIndex_ = -1;
    std::wstring hint_;
    bool visible_ = false;
    UniqueIcon icon_;
    UINT taskbarCreated_;
};

}  // namespace tk
