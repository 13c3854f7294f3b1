// The character palette in-process (see ProgramTest.h): opened by the key
// report and from the tray menu beside a recorder standing in for the
// program in use, its keys, its typing, the foreground, the recent list,
// what a screen reader learns, both languages and 192 DPI.
#include "common/Rights.h"
#include "core/PaletteRequest.h"
#include "common/SettingsFile.h"
#include "core/ControlKeys.h"
#include "core/KeySnare.h"
#include "core/Texts.h"
#include "core/CharacterText.h"
#include "marksmith/PaletteForm.h"
#include "marksmith/SettingsForm.h"
#include "marksmith/Settings.h"
#include "tests/win/GdiRecorder.h"
#include "tests/win/OtherProgram.h"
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
// the palette for the help pages (MARKSMITH_PALETTE_PICTURES names the
// folder, as Windows writes it; tools/screenshots makes them PNG files).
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

// Stands in for the rights check: the one window named is of higher rights.
HWND g_higherWindow = nullptr;
bool HigherRightsStandIn(HWND window) { return window && window == g_higherWindow; }

// Counts the writes of [Recent], and lets each through.
int g_recentWrites = 0;
ProfileWriter g_writer = nullptr;
bool CountingWriter(const wchar_t* section, const wchar_t* key, const wchar_t* value, const wchar_t* path) {
    if (std::wstring_view(section) == L"Recent") ++g_recentWrites;
    return g_writer(section, key, value, path);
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

// The palette process in-process: the main program's start of it made here
// from the command line it would have had, opened from the message loop
// once the start has returned, as a process of its own opens it, and
// destroyed from the loop once finished, as its process ends.
std::unique_ptr<TfrmPalette> g_palette;
TfrmPalette* g_finished = nullptr;
DWORD StartPaletteHere(const tk::ProgramStart& start) {
    testing::g_programStarts.push_back(start);
    const auto request = ReadPaletteRequest(tk::ProgramCommandLine(start));
    if (!request) return 0;
    g_palette = MakePalette(*request);
    g_palette->OnFinished = [] {
        g_finished = g_palette.get();
        SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR timer, DWORD) {
            KillTimer(nullptr, timer);
            if (g_palette.get() == g_finished) g_palette.reset();
        });
    };
    SetTimer(nullptr, 0, 0, [](HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        if (g_palette) g_palette->Open();
    });
    return GetCurrentProcessId();
}

class PaletteTest : public testing::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        tk::ReplaceProgramFunction(StartPaletteHere);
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
        g_palette.reset();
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

    // The palette started last, until it is done.
    static TfrmPalette* Palette() { return g_palette.get(); }

    // Control key + F2 as the hook reports it; returns the palette opened.
    TfrmPalette* PressPaletteKeys() {
        SendMessageW(frmMain->Handle(), WM_HOOKKEY, VK_F2, kF2Press);
        PumpMessages();
        PumpUntil([] { return !Palette() || IsWindowVisible(Palette()->Handle()); });
        return Palette();
    }

    // The palette in front with the keyboard in its box.
    void ExpectInFront() {
        ASSERT_NE(Palette(), nullptr);
        EXPECT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Palette()->Handle(); }));
        EXPECT_TRUE(Palette()->HasKeyboard());
        EXPECT_EQ(GetFocus(), Palette()->editSearch.Handle());
    }

    // The program in front, then the keys: the palette in front of it.
    void OpenFor(Recorder& program) {
        program.BringToFront();
        PressPaletteKeys();
        ExpectInFront();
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
    OpenFor(program);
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
    OpenFor(program);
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
    OpenFor(program);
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
    OpenFor(program);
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
        OpenFor(program);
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

// Windows gives the foreground only to the process that had the last input,
// which a key swallowed by the hook is not: refused once, the palette
// injects one unassigned key of its own and asks again, whatever control key
// is held; refused again, it shows without the keyboard and says to click
// it. Nothing reaches the program in use but that key: no character, no Alt.
TEST_F(PaletteTest, RefusedTheForegroundItTriesOnceMoreAfterAnUnassignedKeyAndElseAsksForAClick) {
    StartIn();
    Recorder program(L"Program in use", L"MarksmithTestRecorder", true);
    for (const ControlKey& control : kControlKeys) {
        SCOPED_TRACE(control.Name);
        const bool extended = control.Vk == kVkRMenu || control.Vk == 163 || control.Vk == kVkRWin;
        const DWORD flags = extended ? KEYEVENTF_EXTENDEDKEY : 0;
        const auto scan = static_cast<WORD>(MapVirtualKeyW(control.Vk, MAPVK_VK_TO_VSC));
        for (const int refusals : {1, 2}) {
            SCOPED_TRACE(refusals);
            program.BringToFront();
            program.TakeKeyPresses();
            // The control key held as the user holds it while pressing F2.
            INPUT down = tk::KeyInput(control.Vk, scan, flags);
            SendInput(1, &down, sizeof down);
            g_refusals = refusals;
            g_foregroundCalls = 0;
            ASSERT_NE(PressPaletteKeys(), nullptr);
            // Its release, after the mask key the hook sends before a lone Alt or Win goes up.
            INPUT up[] = {tk::KeyInput(kVkMask, 0, 0, kOurInputMark), tk::KeyInput(kVkMask, 0, KEYEVENTF_KEYUP, kOurInputMark),
                          tk::KeyInput(control.Vk, scan, flags | KEYEVENTF_KEYUP)};
            SendInput(IsAltOrWin(control.Vk) ? 3 : 1, IsAltOrWin(control.Vk) ? up : up + 2, sizeof(INPUT));
            // Every key above has arrived once a marker sent after it has.
            INPUT marker[] = {tk::KeyInput(VK_F24, 0x76, 0), tk::KeyInput(VK_F24, 0x76, KEYEVENTF_KEYUP)};
            if (refusals == 2) {
                SendInput(2, marker, sizeof(INPUT));
                EXPECT_TRUE(program.WaitForMarkerKey());
            }
            PumpMessages();
            EXPECT_EQ(g_foregroundCalls, 2) << "asked twice, never more";
            TfrmPalette& palette = *Palette();
            if (refusals == 1) {
                ExpectInFront();
                EXPECT_FALSE(IsWindowVisible(palette.txtNotice.Handle()));
            } else {
                EXPECT_TRUE(IsWindowVisible(palette.Handle()));
                EXPECT_NE(GetForegroundWindow(), palette.Handle());
                EXPECT_FALSE(palette.HasKeyboard());
                EXPECT_EQ(palette.txtNotice.Text(), L"Click here to search");
            }
            EXPECT_EQ(palette.editSearch.Text(), L"");
            EXPECT_TRUE(program.Drain().empty()) << "no character reached the program";
            // What reached it besides the control key: at most the palette's
            // one key before it asked again (it may reach the palette instead,
            // as the foreground moves), and the hook's before a lone Alt or
            // Win goes up where the program kept the keyboard.
            std::vector<WPARAM> presses;
            const size_t masks = refusals == 2 && IsAltOrWin(control.Vk) ? 2 : 1;
            PumpUntil(
                [&] {
                    for (const WPARAM vk : program.TakeKeyPresses())
                        if (vk != control.Vk && vk != VK_MENU && vk != VK_CONTROL) presses.push_back(vk);
                    return presses.size() >= masks;
                },
                500);
            EXPECT_LE(presses.size(), masks);
            EXPECT_GE(presses.size(), masks - 1);
            EXPECT_EQ(std::count(presses.begin(), presses.end(), kVkMask), static_cast<std::ptrdiff_t>(presses.size()))
                << "no other key";
            GUITHREADINFO info = {};
            info.cbSize = sizeof info;
            ASSERT_TRUE(GetGUIThreadInfo(program.ThreadId(), &info));
            EXPECT_FALSE(info.flags & (GUI_INMENUMODE | GUI_SYSTEMMENUMODE)) << "no menu opened in the program";
            if (refusals == 2) {
                // A click hands it the keyboard; the note goes.
                SetForegroundWindow(palette.Handle());
                EXPECT_TRUE(PumpUntil([&] { return palette.HasKeyboard(); }));
                EXPECT_EQ(GetFocus(), palette.editSearch.Handle());
                EXPECT_FALSE(IsWindowVisible(palette.txtNotice.Handle()));
            }
            Press(VK_ESCAPE);
            EXPECT_TRUE(PaletteGone());
            EXPECT_TRUE(program.Drain().empty());
        }
    }
}

// Ctrl+C copies the selected character and Ctrl+Shift+C its code point; a
// selection in the box is the box's to copy, as in any box.
TEST_F(PaletteTest, CtrlCCopiesTheCharacterAndCtrlShiftCItsCodePoint) {
    StartIn();
    Recorder program(L"Program in use");
    OpenFor(program);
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
// pages when MARKSMITH_PALETTE_PICTURES names a folder.
TEST_F(PaletteTest, LooksTheSameAtEveryDpiInBothLanguages) {
    wchar_t folder[MAX_PATH] = {};
    const bool pictures = GetEnvironmentVariableW(L"MARKSMITH_PALETTE_PICTURES", folder, MAX_PATH) > 0;
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        StartIn(language, "[Recent]\r\nCharacters=2014 AB BB 2009 301 1F600\r\n");
        Recorder program(L"Program in use");
        OpenFor(program);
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
            EXPECT_EQ(client.bottom, tk::Scale(398, dpi));
            EXPECT_EQ(SendMessageW(palette.lstResults.Handle(), LB_GETITEMHEIGHT, 0, 0), tk::Scale(40, dpi));
            const RECT list = palette.lstResults.BoundsRect();
            EXPECT_EQ(list.bottom - list.top, tk::Scale(284, dpi)) << "seven rows";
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

// The palette says at once that it cannot type into a program of higher
// rights, not after Enter; Enter then types nothing and the balloon says why.
TEST_F(PaletteTest, AProgramOfHigherRightsIsToldAtOnceAndGetsNothing) {
    const auto previous = ReplaceHigherRightsCheck(HigherRightsStandIn);
    for (const char* language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        StartIn(language);
        Recorder program(L"Program of higher rights");
        g_higherWindow = program.Window();
        OpenFor(program);
        const std::wstring line = texts::TextsFor(InterfaceLanguage).HigherRightsInFront;
        EXPECT_TRUE(IsWindowVisible(Palette()->txtNotice.Handle()));
        EXPECT_EQ(Palette()->txtNotice.Text(), line);
        Search(L"em dash");
        Press(VK_RETURN);
        EXPECT_TRUE(PaletteGone());
        EXPECT_TRUE(program.Drain().empty());
        EXPECT_EQ(frmMain->TrayIcon.BalloonHint, line);
        Stop();
    }
    g_higherWindow = nullptr;
    ReplaceHigherRightsCheck(previous);
}

// From the tray menu, right after the hint's item: the palette types into
// the program the user worked in last, not into a window of ours, and opens
// below that program's caret.
TEST_F(PaletteTest, TheTrayMenusItemOpensItBelowTheCaretOfTheProgramUsedLast) {
    StartIn("en", "MainKey=163\r\n");
    tk::UniqueMenu menu = frmMain->PopupMenuTray.Build();
    wchar_t caption[128] = {};
    GetMenuStringW(menu.Get(), 2, caption, 128, MF_BYPOSITION);
    EXPECT_STREQ(caption, L"Find a Character  \u201CRight Ctrl+F2\u201D");
    GetMenuStringW(menu.Get(), 1, caption, 128, MF_BYPOSITION);
    EXPECT_STREQ(caption, L"Keyboard Hint  \u201CRight Ctrl+F1\u201D");

    // Another program (Wine tells of no foreground changes within a process).
    testing::TempFolder outputs;
    testing::OtherProgram target = testing::TypingTarget(L"Program in use", outputs.Path() + L"typed.txt");
    ASSERT_NE(target.Window(), nullptr);
    const HWND edit = testing::BringTypingTargetToFront(target);
    ASSERT_NE(edit, nullptr);
    auto state = [&] { return testing::GuiStateOf(target); };
    SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"ab"));
    SendMessageW(edit, EM_SETSEL, 1, 1);
    // Followed from Windows' events, which come in the program's own time.
    EXPECT_TRUE(PumpUntil([&] { return frmMain->ProgramUsedLast() == target.Window(); }));
    // A window of ours comes in front, as the tray menu's does.
    ShowActive(*frmSettings);
    frmMain->PopupMenuTray.Items[2].Command->Execute();
    ASSERT_NE(Palette(), nullptr);
    EXPECT_EQ(Palette()->Program().Window, target.Window());
    EXPECT_EQ(Palette()->Program().Focus, edit);
    ExpectInFront();
    // Out of the foreground the program tells no caret: below its focus window.
    RECT palette = {}, box = {};
    GetWindowRect(Palette()->Handle(), &palette);
    GetWindowRect(edit, &box);
    EXPECT_EQ(palette.left, box.left);
    EXPECT_EQ(palette.top, box.bottom + 6);
    Search(L"section sign");
    ASSERT_EQ(Palette()->Selected(), U'\u00A7');
    Press(VK_RETURN);
    EXPECT_TRUE(PaletteGone());
    EXPECT_TRUE(PumpUntil([&] { return testing::ReadWholeFile(outputs.Path() + L"typed.txt") == "a\xC2\xA7" "b"; }))
        << testing::ReadWholeFile(outputs.Path() + L"typed.txt");
    EXPECT_EQ(GetForegroundWindow(), target.Window());

    // By the keys, with the program in front: below its caret, the left edges one.
    const GUITHREADINFO info = state();
    ASSERT_EQ(info.hwndCaret, edit);
    POINT caret = {info.rcCaret.left, info.rcCaret.bottom};
    ClientToScreen(info.hwndCaret, &caret);
    PressPaletteKeys();
    ExpectInFront();
    EXPECT_EQ(Palette()->Program().Focus, edit);
    GetWindowRect(Palette()->Handle(), &palette);
    EXPECT_EQ(palette.left, caret.x);
    EXPECT_EQ(palette.top, caret.y + 6);
    Press(VK_ESCAPE);
    EXPECT_TRUE(PaletteGone());
}

// Never the program in use: our own windows, the desktop, the taskbar and the hint.
TEST_F(PaletteTest, OurWindowsTheDesktopTheTaskbarAndTheHintAreNoProgramInUse) {
    StartIn();
    Recorder program(L"Program in use");
    EXPECT_TRUE(MayBeProgramInUse(program.Window()));
    // Classes no other window of this program or of Wine's shell has: a
    // class registered here stays, and Wine looks for the taskbar by its class.
    for (const wchar_t* shell : {L"Shell_SecondaryTrayWnd", L"notifyiconoverflowwindow"}) {
        Recorder stand(L"", shell);
        EXPECT_FALSE(MayBeProgramInUse(stand.Window()));
    }
    EXPECT_FALSE(MayBeProgramInUse(frmSettings->Handle()));
    EXPECT_FALSE(MayBeProgramInUse(GetDesktopWindow()));
    EXPECT_FALSE(MayBeProgramInUse(nullptr));
    // Opened by the keys while one of ours is in front: the program used
    // last, here none the foreground watch followed, so the highest program
    // window.
    ShowActive(*frmSettings);
    PressPaletteKeys();
    ASSERT_NE(Palette(), nullptr);
    EXPECT_EQ(Palette()->Program().Window, TopProgramWindow());
    EXPECT_NE(Palette()->Program().Window, frmSettings->Handle());
    Press(VK_ESCAPE);
    EXPECT_TRUE(PaletteGone());
}

// The palette types whether typing through the control key is on or off
// (then only the tray menu opens it), through the delivery the settings
// choose: the input stream reaches the program only once it has the
// keyboard again, which the palette waits for.
TEST_F(PaletteTest, TypesWithTypingOffAndThroughTheInputStream) {
    StartIn("en", "Activated=0\r\nDelivery=2\r\n");
    ASSERT_FALSE(Settings.Activated);
    testing::TempFolder outputs;
    testing::OtherProgram target = testing::TypingTarget(L"Program in use", outputs.Path() + L"typed.txt");
    ASSERT_NE(target.Window(), nullptr);
    testing::BringTypingTargetToFront(target);
    EXPECT_TRUE(PumpUntil([&] { return frmMain->ProgramUsedLast() == target.Window(); }));
    frmMain->actFindCharacter.Execute();
    ExpectInFront();
    Search(L"2116");
    Press(VK_RETURN, true);
    Search(L"U+1F600");
    Press(VK_RETURN, true);
    Press(VK_RETURN);
    EXPECT_TRUE(PaletteGone());
    EXPECT_TRUE(PumpUntil([&] {
        return testing::ReadWholeFile(outputs.Path() + L"typed.txt") == "\xE2\x84\x96\xF0\x9F\x98\x80";
    })) << testing::ReadWholeFile(outputs.Path() + L"typed.txt");
}

TEST_F(PaletteTest, TheKeyboardMovesInTheListFromTheBoxAndTabReachesIt) {
    StartIn();
    Recorder program(L"Program in use");
    OpenFor(program);
    const std::vector<char32_t> rows = Palette()->Rows();
    ASSERT_GT(rows.size(), 20u);
    struct Step {
        WORD Key;
        size_t Row;
    };
    // The list shows seven rows: a page moves six.
    const Step steps[] = {{VK_DOWN, 1}, {VK_DOWN, 2}, {VK_UP, 1}, {VK_NEXT, 7}, {VK_PRIOR, 1},
                          {VK_END, rows.size() - 1}, {VK_HOME, 0}, {VK_UP, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Key);
        Press(step.Key);
        EXPECT_EQ(Palette()->Selected(), rows[step.Row]);
        EXPECT_EQ(GetFocus(), Palette()->editSearch.Handle()) << "the keys move the list, the focus stays";
    }
    // Shift+Home still selects in the box.
    Search(L"em");
    SendMessageW(Palette()->editSearch.Handle(), EM_SETSEL, 2, 2);
    Press(VK_HOME, true);
    DWORD start = 9, end = 9;
    SendMessageW(Palette()->editSearch.Handle(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 2u);

    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), Palette()->lstResults.Handle());
    const char32_t first = Palette()->Selected();
    Press(VK_DOWN);
    EXPECT_NE(Palette()->Selected(), first);
    // Typing in the list goes on in the box.
    SendMessageW(Palette()->lstResults.Handle(), WM_CHAR, L' ', 1);
    SendMessageW(Palette()->lstResults.Handle(), WM_CHAR, L'd', 1);
    PumpMessages();
    EXPECT_EQ(GetFocus(), Palette()->editSearch.Handle());
    EXPECT_EQ(Palette()->editSearch.Text(), L"em d");
    Press(VK_TAB);
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), Palette()->editSearch.Handle());

    // A double click on a row types it, as Enter does.
    Search(L"em dash");
    SendMessageW(Palette()->Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Palette()->lstResults.Handle()), LBN_DBLCLK),
                 reinterpret_cast<LPARAM>(Palette()->lstResults.Handle()));
    EXPECT_TRUE(PaletteGone());
    EXPECT_EQ(CharactersOf(program.Drain()), std::vector<wchar_t>{0x2014});
}

// What a screen reader learns: the box is named by the label just before
// it, each row's item text is what it says of the row, the count of
// matches when it changes and the row chosen while the focus stays in the box.
TEST_F(PaletteTest, ScreenReadersHearTheBoxsNameEachRowAndTheCountOfMatches) {
    struct Case {
        const char* Language;
        const wchar_t* Label;
        const wchar_t* EmDash;
        const wchar_t* Count;
        const wchar_t* Picked;
    };
    const Case cases[] = {
        {"en", L"Name, code point or character:", L"Em dash, U+2014, AltGr+minus", L" matches", L"Picked: \u2014"},
        {"ru", L"Название, код или сам символ:", L"Длинное тире, U+2014, AltGr+минус", L"Найдено: ",
         L"Выбрано: \u2014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Language);
        StartIn(c.Language);
        Recorder program(L"Program in use");
        OpenFor(program);
        TfrmPalette& palette = *Palette();
        const HWND label = GetWindow(palette.editSearch.Handle(), GW_HWNDPREV);
        ASSERT_EQ(label, palette.lblSearch.Handle());
        EXPECT_EQ(ClassOf(label), L"Static");
        EXPECT_EQ(TextOf(label), c.Label);
        EXPECT_TRUE(GetWindowLongPtrW(palette.editSearch.Handle(), GWL_STYLE) & WS_TABSTOP);

        g_said.clear();
        Search(L"dash em");
        ASSERT_EQ(palette.Selected(), U'\u2014');
        const auto list = palette.lstResults.Handle();
        wchar_t text[128] = {};
        ASSERT_GT(SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), 0);
        EXPECT_STREQ(text, c.EmDash);
        EXPECT_EQ(GetWindowLongPtrW(list, GWL_STYLE) & LBS_HASSTRINGS, LBS_HASSTRINGS);
        const std::wstring count = palette.txtStatus.Text();
        EXPECT_NE(count.find(c.Count), std::wstring::npos) << tk::Narrow(count);
        EXPECT_EQ(g_said, std::vector<std::wstring>{count});
        Search(L"dash em ");  // the same matches: nothing new to say
        EXPECT_EQ(g_said, std::vector<std::wstring>{count});
        Press(VK_DOWN);
        ASSERT_EQ(g_said.size(), 2u);
        SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(g_said.back(), text);
        Press(VK_UP);
        EXPECT_EQ(g_said.back(), c.EmDash);

        EXPECT_EQ(palette.picked.AccessibleName(), texts::TextsFor(InterfaceLanguage).PickedNote);
        Press(VK_RETURN, true);
        EXPECT_EQ(palette.picked.AccessibleName(), c.Picked);
        Press(VK_ESCAPE);
        EXPECT_TRUE(PaletteGone());
        Stop();
    }
}

// The names file is read when the palette opens, as untrusted input: missing
// or damaged, the palette says so and still finds the layout's characters by
// their own names and any character by its code point.
TEST_F(PaletteTest, AMissingOrDamagedNamesFileIsToldAndTheOwnNamesStillFind) {
    testing::TempFolder folder;
    struct Case {
        const char* What;
        std::string Bytes;  // empty: no file
    };
    std::string damaged = testing::ReadWholeFile(tk::Widen(MARKSMITH_BIN_DIR) + L"\\unicode-names.bin");
    ASSERT_GT(damaged.size(), 1000u);
    damaged[damaged.size() / 2] ^= 0x5A;
    const Case cases[] = {{"missing", ""}, {"damaged", damaged}, {"not a names file", std::string(70000, 'x')}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        StartIn();
        ExeFolder = folder.Path();
        const std::wstring file = folder.Path() + L"unicode-names.bin";
        DeleteFileW(file.c_str());
        if (!c.Bytes.empty()) testing::WriteWholeFile(file, c.Bytes);
        Recorder program(L"Program in use");
        OpenFor(program);
        EXPECT_FALSE(Palette()->HasNames());
        EXPECT_TRUE(IsWindowVisible(Palette()->txtNotice.Handle()));
        EXPECT_EQ(Palette()->txtNotice.Text(),
                  L"unicode-names.bin is missing or damaged: only the layout\u2019s names and code points are found.");
        Search(L"em dash");
        EXPECT_EQ(Palette()->Selected(), U'\u2014');
        Search(L"U+2116");
        EXPECT_EQ(Palette()->Selected(), U'\u2116');
        Press(VK_ESCAPE);
        EXPECT_TRUE(PaletteGone());
        Stop();
    }
}

// The recent list: read as untrusted input, shown first for the empty
// query, written only when it changes, 24 at most, newest first.
TEST_F(PaletteTest, TheRecentListComesFirstAndIsWrittenOnlyWhenItChanges) {
    StartIn("en", "[Recent]\r\nCharacters=zz 2014 D800 0007 110000 AB FFFF 2014 FFFFFFFFFFFFF BB\r\n");
    EXPECT_EQ(RecentCharacters, (std::vector<char32_t>{0x2014, 0xAB, 0xBB}));
    g_recentWrites = 0;
    g_writer = ReplaceProfileWriter(CountingWriter);
    Recorder program(L"Program in use");
    program.BringToFront();
    auto pick = [&](const wchar_t* query, char32_t expected) {
        PressPaletteKeys();
        ExpectInFront();
        Search(query);
        ASSERT_EQ(Palette()->Selected(), expected);
        Press(VK_RETURN);
        EXPECT_TRUE(PaletteGone());
    };
    PressPaletteKeys();
    ExpectInFront();
    std::vector<char32_t> rows = Palette()->Rows();
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(std::vector<char32_t>(rows.begin(), rows.begin() + 3), (std::vector<char32_t>{0x2014, 0xAB, 0xBB}));
    Press(VK_RETURN);  // the newest again: no change, no write
    EXPECT_TRUE(PaletteGone());
    EXPECT_EQ(g_recentWrites, 0);
    pick(L"section sign", 0xA7);
    EXPECT_EQ(g_recentWrites, 1);
    EXPECT_EQ(RecentCharacters, (std::vector<char32_t>{0xA7, 0x2014, 0xAB, 0xBB}));
    EXPECT_NE(SettingsText().find("Characters=00A7 2014 00AB 00BB\r\n"), std::string::npos);
    for (char32_t ch = 0x2190; ch < 0x2190 + 25; ++ch) pick(CodePointText(ch).c_str(), ch);
    EXPECT_EQ(g_recentWrites, 26);
    ASSERT_EQ(RecentCharacters.size(), 24u);
    EXPECT_EQ(RecentCharacters.front(), char32_t{0x2190 + 24});
    EXPECT_EQ(RecentCharacters.back(), char32_t{0x2190 + 1});
    ReplaceProfileWriter(g_writer);
    EXPECT_EQ(program.Drain().size(), 27u);
}

// A palette started by hand with another window named as the main program's
// tells that window nothing.
TEST_F(PaletteTest, ItsNewsGoOnlyToAMainProgramsWindow) {
    StartIn();
    const HWND stranger = CreateWindowExW(0, L"STATIC", L"Stranger", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                          nullptr, nullptr);
    ASSERT_NE(stranger, nullptr);
    int news = 0;
    const SUBCLASSPROC counting = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                     DWORD_PTR data) -> LRESULT {
        if (message == WM_COPYDATA) ++*reinterpret_cast<int*>(data);
        return DefSubclassProc(window, message, wParam, lParam);
    };
    ASSERT_TRUE(SetWindowSubclass(stranger, counting, 1, reinterpret_cast<DWORD_PTR>(&news)));
    for (const HWND main : {stranger, frmMain->Handle()}) {
        PaletteRequest request;
        request.Main = reinterpret_cast<std::uintptr_t>(main);
        request.ControlKey = Settings.MainKey;
        const auto palette = MakePalette(*ReadPaletteRequest(L"m.exe " + PaletteArguments(request)));
        palette->CloseAndHandBack();  // it opened, it closes: news of both were it told any
    }
    RemoveWindowSubclass(stranger, counting, 1);
    DestroyWindow(stranger);
    EXPECT_EQ(news, 0);
}

// The keys ask a palette that is typing to close while its news of what it
// typed is on its way to the main program: it finishes once, and says so once.
TEST_F(PaletteTest, AClosedAskedForWhileItsNewsIsOnItsWayFinishesItOnce) {
    StartIn();
    Recorder program(L"Program in use");
    OpenFor(program);
    int finished = 0, told = 0;
    const auto counted = std::move(Palette()->OnFinished);
    Palette()->OnFinished = [&finished, counted] {
        ++finished;
        counted();
    };
    // The main program's window, where the news arrive: the close comes then.
    struct Closer {
        HWND Palette;
        int* Told;
    } closer{Palette()->Handle(), &told};
    const SUBCLASSPROC closeOnNews = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR data) -> LRESULT {
        auto* self = reinterpret_cast<Closer*>(data);
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        if (message == WM_COPYDATA) {
            const auto news = static_cast<PaletteNews>(reinterpret_cast<const COPYDATASTRUCT*>(lParam)->dwData);
            if (news == PaletteNews::Typed) SendMessageW(self->Palette, kPaletteCloseMessage, 0, 0);
            if (news == PaletteNews::Finished) ++*self->Told;
        }
        return result;
    };
    ASSERT_TRUE(SetWindowSubclass(frmMain->Handle(), closeOnNews, 1, reinterpret_cast<DWORD_PTR>(&closer)));
    Search(L"em dash");
    Press(VK_RETURN);
    EXPECT_TRUE(PaletteGone());
    RemoveWindowSubclass(frmMain->Handle(), closeOnNews, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(RecentCharacters, std::vector<char32_t>{0x2014}) << "what it typed counts";
}

// Where no foreground event told of the program used last (Wine raises none
// for other programs' windows), the tray menu's palette goes to the highest
// program window: not a hidden or minimised one, nor one of ours.
TEST(TopProgramWindow, IsTheHighestShownWindowOfAnotherProgram) {
    testing::TempFolder folder;
    testing::OtherProgram first = testing::TypingTarget(L"First", folder.Path() + L"first.txt");
    testing::OtherProgram second = testing::TypingTarget(L"Second", folder.Path() + L"second.txt");
    ASSERT_TRUE(first.Window() && second.Window());
    // The windows an earlier test's programs left may take a moment to go.
    auto topIs = [](HWND expected) {
        return testing::PumpUntil([&] { return TopProgramWindow() == expected; }, 5000);
    };
    auto found = [] { return tk::Narrow(ClassOf(TopProgramWindow()) + L" " + TextOf(TopProgramWindow())); };
    testing::BringTypingTargetToFront(first);
    testing::BringTypingTargetToFront(second);
    // A window of this thread, the main program's, in front of both.
    const HWND ours = CreateWindowExW(0, L"STATIC", L"Ours", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100,
                                      nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(ours, nullptr);
    SetForegroundWindow(ours);
    testing::PumpMessages();
    EXPECT_EQ(GetTopWindow(nullptr), ours);
    EXPECT_TRUE(topIs(second.Window())) << "ours in front is none of them; found " << found();
    DestroyWindow(ours);
    testing::BringTypingTargetToFront(first);
    EXPECT_TRUE(topIs(first.Window())) << found();
    ShowWindow(first.Window(), SW_MINIMIZE);
    EXPECT_TRUE(topIs(second.Window())) << "a minimised window is none; found " << found();
}

// The palette's news come from the process the main program started and
// from nowhere else: a window of another program, news before any start,
// and a list of characters of a broken size change nothing.
TEST_F(PaletteTest, TheMainProgramTakesNewsOnlyFromThePaletteItStarted) {
    StartIn();
    const std::uint32_t dash = 0x2014;
    auto tell = [](HWND from, PaletteNews news, const void* data, DWORD size) {
        COPYDATASTRUCT copy = {static_cast<ULONG_PTR>(news), size, const_cast<void*>(data)};
        return SendMessageW(frmMain->Handle(), WM_COPYDATA, reinterpret_cast<WPARAM>(from),
                            reinterpret_cast<LPARAM>(&copy));
    };
    Recorder program(L"Program in use");
    EXPECT_EQ(tell(program.Window(), PaletteNews::Typed, &dash, sizeof dash), FALSE) << "no palette started";
    EXPECT_TRUE(RecentCharacters.empty());

    program.BringToFront();
    PressPaletteKeys();
    ExpectInFront();
    ASSERT_EQ(frmMain->PaletteProcess(), GetCurrentProcessId());
    EXPECT_EQ(frmMain->PaletteWindow(), Palette()->Handle());
    testing::OtherProgram stranger = testing::TypingTarget(L"Stranger", logs_.Path() + L"stranger.txt");
    ASSERT_NE(stranger.Window(), nullptr);
    EXPECT_EQ(tell(stranger.Window(), PaletteNews::Typed, &dash, sizeof dash), FALSE) << "another program";
    EXPECT_EQ(tell(stranger.Window(), PaletteNews::NotTyped, nullptr, 0), FALSE);
    EXPECT_EQ(tell(Palette()->Handle(), PaletteNews::Typed, &dash, 3), FALSE) << "no whole code point";
    EXPECT_EQ(tell(Palette()->Handle(), static_cast<PaletteNews>(7), &dash, sizeof dash), FALSE) << "no news of ours";
    EXPECT_EQ(SendMessageW(frmMain->Handle(), WM_COPYDATA, reinterpret_cast<WPARAM>(Palette()->Handle()), 0), FALSE)
        << "no data at all";
    EXPECT_TRUE(RecentCharacters.empty());
    EXPECT_TRUE(frmMain->TrayIcon.BalloonHint.empty());
    EXPECT_EQ(tell(Palette()->Handle(), PaletteNews::Typed, &dash, sizeof dash), TRUE);
    EXPECT_EQ(RecentCharacters, std::vector<char32_t>{0x2014});
    // Another program's window in front of the palette's news is no reason to close.
    EXPECT_EQ(frmMain->PaletteWindow(), Palette()->Handle());
}

// Everything the palette holds goes with it: its window and controls, and
// every GDI object it made to draw its rows, picked characters and notice,
// at two DPIs (the names file's bytes and the search are its members).
TEST_F(PaletteTest, EveryGdiObjectItMadeGoesWhenItCloses) {
    StartIn("en", "[Recent]\r\nCharacters=2009 200D 301 1F600\r\n");
    Recorder program(L"Program in use");
    program.BringToFront();
    testing::GdiRecorder gdi;
    ASSERT_TRUE(gdi.Installed());
    PressPaletteKeys();
    ExpectInFront();
    HWND window = Palette()->Handle();
    Press(VK_RETURN, true);
    Search(L"dash");
    Press(VK_RETURN, true);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    RECT rect = {};
    GetWindowRect(window, &rect);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&rect));
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_FALSE(gdi.Created().empty());
    Press(VK_ESCAPE);
    EXPECT_TRUE(PaletteGone());
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(gdi.Alive().empty()) << gdi.Alive().size() << " of " << gdi.Created().size() << " still there";
}

}  // namespace
}  // namespace marksmith
