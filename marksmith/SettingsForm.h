// The options dialog: modeless, created hidden at start, shown and hidden by
// the Options command; closing it hides it.
#pragma once

#include "toolkit/Form.h"

namespace marksmith {

class TfrmSettings : public tk::Form {
public:
    TfrmSettings();

    void btnOKClick();
};

extern TfrmSettings* frmSettings;

}  // namespace marksmith
