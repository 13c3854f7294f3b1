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
    frmMain->actActivate.Caption = texts::EnableCaptionAtStart(Settings.HotKeyLetter);
    // A control key outside the five leaves the caption as it was.
    if (auto index = ControlKeyIndex(Settings.MainKey))
        frmMain->actShowKbd.Caption = texts::KeyboardHintCaption(tk::Widen(kControlKeys[*index].Name));
    frmMain->actHomePage.Caption = texts::kHomePage;
    frmMain->actFindUpdates.Caption = texts::kCheckForUpdates;
    frmMain->actHelp.Caption = texts::kHelp;

    frmSettings->SetCaption(texts::kOptionsCaption);

    frmAbout->SetCaption(texts::kAboutCaption);
}

}  // namespace marksmith
