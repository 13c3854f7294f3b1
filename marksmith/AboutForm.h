// The About dialog: created hidden at start, shown modally by the About command.
#pragma once

#include "toolkit/Form.h"

namespace marksmith {

class TfrmAbout : public tk::Form {
public:
    TfrmAbout();

    void TntFormCreate();
    void btnOKClick();
};

extern TfrmAbout* frmAbout;

}  // namespace marksmith
