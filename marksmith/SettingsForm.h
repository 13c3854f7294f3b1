// The options dialog: the control key and the hot-key letter, whether the
// keyboard layout's own AltGr characters are kept, and the way to the
// layout file. Every change
// takes effect and is saved at once; OK only closes. Modeless, created hidden
// at start, shown and hidden by the Options command; closing it hides it.
#pragma once

#include "toolkit/Controls.h"
#include "toolkit/Form.h"

namespace marksmith {

class TfrmSettings : public tk::Form {
public:
    TfrmSettings();

    void rgMainKeyClick();
    void editHotKeyKeyDown(WORD& key);
    void editHotKeyChange();
    void btnOKClick();
    void btnEditLayoutClick();
    void chkKeepLayoutAltGrClick();
    // Names the keys of the enabling combination registered now beside the
    // letter: "Ctrl+Win" while Windows keeps Win and the letter, else "Win".
    void ShowHotKeyModifier();

    // In the tab order. The letter box's label is a window just before it,
    // so that a screen reader names the box by it.
    tk::RadioGroup rgMainKey;
    tk::StaticText txtRestartApp;
    tk::GroupBox gbHotKey;
    tk::StaticText lblHotKey;
    tk::Label lblPlusKey;
    tk::Edit editHotKey;
    // Whether the keyboard layout's own AltGr characters stay its own; greyed
    // while the control key is not AltGr, where it has no effect.
    tk::CheckBox chkKeepLayoutAltGr;
    tk::TopLineBevel bvlOptions;
    tk::Button btnEditLayout;  // below the line, on the left
    tk::Button btnOK;

protected:
    // Fills the controls from the current values; a value that changes a
    // control applies it, as a user's change would.
    void FormShow() override;
    void Layout() override;
};

extern TfrmSettings* frmSettings;

}  // namespace marksmith
