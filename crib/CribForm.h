// The hint window: the keyboard picture in a borderless, topmost window of
// one constant opacity that never keeps the activation. A click on a key
// types its character into the program in use; dragged by the picture,
// faded with the wheel, closed by Esc, its close button or a new start; its
// place and opacity live in the settings file.
#pragma once

#include "common/ForegroundWatch.h"
#include "KeyTipWindow.h"
#include "KeyboardImage.h"
#include "controls/RealSpeedButton.h"
#include "core/HintWindow.h"
#include "core/KeyTip.h"
#include "core/KeyboardDrawing.h"
#include "core/Language.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"
#include "toolkit/Handle.h"

#include <cstdint>
#include <optional>
#include <string>

namespace marksmith::crib {

extern std::wstring SettingsFolder;  // %APPDATA%\marksmith\, built when the window is created
extern std::int32_t MinAlphaValue;   // the lowest opacity the wheel sets; read, never written
extern Language InterfaceLanguage;   // read when the window is created; the picture's legends follow it
extern std::int32_t Delivery;        // [Options] Delivery: how a click's character is delivered; read, never written
extern std::uint8_t MainKey;         // the control key in force, which the key tips name; read, never written
extern std::wstring ExeFolder;       // the program's own folder, where the names file lies; set by the entry

class TfrmCrib : public tk::Form {
public:
    // Creates the hidden window with its picture and close button.
    TfrmCrib();
    ~TfrmCrib() override;

    void FormCreate();
    void FormActivate();
    void FormKeyUp(WORD key);
    void FormMouseWheel(std::int32_t wheelDelta);
    void imgCribMouseDown(tk::MouseButton button, int x, int y);
    void imgCribMouseMove(int x, int y);
    void imgCribMouseUp(tk::MouseButton button, int x, int y);
    void btnCloseClick();
    void LoadWindowSettings();
    void SaveWindowSettings();
    // Reads again the main program's keys the hint follows (Delivery,
    // MainKey), leaving the place and the opacity as they are.
    void ReadTypingSettings();

    // Shows the window without taking the foreground from the program in use.
    void ShowInactive();

    std::uint8_t AlphaBlendValue() const { return alphaBlendValue_; }
    void SetAlphaBlendValue(std::uint8_t value);

    // The window the foreground goes back to when this one is activated.
    HWND HandBackTarget() const { return reinterpret_cast<HWND>(handBack_.Target()); }

    KeyboardImage imgCrib{*this};
    TRealSpeedButton btnClose{*this};  // created second: it lies above the picture

    // A left press on the picture, until its release: a click, or a drag
    // once the pointer has gone past the system's drag distance.
    bool Dragging = false;
    bool PastDragDistance = false;
    int DragStartX = 0, DragStartY = 0;

    // What the picture shows, as last drawn, and Unicode's names of those of
    // its characters that have no typographer's name, read with it.
    const KeyboardContent& Content() const { return content_; }
    const UnicodeNameList& UnicodeNames() const { return unicodeNames_; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override;
    void FormShow() override;
    void FormClose() override;
    void Layout() override;

private:
    static constexpr UINT kHandBackMessage = WM_APP + 1;

    void ForegroundChanged(HWND window);
    void MoveBy(int dx, int dy);
    // Where the window goes for a stored place, at its present size.
    ScreenPoint PlaceFor(ScreenPoint stored) const;
    void EndDrag();
    // The grabbed point taken to the window's DPI of now, if it changed since the press.
    void FollowDragDpi();
    // The screen point of a point of the picture.
    ScreenPoint ScreenPointOf(int x, int y) const;
    bool PastDragDistanceAt(int x, int y) const;
    // Types the character of the key a click took.
    void ClickKey(KeyHit hit, bool shiftHeld);
    // The key tips: the pointer moved to a point of the window, or rests there.
    void PointerMoved(int x, int y);
    void ShowKeyTip(int x, int y);
    void HideKeyTip();

    UINT pictureDpi_ = 0;  // the DPI the picture was drawn for; 0: to be drawn anew
    KeyboardContent content_;
    ScreenPoint pressPoint_;
    UINT dragDpi_ = 0;  // the DPI DragStartX and DragStartY are measured at
    std::optional<KeyHit> pressedKey_;  // the key and half under the press
    WPARAM releaseKeys_ = 0;             // the keys held at the last button's release (MK_SHIFT...)
    UnicodeNameList unicodeNames_;
    std::optional<char> tipKey_;         // the key with characters under the pointer, none elsewhere
    KeyTipWindow keyTip_{*this};
    UINT layoutChangedMessage_ = 0;
    std::uint8_t alphaBlendValue_ = 255;
    ForegroundHandBack handBack_;
    std::optional<ForegroundWatch> foregroundWatch_;
};

extern TfrmCrib* frmCrib;

}  // namespace marksmith::crib
