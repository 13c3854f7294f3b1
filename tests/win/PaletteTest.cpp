// The character palette in-process (see ProgramTest.h): opened by the key
// report and from the tray menu beside a recorder standing in for the
// program in use, its keys, its typing, the foreground, the recent list,
// what a screen reader learns, both languages and 192 DPI.
#include "common/Rights.h"
#include "core/ControlKeys.h"
#include "core/KeySnare.h"
#include "core/Texts.h"
#include "marksmith/PaletteForm.h"
#include "marksmith/Settings.h"
#include "tests/win/ProgramTest.h"
#include "tests/win/Recorder.h"
#include "toolkit/Application.h"
#include "toolkit/Input.h"
#include "toolkit/Strings.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <string>
#include <vector>

namespace marksmith {
namespace {

using testing::PumpMessages;
using testing::PumpUntil;
using testing::Received;
using testing::Recorder;

// The hook's report of control key + F2 (scan code 0x3C).
constexpr LPARAM kF2Press = 1 | (0x3C << 16);

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

std::wstring TextOf(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return L"(clipboard not opened)";
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

std::vector<wchar_t> CharactersOf(const std::vector<Received>& received) {
    std::vector<wchar_t> characters;
    for (const Received& r : received) characters.push_back(static_cast<wchar_t>(r.WParam));
    return characters;
}

// The window as the screen shows it, into a 24-bit BMP file: the pictures of
// the palette for the help pages (MARKSMITH_SCREENSHOTS names the folder).
void SaveWindowPicture(HWND window, const std::wstring& path) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    GdiFlush();
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u, size = stride * static_cast<DWORD>(height);
    BITMAPFILEHEADER file = {0x4D42, static_cast<DWORD>(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + size), 0, 0,
                             sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER)};
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof file);
    bytes.append(reinterpret_cast<const char*>(&info.bmiHeader), sizeof info.bmiHeader);
    bytes.append(static_cast<const char*>(bits), size);
    testing::WriteWholeFile(path, bytes);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

// Brings the recorder to the front from a thread of its own while this one,
// the palette's, answers what the move sends it.
void BringToFrontAnswering(Recorder& recorder) {
    std::atomic<bool> done{false};
    std::thread mover([&] {
        recorder.BringToFront();
        done = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return done.load(); }, 30000));
    mover.join();
}

// What the palette said to screen readers since the test began.
std::vector<std::wstring> g_said;
void RecordSaid(HWND, const std::wstring& text) { g_said.push_back(text); }

// Stands in for Windows' foreground rule: refuses the first `refusals`
// calls for the palette's window, as Windows refuses a process that did not
// have the last input, and counts every call.
int g_refusals = 0;
int g_foregroundCalls = 0;
// Where the foreground goes instead of back to the program in use: another
// program took it meanwhile.
HWND g_handBackTo = nullptr;
BOOL WINAPI RefusingSetForeground(HWND window) {
    ++g_foregroundCalls;
    if (ClassOf(window) == L"MarksmithPalette") {
        if (g_refusals > 0) {
            --g_refusals;
            return FALSE;
        }
    } else if (g_handBackTo) {
        return SetForegroundWindow(g_handBackTo);
    }
    return SetForegroundWindow(window);
}

class PaletteTest : public testing::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        previousCalls_ = PaletteCalls;
        PaletteCalls.SetForeground = RefusingSetForeground;
        PaletteCalls.Announce = RecordSaid;
        g_said.clear();
        g_refusals = 0;
        g_foregroundCalls = 0;
        g_handBackTo = nullptr;
        previousFocusTime_ = TfrmPalette::FocusBackTime;
    }
    void TearDown() override {
        ProgramTest::TearDown();
        PaletteCalls = previousCalls_;
        TfrmPalette::FocusBackTime = previousFocusTime_;
    }

    // Starts the program beside the built names file, in the language given.
    void StartIn(const char* language = "en", const std::string& more = "") {
        WriteSettings(std::string("[Options]\r\nStarts=1\r\nLanguage=") + language + "\r\n" + more);
        Start();
        ExeFolder = L"Z:" + tk::Widen(MARKSMITH_BIN_DIR) + L"\\";
    }

    TfrmPalette* Palette() const { return frmMain->Palette(); }

    // Control key + F2 as the hook reports it; returns the palette opened.
    TfrmPalette* PressPaletteKeys() {
        SendMessageW(frmMain->Handle(), WM_HOOKKEY, VK_F2, kF2Press);
        PumpMessages();
        return Palette();
    }

    // The palette in front with the keyboard in its box.
    void ExpectInFront() {
        ASSERT_NE(Palette(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Palette()->Handle(); }));
        EXPECT_TRUE(Palette()->HasKeyboard());
        EXPECT_EQ(GetFocus(), Palette()->editSearch.Handle());
    }

    void Search(const std::wstring& query) {
        Palette()->editSearch.SetText(query);
        PumpMessages();
    }

    // A key pressed with Ctrl (and Shift) held where the focus is.
    static void PressWithCtrl(WORD key, bool shift = false) {
        BYTE keys[256] = {};
        GetKeyboardState(keys);
        keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
        keys[VK_SHIFT] = keys[VK_LSHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(keys);
        MSG message = {};
        message.hwnd = GetFocus();
        message.message = WM_KEYDOWN;
        message.wParam = key;
        message.lParam = 1;
        tk::Application::Instance().ProcessMessage(message);
        PumpMessages();
        keys[VK_CONTROL] = keys[VK_LCONTROL] = keys[VK_SHIFT] = keys[VK_LSHIFT] = 0;
        SetKeyboardState(keys);
    }

    // Until the palette has gone (typed, closed), within a bound.
    bool PaletteGone() { return PumpUntil([&] { return Palette() == nullptr; }); }

    PaletteSystemCalls previousCalls_{};
    DWORD previousFocusTime_ = 0;
};

TEST_F(PaletteTest, OpensInFrontOfTheProgramInUseAsATopmostToolWindowWithTheKeyboardInItsBox) {
    StartIn();
    Recorder program(L"Program in use");
    program.BringToFront();
    ASSERT_NE(PressPaletteKeys(), nullptr);
    ExpectInFront();
    const HWND window = Palette()->Handle();
    EXPECT_EQ(ClassOf(window), L"MarksmithPalette");
    EXPECT_EQ(TextOf(window), L"Find a Character - Marksmith");
    const auto exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW) << "no taskbar button";
    EXPECT_EQ(Palette()->Program().Window, program.Window());
    EXPECT_EQ(Palette()->Program().Focus, program.Window());
    EXPECT_TRUE(Palette()->HasNames());
    EXPECT_FALSE(IsWindowVisible(Palette()->txtNotice.Handle())) << TextOf(Palette()->txtNotice.Handle());
    // The empty query: the recent characters (none yet), then the layout's.
    EXPECT_EQ(Palette()->txtStatus.Text(), L"Picked lately, then the layout\u2019s characters");
    const std::vector<char32_t> rows = Palette()->Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows, LayoutCharacters(BuiltInLayout()));
    EXPECT_EQ(Palette()->Selected(), rows.front());

    // The same keys close it and give the foreground back.
    PressPaletteKeys();
    EXPECT_TRUE(PaletteGone());
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == program.Window(); }));
    EXPECT_TRUE(program.Drain().empty());
}

TEST_F(PaletteTest, EnterTypesTheChosenCharacterIntoTheProgramOnceItHasTheKeyboardBack) {
    StartIn();
    Recorder program(L"Program in use");
    program.BringToFront();
    PressPaletteKeys();
    ExpectInFront();
    Search(L"em dash");
    ASSERT_EQ(Palette()->Selected(), U'\u2014');
    Press(VK_RETURN);
    EXPECT_TRUE(PaletteGone());
    EXPECT_EQ(GetForegroundWindow(), program.Window());
    EXPECT_EQ(program.Drain(), (std::vector<Received>{{WM_CHAR, 0x2014, 1}}));
    EXPECT_EQ(RecentCharacters, std::vector<char32_t>{0x2014});
    EXPECT_NE(SettingsText().find("[Recent]\r\nCharacters=2014\r\n"), std::string::npos) << SettingsText();
}

TEST_F(PaletteTest, ShiftEnterPicksCharactersAndEnterTypesThemAllInTheirOrder) {
    StartIn();
    Recorder program(L"Program in use");
    program.BringToFront();
    PressPaletteKeys();
    ExpectInFront();
    Search(L"left guillemet");
    ASSERT_EQ(Palette()->Selected(), U'\u00AB');
    Press(VK_RETURN, true);
    Search(L"u+2116");
    ASSERT_EQ(Palette()->Selected(), U'\u2116');
    Press(VK_RETURN, true);
    EXPECT_EQ(Palette()->Picked(), (std::vector<char32_t>{0xAB, 0x2116}));
    EXPECT_EQ(GetForegroundWindow(), Palette()->Handle()) << "Shift+Enter keeps the palette open";
    EXPECT_TRUE(program.Drain().empty());
    // Backspace in the empty box takes the last one back; picked again.
    Search(L"");
    Press(VK_BACK);
    EXPECT_EQ(Palette()->Picked(), std::vector<char32_t>{0xAB});
    Search(L"u+2116");
    Press(VK_RETURN, true);
    Search(L"em dash");  // selected, yet the picked row is what Enter types
    Press(VK_RETURN);
    EXPECT_TRUE(PaletteGone());
    EXPECT_EQ(CharactersOf(program.Drain()), (std::vector<wchar_t>{0xAB, 0x2116}));
    EXPECT_EQ(RecentCharacters, (std::vector<char32_t>{0x2116, 0xAB})) << "newest first";
}

TEST_F(PaletteTest, EscapeTypesNothingAndGivesTheForegroundBack) {
    StartIn();
    Recorder program(L"Program in use");
    program.BringToFront();
    PressPaletteKeys();
    ExpectInFront();
    Search(L"em dash");
    Press(VK_RETURN, true);
    Press(VK_ESCAPE);
    EXPECT_TRUE(PaletteGone());
    EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == program.Window(); }));
    EXPECT_TRUE(program.Drain().empty());
    EXPECT_TRUE(RecentCharacters.empty());
    EXPECT_EQ(SettingsText().find("[Recent]"), std::string::npos) << "nothing picked, nothing written";
}

TEST_F(PaletteTest, LosingTheForegroundClosesItAndLeavesTheForegroundWhereTheUserPutIt) {
    StartIn();
    Recorder program(L"Program in use");
    Recorder other(L"Another program");
    program.BringToFront();
    PressPaletteKeys();
    ExpectInFront();
    BringToFrontAnswering(other);
    EXPECT_TRUE(PaletteGone());
    EXPECT_EQ(GetForegroundWindow(), other.Window());
    PumpMessages();
    EXPECT_EQ(GetForegroundWindow(), other.Window()) << "not taken back";
    EXPECT_TRUE(program.Drain().empty());
    EXPECT_TRUE(other.Drain().empty());
}

TEST_F(PaletteTest, AFocusThatDoesNotComeBackTypesNothingAndSaysSoInABalloon) {
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        StartIn(language);
        Recorder program(L"Program in use");
        Recorder other(L"Another program");
        program.BringToFront();
        PressPaletteKeys();
        ExpectInFront();
        Search(L"em dash");
        TfrmPalette::FocusBackTime = 300;
        g_handBackTo = other.Window();
        frmMain->TrayIcon.BalloonHint.clear();
        Press(VK_RETURN);
        EXPECT_TRUE(PaletteGone());
        EXPECT_TRUE(program.Drain().empty());
        EXPECT_TRUE(other.Drain().empty()) << "nor into whatever has the focus now";
        EXPECT_EQ(frmMain->TrayIcon.BalloonHint, texts::TextsFor(InterfaceLanguage).NotTyped);
        EXPECT_EQ(frmMain->TrayIcon.BalloonFlags, tk::BalloonIcon::Warning);
        EXPECT_TRUE(RecentCharacters.empty());
        g_handBackTo = nullptr;
        Stop();
    }
}

// Ctrl+C copies the selected character and Ctrl+Shift+C its code point; a
// selection in the box is the box's to copy, as in any box.
TEST_F(PaletteTest, CtrlCCopiesTheCharacterAndCtrlShiftCItsCodePoint) {
    StartIn();
    Recorder program(L"Program in use");
    program.BringToFront();
    PressPaletteKeys();
    ExpectInFront();
    Search(L"grinning face");
    ASSERT_EQ(Palette()->Selected(), U'\U0001F600');
    PressWithCtrl('C');
    EXPECT_EQ(ClipboardText(), L"\U0001F600");
    PressWithCtrl('C', true);
    EXPECT_EQ(ClipboardText(), L"U+1F600");
    SendMessageW(Palette()->editSearch.Handle(), EM_SETSEL, 0, 8);
    PressWithCtrl('C');
    EXPECT_EQ(ClipboardText(), L"grinning");
    // From the list too.
    Press(VK_TAB);
    ASSERT_EQ(GetFocus(), Palette()->lstResults.Handle());
    PressWithCtrl('C', true);
    EXPECT_EQ(ClipboardText(), L"U+1F600");
    EXPECT_EQ(GetForegroundWindow(), Palette()->Handle()) << "copying keeps the palette open";
    EXPECT_TRUE(program.Drain().empty());
}

// The palette at 96 and 192 DPI in both languages: everything scaled, the
// rows as tall as their large characters need; pictures taken for the help
// pages when MARKSMITH_SCREENSHOTS names a folder.
TEST_F(PaletteTest, LooksTheSameAtEveryDpiInBothLanguages) {
    wchar_t folder[MAX_PATH] = {};
    const bool pictures = GetEnvironmentVariableW(L"MARKSMITH_SCREENSHOTS", folder, MAX_PATH) > 0;
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        StartIn(language, "[Recent]\r\nCharacters=2014 AB BB 2009 301 1F600\r\n");
        Recorder program(L"Program in use");
        program.BringToFront();
        PressPaletteKeys();
        ExpectInFront();
        Search(language == std::string("en") ? L"quotation" : L"\u043a\u0430\u0432\u044b\u0447\u043a\u0438");
        Press(VK_RETURN, true);
        Press(VK_DOWN);
        Press(VK_DOWN);
        Press(VK_RETURN, true);
        for (const UINT dpi : {96u, 192u}) {
            SCOPED_TRACE(dpi);
            TfrmPalette& palette = *Palette();
            RECT before = {};
            GetWindowRect(palette.Handle(), &before);
            RECT suggested = {before.left, before.top, before.left + (before.right - before.left) * static_cast<int>(dpi) / static_cast<int>(palette.Dpi()),
                              before.top + (before.bottom - before.top) * static_cast<int>(dpi) / static_cast<int>(palette.Dpi())};
            SendMessageW(palette.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
            PumpMessages();
            EXPECT_EQ(palette.Dpi(), dpi);
            RECT client = {};
            GetClientRect(palette.Handle(), &client);
            EXPECT_EQ(client.right, tk::Scale(440, dpi));
            EXPECT_EQ(client.bottom, tk::Scale(408, dpi));
            EXPECT_EQ(SendMessageW(palette.lstResults.Handle(), LB_GETITEMHEIGHT, 0, 0), tk::Scale(40, dpi));
            const RECT list = palette.lstResults.BoundsRect();
            EXPECT_EQ(list.bottom - list.top, tk::Scale(284, dpi));
            if (pictures) {
                UpdateWindow(palette.Handle());
                const std::wstring name = std::wstring(folder) + L"\\palette-" + tk::Widen(language) +
                                          (dpi == 96 ? L"" : L"-200") + L".bmp";
                SaveWindowPicture(palette.Handle(), name);
            }
        }
        Press(VK_ESCAPE);
        EXPECT_TRUE(PaletteGone());
        Stop();
    }
}

}  // namespace
}  // namespace marksmith
