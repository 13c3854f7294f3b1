#include "InterfaceTexts.h"

#include "AboutForm.h"
#include "MainForm.h"
#include "Settings.h"
#include "SettingsForm.h"
#include "core/ControlKeys.h"
#include "core/Texts.h"
#include "toolkit/Strings.h"

namespace marksmith {

void ApplyInterfaceTexts() {
    frmMain->TrayIcon.SetHint(texts::kProductName);
    frmMain->SetCaption(texts::kProductName);
    frmMain->actAbout.Caption = texts::kAbout;
    frmMain->actExit.Caption = texts::kExit;
    frmMain->actSettings.Caption = texts::kOptions;
    frmMain->actActivate.Caption = texts::EnableCaptionAtStart(Settings.HotKeyLetter, frmMain->EnableHotKey.Ctrl);
    // A control key outside the five leaves the caption as it was.
    if (auto index = ControlKeyIndex(Settings.MainKey))
        frmMain->actShowKbd.Caption = texts::KeyboardHintCaption(tk::Widen(kControlKeys[*index].Name));
    frmMain->actHomePage.Caption = texts::kHomePage;
    frmMain->actFindUpdates.Caption = texts::kCheckForUpdates;
    frmMain->actHelp.Caption = texts::kHelp;

    frmSettings->SetCaption(texts::kOptionsCaption);
    frmSettings->btnOK.SetText(texts::kOk);
    frmSettings->btnEditLayout.SetText(texts::kEditLayout);
    frmSettings->gbHotKey.SetCaption(texts::kEnablingHotKey);
    frmSettings->rgMainKey.SetCaption(texts::kControlKey);
    frmSettings->txtRestartApp.SetText(texts::kRestartApps);
    std::vector<std::wstring> items;
    for (const ControlKey& key : kControlKeys) items.push_back(tk::Widen(key.Name));
    frmSettings->rgMainKey.SetItems(items);
    frmSettings->lblHotKey.SetText(texts::kHotKeyModifier);

    frmAbout->lblProgramName.SetCaption(texts::kProductName);
    frmAbout->imgLogo.Name = texts::kProductName;
    frmAbout->SetCaption(texts::kAboutCaption);
    frmAbout->lblProgramVersion.SetCaption(texts::kProgramVersion);
    frmAbout->lblCopyright.SetCaption(texts::kCopyright);
    frmAbout->lblProgramSite.SetCaption(tk::Widen(texts::kSiteAddress));
    frmAbout->lblMadeIn.SetCaption(texts::kMadeIn);
    frmAbout->lblMadeInWhite.SetCaption(texts::kMadeIn);
    frmAbout->lblProgramSite.URL = texts::HomePageAddress(texts::kSiteAddress);
    frmAbout->btnOK.SetText(texts::kOk);
    frmAbout->lblDanke.SetCaption(texts::kThanks);
    for (tk::Label* credit : {&frmAbout->lblCreditA, static_cast<tk::Label*>(&frmAbout->lblCreditALink),
                              &frmAbout->lblCreditB, static_cast<tk::Label*>(&frmAbout->lblCreditBLink)})
        credit->SetVisible(false);
}

}  // namespace marksmith
