#include "SettingsForm.h"

#include "LayoutFile.h"
#include "MainForm.h"
#include "Settings.h"
#include "core/ControlKeys.h"
#include "core/Texts.h"

namespace marksmith {

TfrmSettings* frmSettings = nullptr;

namespace {

tk::Font Maroon() {
    tk::Font font;
    font.Color = RGB(128, 0, 0);
    return font;
}

std::wstring LetterText() { return std::wstring(L" ") + texts::LetterOf(Settings.HotKeyLetter); }

}  // namespace

// Places and sizes are 96-DPI figures; Layout scales them.
TfrmSettings::TfrmSettings()
    : Form(L"TfrmSettings", tk::kDialogStyle, tk::kDialogExStyle, 364, 270),
      rgMainKey(Handle(), 0, 0, 0, 0),
      txtRestartApp(Handle(), 0, 0, 0, 0),
      gbHotKey(Handle(), 0, 0, 0, 0),
      lblHotKey(gbHotKey.Handle(), 0, 0, 0, 0, tk::Alignment::Right),
      lblPlusKey(gbHotKey),
      editHotKey(gbHotKey.Handle(), 0, 0, 0, 0),
      bvlOptions(*this),
      btnEditLayout(Handle(), 0, 0, 0, 0),
      btnOK(Handle(), 0, 0, 0, 0) {
    DialogKeys = true;
    CenterOnShow = true;
    rgMainKey.SetCaption(L"rgMainKey");
    rgMainKey.OnClick = [this] { rgMainKeyClick(); };
    txtRestartApp.SetFont(Maroon());
    txtRestartApp.SetText(L"txtRestartApp");
    gbHotKey.SetCaption(L"gbHotKey");
    lblHotKey.SetText(L"Left Win");
    lblPlusKey.SetCaption(L"+");
    editHotKey.SetText(L"T");
    editHotKey.OnKeyDown = [this](WORD& key) { editHotKeyKeyDown(key); };
    editHotKey.OnChange = [this] { editHotKeyChange(); };
    btnEditLayout.SetText(L"btnEditLayout");
    btnEditLayout.OnClick = [this] { btnEditLayoutClick(); };
    btnOK.SetText(L"btnOK");
    btnOK.SetDefault(true);
    btnOK.Cancel = true;
    btnOK.OnClick = [this] { btnOKClick(); };
    Layout();
}

void TfrmSettings::Layout() {
    rgMainKey.SetBounds(Scaled(8), Scaled(8), Scaled(150), Scaled(145));
    txtRestartApp.SetBounds(Scaled(176), Scaled(12), Scaled(171), Scaled(141));
    gbHotKey.SetBounds(Scaled(8), Scaled(159), Scaled(150), Scaled(56));
    lblHotKey.SetBounds(Scaled(10), Scaled(24), Scaled(75), Scaled(13));
    lblPlusKey.MoveTo(Scaled(90), Scaled(24));  // sized by its text
    editHotKey.SetBounds(Scaled(104), Scaled(20), Scaled(25), Scaled(21));
    bvlOptions.SetBounds(Scaled(8), Scaled(226), Scaled(348), Scaled(3));
    btnEditLayout.SetBounds(Scaled(8), Scaled(237), Scaled(100), Scaled(25));
    btnOK.SetBounds(Scaled(281), Scaled(237), Scaled(75), Scaled(25));
}

void TfrmSettings::FormShow() {
    // A control key outside the five leaves the group as it is.
    if (auto index = ControlKeyIndex(Settings.MainKey)) rgMainKey.SetItemIndex(*index);
    editHotKey.SetText(LetterText());
}

void TfrmSettings::rgMainKeyClick() {
    const int index = rgMainKey.ItemIndex();
    const bool known = index >= 0 && index < static_cast<int>(std::size(kControlKeys));
    if (known) Settings.MainKey = kControlKeys[index].Vk;
    SaveSettings();
    frmMain->CallGetMainKey();
    if (known && index < static_cast<int>(rgMainKey.Items().size()))
        frmMain->actShowKbd.Caption = texts::KeyboardHintCaption(rgMainKey.Items()[index]);
}

void TfrmSettings::editHotKeyKeyDown(WORD& key) {
    // Any key, Shift and the arrows included; it goes on to the box.
    Settings.HotKeyLetter = key;
}

void TfrmSettings::editHotKeyChange() {
    // Setting the text raises this handler once more; that run finds the text
    // as it should be and applies the same values.
    editHotKey.SetText(LetterText());
    frmMain->actActivate.Caption = texts::EnableCaptionFromOptions(Settings.HotKeyLetter);
    SaveSettings();
    const HotKeyCombination before = frmMain->EnableHotKey;
    frmMain->UnregisterEnableHotKey();
    frmMain->RegisterEnableHotKey();
    const HotKeyCombination now = frmMain->EnableHotKey;
    // The caption names the combination that works.
    if (now.Ctrl) {
        frmMain->actActivate.Caption = texts::EnableCaptionFromOptions(Settings.HotKeyLetter, true);
        // Told only when it changed: the first showing registers the same letter again.
        if (now != before)
            frmMain->ShowBalloon(tk::BalloonIcon::Warning, texts::HotKeyFallbackNote(Settings.HotKeyLetter));
    }
}

void TfrmSettings::btnOKClick() { Close(); }

void TfrmSettings::btnEditLayoutClick() { EditLayoutFile(Handle()); }

}  // namespace marksmith
