#include "SettingsForm.h"

#include "LayoutFile.h"
#include "MainForm.h"
#include "Settings.h"
#include "core/ControlKeys.h"
#include "core/KeySnare.h"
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

// A control's place at 96 DPI: left, top, width, height.
struct Place {
    int Left, Top, Width, Height;
};

// The places that depend on the language: the Russian caption of the control
// keys' group needs a wider group, the note beside it moves right, and the
// layout button's longer caption a wider button.
struct LanguagePlaces {
    Place MainKey, RestartApps, HotKey, EditLayout, KeepLayoutAltGr;
};
// The check box for the layout's AltGr characters beside the hot-key group,
// under the note, its text on two lines.
constexpr LanguagePlaces kEnglishPlaces{
    {8, 8, 150, 145}, {176, 12, 171, 141}, {8, 159, 150, 56}, {8, 237, 100, 25}, {176, 170, 180, 34}};
constexpr LanguagePlaces kRussianPlaces{
    {8, 8, 168, 145}, {184, 12, 168, 141}, {8, 159, 168, 56}, {8, 237, 150, 25}, {184, 170, 172, 34}};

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
      chkKeepLayoutAltGr(Handle(), 0, 0, 0, 0),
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
    lblHotKey.SetText(texts::HotKeyModifier(false));
    lblPlusKey.SetCaption(L"+");
    editHotKey.SetText(L"T");
    editHotKey.OnKeyDown = [this](WORD& key) { editHotKeyKeyDown(key); };
    editHotKey.OnChange = [this] { editHotKeyChange(); };
    chkKeepLayoutAltGr.SetText(L"chkKeepLayoutAltGr");
    chkKeepLayoutAltGr.OnClick = [this] { chkKeepLayoutAltGrClick(); };
    btnEditLayout.SetText(L"btnEditLayout");
    btnEditLayout.OnClick = [this] { btnEditLayoutClick(); };
    btnOK.SetText(L"btnOK");
    btnOK.SetDefault(true);
    btnOK.Cancel = true;
    btnOK.OnClick = [this] { btnOKClick(); };
    Layout();
}

void TfrmSettings::Layout() {
    const LanguagePlaces& places = InterfaceLanguage == Language::Russian ? kRussianPlaces : kEnglishPlaces;
    auto place = [this](auto& control, const Place& at) {
        control.SetBounds(Scaled(at.Left), Scaled(at.Top), Scaled(at.Width), Scaled(at.Height));
    };
    place(rgMainKey, places.MainKey);
    place(txtRestartApp, places.RestartApps);
    place(gbHotKey, places.HotKey);
    lblHotKey.SetBounds(Scaled(10), Scaled(24), Scaled(75), Scaled(13));
    lblPlusKey.MoveTo(Scaled(90), Scaled(24));  // sized by its text
    editHotKey.SetBounds(Scaled(104), Scaled(20), Scaled(25), Scaled(21));
    place(chkKeepLayoutAltGr, places.KeepLayoutAltGr);
    bvlOptions.SetBounds(Scaled(8), Scaled(226), Scaled(348), Scaled(3));
    place(btnEditLayout, places.EditLayout);
    btnOK.SetBounds(Scaled(281), Scaled(237), Scaled(75), Scaled(25));
}

void TfrmSettings::FormShow() {
    // A control key outside the five leaves the group as it is.
    if (auto index = ControlKeyIndex(Settings.MainKey)) rgMainKey.SetItemIndex(*index);
    editHotKey.SetText(LetterText());
    chkKeepLayoutAltGr.SetChecked(Settings.KeepLayoutAltGr);
    chkKeepLayoutAltGr.SetEnabled(Settings.MainKey == kVkRMenu);
}

void TfrmSettings::rgMainKeyClick() {
    const int index = rgMainKey.ItemIndex();
    const bool known = index >= 0 && index < static_cast<int>(std::size(kControlKeys));
    if (known) Settings.MainKey = kControlKeys[index].Vk;
    SaveSettings();
    frmMain->CallGetMainKey();
    // Only AltGr is a layout's AltGr: the picture shows the keys kept for the control key in force.
    chkKeepLayoutAltGr.SetEnabled(Settings.MainKey == kVkRMenu);
    frmMain->ApplyKeepLayoutAltGr();
    if (known && index < static_cast<int>(rgMainKey.Items().size())) {
        frmMain->actShowKbd.Caption = texts::KeyboardHintCaption(InterfaceLanguage, rgMainKey.Items()[index]);
        frmMain->actFindCharacter.Caption = texts::FindCharacterCaption(InterfaceLanguage, rgMainKey.Items()[index]);
    }
}

void TfrmSettings::editHotKeyKeyDown(WORD& key) {
    // Any key, Shift and the arrows included; it goes on to the box.
    Settings.HotKeyLetter = key;
}

void TfrmSettings::editHotKeyChange() {
    // Setting the text raises this handler once more; that run finds the text
    // as it should be and applies the same values.
    editHotKey.SetText(LetterText());
    frmMain->actActivate.Caption = texts::EnableCaptionFromOptions(InterfaceLanguage, Settings.HotKeyLetter);
    SaveSettings();
    const HotKeyCombination before = frmMain->EnableHotKey;
    frmMain->UnregisterEnableHotKey();
    frmMain->RegisterEnableHotKey();
    const HotKeyCombination now = frmMain->EnableHotKey;
    // The caption names the combination that works.
    if (now.Ctrl) {
        frmMain->actActivate.Caption =
            texts::EnableCaptionFromOptions(InterfaceLanguage, Settings.HotKeyLetter, true);
        // Told only when it changed: the first showing registers the same letter again.
        if (now != before)
            frmMain->ShowBalloon(tk::BalloonIcon::Warning,
                                 texts::HotKeyFallbackNote(InterfaceLanguage, Settings.HotKeyLetter));
    }
}

void TfrmSettings::ShowHotKeyModifier() {
    lblHotKey.SetText(texts::HotKeyModifier(frmMain && frmMain->EnableHotKey.Ctrl));
}

void TfrmSettings::btnOKClick() { Close(); }

void TfrmSettings::btnEditLayoutClick() { EditLayoutFile(Handle()); }

void TfrmSettings::chkKeepLayoutAltGrClick() {
    Settings.KeepLayoutAltGr = chkKeepLayoutAltGr.Checked();
    SaveSettings();
    frmMain->ApplyKeepLayoutAltGr();
}

}  // namespace marksmith
