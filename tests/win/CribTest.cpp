// The hint window in-process: created and shown as the entry does it, with
// its settings in a temporary APPDATA, driven by the messages Windows sends.
#include "core/LayoutAltGr.h"
#include "core/Texts.h"
#include "crib/CribForm.h"
#include "crib/Entry.h"
#include "crib/KeyboardBitmap.h"
#include "crib/PublishedLayout.h"
#include "marksmith/MainForm.h"
#include "marksmith/Settings.h"
#include "tests/win/OtherProgram.h"
#include "tests/win/OtherRights.h"
#include "tests/win/Pixels.h"
#include "tests/win/Recorder.h"
#include "tests/win/TempFolder.h"
#include "toolkit/Application.h"
#include "toolkit/Strings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace marksmith::crib {
namespace {

using testing::Canvas;
using testing::OtherProgram;
using testing::PumpUntil;
using testing::ReadWholeFile;
using testing::Recorder;
using testing::ScopedEnv;
using testing::TempFolder;
using testing::WriteWholeFile;

// Takes a waiting WM_QUIT off the queue and leaves the other messages there. Having removed it, a
// second call answers false unless the program has asked to quit again, so each check concerns
// what happened since the last one.
bool PeekQuit() {
    MSG message;
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

// Waits, without handling this thread's messages, until the condition holds,
// within a bound.
bool WaitUntil(const std::function<bool()>& condition) {
    // Sleeps in steps of 10 ms for about 5 seconds at most. Messages posted to this thread stay in
    // the queue meanwhile, which the activation test below needs: the posted hand-back must not
    // run before the other program has noticed its loss.
    for (int waited = 0; waited < 5000; waited += 10, Sleep(10))
        if (condition()) return true;
    return false;
}

// Answers -1 for a window that is not layered or has no alpha set, which no real opacity from 0 to
// 255 can be mistaken for.
int Opacity(HWND window) {
    BYTE alpha = 0;
    DWORD flags = 0;
    if (!GetLayeredWindowAttributes(window, nullptr, &alpha, &flags) || !(flags & LWA_ALPHA)) return -1;
    return alpha;
}

RECT WindowRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

// A window's top left corner.
struct Place {
    // The same type as the fields of RECT, so that a corner can be put in braces without a
    // narrowing conversion. The order is X, Y, while the settings file lists Top before Left.
    long X, Y;
    bool operator==(const Place&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Place& place) {
        return out << place.X << "," << place.Y;
    }
};

Place TopLeft(HWND window) {
    const RECT rect = WindowRect(window);
    return {rect.left, rect.top};
}

// The hint window with its painting open to the tests.
class TestCrib : public TfrmCrib {
public:
    using tk::Container::PaintContent;
};

// The folder is declared before the environment variable that points to it. The form comes last,
// so it is destroyed while its settings folder, APPDATA and the recorder window still exist.
class CribTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Far from the window, so no real pointer move comes between ours.
        SetCursorPos(1270, 1010);
        // A registered name gives the same number to every program in the session. It is set
        // before the window exists, so that the window and the broadcast in the closing test mean
        // the same message.
        KbdOneInstMsg = RegisterWindowMessageW(L"CM_KBDONEINST");
        tk::Application::Instance().SetTitle(texts::kProductName);
        recorder_.BringToFront();
        // Stands for the program the user was in when the hint started. Until another program
        // comes to the front, the form takes this window as the one to hand the foreground back
        // to.
        ForegroundAtStart = recorder_.Window();
    }
    void TearDown() override {
        // The form goes before the queue is emptied, so a quit posted during its destruction is
        // removed as well and cannot end the message loop of a later test.
        form_.reset();
        ForegroundAtStart = nullptr;
        while (PeekQuit()) {
        }
    }

    void WriteSettings(const std::string& content) {
        // Fails without harm when the folder is already there, so a test may write its settings
        // more than once.
        CreateDirectoryW((appData_.Path() + L"marksmith").c_str(), nullptr);
        WriteWholeFile(SettingsFile(), content);
    }
    std::string Settings() const { return ReadWholeFile(SettingsFile()); }
    std::wstring SettingsFile() const { return appData_.Path() + L"marksmith\\marksmith.ini"; }

    // As the entry does it: created, then shown without activation.
    void Create() {
        // Replaces an earlier form, if there is one. FormCreate reads the settings file, so a test
        // has to write it before this call.
        form_.emplace();
        form_->FormCreate();
    }
    void Start() {
        Create();
        form_->ShowInactive();
    }
    HWND Window() const { return form_->Handle(); }
    // Window and test share a thread, so the window procedure runs directly and its effects can be
    // checked as soon as the call returns.
    LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        return SendMessageW(Window(), message, wParam, lParam);
    }
    void Mouse(UINT message, int x, int y, WPARAM keys = 0) { Send(message, keys, MAKELPARAM(x, y)); }
    // The distance travels in the high word of wParam as a signed 16-bit value, so -120 is sent as
    // 0xFF88. Unlike the other mouse messages the wheel carries screen coordinates: 400,300 lies
    // inside a window of 593 by 208 at 200,200.
    void Wheel(int delta) {
        Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(400, 300));
    }

    TempFolder appData_;
    ScopedEnv appDataEnv_{L"APPDATA", appData_.Bare()};
    Recorder recorder_{L"Program in use"};
    std::optional<TestCrib> form_;
};

// Checks the defaults used without a settings file. Starting creates the folder only; the file
// with these defaults appears on closing.
TEST_F(CribTest, FirstStartOpensTheTopmostPictureAt200WithoutTakingTheForeground) {
    Start();
    EXPECT_TRUE(testing::IsDirectory(appData_.Path() + L"marksmith"));
    EXPECT_EQ(GetFileAttributesW(SettingsFile().c_str()), INVALID_FILE_ATTRIBUTES)
        << "written before closing";

    const RECT rect = WindowRect(Window());
    EXPECT_EQ(rect.left, 200);
    EXPECT_EQ(rect.top, 200);
    EXPECT_EQ(rect.right - rect.left, 593);
    EXPECT_EQ(rect.bottom - rect.top, 208);
    RECT client = {};
    GetClientRect(Window(), &client);
    EXPECT_EQ(client.right, 593) << "no frame";
    EXPECT_EQ(client.bottom, 208);
    const LONG_PTR style = GetWindowLongPtrW(Window(), GWL_STYLE);
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME));
    const LONG_PTR exStyle = GetWindowLongPtrW(Window(), GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_LAYERED);
    EXPECT_EQ(Opacity(Window()), 255);
    EXPECT_EQ(form_->Caption(), L"Marksmith");

    EXPECT_EQ(form_->imgCrib.Width(), 593);
    EXPECT_EQ(form_->imgCrib.Height(), 208);
    const RECT button = form_->btnClose.BoundsRect();
    // The button sits 4 pixels from the top and right edges of the picture: 593 - 4 - 16 = 573.
    EXPECT_EQ(button.left, 573);
    EXPECT_EQ(button.top, 4);
    EXPECT_EQ(button.right - button.left, 16);
    EXPECT_EQ(button.bottom - button.top, 16);

    EXPECT_TRUE(IsWindowVisible(Window()));
    EXPECT_EQ(GetForegroundWindow(), recorder_.Window());

    // The lParam of a real release of Esc: repeat count 1, scan code 1, and the two top bits set
    // for a key that was down and now goes up.
    Send(WM_KEYUP, VK_ESCAPE, 0xC0010001);
    EXPECT_TRUE(PeekQuit());
    EXPECT_EQ(Settings(), "[Keyboard]\r\nAlphaBlendValue=255\r\nTop=200\r\nLeft=200\r\n");
}

// Each case starts a new window from the same file, tries events that must not close it, changes
// opacity and place, and then closes it in its own way. The saved values must be the same
// whichever way was taken.
TEST_F(CribTest, EveryWayOfClosingSavesThePlaceAndTheOpacity) {
    // Another registered message, sent below with the same parameters as the real one, to show
    // that the window goes by the message number.
    const UINT otherMessage = RegisterWindowMessageW(L"CM_ONEINST");
    struct Case {
        const char* Name;
        std::function<void()> Close;
    };
    const Case cases[] = {
        {"Esc released", [this] { Send(WM_KEYUP, VK_ESCAPE, 0xC0010001); }},
        {"the close button clicked",
         [this] {
             // The button covers 573 to 588 across and 4 to 19 down, so 580,10 is on it. The move
             // comes first, as it would with a real pointer.
             Mouse(WM_MOUSEMOVE, 580, 10);
             Mouse(WM_LBUTTONDOWN, 580, 10, MK_LBUTTON);
             Mouse(WM_LBUTTONUP, 580, 10);
         }},
        {"the close message of a new start", [] { SendMessageW(HWND_BROADCAST, KbdOneInstMsg, 123, 133); }},
        {"WM_CLOSE", [this] { Send(WM_CLOSE); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteSettings("[Keyboard]\r\nAlphaBlendValue=120\r\nTop=10\r\nLeft=20\r\n");
        Start();
        ASSERT_EQ(TopLeft(Window()), (Place{20, 10}));
        ASSERT_EQ(Opacity(Window()), 120);

        // Nothing closes it but the closers.
        Send(WM_KEYUP, 'A', 0xC0010001);
        // Only the release of Esc closes the window. Pressing it must do nothing.
        Send(WM_KEYDOWN, VK_ESCAPE, 1);
        Send(otherMessage, 123, 133);
        Mouse(WM_LBUTTONDOWN, 580, 10, MK_LBUTTON);  // pressed on the button, released off it
        Mouse(WM_MOUSEMOVE, 300, 100, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, 300, 100);
        ASSERT_FALSE(PeekQuit());

        // One notch down takes 12 from the opacity: 120 becomes 108. The drag after it moves the
        // window by 30,50, from 20,10 to 50,60, which is saved as Top=60 and Left=50.
        Wheel(-120);
        Mouse(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
        Mouse(WM_MOUSEMOVE, 130, 150, MK_LBUTTON);
        // The window has followed the pointer, so the pointer is over the grabbed point again and
        // the release, at 100,100, adds no further movement.
        Mouse(WM_LBUTTONUP, 100, 100);
        EXPECT_EQ(Settings(), "[Keyboard]\r\nAlphaBlendValue=120\r\nTop=10\r\nLeft=20\r\n")
            << "saved before closing";
        c.Close();
        EXPECT_TRUE(PeekQuit());
        EXPECT_EQ(Settings(), "[Keyboard]\r\nAlphaBlendValue=108\r\nTop=60\r\nLeft=50\r\n");
        form_.reset();
    }
}

TEST_F(CribTest, TheEndOfTheSessionSavesThePlaceAndTheOpacityAndEndsTheProgram) {
    // The Restart Manager (an installer) does not end the process: it must end by itself.
    for (LPARAM reason : {LPARAM{0}, LPARAM{ENDSESSION_CLOSEAPP}}) {
        SCOPED_TRACE(reason);
        WriteSettings("[Keyboard]\r\nAlphaBlendValue=120\r\nTop=10\r\nLeft=20\r\n");
        Start();
        Wheel(-120);
        // The question alone must be answered with TRUE and change nothing. Saving and quitting
        // wait for WM_ENDSESSION with TRUE in wParam, since another program may still refuse the
        // end of the session.
        EXPECT_EQ(SendMessageW(Window(), WM_QUERYENDSESSION, 0, reason), TRUE);
        SendMessageW(Window(), WM_ENDSESSION, FALSE, reason);  // cancelled
        EXPECT_EQ(Settings(), "[Keyboard]\r\nAlphaBlendValue=120\r\nTop=10\r\nLeft=20\r\n") << "not asked yet";
        EXPECT_FALSE(PeekQuit());
        SendMessageW(Window(), WM_ENDSESSION, TRUE, reason);
        EXPECT_EQ(Settings(), "[Keyboard]\r\nAlphaBlendValue=108\r\nTop=10\r\nLeft=20\r\n");
        EXPECT_TRUE(PeekQuit());
        form_.reset();
    }
}

TEST_F(CribTest, WheelFadesWithinTheStoredMinimumAnd255) {
    WriteSettings("[Keyboard]\r\nMinAlphaValue=100\r\n");
    Start();
    std::vector<int> seen;
    for (int notch = 0; notch < 15; ++notch) {
        Wheel(-120);
        seen.push_back(Opacity(Window()));
    }
    std::vector<int> expected;
    // Twelve notches go from 243 to 111. The next would give 99, below the stored minimum, so the
    // opacity stops at 100 and the remaining three notches leave it there.
    for (int value = 243; value > 100; value -= 12) expected.push_back(value);
    while (expected.size() < 15) expected.push_back(100);
    EXPECT_EQ(seen, expected);

    // Ten units of wheel travel count as one step of opacity, so 4 units are 0.4 of a step and
    // round to nothing.
    Wheel(4);
    Wheel(-4);
    EXPECT_EQ(Opacity(Window()), 100) << "turns too small to count";
    // 12.5 steps round to the even 12, giving 112. The 135 units below are 13.5 steps and round to
    // 14, giving 126.
    Wheel(125);
    EXPECT_EQ(Opacity(Window()), 112) << "half a step rounds to even";
    Wheel(135);
    EXPECT_EQ(Opacity(Window()), 126);
    // Twelve notches would reach 126 + 144 = 270. The value must stop at 255 and not wrap around
    // in its byte.
    for (int notch = 0; notch < 12; ++notch) Wheel(120);
    EXPECT_EQ(Opacity(Window()), 255);
    EXPECT_EQ(MinAlphaValue, 100);
    Send(WM_CLOSE);
    // A key already in the file keeps its line and its place. The ones the file lacked are added
    // after it.
    EXPECT_EQ(Settings(),
              "[Keyboard]\r\nMinAlphaValue=100\r\nAlphaBlendValue=255\r\nTop=200\r\nLeft=200\r\n");
}

// Uses real input and not a sent message, because what counts here is where the system delivers
// the wheel when the pointer is over the hint and the focus is in the recorder.
TEST_F(CribTest, WheelTurnsOverTheWindowCountWhileAnotherProgramHasTheFocus) {
    Start();
    ASSERT_EQ(GetForegroundWindow(), recorder_.Window());
    SetCursorPos(400, 300);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = MOUSEEVENTF_WHEEL;
    // The field is unsigned, so a turn towards the user goes in as the 32-bit pattern of -120.
    input.mi.mouseData = static_cast<DWORD>(-120);
    SendInput(1, &input, sizeof input);
    // The input arrives through the message queue some time after SendInput returns, hence the
    // pumping until one notch has taken 255 to 243.
    EXPECT_TRUE(PumpUntil([&] { return Opacity(Window()) == 243; })) << Opacity(Window());

    // Elsewhere the wheel is not ours.
    SetCursorPos(100, 50);
    SendInput(1, &input, sizeof input);
    // Pumped on both sides of the recorder's Drain, so that a turn still on its way could reach
    // the hint before its opacity is compared.
    testing::PumpMessages();
    recorder_.Drain();
    testing::PumpMessages();
    EXPECT_EQ(Opacity(Window()), 243);
}

TEST_F(CribTest, DraggingThePictureMovesTheWindow) {
    // Not a message: another window of ours takes the capture at this step.
    constexpr UINT kTakeCapture = WM_APP + 77;
    struct Step {
        UINT Message;
        int X, Y;
        WPARAM Keys;
    };
    // In the first case the grab is at 100,100. The move to 130,90 shifts the window by 30,-10 to
    // 230,190, the one to 105,100 by 5,0 to 235,190, and the release at 101,102 by 1,2 to 236,192.
    // The release therefore moves the window too, and each shift is measured from the grabbed
    // point.
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
        Place Expected;
    };
    // The window starts at 200,200. Client coordinates: after each move the
    // pointer's point stays where it was grabbed, as it does on a screen.
    const Case cases[] = {
        {"a left drag",
         {{WM_LBUTTONDOWN, 100, 100, MK_LBUTTON},
          {WM_MOUSEMOVE, 130, 90, MK_LBUTTON},
          {WM_MOUSEMOVE, 105, 100, MK_LBUTTON},
          {WM_LBUTTONUP, 101, 102, 0}},
         {236, 192}},
        {"a right press does nothing",
         {{WM_RBUTTONDOWN, 100, 100, MK_RBUTTON},
          {WM_MOUSEMOVE, 130, 90, MK_RBUTTON},
          {WM_RBUTTONUP, 130, 90, 0}},
         {200, 200}},
        {"a left drag ends at the release of the right button",
         {{WM_LBUTTONDOWN, 100, 100, MK_LBUTTON},
          {WM_RBUTTONDOWN, 100, 100, MK_LBUTTON | MK_RBUTTON},
          {WM_RBUTTONUP, 120, 100, MK_LBUTTON},
          {WM_MOUSEMOVE, 150, 100, MK_LBUTTON},
          {WM_LBUTTONUP, 150, 100, 0}},
         {220, 200}},
        {"a press on the close button drags nothing",
         {{WM_MOUSEMOVE, 580, 10, 0},
          {WM_LBUTTONDOWN, 580, 10, MK_LBUTTON},
          {WM_MOUSEMOVE, 500, 100, MK_LBUTTON},
          {WM_LBUTTONUP, 500, 100, 0}},
         {200, 200}},
        // Another window, or the secure desktop, takes the mouse: the release never comes.
        {"a drag ends when the capture is taken away",
         {{WM_LBUTTONDOWN, 100, 100, MK_LBUTTON},
          {WM_MOUSEMOVE, 130, 90, MK_LBUTTON},
          {kTakeCapture, 0, 0, 0},
          {WM_MOUSEMOVE, 150, 100, MK_LBUTTON},
          {WM_LBUTTONUP, 150, 100, 0}},
         {230, 190}},
        {"a drag ends at a move without the left button",
         {{WM_LBUTTONDOWN, 100, 100, MK_LBUTTON},
          {WM_MOUSEMOVE, 110, 100, MK_LBUTTON},
          {WM_MOUSEMOVE, 150, 100, 0},
          {WM_MOUSEMOVE, 170, 100, MK_LBUTTON},
          {WM_LBUTTONUP, 170, 100, 0}},
         {210, 200}},
    };
    // A window of this same thread, because SetCapture works on windows of the calling thread.
    // Taking the capture makes Windows tell the form that it has lost it.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts at 200,200 again: there is no settings file, and destroying the form
        // without closing it does not write one.
        Start();
        for (const Step& step : c.Steps) {
            if (step.Message == kTakeCapture)
                SetCapture(other);
            else
                Mouse(step.Message, step.X, step.Y, step.Keys);
        }
        // Gives back the capture the test took itself, so the check for no capture below is about
        // the form alone.
        if (GetCapture() == other) ReleaseCapture();
        EXPECT_EQ(TopLeft(Window()), c.Expected);
        EXPECT_FALSE(form_->Dragging);
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_FALSE(PeekQuit());
        form_.reset();
    }
    DestroyWindow(other);
}

// The mutex, held with other rights, stands for an instance already running. CribMain has to end
// by itself beside it. It runs on a thread of its own because a window opened by mistake would
// keep it in its message loop, and this thread must be free to watch.
TEST_F(CribTest, AStartBesideAnInstanceOfOtherRightsOpensNoSecondWindow) {
    const tk::UniqueHandle mutex = testing::MutexOfOtherRights(L"quillpad_kbd_mutex");
    ASSERT_TRUE(mutex);
    // Written on one thread and read on the other, hence atomic.
    std::atomic<DWORD> threadId{0};
    std::atomic<bool> ended{false};
    std::atomic<bool> opened{false};
    std::thread start([&] {
        threadId = GetCurrentThreadId();
        CribMain(L"crib.en.exe");
        ended = true;
    });
    // Ends after its broadcast and pause, without a window of its own.
    for (int waited = 0; !ended && waited < 10000; waited += 10) {
        // Remembers that a window was there, even if it has gone again by the time the start ends.
        if (frmCrib) opened = true;
        Sleep(10);
    }
    EXPECT_TRUE(ended) << "the start went on running";
    // If the start still runs after about 10 seconds, a quit posted to its thread ends its message
    // loop. It has to come before the join, which would otherwise wait without end.
    if (!ended) PostThreadMessageW(threadId, WM_QUIT, 0, 0);
    start.join();
    EXPECT_FALSE(opened);
}

TEST_F(CribTest, SettingsAreReadAtCreationAndAgainBeforeShowing) {
    // With a minimum of 0 nothing raises the stored opacity, and only its low byte counts: 300 -
    // 256 = 44. The negative Top is kept, since most of the window is still on the screen.
    WriteSettings("[Keyboard]\r\nMinAlphaValue=0\r\nAlphaBlendValue=300\r\nTop=-30\r\nLeft=40\r\n");
    Create();
    EXPECT_EQ(Opacity(Window()), 44) << "the low byte";
    EXPECT_EQ(TopLeft(Window()), (Place{40, -30}));
    EXPECT_EQ(MinAlphaValue, 0);

    // This file names no minimum, so the 0 read earlier must give way to the default of 50, to
    // which the opacity of 20 is raised. It shows that showing the window reads every value anew
    // and keeps none from its creation.
    WriteSettings("[Keyboard]\r\nAlphaBlendValue=20\r\nTop=100\r\nLeft=300\r\n");
    form_->ShowInactive();
    EXPECT_EQ(Opacity(Window()), 50) << "raised to the default minimum";
    EXPECT_EQ(TopLeft(Window()), (Place{300, 100}));
    EXPECT_EQ(MinAlphaValue, 50);
}

TEST_F(CribTest, PlaceOnNoScreenGoesToTheNearestWorkAreaAndIsSavedOnlyOnClosing) {
    // The expected places are worked out from the real work area, so the test does not depend on
    // the screen's size or on a taskbar.
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    struct Case {
        const char* Name;
        Place Stored;
        Place Expected;
    };
    // In the first case only X is out of reach, so Y stays at 300. In the second the window goes
    // back just far enough to fit whole: its size is taken from the right and bottom edges. In the
    // third 93 columns and 108 rows are still visible, which is enough to leave the place alone.
    const Case cases[] = {
        {"left of every screen", {-5000, 300}, {work.left, 300}},
        {"below and right of every screen",
         {work.right + 10, work.bottom + 4000},
         {work.right - 593, work.bottom - 208}},
        {"partly on the screen: as stored",
         {work.left - 500, work.top - 100},
         {work.left - 500, work.top - 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string stored = "[Keyboard]\r\nTop=" + std::to_string(c.Stored.Y) +
                                   "\r\nLeft=" + std::to_string(c.Stored.X) + "\r\n";
        WriteSettings(stored);
        Start();
        EXPECT_EQ(TopLeft(Window()), c.Expected);
        // The window already stands in its corrected place, but the file must still hold the
        // stored one until closing.
        EXPECT_EQ(Settings(), stored);
        Send(WM_CLOSE);
        EXPECT_EQ(Settings(), "[Keyboard]\r\nTop=" + std::to_string(c.Expected.Y) +
                                  "\r\nLeft=" + std::to_string(c.Expected.X) + "\r\nAlphaBlendValue=255\r\n");
        form_.reset();
        // WM_CLOSE has posted a quit. It is taken out here so that the next case starts with none
        // waiting.
        while (PeekQuit()) {
        }
    }
}

TEST_F(CribTest, ClosePictureOfEachLook) {
    Start();
    // Paints the whole form into a new canvas on each call, so that the pictures of several states
    // can be held side by side and compared.
    auto paint = [&] {
        auto canvas = std::make_unique<Canvas>(593, 208);
        form_->PaintContent(canvas->Dc(), canvas->Rect());
        return canvas;
    };
    // x, y inside the button, from its top left corner at 573,4.
    auto at = [](const Canvas& canvas, int x, int y) { return canvas.Pixel(573 + x, 4 + y); };
    const COLORREF face = RGB(0xCC, 0xC9, 0xBF), grey = RGB(0x62, 0x62, 0x62), blue = RGB(0x1C, 0x45, 0x92),
                   top = RGB(0x99, 0xC1, 0xF1), bottom = RGB(0xD2, 0xE6, 0xFD);

    auto normal = paint();
    EXPECT_EQ(at(*normal, 0, 0), face);
    EXPECT_EQ(at(*normal, 15, 15), face) << "no frame";
    // The cross is two diagonals over the 8 by 8 pixels from 4 to 11. For i = 0 they are at 4,4
    // and 11,4, for i = 7 at 11,11 and 4,11.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(at(*normal, 4 + i, 4 + i), grey) << i;
        EXPECT_EQ(at(*normal, 11 - i, 4 + i), grey) << i;
    }
    // Just beside a diagonal and just past its end the background must show: the lines are one
    // pixel wide and do not run on.
    EXPECT_EQ(at(*normal, 5, 4), face);
    EXPECT_EQ(at(*normal, 12, 12), face);

    Mouse(WM_MOUSEMOVE, 580, 10);
    auto active = paint();
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(at(*active, i, 0), blue) << "frame, top " << i;
        EXPECT_EQ(at(*active, 0, i), blue) << "frame, left " << i;
        EXPECT_EQ(at(*active, i, 15), blue) << "frame, bottom " << i;
        EXPECT_EQ(at(*active, 15, i), blue) << "frame, right " << i;
    }
    // Inside the frame the gradient runs from row 1 to row 14, and its two end colours must be met
    // exactly.
    EXPECT_EQ(at(*active, 1, 1), top);
    EXPECT_EQ(at(*active, 14, 1), top);
    EXPECT_EQ(at(*active, 1, 14), bottom);
    // Between the ends the rows need only never get darker in red and blue. The exact steps are
    // left open, so that rounding in the gradient does not matter.
    for (int y = 2; y < 14; ++y) {
        EXPECT_GE(GetBValue(at(*active, 1, y)), GetBValue(at(*active, 1, y - 1))) << "row " << y;
        EXPECT_GE(GetRValue(at(*active, 1, y)), GetRValue(at(*active, 1, y - 1))) << "row " << y;
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(at(*active, 4 + i, 4 + i), blue) << i;
        EXPECT_EQ(at(*active, 11 - i, 4 + i), blue) << i;
    }
    // The gradient changes only from row to row, so column 1 of the same row shows what the
    // background past the end of the cross should be.
    EXPECT_EQ(at(*active, 12, 12), at(*active, 1, 12)) << "gradient beside the cross";

    // Pressed, the cross moves one pixel right and down, to 5 through 12. Its old corners at 4,4
    // and 11,4 must show the gradient of row 4 again.
    Mouse(WM_LBUTTONDOWN, 580, 10, MK_LBUTTON);
    auto down = paint();
    EXPECT_EQ(at(*down, 0, 0), blue);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(at(*down, 5 + i, 5 + i), blue) << i;
        EXPECT_EQ(at(*down, 12 - i, 5 + i), blue) << i;
    }
    EXPECT_EQ(at(*down, 4, 4), at(*down, 1, 4)) << "the cross moved off its first pixel";
    EXPECT_EQ(at(*down, 11, 4), at(*down, 1, 4));

    // Released away from the button, so that the press does not become a click that closes the
    // window.
    Mouse(WM_MOUSEMOVE, 300, 100, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 300, 100);
    EXPECT_EQ(at(*paint(), 5, 5), grey) << "idle again";
}

TEST_F(CribTest, EverythingButTheCloseButtonIsTheKeyboardPicture) {
    Start();
    Canvas painted(593, 208), expected(593, 208);
    form_->PaintContent(painted.Dc(), painted.Rect());
    // The expected picture is loaded from the bitmap file itself and not from the program's
    // resource, so the comparison covers the whole way from that file to the window.
    const std::wstring file = tk::Widen(std::string("Z:") + MARKSMITH_KBDIMG);
    HBITMAP picture = static_cast<HBITMAP>(
        LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_NE(picture, nullptr);
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, picture);
    // Copying into a canvas of the same kind brings both pictures to the same pixel format before
    // they are compared.
    BitBlt(expected.Dc(), 0, 0, 593, 208, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(picture);
    // Differences under the button, 573 to 588 by 4 to 19, are counted apart: they must exist, or
    // the button was not painted, while outside it not one pixel may differ.
    int differing = 0, underButton = 0;
    for (int y = 0; y < 208; ++y) {
        for (int x = 0; x < 593; ++x) {
            if (painted.Pixel(x, y) == expected.Pixel(x, y)) continue;
            const bool inButton = x >= 573 && x < 589 && y >= 4 && y < 20;
            ++(inButton ? underButton : differing);
        }
    }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(underButton, 0) << "the close button lies over the picture";
}

// The Russian interface's picture is drawn, KbdImg being English: the same
// design with the space bar's legend in Russian, also at 96 DPI.
TEST_F(CribTest, TheRussianInterfaceDrawsThePictureWithTheRussianLegend) {
    WriteSettings("[Options]\r\nLanguage=ru\r\n");
    Start();
    // The sizes and the button's place below are those for 96 DPI, so at another DPI the
    // comparison would mean nothing.
    ASSERT_EQ(form_->Dpi(), 96u) << "the suite runs at 96 DPI";
    DIBSECTION shown = {};
    // GetObjectW fills the bitmap part of the structure with the real colour depth, which tells
    // the two sources apart: a drawn picture has 32 bits a pixel, KbdImg has 8.
    ASSERT_NE(GetObjectW(form_->imgCrib.Picture(), sizeof shown, &shown), 0);
    EXPECT_EQ(shown.dsBm.bmBitsPixel, 32) << "drawn, not KbdImg";
    KeyboardContent russian = DefaultKeyboardContent();
    // Only the legend differs from the default content, so equal pixels show that the language
    // changes nothing else in the picture.
    russian.SpaceLegend = U"Неразрывный пробел";
    tk::UniqueGdiObject expected(DrawKeyboardBitmap(96, russian));
    Canvas painted(593, 208), drawn(593, 208);
    form_->PaintContent(painted.Dc(), painted.Rect());
    HDC source = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(source, expected.Get());
    BitBlt(drawn.Dc(), 0, 0, 593, 208, source, 0, 0, SRCCOPY);
    // Takes the expected bitmap out of the DC again, because its owner deletes it at the end of
    // the test and a selected bitmap cannot be deleted.
    SelectObject(source, old);
    DeleteDC(source);
    int differing = 0;
    for (int y = 0; y < 208; ++y)
        for (int x = 0; x < 593; ++x) {
            const bool inButton = x >= 573 && x < 589 && y >= 4 && y < 20;
            if (!inButton && painted.Pixel(x, y) != drawn.Pixel(x, y)) ++differing;
        }
    EXPECT_EQ(differing, 0);
    // Back to English: KbdImg again.
    form_.reset();
    WriteSettings("[Options]\r\nLanguage=en\r\n");
    Start();
    ASSERT_NE(GetObjectW(form_->imgCrib.Picture(), sizeof shown, &shown), 0);
    EXPECT_EQ(shown.dsBm.bmBitsPixel, 8);
}

// An out-of-context hook calls back on the thread that set it while that thread handles messages,
// so a plain int is enough.
int g_foregroundEvents = 0;
void CALLBACK CountForegroundEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
    ++g_foregroundEvents;
}

// The hint never keeps the foreground: when activated it passes it on to the program in use
// before. This is tried first with the program that was in front at the start, then with one the
// user changed to later.
TEST_F(CribTest, ActivationHandsTheForegroundToTheProgramUsedLast) {
    // Declared before the programs that write into it, so the folder is removed only after they
    // are gone.
    TempFolder outputs;
    OtherProgram first = testing::TypingTarget(L"First program", outputs.Path() + L"first.txt");
    ASSERT_NE(first.Window(), nullptr);
    SetForegroundWindow(first.Window());
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == first.Window(); }));
    // Replaces the recorder set in SetUp. It has to happen before Start, which is when the form
    // takes it up as its first target.
    ForegroundAtStart = first.Window();
    Start();

    // Activated as Windows activates it, away from the program in front; the
    // hand-back, posted to this thread, runs once that program has taken note
    // of the loss. Under Wine a program handles the X focus changes of its
    // windows in its own time, and one that comes late takes the foreground
    // back (before the hand-back) or hands it to the desktop (after it). An
    // activation spoilt so is made again, at most three times; a hand-back to
    // any other window fails all the same. Checked once this thread has taken
    // note that it is no longer active, so the next activation is one.
    auto activate = [&](HWND expected) {
        // The other program's thread is asked for its active window, since GetActiveWindow tells
        // only about the calling thread.
        const DWORD otherThread = GetWindowThreadProcessId(expected, nullptr);
        bool handedBack = false;
        for (int attempt = 0; attempt < 3 && !handedBack; ++attempt) {
            SetForegroundWindow(Window());
            // Waits without handling messages. The hand-back stays in this thread's queue until
            // the other program knows that it is no longer active; run earlier, it could come
            // before that program's own notice of the loss.
            const bool noted = WaitUntil([&] {
                GUITHREADINFO info = {};
                info.cbSize = sizeof info;
                return GetGUIThreadInfo(otherThread, &info) && info.hwndActive != expected;
            });
            // Answered after its pending X events are read.
            SendMessageTimeoutW(expected, WM_NULL, 0, 0, SMTO_NORMAL, 5000, nullptr);
            // Either the loss was not noticed in time or the foreground has already moved away.
            // Neither says anything about the hand-back, so the attempt does not count as one.
            if (!noted || GetForegroundWindow() != Window()) continue;
            // Handling messages now lets the posted hand-back run. Both conditions are needed: the
            // right program in front, and this thread no longer holding the hint as its active
            // window, or the next activation would change nothing.
            handedBack = PumpUntil(
                [&] { return GetForegroundWindow() == expected && GetActiveWindow() != Window(); }, 5000);
        }
        EXPECT_TRUE(handedBack) << "foreground " << GetForegroundWindow() << ", active " << GetActiveWindow()
                                << ", ours " << Window() << ", expected " << expected;
    };
    SCOPED_TRACE("no other program used since the start");
    activate(first.Window());

    SCOPED_TRACE("the user moved on to a second program");
    // It takes the foreground.
    OtherProgram second = testing::TypingTarget(L"Second program", outputs.Path() + L"second.txt");
    ASSERT_NE(second.Window(), nullptr);
    // Activating before the form has noticed the change would send the foreground back to the
    // first program, so the test waits for the new target.
    ASSERT_TRUE(PumpUntil([&] { return form_->HandBackTarget() == second.Window(); }));
    activate(second.Window());
}

// The foreground event as Windows raises it; Wine raises only focus events,
// so the test raises it itself.
TEST_F(CribTest, ForegroundEventsOfOtherProgramsAreTakenUpAndOursAreNot) {
    Start();
    ASSERT_EQ(form_->HandBackTarget(), recorder_.Window());
    g_foregroundEvents = 0;
    // A second hook on the same event, which only counts. An unchanged target proves something
    // only if both events were really delivered, and the count shows that.
    HWINEVENTHOOK counter = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                            CountForegroundEvent, 0, 0, WINEVENT_OUTOFCONTEXT);
    for (HWND ours : {recorder_.Window(), Window()})
        NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, ours, OBJID_WINDOW, CHILDID_SELF);
    EXPECT_TRUE(PumpUntil([&] { return g_foregroundEvents == 2; }));
    // Once more, in case the counting hook was called before the form's own, so that the form too
    // has handled both events.
    testing::PumpMessages();
    EXPECT_EQ(form_->HandBackTarget(), recorder_.Window());

    // The desktop window belongs to another process (explorer).
    NotifyWinEvent(EVENT_SYSTEM_FOREGROUND, GetDesktopWindow(), OBJID_WINDOW, CHILDID_SELF);
    // The target does change for a window of another process, so the check above did not pass
    // merely because events are ignored altogether.
    EXPECT_TRUE(PumpUntil([&] { return form_->HandBackTarget() == GetDesktopWindow(); }));
    UnhookWinEvent(counter);
}

// The picture shows the layout the main program publishes (Q with the file's
// characters, minus with none) and an open hint draws it anew when told.
TEST_F(CribTest, ThePictureShowsThePublishedLayoutAndIsDrawnAnewWhenItChanges) {
    TempFolder mainFolder;
    ::marksmith::ExeFolder = mainFolder.Path();  // the exit sequence finds no hint program
    ::marksmith::SettingsFolder = mainFolder.Path();
    // Held in an optional so that the test can end the main program at a chosen point, after
    // putting back the folder it changed.
    std::optional<TfrmMain> main;
    main.emplace();
    main->ApplyLayout();
    EXPECT_EQ(KeyboardContentToDraw(), DefaultKeyboardContent()) << "the built-in layout: KbdImg";

    Start();
    // Pixels of a character (bluish: blue well above red) in one corner of a key.
    auto inkIn = [this](char name, bool top) {
        auto canvas = std::make_unique<Canvas>(593, 208);
        form_->PaintContent(canvas->Dc(), canvas->Rect());
        int ink = 0;
        for (const PictureKey& key : PictureKeys()) {
            if (key.Name != name) continue;
            // The right half of a key holds two characters, one above the other: the upper between
            // 2 and 19 pixels below the top, the lower from 21 pixels below it. The margins keep
            // the key's border out of the count.
            const int first = top ? key.Top() + 2 : key.Top() + 21, last = top ? key.Top() + 19 : key.Bottom() - 2;
            for (int y = first; y <= last; ++y)
                for (int x = (key.Left + key.Right) / 2; x < key.Right - 1; ++x) {
                    const COLORREF pixel = canvas->Pixel(x, y);
                    // The comparison adds 1 or 0. The margin of 40 passes over greys, whose blue
                    // and red are about equal, and the faintest edges of the letters.
                    ink += GetBValue(pixel) > GetRValue(pixel) + 40;
                }
        }
        return ink;
    };
    // Without ink here at the start, finding none later would not show that the picture was drawn
    // anew.
    ASSERT_GT(inkIn('-', false), 0) << "the em dash of the built-in layout";
    const int builtInQ = inkIn('Q', true);
    EXPECT_EQ(builtInQ, 0) << "Shift+Q has no character built in";

    // Q gets an omega, written in UTF-8, for the plain key and U+1F600 for Shift. The word none
    // takes away only the plain character of minus and leaves Shift+minus as it was.
    WriteWholeFile(mainFolder.Path() + L"layout.txt", "q \xCE\xA9 U+1F600\n- none\n");
    main->WatchLayoutFile();
    // The file is read while messages are handled. Waiting until the layout is in force makes sure
    // that the content read next is the new one.
    ASSERT_TRUE(PumpUntil([] { return ::marksmith::LayoutInForce().Character('Q', false) == 0x03A9; }));
    const KeyboardContent content = KeyboardContentToDraw();
    // After the key's name come its Shift character and then its plain one. The comma, which the
    // file does not name, keeps its built-in character.
    EXPECT_EQ(CharactersOf(content, 'Q'), (KeyCharacters{'Q', 0x1F600, 0x03A9}));
    EXPECT_EQ(CharactersOf(content, '-'), (KeyCharacters{'-', 0x2013, 0}));
    EXPECT_EQ(CharactersOf(content, ','), (KeyCharacters{',', 0, 0xAB}));
    EXPECT_EQ(content.SpaceLegend, DefaultKeyboardContent().SpaceLegend);

    // The published content is new already, but the open window shows it only after handling the
    // message that tells it, hence another wait.
    EXPECT_TRUE(PumpUntil([&] { return inkIn('-', false) == 0; })) << "drawn anew once told: minus shows none";
    EXPECT_GT(inkIn('Q', false), 0);
    EXPECT_GT(inkIn('Q', true), 0) << "U+1F600 at the top";
    EXPECT_GT(inkIn('-', true), 0) << "Shift+minus keeps its en dash";

    ::marksmith::ExeFolder.clear();
    main.reset();
}

// Stands for the keyboard layout in use: Wine here knows the US English
// layout only. The German one gives Q @ and E € with AltGr.
const HKL kGermanLayout = reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0x04070407));
// The low word of a layout handle is its language: 0x0409 is US English and, above, 0x0407 is
// German.
const HKL kUsLayout = reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0x04090409));
// Stands for the system's answer. Assigning it switches the layout, but the main program notices
// only when CheckKeyboardLayoutInUse asks again.
HKL g_layoutInUse = kUsLayout;
// Runs the real ProbeAltGr and replaces only the answers for single keys. Under the German layout
// scan code 0x10, Q, and 0x12, E, give one UTF-16 unit each without Shift. Any other question gets
// the default answer, which stands for no character.
LayoutAltGr ProbeFake(HKL layout) {
    return ProbeAltGr(
        [layout](std::uint32_t scan, bool shift) {
            AltGrAnswer answer;
            if (layout != kGermanLayout || shift || (scan != 0x10 && scan != 0x12)) return answer;
            answer.Result = 1;
            answer.Units[0] = scan == 0x10 ? u'@' : u'\u20AC';
            return answer;
        },
        false);
}

// A key left to the keyboard layout shows the layout's character in grey;
// a switch of layout noticed by the main program redraws an open hint; with
// none left (US English, or the setting off) the picture is KbdImg again.
TEST_F(CribTest, KeysLeftToTheKeyboardLayoutShowItsCharactersInGrey) {
    TempFolder mainFolder;
    ::marksmith::ExeFolder = mainFolder.Path();  // the exit sequence finds no hint program
    ::marksmith::SettingsFolder = mainFolder.Path();
    // The functions are global to the process, so the real ones are kept here and put back at the
    // end. They are replaced before the main form exists, so that it does not ask the real layout.
    const KeyboardLayoutFunctions real = KeyboardLayoutCalls;
    KeyboardLayoutCalls = {[] { return g_layoutInUse; }, ProbeFake};
    g_layoutInUse = kUsLayout;
    ::marksmith::Settings.KeepLayoutAltGr = true;
    ::marksmith::Settings.MainKey = kVkRMenu;
    std::optional<TfrmMain> main;
    main.emplace();
    main->WatchLayoutFile();
    main->CheckKeyboardLayoutInUse();
    main->ApplyLayout();
    EXPECT_EQ(KeyboardContentToDraw(), DefaultKeyboardContent()) << "US English keeps nothing: KbdImg";

    Start();
    // Pixels of the plain character's corner of E: grey (r = g = b, give or
    // take the anti-aliasing), or bluish.
    auto inkOfE = [this](bool& grey, bool& blue) {
        auto canvas = std::make_unique<Canvas>(593, 208);
        form_->PaintContent(canvas->Dc(), canvas->Rect());
        int greys = 0, blues = 0;
        for (const PictureKey& key : PictureKeys()) {
            if (key.Name != 'E') continue;
            for (int y = key.Top() + 21; y <= key.Bottom() - 2; ++y)
                for (int x = (key.Left + key.Right) / 2; x < key.Right - 1; ++x) {
                    const COLORREF pixel = canvas->Pixel(x, y);
                    const int r = GetRValue(pixel), g = GetGValue(pixel), b = GetBValue(pixel);
                    blues += b > r + 40;
                    // Counts only greys darker than 0xA0 whose three channels lie within 12 of
                    // each other, which leaves out light areas and any bluish ink.
                    greys += r < 0xA0 && std::abs(r - b) < 12 && std::abs(r - g) < 12;
                }
        }
        grey = greys > 0, blue = blues > 0;
    };
    bool grey = false, blue = false;
    inkOfE(grey, blue);
    ASSERT_TRUE(blue) << "Marksmith's euro sign";

    g_layoutInUse = kGermanLayout;
    main->CheckKeyboardLayoutInUse();
    const KeyboardContent german = KeyboardContentToDraw();
    // The last two fields tell whether the Shift and the plain character come from the keyboard
    // layout. Here only the plain one does.
    EXPECT_EQ(CharactersOf(german, 'Q'), (KeyCharacters{'Q', 0, U'@', false, true}));
    EXPECT_EQ(CharactersOf(german, 'E'), (KeyCharacters{'E', 0, U'\u20AC', false, true}));
    EXPECT_EQ(CharactersOf(german, '-'), CharactersOf(DefaultKeyboardContent(), '-')) << "left as it was";
    EXPECT_TRUE(PumpUntil([&] {
        // Both conditions matter: grey alone would also hold if the layout's sign had been painted
        // over Marksmith's own.
        inkOfE(grey, blue);
        return grey && !blue;
    })) << "the open hint drawn anew: the layout's euro sign in grey";

    // layout.txt names E: Marksmith's again, and so is the picture's.
    WriteWholeFile(mainFolder.Path() + L"layout.txt", "e \xE2\x82\xAC\n");
    // Naming a key in the file takes it back from the keyboard layout, even with the very
    // character the layout has. Q is not named and stays with the layout.
    ASSERT_TRUE(PumpUntil([] { return ::marksmith::NamedKeysInForce().Has('E', false); }));
    EXPECT_EQ(CharactersOf(KeyboardContentToDraw(), 'E'), (KeyCharacters{'E', 0, U'\u20AC'}));
    EXPECT_EQ(CharactersOf(KeyboardContentToDraw(), 'Q'), (KeyCharacters{'Q', 0, U'@', false, true}));
    DeleteFileW((mainFolder.Path() + L"layout.txt").c_str());
    // With the file gone no key is named any more, so the steps that follow start again from the
    // German layout's Q and E.
    ASSERT_TRUE(PumpUntil([] { return ::marksmith::NamedKeysInForce() == ::marksmith::LayoutKeys{}; }));

    ::marksmith::Settings.KeepLayoutAltGr = false;
    // The setting is changed directly in memory, so the main program has to be told to work out
    // the kept keys again and publish them.
    main->ApplyKeepLayoutAltGr();
    EXPECT_EQ(KeyboardContentToDraw(), DefaultKeyboardContent()) << "the setting off";
    EXPECT_TRUE(PumpUntil([&] {
        inkOfE(grey, blue);
        return blue;
    }));

    ::marksmith::Settings.KeepLayoutAltGr = true;
    ::marksmith::Settings.MainKey = kVkLControl;
    // The setting is on and the layout is still German, so the main key alone accounts for the
    // empty result.
    main->ApplyKeepLayoutAltGr();
    EXPECT_EQ(KeyboardContentToDraw(), DefaultKeyboardContent()) << "Left Ctrl is no layout's AltGr";

    ::marksmith::Settings.MainKey = kVkRMenu;
    // Setting and main key are as at the start again, so only the change of layout can account for
    // the default picture.
    g_layoutInUse = kUsLayout;
    main->CheckKeyboardLayoutInUse();
    EXPECT_EQ(KeyboardContentToDraw(), DefaultKeyboardContent()) << "back to US English";

    ::marksmith::ExeFolder.clear();
    main.reset();
    // Put back only once the main form is gone, so that it meets no other functions than the ones
    // it started with.
    KeyboardLayoutCalls = real;
}

// The hint program reads the published layout as untrusted: a section too
// small, of another kind or with values that are no characters gives the
// built-in picture or no character, never a crash.
TEST(PublishedLayout, ASectionThatIsNotOursGivesTheBuiltInLayout) {
    struct Case {
        const char* Name;
        DWORD Size;
        std::uint32_t Magic;
        bool Ours;
    };
    for (const Case& c : {Case{"too small", 8, kLayoutSectionMagic, false},
                          Case{"another kind", sizeof(PublishedLayout), 0x12345678, false},
                          Case{"ours", sizeof(PublishedLayout), kLayoutSectionMagic, true}}) {
        SCOPED_TRACE(c.Name);
        // Backed by the paging file and created under the name the hint program looks for. The
        // handle and the view are closed at the end of each round. Were the section still there,
        // the next call would open it with its old size in place of making a new one.
        tk::UniqueHandle section(
            CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, c.Size, kLayoutSectionName));
        ASSERT_TRUE(section);
        tk::UniqueView view(MapViewOfFile(section.Get(), FILE_MAP_WRITE, 0, 0, 0));
        ASSERT_TRUE(view);
        auto* words = static_cast<std::uint32_t*>(view.Get());
        // The magic is the first word, which even the section of 8 bytes has room for. The rest is
        // written only where a whole PublishedLayout fits.
        words[0] = c.Magic;
        if (c.Size >= sizeof(PublishedLayout)) {
            auto* published = static_cast<PublishedLayout*>(view.Get());
            published->Size = sizeof(PublishedLayout);
            // Values from 0xD800 on are surrogates, which are no characters on their own. Every
            // key gets one first, then Q gets a real character and Shift+minus 0x110000, the first
            // value beyond Unicode's last, 0x10FFFF.
            for (int i = 0; i < kLayoutKeyCount; ++i) published->Plain[i] = published->Shift[i] = 0xD800 + i;
            published->Plain['Q' - kFirstLayoutKey] = 0x03A9;
            published->Shift['-' - kFirstLayoutKey] = 0x110000;
        }
        const KeyboardContent content = KeyboardContentToDraw();
        if (!c.Ours) {
            EXPECT_EQ(content, DefaultKeyboardContent());
            continue;
        }
        EXPECT_EQ(CharactersOf(content, 'Q'), (KeyCharacters{'Q', 0, 0x03A9}));
        EXPECT_EQ(CharactersOf(content, '-'), (KeyCharacters{'-', 0, 0}));
        // The comma has a built-in character, yet it shows none here. A section that is accepted
        // replaces the built-in layout as a whole and is not filled up from it key by key.
        EXPECT_EQ(CharactersOf(content, ','), (KeyCharacters{',', 0, 0}));
    }
}

// The keys left to the keyboard layout come from their own part of the
// section, taken only with its magic and size; the layout before it is read
// as ever, and a section of the layout alone (an older main program) gives
// the layout without them.
TEST(PublishedLayout, KeysLeftToTheLayoutAreTakenOnlyFromAPartOfTheirOwn) {
    struct Case {
        const char* Name;
        DWORD Size;
        std::uint32_t Magic;
        std::uint32_t PartSize;
        bool Kept;
    };
    // The part is kept only when its magic and its size are both right. The second and third case
    // each spoil one of them, and the last has no such part at all.
    for (const Case& c : {Case{"ours", sizeof(PublishedSection), kLeftToLayoutMagic, sizeof(PublishedLeftToLayout), true},
                          Case{"another magic", sizeof(PublishedSection), kLayoutSectionMagic,
                               sizeof(PublishedLeftToLayout), false},
                          Case{"another size", sizeof(PublishedSection), kLeftToLayoutMagic, 8, false},
                          Case{"the layout alone", sizeof(PublishedLayout), 0, 0, false}}) {
        SCOPED_TRACE(c.Name);
        tk::UniqueHandle section(
            CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, c.Size, kLayoutSectionName));
        ASSERT_TRUE(section);
        tk::UniqueView view(MapViewOfFile(section.Get(), FILE_MAP_WRITE, 0, 0, 0));
        ASSERT_TRUE(view);
        auto* published = static_cast<PublishedLayout*>(view.Get());
        LayoutTable layout = BuiltInLayout();
        // This omega differs from the built-in layout, so finding it on Q in each case shows that
        // the layout was read whatever became of the part after it.
        layout.Set('Q', false, U'\u03A9');
        PublishTable(layout, *published);
        // The second part lies behind the layout, so it may be written only when the section was
        // made large enough for both.
        if (c.Size >= sizeof(PublishedSection)) {
            auto* left = &reinterpret_cast<PublishedSection*>(published)->LeftToLayout;
            LayoutTable german;
            german.Set('E', false, U'\u20AC');
            german.Set('Q', true, U'@');
            PublishTable(german, *left);
            // Set after PublishTable, so that the case's values stand whatever the call wrote into
            // these fields.
            left->Magic = c.Magic;
            left->Size = c.PartSize;
        }
        const KeyboardContent content = KeyboardContentToDraw();
        // A key's two characters are decided separately: with the part accepted, Shift+Q is the
        // layout's at sign while plain Q stays Marksmith's omega.
        EXPECT_EQ(CharactersOf(content, 'Q'), c.Kept ? (KeyCharacters{'Q', U'@', U'\u03A9', true, false})
                                                     : (KeyCharacters{'Q', 0, U'\u03A9'}));
        // The euro sign is the same either way. What changes is the mark that it comes from the
        // keyboard layout.
        EXPECT_EQ(CharactersOf(content, 'E'), c.Kept ? (KeyCharacters{'E', 0, U'\u20AC', false, true})
                                                     : CharactersOf(DefaultKeyboardContent(), 'E'));
    }
}

// Another program may create the section first, with SEC_RESERVE: its views
// map, but writing them faults on Windows (Wine says only that the pages are
// reserved). The main program publishes nothing then and lives on.
TEST(PublishedLayout, TheMainProgramWritesNoSectionWithoutPages) {
    TempFolder mainFolder;
    ::marksmith::ExeFolder = mainFolder.Path();
    ::marksmith::SettingsFolder = mainFolder.Path();
    // Created before the main form and held throughout, so that the main program, using the same
    // name, gets this section and not one of its own.
    tk::UniqueHandle squatter(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_RESERVE, 0,
                                                 sizeof(PublishedLayout), kLayoutSectionName));
    ASSERT_TRUE(squatter);
    std::optional<TfrmMain> main;
    main.emplace();
    WriteWholeFile(mainFolder.Path() + L"layout.txt", "q \xCE\xA9\n");
    main->WatchLayoutFile();
    // The main program itself goes on working with the new layout. Only publishing it is left out,
    // so the hint falls back to the built-in picture.
    ASSERT_TRUE(PumpUntil([] { return ::marksmith::LayoutInForce().Character('Q', false) == 0x03A9; }));
    EXPECT_EQ(KeyboardContentToDraw(), DefaultKeyboardContent()) << "nothing published";
    ::marksmith::ExeFolder.clear();
    main.reset();
}

}  // namespace
}  // namespace marksmith::crib
