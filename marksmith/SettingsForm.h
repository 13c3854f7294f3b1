// The options dialog: the control key and the hot-key letter, and the way
// to the layout file. Every change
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
