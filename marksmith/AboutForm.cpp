#include "AboutForm.h"

namespace marksmith {

TfrmAbout* frmAbout = nullptr;

TfrmAbout::TfrmAbout() {
    CreateForm(L"TfrmAbout", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, WS_EX_DLGMODALFRAME, 354, 243);
}

void TfrmAbout::TntFormCreate() {}

void TfrmAbout::btnOKClick() { Close(); }

}  // namespace marksmith
