#include "SettingsForm.h"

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

TfrmSettings::TfrmSettings()
    : Form(L"TfrmSettings", tk::kDialogStyle, tk::kDialogExStyle, 364, 270),
      rgMainKey(Handle(), 8, 8, 150, 145),
      txtRestartApp(Handle(), 176, 12, 171, 141),
      gbHotKey(Handle(), 8, 159, 150, 56),
      lblHotKey(gbHotKey),
      lblPlusKey(gbHotKey),
      editHotKey(gbHotKey.Handle(), 104, 20, 25, 21),
      bvlOptions(*this),
      btnOK(Handle(), 281, 237, 75, 25) {
    DialogKeys = true;
    rgMainKey.SetCaption(L"rgMainKey");
    rgMainKey.OnClick = [this] { rgMainKeyClick(); };
    txtRestartApp.SetFont(Maroon());
    txtRestartApp.SetText(L"txtRestartApp");
    gbHotKey.SetCaption(L"gbHotKey");
    lblHotKey.AutoSize = false;
    lblHotKey.TextAlignment = tk::Alignment::Right;
    lblHotKey.SetBounds(10, 24, 75, 13);
    lblHotKey.SetCaption(L"Left Win");
    lblPlusKey.SetBounds(90, 24, 8, 13);
    lblPlusKey.SetCaption(L"+");
    editHotKey.SetText(L"T");
    editHotKey.OnKeyDown = [this](WORD& key) { editHotKeyKeyDown(key); };
    editHotKey.OnChange = [this] { editHotKeyChange(); };
    bvlOptions.SetBounds(8, 226, 348, 3);
    btnOK.SetText(L"btnOK");
    btnOK.SetDefault(true);
    btnOK.Cancel = true;
    btnOK.OnClick = [this] { btnOKClick(); };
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

}  // namespace marksmith
