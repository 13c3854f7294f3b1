#include "InterfaceTexts.h"

#include "AboutForm.h"
#include "MainForm.h"
#include "Settings.h"
#include "SettingsForm.h"
#include "core/ControlKeys.h"
#include "core/Texts.h"
#include "toolkit/Accessible.h"
#include "toolkit/Strings.h"

namespace marksmith {

void ApplyInterfaceTexts() {
    const texts::Table& text = texts::TextsFor(InterfaceLanguage);
    frmMain->UpdateTrayIcon();
    frmMain->SetCaption(texts::kProductName);
    frmMain->actAbout.Caption = text.About;
    frmMain->actExit.Caption = text.Exit;
    frmMain->actSettings.Caption = text.Options;
    frmMain->actActivate.Caption =
        texts::EnableCaptionAtStart(InterfaceLanguage, Settings.HotKeyLetter, frmMain->EnableHotKey.Ctrl);
    // A control key outside the five leaves the caption as it was.
    if (auto index = ControlKeyIndex(Settings.MainKey)) {
        frmMain->actShowKbd.Caption =
            texts::KeyboardHintCaption(InterfaceLanguage, tk::Widen(kControlKeys[*index].Name));
        frmMain->actFindCharacter.Caption =
            texts::FindCharacterCaption(InterfaceLanguage, tk::Widen(kControlKeys[*index].Name));
    }
    frmMain->actHomePage.Caption = text.HomePage;
    frmMain->actFindUpdates.Caption = text.CheckForUpdates;
    frmMain->actHelp.Caption = text.Help;

    frmSettings->SetCaption(text.OptionsCaption);
    frmSettings->btnOK.SetText(text.Ok);
    frmSettings->btnEditLayout.SetText(text.EditLayout);
    frmSettings->gbHotKey.SetCaption(text.EnablingHotKey);
    frmSettings->rgMainKey.SetCaption(text.ControlKey);
    frmSettings->txtRestartApp.SetText(text.RestartApps);
    frmSettings->chkKeepLayoutAltGr.SetText(text.KeepLayoutAltGr);
    std::vector<std::wstring> items;
    for (const ControlKey& key : kControlKeys) items.push_back(tk::Widen(key.Name));
    frmSettings->rgMainKey.SetItems(items);
    frmSettings->ShowHotKeyModifier();

    frmAbout->lblProgramName.SetCaption(texts::kProductName);
    frmAbout->imgLogo.Name = texts::kProductName;
    frmAbout->SetCaption(text.AboutCaption);
    frmAbout->lblProgramVersion.SetCaption(text.ProgramVersion);
    frmAbout->lblCopyright.SetCaption(text.Copyright);
    frmAbout->lblProgramSite.SetCaption(tk::Widen(texts::kSiteAddress));
    frmAbout->lblMadeIn.SetCaption(text.MadeIn);
    frmAbout->lblMadeInWhite.SetCaption(text.MadeIn);
    frmAbout->lblProgramSite.URL = texts::HomePageAddress(texts::kSiteAddress);
    frmAbout->btnOK.SetText(text.Ok);
    frmAbout->lblDanke.SetCaption(text.Thanks);
    tk::SetLinkActionName(text.LinkAction);
    for (tk::Label* credit : {&frmAbout->lblCreditA, static_cast<tk::Label*>(&frmAbout->lblCreditALink),
                              &frmAbout->lblCreditB, static_cast<tk::Label*>(&frmAbout->lblCreditBLink)})
        credit->SetVisible(false);
}

}  // namespace marksmith
