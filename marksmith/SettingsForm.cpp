#include "SettingsForm.h"

namespace marksmith {

TfrmSettings* frmSettings = nullptr;

TfrmSettings::TfrmSettings() {
    CreateForm(L"TfrmSettings", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_DLGMODALFRAME, 364, 270);
}

void TfrmSettings::btnOKClick() { Close(); }

}  // namespace marksmith
