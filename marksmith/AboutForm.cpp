#include "AboutForm.h"

#include "AboutLogo.h"

namespace marksmith {

TfrmAbout* frmAbout = nullptr;

namespace {

constexpr COLORREF kNavy = RGB(0, 0, 128), kBlue = RGB(0, 0, 255), kGray = RGB(128, 128, 128);
constexpr COLORREF kWhite = RGB(255, 255, 255);

tk::Font FontOf(int height, COLORREF color, bool underline = false, BYTE charset = DEFAULT_CHARSET) {
    tk::Font font;
    font.Height = height;
    font.Color = color;
    font.Underline = underline;
    font.Charset = charset;
    return font;
}

// The look of every link on the dialog: navy and underlined, blue under the pointer.
void LinkLook(TRealLabel& link) {
    link.Cursor = LoadCursorW(nullptr, IDC_HAND);
    link.SetFont(FontOf(-11, kNavy, true));
    link.HotTrack = true;
    link.SetFontHotTrack(FontOf(-11, kBlue, true));
}

}  // namespace

// Places and sizes are 96-DPI figures; Layout scales them.
TfrmAbout::TfrmAbout()
    : Form(L"TfrmAbout", tk::kDialogStyle, tk::kDialogExStyle, 354, 243),
      pnlAboutTop(Handle(), 0, 0, 0, 0),
      imgLogo(pnlAboutTop),
      lblProgramName(pnlAboutTop),
      lblProgramVersion(pnlAboutTop),
      lblCopyright(*this),
      lblProgramSite(*this),
      lblDanke(*this),
      lblCreditA(*this),
      lblCreditALink(*this),
      lblCreditB(*this),
      lblCreditBLink(*this),
      pnlBottom(Handle(), 0, 0, 0, 0),
      lblMadeInWhite(pnlBottom),
      lblMadeIn(pnlBottom),
      btnOK(pnlBottom.Handle(), 0, 0, 0, 0) {
    DialogKeys = true;
    CenterOnShow = true;
    pnlAboutTop.Color = kWhite;
    pnlAboutTop.GrooveSide = tk::BorderSide::Bottom;
    lblProgramName.SetFont(FontOf(-19, RGB(0, 128, 255), false, RUSSIAN_CHARSET));
    lblProgramName.SetCaption(L"lblProgramName");
    lblProgramVersion.SetCaption(L"lblProgramVersion");

    lblCopyright.SetCaption(L"lblCopyright");
    LinkLook(lblProgramSite);
    lblProgramSite.SetCaption(L"lblProgramSite");
    lblDanke.SetCaption(L"lblDanke");
    // Never shown; kept for the credits they would give.
    lblCreditA.SetCaption(L"Pictures drawn with the help of");
    LinkLook(lblCreditALink);
    lblCreditALink.SetCaption(L"FreeType");
    lblCreditALink.URL = "https://freetype.org";
    lblCreditB.SetCaption(L"Lettering in");
    LinkLook(lblCreditBLink);
    lblCreditBLink.SetCaption(L"the DejaVu fonts");
    lblCreditBLink.URL = "https://dejavu-fonts.github.io";

    pnlBottom.GrooveSide = tk::BorderSide::Top;
    // The note twice: a white copy one pixel right and down under the grey
    // one gives the grey text a white edge.
    lblMadeInWhite.SetFont(FontOf(-11, kWhite));
    lblMadeInWhite.Decoration = true;  // read once, as the grey copy
    lblMadeInWhite.SetCaption(L"lblMadeInWhite");
    lblMadeIn.SetFont(FontOf(-11, kGray));
    lblMadeIn.Transparent = true;
    lblMadeIn.SetCaption(L"lblMadeIn");
    btnOK.SetText(L"btnOK");
    btnOK.OnClick = [this] { btnOKClick(); };
    // OK has the focus when the dialog opens; Tab reaches the site link.
    FirstFocus = btnOK.Handle();
    Layout();
}

void TfrmAbout::TntFormCreate() {
    PlaceCreditLinks();
    creditLinksPlaced_ = true;
}

// Each link starts 3 pixels (at 96 DPI) after the end of its lead label.
void TfrmAbout::PlaceCreditLinks() {
    lblCreditALink.SetLeft(lblCreditA.Left() + lblCreditA.Width() + Scaled(3));
    lblCreditBLink.SetLeft(lblCreditB.Left() + lblCreditB.Width() + Scaled(3));
}

void TfrmAbout::Layout() {
    pnlAboutTop.SetBounds(0, 0, Scaled(354), Scaled(61));
    if (logoDpi_ != Dpi()) {
        imgLogo.SetPicture(static_cast<HBITMAP>(LoadAboutLogo(static_cast<int>(Dpi())).Release()));
        logoDpi_ = Dpi();
    }
    imgLogo.MoveTo(Scaled(20), Scaled(6));
    lblProgramName.MoveTo(Scaled(136), Scaled(9));
    lblProgramVersion.MoveTo(Scaled(139), Scaled(33));
    lblCopyright.MoveTo(Scaled(20), Scaled(82));
    lblProgramSite.MoveTo(Scaled(20), Scaled(97));
    lblDanke.MoveTo(Scaled(20), Scaled(130));
    lblCreditA.MoveTo(Scaled(20), Scaled(146));
    lblCreditALink.MoveTo(Scaled(157), Scaled(146));
    lblCreditB.MoveTo(Scaled(20), Scaled(162));
    lblCreditBLink.MoveTo(Scaled(130), Scaled(162));
    if (creditLinksPlaced_) PlaceCreditLinks();
    pnlBottom.SetBounds(0, Scaled(195), Scaled(354), Scaled(48));
    lblMadeInWhite.MoveTo(Scaled(21), Scaled(19));
    lblMadeIn.MoveTo(Scaled(20), Scaled(18));
    btnOK.SetBounds(Scaled(269), Scaled(13), Scaled(75), Scaled(25));
}

void TfrmAbout::btnOKClick() { Close(); }

}  // namespace marksmith
