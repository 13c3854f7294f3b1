// The About dialog: logo, name, version, copyright, the site link, thanks and
// an origin note. Created hidden at start, shown modally by the About command.
#pragma once

#include "controls/RealLabel.h"
#include "toolkit/Controls.h"
#include "toolkit/Form.h"

namespace marksmith {

class TfrmAbout : public tk::Form {
public:
    TfrmAbout();

    void TntFormCreate();
    void btnOKClick();

    tk::Panel pnlAboutTop;
    tk::Image imgLogo;
    tk::Label lblProgramName;
    tk::Label lblProgramVersion;
    tk::Label lblCopyright;
    TRealLabel lblProgramSite;
    tk::Label lblDanke;
    tk::Label lblCreditA;
    TRealLabel lblCreditALink;
    tk::Label lblCreditB;
    TRealLabel lblCreditBLink;
    tk::Panel pnlBottom;
    tk::Label lblMadeInWhite;
    tk::Label lblMadeIn;
    tk::Button btnOK;

protected:
    void Layout() override;

private:
    void PlaceCreditLinks();

    UINT logoDpi_ = 0;  // the DPI the logo was chosen for
    bool creditLinksPlaced_ = false;
};

extern TfrmAbout* frmAbout;

}  // namespace marksmith
