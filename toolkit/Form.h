// A top-level form: created once, hidden, and kept for the whole run; shown
// and hidden, or shown modally. Messages without a handler of the form's own
// go to DefaultHandler.
#pragma once

#include "Graphic.h"
#include "Window.h"

#include <string>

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
    // the controls and click the default and the cancel button.
    bool DialogKeys = false;

    HWND ContainerHandle() const override { return Handle(); }

protected:
    // Creates the hidden window with the given client size, centred on the screen.
    void CreateForm(const wchar_t* className, DWORD style, DWORD exStyle, int clientWidth, int clientHeight);

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The handling of messages that have no handler of their own.
    virtual LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam);
    // Runs each time the form is about to become visible.
    virtual void FormShow() {}
    // Runs first whenever the form is closed, for whatever reason.
    virtual void FormClose() {}

private:
    bool modal_ = false;
    HWND lastFocus_ = nullptr;
};

// The border of a dialog: a caption with a close box, no resizing.
inline constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
inline constexpr DWORD kDialogExStyle = WS_EX_DLGMODALFRAME;

}  // namespace tk
