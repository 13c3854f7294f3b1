#include "AboutForm.h"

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

void Place(tk::Label& label, int left, int top, const wchar_t* caption) {
    label.SetBounds(left, top, 0, 0);
    label.SetCaption(caption);
}

}  // namespace

TfrmAbout::TfrmAbout()
    : Form(L"TfrmAbout", tk::kDialogStyle, tk::kDialogExStyle, 354, 243),
      pnlAboutTop(Handle(), 0, 0, 354, 61),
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
      pnlBottom(Handle(), 0, 195, 354, 48),
      lblMadeInWhite(pnlBottom),
      lblMadeIn(pnlBottom),
      btnOK(pnlBottom.Handle(), 269, 13, 75, 25) {
    DialogKeys = true;
    pnlAboutTop.Color = kWhite;
    pnlAboutTop.GrooveSide = tk::BorderSide::Bottom;
    imgLogo.SetBounds(20, 6, 98, 48);
    imgLogo.SetPicture(static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), L"LOGO", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
    lblProgramName.SetFont(FontOf(-19, RGB(0, 128, 255), false, RUSSIAN_CHARSET));
    Place(lblProgramName, 136, 9, L"lblProgramName");
    Place(lblProgramVersion, 139, 33, L"lblProgramVersion");

    Place(lblCopyright, 20, 82, L"lblCopyright");
    LinkLook(lblProgramSite);
    Place(lblProgramSite, 20, 97, L"lblProgramSite");
    Place(lblDanke, 20, 130, L"lblDanke");
    // Never shown; kept for the credits they would give.
    Place(lblCreditA, 20, 146, L"Pictures drawn with the help of");
    LinkLook(lblCreditALink);
    Place(lblCreditALink, 157, 146, L"FreeType");
    lblCreditALink.URL = "https://freetype.org";
    Place(lblCreditB, 20, 162, L"Lettering in");
    LinkLook(lblCreditBLink);
    Place(lblCreditBLink, 130, 162, L"the DejaVu fonts");
    lblCreditBLink.URL = "https://dejavu-fonts.github.io";

    pnlBottom.GrooveSide = tk::BorderSide::Top;
    // The note twice: a white copy one pixel right and down under the grey
    // one gives the grey text a white edge.
    lblMadeInWhite.SetFont(FontOf(-11, kWhite));
    Place(lblMadeInWhite, 21, 19, L"lblMadeInWhite");
    lblMadeIn.SetFont(FontOf(-11, kGray));
    lblMadeIn.Transparent = true;
    Place(lblMadeIn, 20, 18, L"lblMadeIn");
    btnOK.SetText(L"btnOK");
    btnOK.OnClick = [this] { btnOKClick(); };
}

void TfrmAbout::TntFormCreate() {
    lblCreditALink.SetLeft(lblCreditA.Left() + lblCreditA.Width() + 3);
    lblCreditBLink.SetLeft(lblCreditB.Left() + lblCreditB.Width() + 3);
}

void TfrmAbout::btnOKClick() { Close(); }

}  // namespace marksmith
