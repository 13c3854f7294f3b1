// The hint's keys in-process. Clicks: real mouse input on the real window
// types the key's character into the program in use, which keeps the
// foreground; a press that goes past the drag distance moves the window
// instead and types nothing. Tips: resting on a key names its characters
// in a window that never takes the focus.
#include "common/Rights.h"
#include "common/UnicodeNamesFile.h"
#include "core/KeyboardDrawing.h"
#include "core/LayoutTable.h"
#include "core/Texts.h"
#include "crib/CribForm.h"
#include "crib/Entry.h"
#include "crib/PublishedLayout.h"
#include "marksmith/LayoutFile.h"
#include "marksmith/MainForm.h"
#include "marksmith/Settings.h"
#include "tests/win/OtherProgram.h"
#include "tests/win/Pixels.h"
#include "tests/win/Recorder.h"
#include "tests/win/TempFolder.h"
#include "toolkit/Application.h"
#include "toolkit/Dpi.h"
#include "toolkit/Input.h"
#include "toolkit/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace marksmith::crib {
namespace {

using testing::Canvas;
using testing::PumpMessages;
using testing::PumpUntil;
using testing::Received;
using testing::Recorder;
using testing::TempFolder;
using testing::WriteWholeFile;

// The hint window with its painting open to the tests.
class TestCrib : public TfrmCrib {
public:
    using tk::Container::PaintContent;
};

bool PeekQuit() {
    MSG message;
    return PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

INPUT MouseButton(DWORD flags) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

// The characters a recorder gets for one posted character (its UTF-16 units).
std::vector<Received> Posted(char32_t character) {
    if (character == 0) return {};
    if (character < 0x10000) return {{WM_CHAR, character, 1}};
    const char32_t value = character - 0x10000;
    return {{WM_CHAR, 0xD800 + (value >> 10), 1}, {WM_CHAR, 0xDC00 + (value & 0x3FF), 1}};
}

std::vector<Received> FromInputStream(char32_t character) {
    return {{WM_CHAR, character, 0, true}};
}

// The box of the picture's key at a DPI.
PixelBox BoxOf(char key, int dpi) {
    for (const PictureKey& each : PictureKeys())
        if (each.Name == key) return ScaledKeyBox(each, PictureScale(dpi));
    ADD_FAILURE() << "no key " << key;
    return {};
}

// The drag distance to either side, at a DPI, as Windows tells it.
SIZE DragDistance(UINT dpi) {
    using ForDpi = int(WINAPI*)(int, UINT);
    const auto forDpi = reinterpret_cast<ForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
    if (forDpi) return {forDpi(SM_CXDRAG, dpi), forDpi(SM_CYDRAG, dpi)};
    return {MulDiv(GetSystemMetrics(SM_CXDRAG), dpi, 96), MulDiv(GetSystemMetrics(SM_CYDRAG), dpi, 96)};
}

class HintClickTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Far from the window, so no real pointer move comes between ours.
        SetCursorPos(1270, 1010);
        KbdOneInstMsg = RegisterWindowMessageW(L"CM_KBDONEINST");
        tk::Application::Instance().SetTitle(texts::kProductName);
        recorder_.BringToFront();
        ForegroundAtStart = recorder_.Window();
        // Where the window fits on the screen at 192 DPI too.
        WriteSettings("[Keyboard]\r\nLeft=10\r\nTop=300\r\n");
    }
    void TearDown() override {
        form_.reset();
        ForegroundAtStart = nullptr;
        SetCursorPos(1270, 1010);
        while (PeekQuit()) {
        }
    }

    std::wstring SettingsFile() const { return appData_.Path() + L"marksmith\\marksmith.ini"; }
    void WriteSettings(const std::string& content) {
        CreateDirectoryW((appData_.Path() + L"marksmith").c_str(), nullptr);
        WriteWholeFile(SettingsFile(), content);
    }

    // As the entry does it: created, then shown without activation. Each
    // release the picture takes is counted, so a test knows when a click has
    // been handled even when it types nothing.
    void Start() {
        form_.emplace();
        form_->FormCreate();
        form_->ShowInactive();
        auto inner = form_->imgCrib.OnMouseUp;
        form_->imgCrib.OnMouseUp = [this, inner](tk::MouseButton button, int x, int y) {
            inner(button, x, y);
            ++releases_;
        };
    }
    HWND Window() const { return form_->Handle(); }

    // Laid out for another DPI as Windows does it on a monitor of that scale
    // (Wine gives every window the system's and never sends it).
    void MoveToDpi(UINT dpi) {
        if (dpi == form_->Dpi()) return;
        RECT window = {};
        GetWindowRect(Window(), &window);
        RECT frame = {window.left, window.top, window.left + tk::Scale(593, dpi), window.top + tk::Scale(208, dpi)};
        SendMessageW(Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&frame));
        ASSERT_EQ(form_->Dpi(), dpi);
    }

    POINT ClientOrigin() const {
        POINT origin = {};
        ClientToScreen(Window(), &origin);
        return origin;
    }

    // The middle of a key's upper or lower half, on the screen.
    POINT PointOnKey(char key, bool upperHalf) const {
        const PixelBox box = BoxOf(key, static_cast<int>(form_->Dpi()));
        const int height = box.Bottom - box.Top;
        const POINT origin = ClientOrigin();
        return {origin.x + (box.Left + box.Right) / 2, origin.y + box.Top + (upperHalf ? height / 4 : height * 3 / 4)};
    }

    // A real click (with Shift held by a real key, if asked) at the screen
    // point, handled before it returns.
    void Click(POINT at, bool shift = false) {
        SetCursorPos(at.x, at.y);
        std::vector<INPUT> inputs;
        if (shift) inputs.push_back(tk::KeyInput(VK_LSHIFT, 0x2A, 0));
        inputs.push_back(MouseButton(MOUSEEVENTF_LEFTDOWN));
        inputs.push_back(MouseButton(MOUSEEVENTF_LEFTUP));
        if (shift) inputs.push_back(tk::KeyInput(VK_LSHIFT, 0x2A, KEYEVENTF_KEYUP));
        const int before = releases_;
        ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
        ASSERT_TRUE(PumpUntil([&] { return releases_ > before; })) << "the release never came";
    }
    std::vector<Received> ClickKey(char key, bool upperHalf, bool shift = false) {
        Click(PointOnKey(key, upperHalf), shift);
        return recorder_.Drain();
    }

    // A mouse message as Windows sends it for a pointer at this screen point:
    // in the window's coordinates of the moment.
    void MouseAt(UINT message, POINT screen, WPARAM keys) {
        POINT client = screen;
        ScreenToClient(Window(), &client);
        SendMessageW(Window(), message, keys, MAKELPARAM(client.x, client.y));
    }

    POINT TopLeft() const {
        RECT rect = {};
        GetWindowRect(Window(), &rect);
        return {rect.left, rect.top};
    }

    TempFolder appData_;
    testing::ScopedEnv appDataEnv_{L"APPDATA", appData_.Bare()};
    Recorder recorder_{L"Program in use", L"MarksmithTestRecorder", true};
    std::optional<TestCrib> form_;
    int releases_ = 0;
};

// Every key with a name, on both halves, at each scale: the character the
// picture shows there (the lower half's without Shift, the upper half's with
// it, a lone character on either), nothing on a key without one; with Shift
// held, the Shift character on the lower half too. The program in use keeps
// the foreground throughout.
TEST_F(HintClickTest, EveryKeyAndHalfTypesWhatThePictureShowsAtEachScale) {
    Start();
    const LayoutTable layout = BuiltInLayout();
    for (const UINT dpi : {96u, 144u, 192u}) {
        SCOPED_TRACE(dpi);
        MoveToDpi(dpi);
        int typed = 0;
        for (const PictureKey& key : PictureKeys()) {
            if (key.Name == 0) continue;
            SCOPED_TRACE(std::string(1, key.Name));
            const char32_t plain = layout.Character(key.Name, false), shifted = layout.Character(key.Name, true);
            EXPECT_EQ(ClickKey(key.Name, false), Posted(plain ? plain : shifted)) << "lower half";
            EXPECT_EQ(ClickKey(key.Name, true), Posted(shifted ? shifted : plain)) << "upper half";
            if (dpi == 96) {
                EXPECT_EQ(ClickKey(key.Name, false, true), Posted(shifted ? shifted : plain)) << "Shift held";
            }
            typed += plain || shifted;
            ASSERT_EQ(GetForegroundWindow(), recorder_.Window());
        }
        EXPECT_EQ(typed, 36) << "every key of the tables";
        // The frame and a key without a name type nothing.
        const POINT origin = ClientOrigin();
        Click({origin.x + 1, origin.y + 1});
        for (const PictureKey& key : PictureKeys()) {
            if (key.Name != 0 || key.Row != 1 || key.Left != 2) continue;
            const PixelBox tab = ScaledKeyBox(key, PictureScale(static_cast<int>(dpi)));
            Click({origin.x + (tab.Left + tab.Right) / 2, origin.y + (tab.Top + tab.Bottom) / 2});
        }
        EXPECT_EQ(recorder_.Drain(), std::vector<Received>{});
    }
    EXPECT_EQ(GetForegroundWindow(), recorder_.Window());
    EXPECT_EQ(GetActiveWindow(), nullptr) << "the hint was never activated";
}

// The pointer may move the drag distance to either side of the press point
// and still click; one pixel more and the press is a drag: the window,
// still until then, follows the pointer from the press point, and nothing
// is typed, even when the pointer comes back before the release. Moved a
// pixel at a time, as a slow hand drags.
TEST_F(HintClickTest, APressIsAClickUpToTheDragDistanceAndADragBeyondIt) {
    for (const UINT dpi : {96u, 192u}) {
        SCOPED_TRACE(dpi);
        Start();
        MoveToDpi(dpi);
        const SIZE drag = DragDistance(dpi);
        ASSERT_GT(drag.cx, 0);
        ASSERT_GT(drag.cy, 0);
        struct Case {
            const char* Name;
            int Dx, Dy;
            bool Drag;
        };
        const Case cases[] = {
            {"one pixel under, across", drag.cx - 1, 0, false},
            {"the distance, across", drag.cx, 0, false},
            {"one pixel over, across", drag.cx + 1, 0, true},
            {"the distance, back", -drag.cx, 0, false},
            {"one pixel over, back", -drag.cx - 1, 0, true},
            {"the distance, down", 0, drag.cy, false},
            {"one pixel over, down", 0, drag.cy + 1, true},
            {"one pixel over, up", 0, -drag.cy - 1, true},
            {"the distance both ways", drag.cx, -drag.cy, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name);
            const POINT start = TopLeft();
            const POINT press = PointOnKey('-', false);
            MouseAt(WM_MOUSEMOVE, press, 0);
            MouseAt(WM_LBUTTONDOWN, press, MK_LBUTTON);
            const int steps = std::max(std::abs(c.Dx), std::abs(c.Dy));
            for (int step = 1; step <= steps; ++step) {
                MouseAt(WM_MOUSEMOVE, {press.x + c.Dx * step / steps, press.y + c.Dy * step / steps}, MK_LBUTTON);
                const bool past = std::abs(c.Dx * step / steps) > drag.cx || std::abs(c.Dy * step / steps) > drag.cy;
                const POINT place = TopLeft();
                if (!past) {
                    ASSERT_EQ(place.x, start.x) << "moved before the drag distance, step " << step;
                    ASSERT_EQ(place.y, start.y);
                } else {
                    EXPECT_EQ(place.x, start.x + c.Dx * step / steps) << "the grabbed point follows the pointer";
                    EXPECT_EQ(place.y, start.y + c.Dy * step / steps);
                }
            }
            MouseAt(WM_LBUTTONUP, {press.x + c.Dx, press.y + c.Dy}, 0);
            EXPECT_EQ(recorder_.Drain(), c.Drag ? std::vector<Received>{} : Posted(U'\u2014'));
            const POINT end = TopLeft();
            EXPECT_EQ(end.x, start.x + (c.Drag ? c.Dx : 0));
            EXPECT_EQ(end.y, start.y + (c.Drag ? c.Dy : 0));
            EXPECT_FALSE(form_->Dragging);
            EXPECT_EQ(GetCapture(), nullptr);

            if (c.Drag) {
                // Dragged away and brought back onto the key: still no click.
                const POINT again = PointOnKey('-', false);
                MouseAt(WM_LBUTTONDOWN, again, MK_LBUTTON);
                MouseAt(WM_MOUSEMOVE, {again.x + drag.cx + 1, again.y}, MK_LBUTTON);
                MouseAt(WM_MOUSEMOVE, again, MK_LBUTTON);
                MouseAt(WM_LBUTTONUP, again, 0);
                EXPECT_EQ(recorder_.Drain(), std::vector<Received>{}) << "a click after a drag";
            }
            SetWindowPos(Window(), nullptr, start.x, start.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        // Shift at the release chooses the Shift character; a right button's
        // release ends the press without a click.
        MouseAt(WM_LBUTTONDOWN, PointOnKey('-', false), MK_LBUTTON);
        MouseAt(WM_LBUTTONUP, PointOnKey('-', false), MK_SHIFT);
        EXPECT_EQ(recorder_.Drain(), Posted(U'\u2013'));
        MouseAt(WM_LBUTTONDOWN, PointOnKey('-', false), MK_LBUTTON);
        MouseAt(WM_RBUTTONDOWN, PointOnKey('-', false), MK_LBUTTON | MK_RBUTTON);
        MouseAt(WM_RBUTTONUP, PointOnKey('-', false), MK_LBUTTON);
        MouseAt(WM_LBUTTONUP, PointOnKey('-', false), 0);
        EXPECT_EQ(recorder_.Drain(), std::vector<Received>{});
        form_.reset();
    }
}

// Dragged onto a monitor of another scale, the window is laid out for it on
// the way (WM_DPICHANGED): the point grabbed, as much farther from the corner
// as the picture is larger, stays under the pointer, so the window does not
// jump (and jump back across the monitors' border).
TEST_F(HintClickTest, ADragOntoAMonitorOfAnotherScaleKeepsTheGrabbedPointUnderThePointer) {
    Start();
    ASSERT_EQ(form_->Dpi(), 96u) << "the prefix's DPI";
    const POINT press = PointOnKey('-', false);
    POINT grabbed = press;
    ScreenToClient(Window(), &grabbed);
    MouseAt(WM_LBUTTONDOWN, press, MK_LBUTTON);
    MouseAt(WM_MOUSEMOVE, {press.x + 20, press.y}, MK_LBUTTON);
    MoveToDpi(192);
    for (const POINT now : {POINT{press.x + 21, press.y + 1}, POINT{press.x + 25, press.y + 3}}) {
        MouseAt(WM_MOUSEMOVE, now, MK_LBUTTON);
        const POINT origin = ClientOrigin();
        EXPECT_EQ(now.x - origin.x, grabbed.x * 2);
        EXPECT_EQ(now.y - origin.y, grabbed.y * 2);
    }
    const POINT last = {press.x + 30, press.y + 3};
    MouseAt(WM_LBUTTONUP, last, 0);
    const POINT origin = ClientOrigin();
    EXPECT_EQ(last.x - origin.x, grabbed.x * 2) << "at the release too";
    EXPECT_EQ(last.y - origin.y, grabbed.y * 2);
    EXPECT_EQ(recorder_.Drain(), std::vector<Received>{});
}

// A release lost on the way (a left press comes while the last one is still
// held) leaves no stale press behind: the new press is measured from its own
// point and types its own key, and the window stays.
TEST_F(HintClickTest, APressAfterALostReleaseStartsAnew) {
    Start();
    const POINT start = TopLeft();
    MouseAt(WM_LBUTTONDOWN, PointOnKey('Q', true), MK_LBUTTON);
    EXPECT_EQ(form_->imgCrib.PressedKey(), 'Q');
    MouseAt(WM_LBUTTONDOWN, PointOnKey('-', false), MK_LBUTTON);
    EXPECT_EQ(form_->imgCrib.PressedKey(), '-');
    MouseAt(WM_LBUTTONUP, PointOnKey('-', false), 0);
    EXPECT_EQ(recorder_.Drain(), Posted(U'\u2014'));
    const POINT end = TopLeft();
    EXPECT_EQ(end.x, start.x);
    EXPECT_EQ(end.y, start.y);
    EXPECT_FALSE(form_->Dragging);
    EXPECT_EQ(GetCapture(), nullptr);
}

// The key a press holds is drawn pressed, its area alone painted anew, until
// the release or until the press becomes a drag.
TEST_F(HintClickTest, TheKeyUnderThePressIsDrawnPressedUntilTheRelease) {
    Start();
    const UINT dpi = form_->Dpi();
    const int width = tk::Scale(593, dpi), height = tk::Scale(208, dpi);
    auto paint = [&] {
        auto canvas = std::make_unique<Canvas>(width, height);
        form_->PaintContent(canvas->Dc(), canvas->Rect());
        return canvas;
    };
    const auto idle = paint();
    const PixelBox box = BoxOf('-', static_cast<int>(dpi));
    auto inKey = [&](int x, int y) { return x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom; };
    auto updateRect = [this] {
        RECT rect = {};
        GetUpdateRect(Window(), &rect, FALSE);
        return rect;
    };
    const RECT keyArea = {box.Left, box.Top, box.Right, box.Bottom};

    ValidateRect(Window(), nullptr);
    MouseAt(WM_LBUTTONDOWN, PointOnKey('-', false), MK_LBUTTON);
    RECT update = updateRect();
    EXPECT_TRUE(EqualRect(&keyArea, &update)) << "only the key is painted anew";
    const auto pressed = paint();
    int changed = 0, changedOutside = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pressed->Pixel(x, y) != idle->Pixel(x, y)) ++(inKey(x, y) ? changed : changedOutside);
    EXPECT_EQ(changedOutside, 0);
    EXPECT_GT(changed, (box.Right - box.Left) * (box.Bottom - box.Top) / 2) << "the face darkened";
    const COLORREF blue = RGB(0x1C, 0x45, 0x92), white = RGB(0xFF, 0xFF, 0xFF);
    EXPECT_EQ(pressed->Pixel((box.Left + box.Right) / 2, box.Top), blue) << "the border";
    EXPECT_EQ(pressed->Pixel(box.Left, (box.Top + box.Bottom) / 2), blue);
    EXPECT_EQ(pressed->Pixel(box.Left, box.Top), white) << "the corner";
    // The face near its bottom left corner, where no legend lies: darker.
    const int line = PictureScale(static_cast<int>(dpi)).Line();
    const COLORREF idleFace = idle->Pixel(box.Left + 2 * line, box.Bottom - 2 * line);
    const COLORREF pressedFace = pressed->Pixel(box.Left + 3 * line, box.Bottom - line - 1);
    EXPECT_LT(GetRValue(pressedFace), GetRValue(idleFace));

    ValidateRect(Window(), nullptr);
    MouseAt(WM_LBUTTONUP, PointOnKey('-', false), 0);
    update = updateRect();
    EXPECT_TRUE(EqualRect(&keyArea, &update));
    const auto released = paint();
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) differing += released->Pixel(x, y) != idle->Pixel(x, y);
    EXPECT_EQ(differing, 0) << "as before the press";
    EXPECT_EQ(recorder_.Drain(), Posted(U'\u2014'));

    // A drag lets the key up as it starts.
    const POINT press = PointOnKey('-', false);
    MouseAt(WM_LBUTTONDOWN, press, MK_LBUTTON);
    EXPECT_EQ(form_->imgCrib.PressedKey(), '-');
    MouseAt(WM_MOUSEMOVE, {press.x + 30, press.y}, MK_LBUTTON);
    EXPECT_EQ(form_->imgCrib.PressedKey(), std::nullopt);
    MouseAt(WM_LBUTTONUP, {press.x + 30, press.y}, 0);
    // A press that another window's capture cuts short, too.
    MouseAt(WM_LBUTTONDOWN, PointOnKey('0', true), MK_LBUTTON);
    EXPECT_EQ(form_->imgCrib.PressedKey(), '0');
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    SetCapture(other);
    EXPECT_EQ(form_->imgCrib.PressedKey(), std::nullopt);
    ReleaseCapture();
    DestroyWindow(other);
    MouseAt(WM_LBUTTONUP, PointOnKey('0', true), 0);
    EXPECT_EQ(recorder_.Drain(), std::vector<Received>{}) << "no click without its press";
}

// A main program in this process, as far as publishing the layout of a
// layout.txt goes.
class PublishingMain {
public:
    explicit PublishingMain(const std::string& layoutFile) {
        ::marksmith::ExeFolder = folder_.Path();  // the exit sequence finds no hint program
        ::marksmith::SettingsFolder = folder_.Path();
        WriteWholeFile(folder_.Path() + L"layout.txt", layoutFile);
        main_.emplace();
        main_->WatchLayoutFile();
    }
    ~PublishingMain() {
        main_.reset();
        ::marksmith::ExeFolder.clear();
        // The next test in this process starts from the built-in layout.
        ::marksmith::SetLayoutInForce(BuiltInLayout());
        ::marksmith::SetNamedKeysInForce({});
    }

private:
    TempFolder folder_;
    std::optional<TfrmMain> main_;
};

// A control character of layout.txt is shown on the picture but a click
// never types it; the key's other character still types.
TEST_F(HintClickTest, AControlCharacterOfTheLayoutFileIsNeverTypedByAClick) {
    PublishingMain main("q U+0009 U+0085\n- U+007F\nw U+001B\ne U+009F\n");
    ASSERT_TRUE(PumpUntil([] { return ::marksmith::LayoutInForce().Character('Q', true) == 0x85; }));
    Start();
    ASSERT_EQ(CharactersOf(form_->Content(), 'Q'), (KeyCharacters{'Q', 0x85, 0x09}));
    for (const char key : {'Q', 'W', 'E'}) {
        SCOPED_TRACE(std::string(1, key));
        EXPECT_EQ(ClickKey(key, false), std::vector<Received>{});
        EXPECT_EQ(ClickKey(key, true), std::vector<Received>{});
        EXPECT_EQ(ClickKey(key, false, true), std::vector<Received>{}) << "Shift held";
    }
    EXPECT_EQ(ClickKey('-', false), std::vector<Received>{}) << "DEL";
    EXPECT_EQ(ClickKey('-', true), Posted(U'\u2013'));
}

// Characters above U+FFFF arrive as their surrogate pair, whole, and a
// combining mark as it is.
TEST_F(HintClickTest, ACharacterBeyondTheBasicPlaneArrivesAsItsWholeSurrogatePair) {
    PublishingMain main("q \xCE\xA9 U+1F600\n");
    ASSERT_TRUE(PumpUntil([] { return ::marksmith::LayoutInForce().Character('Q', true) == 0x1F600; }));
    Start();
    EXPECT_EQ(ClickKey('Q', true), Posted(U'\U0001F600'));
    EXPECT_EQ(ClickKey('Q', false), Posted(U'\u03A9'));
    EXPECT_EQ(ClickKey('6', false), Posted(U'\u0302'));
}

std::wstring BuildPath(const char* folder, const wchar_t* file = L"") {
    return L"Z:" + tk::Widen(folder) + L"\\" + file;
}

// A click is an explicit wish: it types with typing through the control key
// switched off, into a program the settings exclude, and with no main
// program running, by either route the settings choose. The real hook
// library runs in this process where a main program does.
TEST_F(HintClickTest, AClickTypesWithTypingOffIntoAnExcludedProgramAndWithoutTheMainProgram) {
    const std::wstring settingsFolder = appData_.Path() + L"marksmith\\";
    struct Case {
        const char* Name;
        bool Main;
        bool Activated;
        const char* Exclude;
    };
    const Case cases[] = {
        {"no main program", false, false, ""},
        {"typing switched off", true, false, ""},
        {"an excluded program", true, true, "[Exclude]\r\nwin_tests.exe=1\r\n"},
    };
    for (const Case& c : cases) {
        for (const int delivery : {0, 2}) {
            SCOPED_TRACE(::testing::Message() << c.Name << ", delivery " << delivery);
            // Left Ctrl as the control key: an Alt let through would open the recorder's menu.
            WriteSettings(std::string("[Keyboard]\r\nLeft=10\r\nTop=300\r\n[Options]\r\nMainKey=162\r\nActivated=") +
                          (c.Activated ? "1" : "0") + "\r\nDelivery=" + std::to_string(delivery) + "\r\n" + c.Exclude);
            std::optional<TfrmMain> main;
            if (c.Main) {
                ::marksmith::ExeFolder = BuildPath(MARKSMITH_BIN_DIR);
                ::marksmith::SettingsFolder = settingsFolder;
                ::marksmith::Settings = MainSettings{};
                ::marksmith::Settings.MainKey = VK_LCONTROL;
                main.emplace();
                main->LoadHookDll(L"keysnare.dll");
                ASSERT_TRUE(main->LibraryBound());
                main->CreateReceptor();
                main->SetActivated(c.Activated);
                // What the control key does here, through the real hook.
                std::vector<INPUT> keys = {tk::KeyInput(VK_LCONTROL, 0x1D, 0),
                                           tk::KeyInput(VK_OEM_MINUS, 0x0C, 0),
                                           tk::KeyInput(VK_OEM_MINUS, 0x0C, KEYEVENTF_KEYUP),
                                           tk::KeyInput(VK_LCONTROL, 0x1D, KEYEVENTF_KEYUP),
                                           tk::KeyInput(VK_F24, 0x76, 0), tk::KeyInput(VK_F24, 0x76, KEYEVENTF_KEYUP)};
                SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
                ASSERT_TRUE(recorder_.WaitForMarkerKey());
                PumpMessages();
                const auto typed = recorder_.Drain();
                EXPECT_EQ(std::count(typed.begin(), typed.end(), Received{WM_CHAR, 0x2014, 1}), 0)
                    << "the control key does not type here";
            }
            Start();
            Click(PointOnKey('-', false));
            if (delivery == 2) {
                // Injected behind the click: a marker key behind it.
                std::vector<INPUT> marker = {tk::KeyInput(VK_F24, 0x76, 0),
                                             tk::KeyInput(VK_F24, 0x76, KEYEVENTF_KEYUP)};
                SendInput(2, marker.data(), sizeof(INPUT));
                ASSERT_TRUE(recorder_.WaitForMarkerKey());
            }
            auto typed = recorder_.Drain();
            std::erase_if(typed, [](const Received& r) { return r.WParam != 0x2014; });
            EXPECT_EQ(typed, delivery == 2 ? FromInputStream(U'\u2014') : Posted(U'\u2014'));
            EXPECT_EQ(GetForegroundWindow(), recorder_.Window());
            form_.reset();
            if (main) {
                ::marksmith::ExeFolder = appData_.Path();  // the exit sequence starts no hint program
                main.reset();
                ::marksmith::ExeFolder.clear();
            }
        }
    }
}

HWND g_higher = nullptr;
bool HigherForTheRecorder(HWND window) { return window == g_higher; }

// Windows keeps our input from a program of higher rights: with one in
// front a click types nothing; with another in front it types again.
TEST_F(HintClickTest, AWindowOfHigherRightsInFrontGetsNothing) {
    g_higher = recorder_.Window();
    const HigherRightsCheck real = ReplaceHigherRightsCheck(HigherForTheRecorder);
    Start();
    EXPECT_EQ(ClickKey('-', false), std::vector<Received>{});
    EXPECT_EQ(ClickKey('C', false), std::vector<Received>{});
    g_higher = nullptr;
    EXPECT_EQ(ClickKey('-', false), Posted(U'\u2014'));
    ReplaceHigherRightsCheck(real);
}

// The program in use, another process with an edit box, keeps the
// foreground, the keyboard focus and its caret: the character goes in where
// the caret was, and the caret moves on behind it.
TEST_F(HintClickTest, TheProgramInUseKeepsTheForegroundTheFocusAndTheCaret) {
    TempFolder outputs;
    testing::OtherProgram target = testing::TypingTarget(L"Program in use", outputs.Path() + L"typed.txt");
    ASSERT_NE(target.Window(), nullptr);
    const HWND edit = testing::BringTypingTargetToFront(target);
    ASSERT_NE(edit, nullptr);
    auto state = [&] { return testing::GuiStateOf(target); };
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"ab"));
    SendMessageW(edit, EM_SETSEL, 1, 1);
    Start();
    for (const bool upper : {false, true}) {
        Click(PointOnKey('-', upper));
        EXPECT_EQ(GetForegroundWindow(), target.Window());
        EXPECT_EQ(state().hwndFocus, edit);
        EXPECT_EQ(state().hwndCaret, edit);
    }
    ASSERT_TRUE(PumpUntil([&] { return testing::ReadWholeFile(outputs.Path() + L"typed.txt") == "a\xE2\x80\x94\xE2\x80\x93" "b"; }))
        << testing::ReadWholeFile(outputs.Path() + L"typed.txt");
    const auto selection = static_cast<DWORD>(SendMessageW(edit, EM_GETSEL, 0, 0));
    EXPECT_EQ(LOWORD(selection), 3u) << "the caret behind the two dashes";
    EXPECT_EQ(HIWORD(selection), 3u);
    EXPECT_EQ(GetForegroundWindow(), target.Window());
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

// The tip's window, if one is shown.
HWND ShownTip() {
    HWND tip = FindWindowW(L"MarksmithKeyTip", nullptr);
    return tip && IsWindowVisible(tip) ? tip : nullptr;
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

RECT RectOf(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

using HintKeyTipTest = HintClickTest;

constexpr wchar_t kDashesTip[] = L"\u2014  Em dash  U+2014  AltGr+-\r\n\u2013  En dash  U+2013  AltGr+Shift+-";

// The real pointer rests on a key: after the system's hover time the tip
// names the key's characters, below the pointer, above the picture, and the
// program in use keeps the foreground and the focus, also when the tip is
// clicked (the click goes through it to the picture).
TEST_F(HintKeyTipTest, RestingOnAKeyShowsItsTipWithoutTakingTheFocus) {
    Start();
    const POINT point = PointOnKey('E', false);
    // Moved there as a hand moves it: a warp of the pointer alone brings no
    // move to the window under Wine.
    SetCursorPos(point.x - 3, point.y);
    INPUT move = {};
    move.type = INPUT_MOUSE;
    move.mi.dx = 3;  // too small for the pointer's acceleration
    move.mi.dwFlags = MOUSEEVENTF_MOVE;
    ASSERT_EQ(SendInput(1, &move, sizeof move), 1u);
    ASSERT_TRUE(PumpUntil([] { return ShownTip() != nullptr; })) << "no tip within the bound";
    HWND tip = ShownTip();
    EXPECT_EQ(TextOf(tip), L"\u20AC  Euro sign  U+20AC  AltGr+E");
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(tip, GWL_EXSTYLE));
    EXPECT_EQ(exStyle & (WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
              static_cast<DWORD>(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST));
    EXPECT_EQ(GetWindow(tip, GW_OWNER), Window());
    const RECT rect = RectOf(tip);
    POINT pointer = {};
    GetCursorPos(&pointer);
    EXPECT_EQ(rect.left, pointer.x);
    EXPECT_GT(rect.top, pointer.y) << "below the pointer";
    RECT work = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_LE(rect.right, work.right);
    EXPECT_LE(rect.bottom, work.bottom);

    testing::PumpMessages();
    EXPECT_EQ(GetForegroundWindow(), recorder_.Window());
    EXPECT_EQ(GetActiveWindow(), nullptr);
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(recorder_.ThreadId(), &info);
    EXPECT_EQ(info.hwndFocus, recorder_.Window());

    // A click where the tip lies reaches the picture beneath it.
    const POINT onTip = {rect.left + 8, (rect.top + rect.bottom) / 2};
    POINT client = onTip;
    ScreenToClient(Window(), &client);
    const auto hit = HitKey(PictureScale(static_cast<int>(form_->Dpi())), client.x, client.y);
    ASSERT_TRUE(hit) << "the tip lies over a key";
    Click(onTip);
    const char32_t plain = BuiltInLayout().Character(hit->Key, false), shifted = BuiltInLayout().Character(hit->Key, true);
    const char32_t expected = hit->UpperHalf ? (shifted ? shifted : plain) : (plain ? plain : shifted);
    EXPECT_EQ(recorder_.Drain(), Posted(expected)) << "the key " << hit->Key;
    EXPECT_EQ(ShownTip(), nullptr) << "hidden on the press";
    EXPECT_EQ(GetForegroundWindow(), recorder_.Window());
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

// The tip comes only once the pointer rests (WM_MOUSEHOVER), follows the
// pointer at once from key to key while it shows, and goes off a key with
// characters, on a press and when the pointer leaves the window.
TEST_F(HintKeyTipTest, TheTipFollowsThePointerFromKeyToKeyAndGoesAsItShould) {
    Start();
    auto move = [this](char key) { MouseAt(WM_MOUSEMOVE, PointOnKey(key, true), 0); };
    auto rest = [this](char key) { MouseAt(WM_MOUSEHOVER, PointOnKey(key, true), 0); };
    move('-');
    testing::PumpMessages();
    EXPECT_EQ(ShownTip(), nullptr) << "not before the pointer rests";
    rest('-');
    ASSERT_NE(ShownTip(), nullptr);
    EXPECT_EQ(TextOf(ShownTip()), kDashesTip);
    const RECT first = RectOf(ShownTip());

    move('0');
    ASSERT_NE(ShownTip(), nullptr) << "changed at once";
    EXPECT_EQ(TextOf(ShownTip()), L"\u2265  Greater-than or equal to  U+2265  AltGr+0\r\n\u00B1  Plus-minus sign  U+00B1  AltGr+Shift+0");
    EXPECT_LT(RectOf(ShownTip()).left, first.left) << "at the pointer";

    move('A');
    EXPECT_EQ(ShownTip(), nullptr) << "a key without characters";
    move('E');
    EXPECT_EQ(ShownTip(), nullptr) << "not before the pointer rests again";
    rest('E');
    ASSERT_NE(ShownTip(), nullptr);
    EXPECT_EQ(TextOf(ShownTip()), L"\u20AC  Euro sign  U+20AC  AltGr+E");

    MouseAt(WM_LBUTTONDOWN, PointOnKey('E', true), MK_LBUTTON);
    EXPECT_EQ(ShownTip(), nullptr) << "hidden on a press";
    rest('E');
    EXPECT_EQ(ShownTip(), nullptr) << "none while the button is down";
    MouseAt(WM_LBUTTONUP, PointOnKey('E', true), 0);
    recorder_.Drain();

    move(' ');
    rest(' ');
    ASSERT_NE(ShownTip(), nullptr);
    EXPECT_EQ(TextOf(ShownTip()), L"[\u00A0]  No-break space  U+00A0  AltGr+Space");
    SendMessageW(Window(), WM_MOUSELEAVE, 0, 0);
    EXPECT_EQ(ShownTip(), nullptr) << "hidden on leaving the window";
    // The gap between two rows is no key.
    rest('-');
    ASSERT_NE(ShownTip(), nullptr);
    const PixelBox minus = BoxOf('-', static_cast<int>(form_->Dpi()));
    const POINT origin = ClientOrigin();
    MouseAt(WM_MOUSEMOVE, {origin.x + (minus.Left + minus.Right) / 2, origin.y + minus.Bottom}, 0);
    EXPECT_EQ(ShownTip(), nullptr) << "off the keys";
}

// The tip speaks the interface's language, names the control key in force
// and is drawn for the hint's DPI.
TEST_F(HintKeyTipTest, TheTipSpeaksTheLanguageNamesTheControlKeyAndFollowsTheDpi) {
    struct Case {
        const char* Name;
        const char* Options;
        const wchar_t* Expected;
    };
    const Case cases[] = {
        {"English", "Language=en", kDashesTip},
        {"Russian", "Language=ru",
         L"\u2014  \u0414\u043B\u0438\u043D\u043D\u043E\u0435 \u0442\u0438\u0440\u0435  U+2014  AltGr+-\r\n"
         L"\u2013  \u041A\u043E\u0440\u043E\u0442\u043A\u043E\u0435 \u0442\u0438\u0440\u0435  U+2013  AltGr+Shift+-"},
        {"Right Win", "Language=en\r\nMainKey=92",
         L"\u2014  Em dash  U+2014  Right Win+-\r\n\u2013  En dash  U+2013  Right Win+Shift+-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteSettings(std::string("[Keyboard]\r\nLeft=10\r\nTop=300\r\n[Options]\r\n") + c.Options + "\r\n");
        Start();
        LONG heights[2] = {};
        for (const UINT dpi : {96u, 192u}) {
            SCOPED_TRACE(dpi);
            MoveToDpi(dpi);
            MouseAt(WM_MOUSEMOVE, PointOnKey('-', false), 0);
            MouseAt(WM_MOUSEHOVER, PointOnKey('-', false), 0);
            ASSERT_NE(ShownTip(), nullptr);
            EXPECT_EQ(TextOf(ShownTip()), c.Expected);
            const RECT rect = RectOf(ShownTip());
            heights[dpi == 192] = rect.bottom - rect.top;
            SendMessageW(Window(), WM_MOUSELEAVE, 0, 0);
        }
        EXPECT_GE(heights[1], heights[0] * 18 / 10) << "the message font at twice the DPI";
        form_.reset();
    }
    InterfaceLanguage = Language::English;
}

// Characters of layout.txt are named from the names file beside the
// programs, read when the layout arrives and only for them; without the
// file, by their code points alone.
TEST_F(HintKeyTipTest, CharactersOfTheLayoutFileAreNamedFromTheNamesFile) {
    PublishingMain main("q \xCE\xA9 U+1F600\nw U+0378\n");
    ASSERT_TRUE(PumpUntil([] { return ::marksmith::LayoutInForce().Character('Q', true) == 0x1F600; }));
    struct Case {
        const char* Name;
        std::wstring Folder;
        const wchar_t* Expected;
    };
    const Case cases[] = {
        {"the names file beside the programs", L"Z:" + tk::Widen(MARKSMITH_BIN_DIR) + L"\\",
         L"\u03A9  GREEK CAPITAL LETTER OMEGA  U+03A9  AltGr+Q\r\n\U0001F600  GRINNING FACE  U+1F600  AltGr+Shift+Q"},
        {"no names file", appData_.Path(), L"\u03A9  U+03A9  AltGr+Q\r\n\U0001F600  U+1F600  AltGr+Shift+Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ExeFolder = c.Folder;
        Start();
        EXPECT_EQ(form_->UnicodeNames().size(), c.Folder == appData_.Path() ? 0u : 2u)
            << "kept: the names of the characters shown, no more (U+0378 has none)";
        MouseAt(WM_MOUSEMOVE, PointOnKey('Q', false), 0);
        MouseAt(WM_MOUSEHOVER, PointOnKey('Q', false), 0);
        ASSERT_NE(ShownTip(), nullptr);
        EXPECT_EQ(TextOf(ShownTip()), c.Expected);
        MouseAt(WM_MOUSEMOVE, PointOnKey('W', false), 0);
        EXPECT_EQ(TextOf(ShownTip()), L"\u0378  U+0378  AltGr+W");
        MouseAt(WM_MOUSEMOVE, PointOnKey('-', false), 0);
        EXPECT_EQ(TextOf(ShownTip()), kDashesTip) << "minus as it was";
        form_.reset();
    }
    ExeFolder.clear();
}

// A key the keyboard layout keeps shows the layout's character in grey: its
// tip names that character and says it is the layout's.
TEST_F(HintKeyTipTest, AKeyTheKeyboardLayoutKeepsIsNamedAsTheLayouts) {
    tk::UniqueHandle section(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                sizeof(PublishedSection), kLayoutSectionName));
    ASSERT_TRUE(section);
    tk::UniqueView view(MapViewOfFile(section.Get(), FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_TRUE(view);
    auto* published = static_cast<PublishedSection*>(view.Get());
    PublishTable(BuiltInLayout(), published->Layout);
    LayoutTable german;
    german.Set('Q', false, U'@');
    german.Set('E', false, U'\u20AC');
    PublishTable(german, published->LeftToLayout);
    ExeFolder = L"Z:" + tk::Widen(MARKSMITH_BIN_DIR) + L"\\";
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        WriteSettings(std::string("[Keyboard]\r\nLeft=10\r\nTop=300\r\n[Options]\r\nLanguage=") + language + "\r\n");
        Start();
        MouseAt(WM_MOUSEMOVE, PointOnKey('Q', false), 0);
        MouseAt(WM_MOUSEHOVER, PointOnKey('Q', false), 0);
        ASSERT_NE(ShownTip(), nullptr);
        EXPECT_EQ(TextOf(ShownTip()), std::string(language) == "en"
                                          ? L"@  COMMERCIAL AT  U+0040  AltGr+Q  (from the keyboard layout)"
                                          : L"@  COMMERCIAL AT  U+0040  AltGr+Q  (\u0438\u0437 \u0440\u0430\u0441\u043A\u043B\u0430\u0434\u043A\u0438 \u043A\u043B\u0430\u0432\u0438\u0430\u0442\u0443\u0440\u044B)");
        MouseAt(WM_MOUSEMOVE, PointOnKey('E', false), 0);
        EXPECT_NE(TextOf(ShownTip()).find(L"U+20AC  AltGr+E  ("), std::wstring::npos) << "the layout's euro sign";
        // And a click types what the key shows.
        EXPECT_EQ(ClickKey('Q', false), Posted(U'@'));
        form_.reset();
    }
    InterfaceLanguage = Language::English;
    ExeFolder.clear();
}

// With a program of higher rights in front a click types nothing, and the
// tip says why in the tray's words.
TEST_F(HintKeyTipTest, WithAProgramOfHigherRightsInFrontTheTipSaysWhy) {
    g_higher = recorder_.Window();
    const HigherRightsCheck real = ReplaceHigherRightsCheck(HigherForTheRecorder);
    Start();
    MouseAt(WM_MOUSEMOVE, PointOnKey('-', false), 0);
    MouseAt(WM_MOUSEHOVER, PointOnKey('-', false), 0);
    ASSERT_NE(ShownTip(), nullptr);
    EXPECT_EQ(TextOf(ShownTip()), std::wstring(kDashesTip) + L"\r\n" + texts::kHigherRightsInFront);
    g_higher = nullptr;
    SendMessageW(Window(), WM_MOUSELEAVE, 0, 0);
    MouseAt(WM_MOUSEMOVE, PointOnKey('-', false), 0);
    MouseAt(WM_MOUSEHOVER, PointOnKey('-', false), 0);
    EXPECT_EQ(TextOf(ShownTip()), kDashesTip);
    ReplaceHigherRightsCheck(real);
}

// A tip describes the picture as it is drawn: drawn anew for another DPI or
// another layout, or closed, the window takes its tip with it.
TEST_F(HintKeyTipTest, TheTipGoesWithThePictureItDescribes) {
    Start();
    auto showTip = [this] {
        MouseAt(WM_MOUSEMOVE, PointOnKey('-', false), 0);
        MouseAt(WM_MOUSEHOVER, PointOnKey('-', false), 0);
        return ShownTip() != nullptr;
    };
    ASSERT_TRUE(showTip());
    MoveToDpi(192);
    EXPECT_EQ(ShownTip(), nullptr) << "drawn for another DPI";
    ASSERT_TRUE(showTip());
    SendMessageW(Window(), RegisterWindowMessageW(kLayoutChangedMessage), 0, 0);
    EXPECT_EQ(ShownTip(), nullptr) << "drawn for a layout published anew";
    ASSERT_TRUE(showTip());
    form_->Close();
    EXPECT_EQ(ShownTip(), nullptr) << "closed";
}

// The main program publishes its layout after each change of the control
// key, which it has saved by then: an open hint's tips name the new key and
// its clicks go the way the settings say from then on.
TEST_F(HintKeyTipTest, TheControlKeyAndTheDeliveryFollowTheOptionsWhileTheHintIsOpen) {
    WriteSettings("[Keyboard]\r\nLeft=10\r\nTop=300\r\n[Options]\r\nMainKey=165\r\nDelivery=0\r\n");
    Start();
    MouseAt(WM_MOUSEMOVE, PointOnKey('-', false), 0);
    MouseAt(WM_MOUSEHOVER, PointOnKey('-', false), 0);
    ASSERT_NE(ShownTip(), nullptr);
    EXPECT_EQ(TextOf(ShownTip()), kDashesTip);
    SendMessageW(Window(), WM_MOUSELEAVE, 0, 0);

    WriteSettings("[Keyboard]\r\nLeft=10\r\nTop=300\r\n[Options]\r\nMainKey=92\r\nDelivery=2\r\n");
    SendMessageW(Window(), RegisterWindowMessageW(kLayoutChangedMessage), 0, 0);
    MouseAt(WM_MOUSEMOVE, PointOnKey('-', false), 0);
    MouseAt(WM_MOUSEHOVER, PointOnKey('-', false), 0);
    ASSERT_NE(ShownTip(), nullptr);
    EXPECT_EQ(TextOf(ShownTip()), L"\u2014  Em dash  U+2014  Right Win+-\r\n\u2013  En dash  U+2013  Right Win+Shift+-");

    Click(PointOnKey('-', false));
    // Injected behind the click: a marker key behind it.
    std::vector<INPUT> marker = {tk::KeyInput(VK_F24, 0x76, 0), tk::KeyInput(VK_F24, 0x76, KEYEVENTF_KEYUP)};
    SendInput(2, marker.data(), sizeof(INPUT));
    ASSERT_TRUE(recorder_.WaitForMarkerKey());
    auto typed = recorder_.Drain();
    std::erase_if(typed, [](const Received& r) { return r.WParam != 0x2014; });
    EXPECT_EQ(typed, FromInputStream(U'\u2014')) << "through the input stream, as the settings now say";
}

// The tip is written in the font Windows gives tooltips (the status bars'
// font), which a user may set apart from the message boxes' font.
TEST_F(HintKeyTipTest, TheTipIsWrittenInTheTooltipsFont) {
    NONCLIENTMETRICSW saved = {};
    saved.cbSize = sizeof saved;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof saved, &saved, 0));
    struct Restore {
        NONCLIENTMETRICSW Metrics;
        ~Restore() { SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof Metrics, &Metrics, 0); }
    } restore{saved};
    // Four times the message font's height, for this session only.
    NONCLIENTMETRICSW large = saved;
    const LONG tall = 4 * std::abs(saved.lfMessageFont.lfHeight ? saved.lfMessageFont.lfHeight : 12);
    large.lfStatusFont.lfHeight = -tall;
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETNONCLIENTMETRICS, sizeof large, &large, 0));
    ASSERT_EQ(tk::TipFont(tk::SystemDpi()).lfHeight, -tall);

    Start();
    MouseAt(WM_MOUSEMOVE, PointOnKey('-', false), 0);
    MouseAt(WM_MOUSEHOVER, PointOnKey('-', false), 0);
    ASSERT_NE(ShownTip(), nullptr);
    const RECT rect = RectOf(ShownTip());
    EXPECT_GE(rect.bottom - rect.top, 2 * MulDiv(tall, static_cast<int>(form_->Dpi()), static_cast<int>(tk::SystemDpi())))
        << "two lines of the tooltips' font";
}

}  // namespace
}  // namespace marksmith::crib
