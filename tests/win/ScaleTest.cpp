// The dialogs and the hint window laid out for the DPI of the system they run
// on (the suite runs at 96; the scale test runs these again in prefixes at
// 120, 144 and 192), and moved to a monitor of another scale: Wine never
// sends WM_DPICHANGED, so the tests send it as Windows would.
#include "crib/CribForm.h"
#include "crib/Entry.h"
#include "tests/win/ProgramTest.h"
#include "tests/win/Recorder.h"
#include "tests/win/TempFolder.h"
#include "toolkit/Application.h"
#include "toolkit/Dpi.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace marksmith {
namespace {

using testing::ProgramTest;

// A control's place in its parent at 96 DPI; a width of 0: sized by its text.
struct Design {
    const char* Name;
    RECT (*Bounds)();
    int Left, Top, Width, Height;
};

RECT ClientRect(HWND window) {
    RECT rect = {};
    GetClientRect(window, &rect);
    return rect;
}

// The places of the controls of both dialogs, as their designs give them.
std::vector<Design> DialogDesigns(bool russian = false) {
    if (russian) {
        // The English design but for a wider group of control keys, and what lies beside it,
        // and a wider layout button.
        std::vector<Design> designs = DialogDesigns();
        for (Design& design : designs) {
            const std::string name = design.Name;
            if (name == "rgMainKey" || name == "gbHotKey") design.Width = 168;
            if (name == "btnEditLayout") design.Width = 150;
            if (name == "txtRestartApp") design = {design.Name, design.Bounds, 184, 12, 168, 141};
            if (name == "chkKeepLayoutAltGr") design = {design.Name, design.Bounds, 184, 170, 172, 34};
        }
        return designs;
    }
    return {
        {"rgMainKey", [] { return frmSettings->rgMainKey.BoundsRect(); }, 8, 8, 150, 145},
        {"txtRestartApp", [] { return frmSettings->txtRestartApp.BoundsRect(); }, 176, 12, 171, 141},
        {"gbHotKey", [] { return frmSettings->gbHotKey.BoundsRect(); }, 8, 159, 150, 56},
        {"lblHotKey", [] { return frmSettings->lblHotKey.BoundsRect(); }, 10, 24, 75, 13},
        {"lblPlusKey", [] { return frmSettings->lblPlusKey.BoundsRect(); }, 90, 24, 0, 0},
        {"editHotKey", [] { return frmSettings->editHotKey.BoundsRect(); }, 104, 20, 25, 21},
        {"chkKeepLayoutAltGr", [] { return frmSettings->chkKeepLayoutAltGr.BoundsRect(); }, 176, 170, 180, 34},
        {"bvlOptions", [] { return frmSettings->bvlOptions.BoundsRect(); }, 8, 226, 348, 3},
        {"options btnOK", [] { return frmSettings->btnOK.BoundsRect(); }, 281, 237, 75, 25},
        {"btnEditLayout", [] { return frmSettings->btnEditLayout.BoundsRect(); }, 8, 237, 100, 25},
        {"pnlAboutTop", [] { return frmAbout->pnlAboutTop.BoundsRect(); }, 0, 0, 354, 61},
        {"imgLogo", [] { return frmAbout->imgLogo.BoundsRect(); }, 20, 6, 0, 0},
        {"lblProgramName", [] { return frmAbout->lblProgramName.BoundsRect(); }, 136, 9, 0, 0},
        {"lblProgramVersion", [] { return frmAbout->lblProgramVersion.BoundsRect(); }, 139, 33, 0, 0},
        {"lblCopyright", [] { return frmAbout->lblCopyright.BoundsRect(); }, 20, 82, 0, 0},
        {"lblProgramSite", [] { return frmAbout->lblProgramSite.BoundsRect(); }, 20, 97, 0, 0},
        {"lblDanke", [] { return frmAbout->lblDanke.BoundsRect(); }, 20, 130, 0, 0},
        {"pnlBottom", [] { return frmAbout->pnlBottom.BoundsRect(); }, 0, 195, 354, 48},
        {"lblMadeInWhite", [] { return frmAbout->lblMadeInWhite.BoundsRect(); }, 21, 19, 0, 0},
        {"lblMadeIn", [] { return frmAbout->lblMadeIn.BoundsRect(); }, 20, 18, 0, 0},
        {"about btnOK", [] { return frmAbout->btnOK.BoundsRect(); }, 269, 13, 75, 25},
    };
}

// Within a pixel of the design scaled to the DPI.
void ExpectScaled(const Design& design, UINT dpi) {
    SCOPED_TRACE(design.Name);
    const RECT bounds = design.Bounds();
    EXPECT_NEAR(bounds.left, tk::Scale(design.Left, dpi), 1);
    EXPECT_NEAR(bounds.top, tk::Scale(design.Top, dpi), 1);
    if (design.Width == 0) return;
    EXPECT_NEAR(bounds.right - bounds.left, tk::Scale(design.Width, dpi), 1);
    EXPECT_NEAR(bounds.bottom - bounds.top, tk::Scale(design.Height, dpi), 1);
}

void ExpectClientSize(const tk::Form& form, int width, int height, UINT dpi) {
    const RECT client = ClientRect(form.Handle());
    EXPECT_NEAR(client.right, tk::Scale(width, dpi), 1);
    EXPECT_NEAR(client.bottom, tk::Scale(height, dpi), 1);
}

SIZE Extent(const tk::Font& font, UINT dpi, const std::wstring& text) {
    HDC dc = GetDC(nullptr);
    tk::UniqueGdiObject made = font.Create(dpi);
    HGDIOBJ old = SelectObject(dc, made.Get());
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    size.cy = metrics.tmHeight;
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return size;
}

// The height a text needs when it wraps within a width.
int WrappedHeight(const tk::Font& font, UINT dpi, const std::wstring& text, int width) {
    HDC dc = GetDC(nullptr);
    tk::UniqueGdiObject made = font.Create(dpi);
    HGDIOBJ old = SelectObject(dc, made.Get());
    RECT rect = {0, 0, width, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return rect.bottom;
}

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

// Every text the user sees fits the control that shows it, in the font it is
// drawn with, at the dialog's DPI: nothing is cut.
void ExpectEveryTextFits(UINT dpi) {
    for (tk::Label* label : std::initializer_list<tk::Label*>{
             &frmSettings->lblPlusKey, &frmAbout->lblProgramName,
             &frmAbout->lblProgramVersion, &frmAbout->lblCopyright, &frmAbout->lblProgramSite, &frmAbout->lblDanke,
             &frmAbout->lblMadeIn, &frmAbout->lblMadeInWhite}) {
        SCOPED_TRACE(::testing::PrintToString(label->Caption()));
        const SIZE text = Extent(label->GetFont(), dpi, label->Caption());
        EXPECT_LE(text.cx, label->Width());
        EXPECT_LE(text.cy, label->Height());
        const RECT parent = ClientRect(label->Parent().ContainerHandle());
        EXPECT_LE(label->BoundsRect().right, parent.right) << "beyond its parent's edge";
        EXPECT_LE(label->BoundsRect().bottom, parent.bottom) << "beyond its parent's edge";
    }
    // Buttons: the text and the frame's margins on both sides.
    for (tk::Button* button : {&frmSettings->btnOK, &frmSettings->btnEditLayout, &frmAbout->btnOK}) {
        const SIZE text = Extent(button->GetFont(), dpi, button->Text());
        EXPECT_LE(text.cx + tk::Scale(8, dpi), Width(button->BoundsRect()));
        EXPECT_LE(text.cy + tk::Scale(4, dpi), Height(button->BoundsRect()));
    }
    // Radio items: the text after the round box.
    for (int index = 0; index < 5; ++index) {
        HWND item = frmSettings->rgMainKey.ItemHandle(index);
        const std::wstring caption = frmSettings->rgMainKey.Items()[static_cast<size_t>(index)];
        SCOPED_TRACE(::testing::PrintToString(caption));
        const SIZE text = Extent(frmSettings->rgMainKey.GetFont(), dpi, caption);
        const RECT client = ClientRect(item);
        EXPECT_LE(text.cx + tk::SystemMetric(SM_CXMENUCHECK, dpi) + tk::Scale(4, dpi), client.right);
        EXPECT_LE(text.cy, client.bottom);
    }
    for (tk::GroupBox* group : {static_cast<tk::GroupBox*>(&frmSettings->rgMainKey), &frmSettings->gbHotKey}) {
        const SIZE text = Extent(group->GetFont(), dpi, group->Caption());
        EXPECT_LE(tk::Scale(8, dpi) + text.cx, Width(group->BoundsRect())) << "a group's caption";
    }
    // The letter box's label, on one line.
    const SIZE label = Extent(frmSettings->lblHotKey.GetFont(), dpi, frmSettings->lblHotKey.Text());
    EXPECT_LE(label.cx, ClientRect(frmSettings->lblHotKey.Handle()).right) << "the letter box's label";
    EXPECT_LE(label.cy, ClientRect(frmSettings->lblHotKey.Handle()).bottom) << "the letter box's label";
    const SIZE letter = Extent(frmSettings->editHotKey.GetFont(), dpi, frmSettings->editHotKey.Text());
    EXPECT_LE(letter.cx, ClientRect(frmSettings->editHotKey.Handle()).right) << "the letter box";
    const RECT restart = frmSettings->txtRestartApp.BoundsRect();
    EXPECT_LE(WrappedHeight(frmSettings->txtRestartApp.GetFont(), dpi, frmSettings->txtRestartApp.Text(),
                            Width(restart)),
              Height(restart))
        << "the note on restarting";
    // The check box's text wraps beside its box, within the control and the dialog.
    const RECT keep = frmSettings->chkKeepLayoutAltGr.BoundsRect();
    const int textRoom = Width(keep) - tk::SystemMetric(SM_CXMENUCHECK, dpi) - tk::Scale(4, dpi);
    EXPECT_LE(WrappedHeight(frmSettings->chkKeepLayoutAltGr.GetFont(), dpi, frmSettings->chkKeepLayoutAltGr.Text(),
                            textRoom),
              Height(keep))
        << "the check box for the layout's AltGr characters";
    EXPECT_LE(keep.right, ClientRect(frmSettings->Handle()).right);
    const RECT group = frmSettings->gbHotKey.BoundsRect();
    EXPECT_GE(keep.left, group.right) << "beside the hot-key group, not over it";
    EXPECT_LE(keep.bottom, frmSettings->bvlOptions.BoundsRect().top) << "above the line";
}

HFONT FontOf(HWND window) { return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)); }

int FontHeight(HFONT font) {
    LOGFONTW info = {};
    GetObjectW(font, sizeof info, &info);
    return info.lfHeight;
}

// What Windows sends a window moved to a monitor of another scale: the new
// DPI and a rectangle for it.
void MoveToScale(tk::Form& form, int clientWidth, int clientHeight, UINT dpi) {
    RECT window = {};
    GetWindowRect(form.Handle(), &window);
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(form.Handle(), GWL_EXSTYLE));
    RECT frame = tk::WindowRectForClient({0, 0, tk::Scale(clientWidth, dpi), tk::Scale(clientHeight, dpi)}, style,
                                         exStyle, dpi);
    OffsetRect(&frame, window.left - frame.left, window.top - frame.top);
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&frame));
}

// The other DPI a test moves to: 192, or 96 when the system's is 192.
UINT OtherDpi() { return tk::SystemDpi() == 192 ? 96 : 192; }

using ScaleTest = ProgramTest;

TEST_F(ScaleTest, DialogsAreLaidOutForTheSystemsDpiAndEveryTextFits) {
    Start();
    const UINT dpi = tk::SystemDpi();
    EXPECT_EQ(frmSettings->Dpi(), dpi);
    EXPECT_EQ(frmAbout->Dpi(), dpi);
    ExpectClientSize(*frmSettings, 364, 270, dpi);
    ExpectClientSize(*frmAbout, 354, 243, dpi);
    for (const Design& design : DialogDesigns()) ExpectScaled(design, dpi);
    EXPECT_EQ(FontHeight(FontOf(frmSettings->btnOK.Handle())), tk::Scale(-11, dpi));
    ExpectEveryTextFits(dpi);
}

// The longer Russian texts fit the same designs at the system's scale and
// once moved to another.
TEST_F(ScaleTest, RussianTextsFitAtTheSystemsDpiAndAtAnother) {
    WriteSettings("[Options]\r\nLanguage=ru\r\n");
    Start();
    ASSERT_EQ(frmSettings->btnOK.Text(), L"\u041E\u041A") << "the Russian texts in place";
    for (const Design& design : DialogDesigns(true)) ExpectScaled(design, tk::SystemDpi());
    ExpectEveryTextFits(tk::SystemDpi());
    MoveToScale(*frmSettings, 364, 270, OtherDpi());
    MoveToScale(*frmAbout, 354, 243, OtherDpi());
    for (const Design& design : DialogDesigns(true)) ExpectScaled(design, OtherDpi());
    ExpectEveryTextFits(OtherDpi());
}

// Where Windows keeps Win+Z, the letter box's label names Ctrl+Win, which
// fits its place at both scales too.
TEST_F(ScaleTest, TheCtrlWinLabelFitsAtTheSystemsDpiAndAtAnother) {
    ASSERT_TRUE(RegisterHotKey(nullptr, 0x5A5A, MOD_WIN, 'Z'));
    Start();
    UnregisterHotKey(nullptr, 0x5A5A);
    ASSERT_EQ(frmSettings->lblHotKey.Text(), L"Ctrl+Win");
    ExpectEveryTextFits(tk::SystemDpi());
    MoveToScale(*frmSettings, 364, 270, OtherDpi());
    MoveToScale(*frmAbout, 354, 243, OtherDpi());  // the check reads both dialogs
    ExpectEveryTextFits(OtherDpi());
}

TEST_F(ScaleTest, DialogsMovedToAMonitorOfAnotherScaleAreLaidOutAgainAndDropTheirOldFonts) {
    Start();
    const UINT system = tk::SystemDpi(), other = OtherDpi();
    struct Dialog {
        tk::Form* Form;
        int Width, Height;
    };
    for (const Dialog& dialog : {Dialog{frmSettings, 364, 270}, Dialog{frmAbout, 354, 243}}) {
        SCOPED_TRACE(dialog.Width);
        dialog.Form->Show();
        UpdateWindow(dialog.Form->Handle());
        for (UINT dpi : {other, system}) {
            SCOPED_TRACE(dpi);
            // The fonts in use now: the windowed controls' and those the labels were painted with.
            std::vector<HGDIOBJ> before = {FontOf(frmSettings->btnOK.Handle()), FontOf(frmAbout->btnOK.Handle()),
                                           FontOf(frmSettings->editHotKey.Handle()),
                                           FontOf(frmSettings->rgMainKey.ItemHandle(0)),
                                           frmAbout->lblCopyright.GetFont().Made()};
            const HGDIOBJ logo = frmAbout->imgLogo.Picture();
            MoveToScale(*dialog.Form, dialog.Width, dialog.Height, dpi);
            UpdateWindow(dialog.Form->Handle());
            testing::PumpMessages();
            EXPECT_EQ(dialog.Form->Dpi(), dpi);
            ExpectClientSize(*dialog.Form, dialog.Width, dialog.Height, dpi);
            EXPECT_EQ(FontHeight(FontOf(dialog.Form == frmSettings ? frmSettings->btnOK.Handle()
                                                                   : frmAbout->btnOK.Handle())),
                      tk::Scale(-11, dpi));
            if (dialog.Form == frmAbout) {
                EXPECT_NE(frmAbout->imgLogo.Picture(), nullptr);
                if (frmAbout->imgLogo.Picture() != logo) {
                    EXPECT_EQ(GetObjectType(logo), 0u) << "the old logo";
                }
            }
            // Every font replaced is gone; a font still in use is not.
            for (HGDIOBJ font : before) {
                if (!font) continue;
                const bool inUse = font == FontOf(frmSettings->btnOK.Handle()) ||
                                   font == FontOf(frmAbout->btnOK.Handle()) ||
                                   font == FontOf(frmSettings->editHotKey.Handle()) ||
                                   font == FontOf(frmSettings->rgMainKey.ItemHandle(0)) ||
                                   font == frmAbout->lblCopyright.GetFont().Made();
                EXPECT_EQ(GetObjectType(font) != 0, inUse) << font;
            }
        }
        dialog.Form->Hide();
    }
    // Moved to the other scale, every control of both dialogs is where the
    // design puts it for that scale.
    MoveToScale(*frmSettings, 364, 270, other);
    MoveToScale(*frmAbout, 354, 243, other);
    for (const Design& design : DialogDesigns()) ExpectScaled(design, other);
    ExpectEveryTextFits(other);
}

// A per-monitor window's frame is drawn for the monitor it is on. A dialog
// laid out for the monitor it is about to open on is measured there with the
// frame of the monitor it is still on; once moved, its frame grows or shrinks
// while its size stays, and Windows' WM_DPICHANGED brings the scale the form
// has already. Wine has one monitor and one scale, so the changed frame is
// made here by changing the window's size by what a frame would take.
TEST_F(ScaleTest, AFrameChangedByTheMoveLeavesTheDesignsClientArea) {
    Start();
    struct Dialog {
        tk::Form* Form;
        int Width, Height;
    };
    struct Path {
        const char* Name;
        void (*Take)(tk::Form& form);
    };
    const Path paths[] = {
        {"WM_DPICHANGED of the form's own scale",
         [](tk::Form& form) {
             RECT window = {};
             GetWindowRect(form.Handle(), &window);
             SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(form.Dpi(), form.Dpi()),
                          reinterpret_cast<LPARAM>(&window));
         }},
        {"a showing", [](tk::Form& form) { form.Show(); }},
    };
    for (const Dialog& dialog : {Dialog{frmSettings, 364, 270}, Dialog{frmAbout, 354, 243}}) {
        SCOPED_TRACE(dialog.Width);
        for (const Path& path : paths) {
            SCOPED_TRACE(path.Name);
            RECT window = {};
            GetWindowRect(dialog.Form->Handle(), &window);
            // A caption and borders 11 and 7 pixels thicker than those it was measured with.
            SetWindowPos(dialog.Form->Handle(), nullptr, 0, 0, Width(window) - 7, Height(window) - 11,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
            path.Take(*dialog.Form);
            ExpectClientSize(*dialog.Form, dialog.Width, dialog.Height, dialog.Form->Dpi());
            if (dialog.Form->Visible()) {
                // In the middle of the work area at the size it has now.
                RECT area = {};
                GetWindowRect(dialog.Form->Handle(), &window);
                SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
                EXPECT_NEAR(window.left - area.left, area.right - window.right, 1);
                EXPECT_NEAR(window.top - area.top, area.bottom - window.bottom, 1);
            }
            dialog.Form->Hide();
        }
    }
}

class CribScaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        tk::Application::Instance().SetTitle(L"Marksmith");
        crib::KbdOneInstMsg = RegisterWindowMessageW(L"CM_KBDONEINST");
        form_.emplace();
        form_->FormCreate();
        form_->ShowInactive();
    }
    void TearDown() override { form_.reset(); }

    RECT WindowRect() const {
        RECT rect = {};
        GetWindowRect(form_->Handle(), &rect);
        return rect;
    }

    testing::TempFolder appData_;
    testing::ScopedEnv appDataEnv_{L"APPDATA", appData_.Bare()};
    std::optional<crib::TfrmCrib> form_;
};

TEST_F(CribScaleTest, TheHintIsDrawnForTheSystemsDpiAndAgainOnAMonitorOfAnotherScale) {
    const UINT system = tk::SystemDpi();
    for (UINT dpi : {system, OtherDpi(), system}) {
        SCOPED_TRACE(dpi);
        const HGDIOBJ picture = form_->imgCrib.Picture();
        if (dpi != form_->Dpi()) MoveToScale(*form_, 593, 208, dpi);
        const RECT window = WindowRect();
        EXPECT_EQ(Width(window), tk::Scale(593, dpi));
        EXPECT_EQ(Height(window), tk::Scale(208, dpi));
        BITMAP info = {};
        ASSERT_TRUE(GetObjectW(form_->imgCrib.Picture(), sizeof info, &info));
        EXPECT_EQ(info.bmWidth, tk::Scale(593, dpi)) << "a picture drawn for the DPI, as wide as the window";
        EXPECT_EQ(info.bmHeight, tk::Scale(208, dpi));
        if (form_->imgCrib.Picture() != picture) {
            EXPECT_EQ(GetObjectType(picture), 0u) << "the old picture";
        }
        const RECT close = form_->btnClose.BoundsRect();
        EXPECT_EQ(close.left, tk::Scale(573, dpi));
        EXPECT_EQ(close.top, tk::Scale(4, dpi));
        EXPECT_EQ(Width(close), tk::Scale(16, dpi));
        EXPECT_EQ(Height(close), tk::Scale(16, dpi));
    }
}

}  // namespace
}  // namespace marksmith
