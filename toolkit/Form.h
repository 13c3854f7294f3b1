// A top-level form: created once, hidden, and kept for the whole run; shown
// and hidden, or shown modally. Messages without a handler of the form's own
// go to DefaultHandler.
#pragma once

#include "Dpi.h"
#include "Graphic.h"
#include "Window.h"

#include <string>
#include <vector>

namespace tk {

inline constexpr int mrNone = 0, mrOk = 1, mrCancel = 2;

class Form : public Window, public Container {
public:
    Form();
    // Creates the hidden window at once, so that the derived form's controls
    // can be made as its members.
    Form(const wchar_t* className, DWORD style, DWORD exStyle, int clientWidth, int clientHeight);
    ~Form() override;

    void SetCaption(const std::wstring& caption);
    std::wstring Caption() const;

    bool Visible() const;
    void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }

    // The DPI the form is laid out for, and a 96-DPI figure at it.
    UINT Dpi() const override { return dpi_; }
    int Scaled(int value) const { return Scale(value, dpi_); }
    // Lays the form out for another DPI: its size, every control's font, its
    // controls' places (Layout); the fonts replaced are deleted.
    void ApplyDpi(UINT dpi);
    // Whether each showing puts the form in the middle of the work area of
    // the monitor the user works on, laid out for that monitor's DPI.
    bool CenterOnShow = false;

    // Shows the form and runs a message loop until ModalResult is set or the
    // form is closed; the program's other windows are disabled meanwhile.
    // Asked again while it runs, it only brings the form to the front.
    int ShowModal();
    bool Modal() const { return modal_; }
    int ModalResult = mrNone;

    // The main form's closing ends the program; any other form is hidden
    // (and a modal one ends its modal loop).
    void Close();

    // Whether Tab, Enter and Escape work as in a dialog: they move between
    // the controls and click the focused or the default and the cancel button.
    bool DialogKeys = false;
    // The control the keyboard focus goes to when the form is activated the
    // first time; null: the first in the tab order.
    HWND FirstFocus = nullptr;

    // A stop of the tab order: a window, or a windowless control.
    struct TabStop {
        HWND Window;
        GraphicControl* Control;
        bool operator==(const TabStop&) const = default;
    };
    // The stops Tab goes through now (visible, enabled), in their order: the
    // order of creation, windowless controls among the windows.
    std::vector<TabStop> TabOrder() const;
    // Moves the focus on Tab and Shift+Tab when the form has windowless tab
    // stops, which the dialog manager does not know; true if it did.
    bool HandleTabKey(const MSG& message);

    HWND ContainerHandle() const override { return Handle(); }

protected:
    // Creates the hidden window with the given client size at 96 DPI, laid
    // out for the DPI Windows gives it, centred on the monitor the user works on.
    void CreateForm(const wchar_t* className, DWORD style, DWORD exStyle, int clientWidth, int clientHeight);
    // Places every control for the form's DPI: at creation (the derived form
    // calls it) and after each change of DPI.
    virtual void Layout() {}
    // The client size at 96 DPI.
    int DesignClientWidth() const { return clientWidth_; }
    int DesignClientHeight() const { return clientHeight_; }

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The handling of messages that have no handler of their own.
    virtual LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);
    // Runs each time the form is about to become visible.
    virtual void FormShow() {}
    // Runs first whenever the form is closed, for whatever reason.
    virtual void FormClose() {}

private:
    void ApplyDpi(UINT dpi, const RECT* window);
    // Sizes the window so that its client area is the design's at the
    // form's DPI, whatever its frame; whether it had to.
    bool FitClientArea();
    void CenterOnWorkingMonitor();

    bool modal_ = false;
    HWND lastFocus_ = nullptr;
    UINT dpi_ = kDesignDpi;
    int clientWidth_ = 0, clientHeight_ = 0;
    DWORD style_ = 0, exStyle_ = 0;
};

// The border of a dialog: a caption with a close box, no resizing.
inline constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
inline constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME;

}  // namespace tk
