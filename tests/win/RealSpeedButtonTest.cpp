// The image button: its looks as the parent hands it the mouse, what each look
// paints, the pictures it copies, the hover extras of the plain style, and
// the modal result before the drop-down menu.
#include "controls/RealSpeedButton.h"
#include "tests/win/Pixels.h"
#include "toolkit/Application.h"
#include "toolkit/Form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marksmith {
namespace {

using testing::Canvas;
using testing::SolidBitmap;

class TestForm : public tk::Form {
public:
    TestForm() { CreateForm(L"RealSpeedButtonTestForm", WS_POPUP, WS_EX_TOOLWINDOW, 200, 100); }
    using tk::Container::PaintContent;
};

constexpr COLORREF kBackground = RGB(10, 20, 30), kNormal = RGB(200, 0, 0), kDown = RGB(0, 200, 0),
                   kActive = RGB(0, 0, 200), kDisable = RGB(90, 90, 90);

// A bsCool button at 20,20 of 25 x 25 whose pictures are 20 x 20, so the
// background shows at its bottom right corner.
class CoolButtonTest : public ::testing::Test {
protected:
    CoolButtonTest() {
        // Far from the form, so no real pointer move comes between ours.
        SetCursorPos(1270, 1010);
        form_.Color = kBackground;
        button_.SetBounds(20, 20, 25, 25);
        button_.SetStyle(bsCool);
        button_.OnClick = [this] { log_.push_back("click"); };
        button_.OnMouseEnter = [this] { log_.push_back("enter"); };
        button_.OnMouseLeave = [this] { log_.push_back("leave"); };
    }
    void SetPicture(void (TRealSpeedButton::*setter)(HBITMAP), COLORREF color) {
        HBITMAP picture = SolidBitmap(20, 20, color);
        (button_.*setter)(picture);
        DeleteObject(picture);  // the button holds its own copy
    }
    void SetAllPictures() {
        SetPicture(&TRealSpeedButton::SetBmpNormal, kNormal);
        SetPicture(&TRealSpeedButton::SetBmpDown, kDown);
        SetPicture(&TRealSpeedButton::SetBmpActive, kActive);
        SetPicture(&TRealSpeedButton::SetBmpDisable, kDisable);
    }
    void Send(UINT message, int x, int y, WPARAM keys = 0) {
        SendMessageW(form_.Handle(), message, keys, MAKELPARAM(x, y));
    }
    // The colours at the button's top left and bottom right corners.
    std::pair<COLORREF, COLORREF> Painted() {
        Canvas canvas(200, 100);
        form_.PaintContent(canvas.Dc(), canvas.Rect());
        return {canvas.Pixel(20, 20), canvas.Pixel(44, 44)};
    }

    TestForm form_;
    TRealSpeedButton button_{form_};
    std::vector<std::string> log_;
};

char LookLetter(TCoolState state) { return "NDAX"[static_cast<int>(state)]; }

struct Step {
    UINT Message;
    int X, Y;
    WPARAM Keys;
};
constexpr int kIn = 30, kOut = 100;

TEST_F(CoolButtonTest, LooksAndClicksFollowTheMouse) {
    struct Case {
        const char* Name;
        bool Enabled;
        std::vector<Step> Steps;
        const char* Looks;  // after each step: Normal, Down, Active, disabled (X)
        std::vector<std::string> Events;
    };
    const Case cases[] = {
        {"an ordinary click, the pointer moving a little while pressed",
         true,
         {{WM_MOUSEMOVE, kIn, kIn, 0}, {WM_LBUTTONDOWN, kIn, kIn, MK_LBUTTON},
          {WM_MOUSEMOVE, kIn + 2, kIn, MK_LBUTTON}, {WM_LBUTTONUP, kIn + 2, kIn, 0},
          {WM_MOUSEMOVE, kOut, kOut, 0}},
         "ADDAN",
         {"enter", "click", "leave"}},
        {"a press dragged off and released there",
         true,
         {{WM_MOUSEMOVE, kIn, kIn, 0}, {WM_LBUTTONDOWN, kIn, kIn, MK_LBUTTON},
          {WM_MOUSEMOVE, kOut, kOut, MK_LBUTTON}, {WM_LBUTTONUP, kOut, kOut, 0}},
         "ADNN",
         {"enter", "leave"}},
        {"a press dragged off and back: Active, not Down, and the release clicks",
         true,
         {{WM_MOUSEMOVE, kIn, kIn, 0}, {WM_LBUTTONDOWN, kIn, kIn, MK_LBUTTON},
          {WM_MOUSEMOVE, kOut, kOut, MK_LBUTTON}, {WM_MOUSEMOVE, kIn, kIn, MK_LBUTTON},
          {WM_LBUTTONUP, kIn, kIn, 0}},
         "ADNAA",
         {"enter", "leave", "enter", "click"}},
        {"a double click is two presses and two clicks",
         true,
         {{WM_MOUSEMOVE, kIn, kIn, 0}, {WM_LBUTTONDOWN, kIn, kIn, MK_LBUTTON}, {WM_LBUTTONUP, kIn, kIn, 0},
          {WM_LBUTTONDOWN, kIn, kIn, MK_LBUTTON}, {WM_LBUTTONUP, kIn, kIn, 0}},
         "ADADA",
         {"enter", "click", "click"}},
        {"right and middle presses change nothing",
         true,
         {{WM_MOUSEMOVE, kIn, kIn, 0}, {WM_RBUTTONDOWN, kIn, kIn, MK_RBUTTON}, {WM_RBUTTONUP, kIn, kIn, 0},
          {WM_MBUTTONDOWN, kIn, kIn, MK_MBUTTON}, {WM_MBUTTONUP, kIn, kIn, 0}},
         "AAAAA",
         {"enter"}},
        {"a disabled button ignores entry, exit and presses",
         false,
         {{WM_MOUSEMOVE, kIn, kIn, 0}, {WM_LBUTTONDOWN, kIn, kIn, MK_LBUTTON}, {WM_LBUTTONUP, kIn, kIn, 0},
          {WM_MOUSEMOVE, kOut, kOut, 0}},
         "XXXX",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Send(WM_MOUSEMOVE, kOut, kOut);
        button_.SetEnabled(false);
        button_.SetEnabled(c.Enabled);
        log_.clear();
        std::string looks;
        for (const Step& step : c.Steps) {
            Send(step.Message, step.X, step.Y, step.Keys);
            looks += LookLetter(button_.CoolState());
        }
        EXPECT_EQ(looks, c.Looks);
        EXPECT_EQ(log_, c.Events);
    }
}

TEST_F(CoolButtonTest, EachLookPaintsItsPictureOverTheBackground) {
    SetAllPictures();
    EXPECT_EQ(Painted(), std::make_pair(kNormal, kBackground)) << "Normal";
    Send(WM_MOUSEMOVE, kIn, kIn);
    EXPECT_EQ(Painted(), std::make_pair(kActive, kBackground)) << "Active";
    Send(WM_LBUTTONDOWN, kIn, kIn, MK_LBUTTON);
    EXPECT_EQ(Painted(), std::make_pair(kDown, kBackground)) << "Down";
    Send(WM_LBUTTONUP, kIn, kIn);
    button_.SetEnabled(false);
    EXPECT_EQ(Painted(), std::make_pair(kDisable, kBackground)) << "disabled";
}

TEST_F(CoolButtonTest, MissingPicturesShowNormalOrTheBackground) {
    SetPicture(&TRealSpeedButton::SetBmpNormal, kNormal);
    Send(WM_MOUSEMOVE, kIn, kIn);
    EXPECT_EQ(Painted().first, kNormal) << "Active without BmpActive";
    Send(WM_LBUTTONDOWN, kIn, kIn, MK_LBUTTON);
    EXPECT_EQ(Painted().first, kBackground) << "Down without BmpDown";
    Send(WM_LBUTTONUP, kIn, kIn);
    button_.SetEnabled(false);
    EXPECT_EQ(Painted().first, kBackground) << "disabled without BmpDisable";

    // Assigning no picture empties one.
    button_.SetEnabled(true);
    SetPicture(&TRealSpeedButton::SetBmpActive, kActive);
    Send(WM_MOUSEMOVE, kIn + 1, kIn);
    ASSERT_EQ(Painted().first, kActive);
    button_.SetBmpActive(nullptr);
    EXPECT_EQ(Painted().first, kNormal);
}

TEST_F(CoolButtonTest, OnPaintIsRaisedInBothStyles) {
    int paints = 0;
    button_.OnPaint = [&] { ++paints; };
    Painted();
    EXPECT_EQ(paints, 1);
    button_.SetStyle(bsSpeed);
    Painted();
    EXPECT_EQ(paints, 2);
}

TEST_F(CoolButtonTest, AutoSizeTakesTheSizeOfBmpNormal) {
    EXPECT_EQ(TRealSpeedButton(form_).Width(), 25) << "the default size";
    HBITMAP picture = SolidBitmap(16, 16, kNormal);
    button_.SetBmpNormal(picture);
    EXPECT_EQ(button_.Width(), 25);
    EXPECT_EQ(button_.Height(), 25);
    button_.AutoSize = true;
    button_.SetBmpDown(picture);
    EXPECT_EQ(button_.Width(), 25) << "only BmpNormal sizes the button";
    button_.SetBmpNormal(picture);
    EXPECT_EQ(button_.Width(), 16);
    EXPECT_EQ(button_.Height(), 16);
    button_.SetBmpNormal(nullptr);
    EXPECT_EQ(button_.Width(), 16) << "no picture, no new size";
    DeleteObject(picture);
}

TEST_F(CoolButtonTest, ParentColourChangeIsPassedOn) {
    int changes = 0;
    button_.OnParentColorChange = [&] { ++changes; };
    form_.SetColor(RGB(1, 2, 3));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(Painted().second, RGB(1, 2, 3));
}

// Closes whatever menu the thread shows and notes where it was.
std::vector<POINT> g_menusSeen;
void CALLBACK CloseMenu(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (lstrcmpW(name, L"#32768") != 0 || !IsWindowVisible(window)) return TRUE;
            RECT rect = {};
            GetWindowRect(window, &rect);
            g_menusSeen.push_back({rect.left, rect.top});
            EndMenu();
            return FALSE;
        },
        0);
}

class ClickTest : public CoolButtonTest {
protected:
    ClickTest() {
        SetAllPictures();
        chosen_.Caption = L"Chosen";
        chosen_.OnExecute = [this] { log_.push_back("menu item"); };
        menu_.Items = {{L"pmChosen", &chosen_}};
        g_menusSeen.clear();
        timer_ = SetTimer(nullptr, 0, 50, CloseMenu);
    }
    ~ClickTest() override { KillTimer(nullptr, timer_); }
    void PostClick() {
        PostMessageW(form_.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(kIn, kIn));
        PostMessageW(form_.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kIn, kIn));
        PostMessageW(form_.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(kIn, kIn));
    }

    tk::Action chosen_;
    tk::PopupMenu menu_;
    UINT_PTR timer_ = 0;
};

TEST_F(ClickTest, ModalResultEndsTheFormsModalRunAndNoMenuPopsUp) {
    button_.ModalResult = tk::mrOk;
    button_.DropDownMenu = &menu_;
    PostClick();
    EXPECT_EQ(form_.ShowModal(), tk::mrOk);
    EXPECT_EQ(log_, (std::vector<std::string>{"enter", "click"}));
    EXPECT_TRUE(g_menusSeen.empty());
}

TEST_F(ClickTest, DropDownMenuPopsUpBelowTheButtonAndTheButtonGoesIdle) {
    button_.DropDownMenu = &menu_;
    SetWindowPos(form_.Handle(), nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    form_.Show();
    button_.OnClick = [this] {
        log_.push_back("click");
        EXPECT_TRUE(g_menusSeen.empty()) << "OnClick comes first";
    };
    Send(WM_MOUSEMOVE, kIn, kIn);
    Send(WM_LBUTTONDOWN, kIn, kIn, MK_LBUTTON);
    Send(WM_LBUTTONUP, kIn, kIn);
    ASSERT_EQ(g_menusSeen.size(), 1u);
    EXPECT_EQ(g_menusSeen[0].x, 300 + 20);
    EXPECT_EQ(g_menusSeen[0].y, 200 + 20 + 25);
    EXPECT_EQ(log_, (std::vector<std::string>{"enter", "click", "leave"}));
    EXPECT_EQ(button_.CoolState(), TCoolState::Normal);
    EXPECT_FALSE(button_.PointerInside());
    form_.Hide();
}

// The plain style: a flat speed button that swaps in its hover extras.
TEST(SpeedButtonHover, SwapsHintColourGlyphAndFontUnderThePointerAndBack) {
    TestForm form;
    TRealSpeedButton button(form);
    std::vector<std::string> log;
    button.OnMouseEnter = [&] { log.push_back("enter"); };
    button.OnMouseLeave = [&] { log.push_back("leave"); };
    HBITMAP glyph = SolidBitmap(8, 8, kNormal), hot = SolidBitmap(8, 8, kActive);
    button.SetGlyph(glyph);
    button.SetHotGlyph(hot);
    DeleteObject(glyph);
    DeleteObject(hot);
    tk::Font hotFont;
    hotFont.Bold = true;
    hotFont.Color = RGB(0, 0, 255);
    button.SetFontHotTrack(hotFont);
    button.HotTrack = true;
    button.HintColor = RGB(1, 2, 3);
    tk::Application& application = tk::Application::Instance();
    application.HintColor = RGB(7, 8, 9);

    auto glyphColor = [&] {
        Canvas canvas(8, 8);
        HDC source = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(source, button.Glyph());
        BitBlt(canvas.Dc(), 0, 0, 8, 8, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteDC(source);
        return canvas.Pixel(4, 4);
    };
    ASSERT_EQ(glyphColor(), kNormal);

    SendMessageW(form.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(application.HintColor, RGB(1, 2, 3));
    EXPECT_EQ(glyphColor(), kActive);
    EXPECT_EQ(static_cast<const tk::FontAttributes&>(button.GetFont()), hotFont);
    button.MouseEnter();  // told again: the extras stay, the event comes again
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "enter"}));

    SendMessageW(form.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(150, 80));
    EXPECT_EQ(application.HintColor, RGB(7, 8, 9));
    EXPECT_EQ(glyphColor(), kNormal);
    EXPECT_EQ(static_cast<const tk::FontAttributes&>(button.GetFont()), tk::FontAttributes{});
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "enter", "leave"}));

    // Without HotTrack the font stays under the pointer.
    button.HotTrack = false;
    SendMessageW(form.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(static_cast<const tk::FontAttributes&>(button.GetFont()), tk::FontAttributes{});
    EXPECT_EQ(button.CoolState(), TCoolState::Normal) << "the cool look plays no part";
    SendMessageW(form.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(150, 80));
}

}  // namespace
}  // namespace marksmith
