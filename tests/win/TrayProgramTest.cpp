// The tray program in-process (see ProgramTest.h): start, toggles, the menu,
// the commands, second starts, the hot key, the end of a session.
#include "common/Rights.h"
#include "core/Texts.h"
#include "marksmith/Settings.h"
#include "tests/win/OtherProgram.h"
#include "tests/win/OtherRights.h"
#include "tests/win/ProgramTest.h"
#include "tests/win/Recorder.h"
#include "toolkit/Application.h"
#include "toolkit/Dpi.h"
#include "toolkit/Strings.h"

#include <gtest/gtest.h>

#include <shellapi.h>
#include <wtsapi32.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace marksmith {
namespace {

using testing::g_programStarts;
using testing::g_shellCalls;
using testing::Lines;
using testing::PeekQuit;
using testing::ReadWholeFile;
using TrayProgramTest = testing::ProgramTest;

// A notification from the shell in the form of NOTIFYICON_VERSION_4 (the
// event and the icon's id in lParam, the point in wParam) and the loop that
// takes it up.
void SendToTray(UINT event, POINT anchor = {0, 0}) {
    SendMessageW(frmMain->TrayIcon.Handle(), tk::TrayIcon::kCallbackMessage, MAKEWPARAM(anchor.x, anchor.y),
                 MAKELPARAM(event, tk::TrayIcon::kIconId));
    testing::PumpMessages();
}

TEST_F(TrayProgramTest, FirstStartSwitchesTypingOnAndShowsTheFirstStartBalloon) {
    Start();
    EXPECT_EQ(Calls(), Lines{"HookOn"});
    EXPECT_EQ(frmMain->TrayIcon.ImageIndex(), 0);
    EXPECT_TRUE(frmMain->actActivate.Checked);
    EXPECT_EQ(frmMain->TrayIcon.BalloonFlags, tk::BalloonIcon::Info);
    EXPECT_EQ(frmMain->TrayIcon.BalloonTitle, L"Marksmith");
    EXPECT_EQ(frmMain->TrayIcon.BalloonHint,
              L"The application is started for the first time. To access its advanced features and settings, "
              L"right-click the program icon below this message.");
    EXPECT_EQ(Settings.Starts, 1);
    EXPECT_EQ(GetFileAttributesW(SettingsFile().c_str()), INVALID_FILE_ATTRIBUTES) << "written before a save";

    Stop();
    EXPECT_EQ(Calls(), (Lines{"start crib.en.exe /closeall", "TurnOff, settings saved", "unloaded"}));
    EXPECT_EQ(ReadWholeFile(SettingsFile()),
              "[Options]\r\nMainKey=165\r\nHotKeyLetter=90\r\nStarts=1\r\nActivated=1\r\nKeepLayoutAltGr=1\r\n"
              "[Keyboard]\r\nMinAlphaValue=50\r\n");
}

TEST_F(TrayProgramTest, StartWithTypingOffCallsHookOffAndShowsNoBalloonAfterTheFirstStart) {
    WriteSettings("[Options]\r\nStarts=4\r\nActivated=0\r\n");
    Start();
    EXPECT_EQ(Calls(), Lines{"HookOff"});
    EXPECT_EQ(frmMain->TrayIcon.ImageIndex(), 1);
    EXPECT_FALSE(frmMain->actActivate.Checked);
    EXPECT_TRUE(frmMain->TrayIcon.BalloonHint.empty());
    EXPECT_EQ(Settings.Starts, 5);
}

TEST_F(TrayProgramTest, EveryWayOfTogglingSwitchesAndTheStateIsSavedAtExit) {
    Start();
    Calls();
    SendToTray(WM_LBUTTONDBLCLK);
    EXPECT_EQ(frmMain->TrayIcon.ImageIndex(), 1);
    EXPECT_FALSE(frmMain->actActivate.Checked);
    SendToTray(WM_LBUTTONDBLCLK);
    EXPECT_EQ(frmMain->TrayIcon.ImageIndex(), 0);
    EXPECT_TRUE(frmMain->actActivate.Checked);
    EXPECT_EQ(Calls(), (Lines{"HookOff", "HookOn"}));

    SendToTray(WM_LBUTTONDOWN);  // a single click does nothing
    SendToTray(WM_LBUTTONUP);
    SendToTray(NIN_SELECT);
    SendMessageW(frmMain->Handle(), WM_HOTKEY, 77, MAKELPARAM(MOD_WIN, 'Z'));
    EXPECT_EQ(Calls(), Lines{"HookOff"});
    EXPECT_FALSE(Settings.Activated);
    EXPECT_EQ(GetFileAttributesW(SettingsFile().c_str()), INVALID_FILE_ATTRIBUTES) << "saved before the exit";

    frmMain->PopupMenuTray.Items[0].Command->Execute();  // pmPause
    frmMain->PopupMenuTray.Items[0].Command->Execute();
    EXPECT_EQ(Calls(), (Lines{"HookOn", "HookOff"}));
    Stop();
    EXPECT_NE(ReadWholeFile(SettingsFile()).find("Activated=0\r\n"), std::string::npos);
}

TEST_F(TrayProgramTest, TrayNotificationsWaitForTheMessageLoop) {
    Start();
    // As the shell's notification arrives while the program waits in a call
    // of its own: nothing happens until the loop runs.
    SendMessageW(frmMain->TrayIcon.Handle(), tk::TrayIcon::kCallbackMessage, 0,
                 MAKELPARAM(WM_LBUTTONDBLCLK, tk::TrayIcon::kIconId));
    EXPECT_TRUE(frmMain->actActivate.Checked);
    testing::PumpMessages();
    EXPECT_FALSE(frmMain->actActivate.Checked);
}

TEST_F(TrayProgramTest, TrayMenuReadsTheInterfaceTextsAndFollowsTheActions) {
    WriteSettings("[Options]\r\nMainKey=92\r\nHotKeyLetter=81\r\nStarts=1\r\n");
    Start();
    struct Item {
        const wchar_t* Caption;  // null: a separator
        bool Checked;
    };
    const Item expected[] = {
        {L"Enable  \u201CWin+Q\u201D", true}, {L"Keyboard Hint  \u201CRight Win+F1\u201D", false},
        {L"Find a Character  \u201CRight Win+F2\u201D", false}, {nullptr, false},
        {L"Options...", false}, {nullptr, false}, {L"Home Page", false}, {L"Check for Updates", false},
        {nullptr, false}, {L"Help", false}, {L"About", false}, {nullptr, false}, {L"Exit", false},
    };
    auto check = [&](bool activated) {
        tk::UniqueMenu menu = frmMain->PopupMenuTray.Build();
        ASSERT_EQ(GetMenuItemCount(menu.Get()), static_cast<int>(std::size(expected)));
        for (UINT position = 0; position < std::size(expected); ++position) {
            SCOPED_TRACE(position);
            wchar_t caption[128] = {};
            MENUITEMINFOW info = {};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_ID;
            info.dwTypeData = caption;
            info.cch = std::size(caption);
            ASSERT_TRUE(GetMenuItemInfoW(menu.Get(), position, TRUE, &info));
            if (!expected[position].Caption) {
                EXPECT_TRUE(info.fType & MFT_SEPARATOR);
                continue;
            }
            EXPECT_STREQ(caption, expected[position].Caption);
            EXPECT_NE(info.wID, 0u);
            EXPECT_EQ((info.fState & MFS_CHECKED) != 0, position == 0 && activated);
        }
    };
    check(true);
    frmMain->actActivateExecute();
    check(false);
    EXPECT_EQ(frmMain->TrayIcon.Hint(), L"Marksmith");
}

TEST_F(TrayProgramTest, CommandsMakeTheirShellCalls) {
    Start();
    const HWND owner = frmMain->Handle();
    const std::wstring exe = ExeFolder;
    struct Case {
        const char* Name;
        tk::Action* Command;
        tk::ShellCall Expected;
    };
    // The program's own files are opened without the zone check: a copy
    // unpacked from a downloaded zip would ask for leave at every hint.
    const Case cases[] = {
        {"Help", &frmMain->actHelp, {owner, L"Open", exe + L"readme.en.htm", L"", L"", SW_SHOWNORMAL, true}},
        {"Home Page", &frmMain->actHomePage,
         {owner, L"Open", L"\"https://marksmith.example.org\"", L"", L"", SW_SHOWNORMAL, false}},
        {"Check for Updates", &frmMain->actFindUpdates,
         {owner, L"Open", L"\"https://marksmith.example.org/news\"", L"", L"", SW_SHOWNORMAL, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        g_shellCalls.clear();
        c.Command->Execute();
        EXPECT_EQ(g_shellCalls, std::vector<tk::ShellCall>{c.Expected});
        EXPECT_TRUE(g_programStarts.empty());
    }

    // The hint program is started by its full path, not through the shell,
    // in its own folder, shown without taking the foreground; control key +
    // F1 reaches the same command.
    const tk::ProgramStart hint = {exe + L"crib.en.exe", L"", exe, SW_SHOWNOACTIVATE};
    g_shellCalls.clear();
    frmMain->actShowKbd.Execute();
    EXPECT_EQ(g_programStarts, std::vector<tk::ProgramStart>{hint});
    g_programStarts.clear();
    PostMessageW(owner, 0x1400, VK_F1, 1 | (0x3B << 16));
    testing::PumpMessages();
    EXPECT_EQ(g_programStarts, std::vector<tk::ProgramStart>{hint});
    EXPECT_TRUE(g_shellCalls.empty());
}

// The path whole in quotes, so that its spaces stay inside the first argument.
TEST(ProgramStart, TheCommandLineQuotesThePathAndAddsTheParameters) {
    struct Case {
        tk::ProgramStart Start;
        const wchar_t* Line;
    };
    const Case cases[] = {
        {{L"C:\\Program Files\\Marksmith\\crib.en.exe", L"", L"", SW_SHOWNORMAL},
         L"\"C:\\Program Files\\Marksmith\\crib.en.exe\""},
        {{L"C:\\Program Files\\Marksmith\\crib.en.exe", L"/closeall", L"", SW_SHOWNORMAL},
         L"\"C:\\Program Files\\Marksmith\\crib.en.exe\" /closeall"},
        {{L"D:\\Марк & Co\\crib.en.exe", L"/closeall", L"", SW_SHOWNORMAL}, L"\"D:\\Марк & Co\\crib.en.exe\" /closeall"},
    };
    for (const Case& c : cases) EXPECT_EQ(tk::ProgramCommandLine(c.Start), c.Line);
}

TEST_F(TrayProgramTest, OptionsTogglesTheDialogAndAboutShowsModally) {
    Start();
    EXPECT_FALSE(frmSettings->Visible());
    frmMain->actSettings.Execute();
    EXPECT_TRUE(frmSettings->Visible());
    frmMain->actSettings.Execute();
    EXPECT_FALSE(frmSettings->Visible());

    // The dialog is asked to close as soon as its modal loop runs.
    PostMessageW(frmAbout->Handle(), WM_CLOSE, 0, 0);
    frmMain->actAbout.Execute();
    EXPECT_FALSE(frmAbout->Visible());
    EXPECT_FALSE(frmAbout->Modal());
}

TEST_F(TrayProgramTest, ExitEndsTheLoopEvenFromTheModalAboutDialog) {
    Start();
    frmMain->actExit.Execute();
    EXPECT_TRUE(PeekQuit());

    // Exit chosen while About is up: the modal loop ends and leaves the
    // request to end for the program's loop.
    PostMessageW(frmMain->Handle(), WM_CLOSE, 0, 0);
    frmMain->actAbout.Execute();
    EXPECT_FALSE(frmAbout->Visible());
    EXPECT_TRUE(PeekQuit());
}

TEST_F(TrayProgramTest, SecondStartsMessageClosesOrShowsTheAlreadyRunningBalloon) {
    Start();
    ASSERT_EQ(frmMain->TrayIcon.BalloonHint, texts::kFirstStart);
    SendMessageW(HWND_BROADCAST, OneInstMsg, 123, 133);
    EXPECT_EQ(frmMain->TrayIcon.BalloonFlags, tk::BalloonIcon::Info);
    EXPECT_EQ(frmMain->TrayIcon.BalloonTitle, L"Marksmith");
    EXPECT_EQ(frmMain->TrayIcon.BalloonHint, L"The application is already running.");
    EXPECT_FALSE(PeekQuit());

    // The close itself is done from the program's own loop.
    SendMessageW(frmMain->Handle(), OneInstMsg, 666, 133);
    EXPECT_FALSE(PeekQuit());
    bool quit = false;
    for (MSG message; !quit && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);) {
        quit = message.message == WM_QUIT;
        if (!quit) DispatchMessageW(&message);
    }
    EXPECT_TRUE(quit);
}

TEST_F(TrayProgramTest, IconComesBackWhenTheTaskbarIsCreatedAgain) {
    // The shell announces a new taskbar after Explorer restarted, which lost
    // every icon, and (Windows 10 and later) after the main display's scale
    // changed, which kept them: an add of an icon it holds fails.
    struct Case {
        const char* Name;
        bool IconLost;
    };
    constexpr Case cases[] = {{"Explorer restarted", true}, {"the main display's scale changed", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Start();
        NOTIFYICONDATAW data = {};
        data.cbSize = sizeof data;
        data.hWnd = frmMain->TrayIcon.Handle();
        data.uID = tk::TrayIcon::kIconId;
        if (c.IconLost) {
            ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
            ASSERT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data));
        }
        SendMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
        EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
        // Held at once: the picture, the tip and a balloon go out now, not after a retry.
        EXPECT_TRUE(frmMain->TrayIcon.Added());
        Stop();
    }
}

// Another program's hold on a hot key, for as long as the object lives.
class HeldHotKey {
public:
    HeldHotKey(UINT modifiers, UINT vk)
        : window_(CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)) {
        held_ = RegisterHotKey(window_, 5, modifiers, vk) != FALSE;
    }
    ~HeldHotKey() {
        UnregisterHotKey(window_, 5);
        DestroyWindow(window_);
    }
    bool Held() const { return held_; }

private:
    HWND window_;
    bool held_ = false;
};

// Whether the combination is registered by someone: then nobody else gets it.
bool Taken(UINT modifiers, UINT vk) {
    if (!RegisterHotKey(nullptr, 9, modifiers, vk)) return true;
    UnregisterHotKey(nullptr, 9);
    return false;
}

TEST_F(TrayProgramTest, EnablingHotKeyIsHeldFromStartToExit) {
    WriteSettings("[Options]\r\nHotKeyLetter=81\r\nStarts=1\r\n");
    Start();
    EXPECT_FALSE(RegisterHotKey(nullptr, 1, MOD_WIN, 'Q')) << "Win+Q is ours";
    EXPECT_TRUE(frmMain->TrayIcon.BalloonHint.empty());
    Stop();
    EXPECT_TRUE(RegisterHotKey(nullptr, 1, MOD_WIN, 'Q')) << "withdrawn at exit";
    UnregisterHotKey(nullptr, 1);
}

TEST_F(TrayProgramTest, HotKeyTakenWithAndWithoutCtrlIsReported) {
    WriteSettings("[Options]\r\nStarts=1\r\n");
    HeldHotKey win(MOD_WIN, 'Z'), ctrlWin(MOD_CONTROL | MOD_WIN, 'Z');
    ASSERT_TRUE(win.Held() && ctrlWin.Held());
    Start();
    EXPECT_EQ(frmMain->TrayIcon.BalloonFlags, tk::BalloonIcon::Warning);
    EXPECT_EQ(frmMain->TrayIcon.BalloonTitle, L"Marksmith");
    EXPECT_EQ(frmMain->TrayIcon.BalloonHint,
              L"Win+Z is already used by Windows or another program. Choose another letter in Options.");
    EXPECT_EQ(frmMain->actActivate.Caption, L"Enable  \u201CWin+Z\u201D") << "the caption keeps its form";
    EXPECT_EQ(Settings.HotKeyLetter, 90);
}

// As Windows 8 and later hold Win+Z for the shell.
TEST_F(TrayProgramTest, WinLetterTakenGivesCtrlWinLetterToldOnlyWhenTheUserCanActOnIt) {
    HeldHotKey shell(MOD_WIN, 'Z');
    ASSERT_TRUE(shell.Held());
    const std::wstring note = L"Win+Z is used by Windows. Marksmith uses Ctrl+Win+Z instead.";

    // The first start: the note is the first-start balloon's second sentence.
    Start();
    EXPECT_TRUE(Taken(MOD_CONTROL | MOD_WIN, 'Z')) << "Ctrl+Win+Z is ours";
    EXPECT_EQ(frmMain->TrayIcon.BalloonFlags, tk::BalloonIcon::Info);
    EXPECT_EQ(frmMain->TrayIcon.BalloonHint, std::wstring(texts::kFirstStart) + L" " + note);
    EXPECT_EQ(frmMain->actActivate.Caption, L"Enable  \u201CCtrl+Win+Z\u201D");
    Stop();

    // An ordinary start says nothing; the caption tells, and so does the
    // options dialog beside the letter.
    Start();
    EXPECT_TRUE(frmMain->TrayIcon.BalloonHint.empty());
    EXPECT_EQ(frmMain->actActivate.Caption, L"Enable  \u201CCtrl+Win+Z\u201D");
    EXPECT_EQ(frmSettings->lblHotKey.Text(), L"Ctrl+Win");

    // Options: the first showing registers the same combination again, no news.
    frmSettings->Show();
    EXPECT_TRUE(frmMain->TrayIcon.BalloonHint.empty());
    EXPECT_EQ(frmMain->actActivate.Caption, L"Enable \u00ABCtrl+Win+Z\u00BB");

    struct Step {
        WORD Key;
        const wchar_t* Caption;
        const wchar_t* Balloon;  // null: none shown by this step
        const wchar_t* Modifier;  // beside the letter
    };
    const Step steps[] = {
        {'Q', L"Enable \u00ABWin+Q\u00BB", nullptr, L"Win"},  // a free letter: Win alone again
        {'Z', L"Enable \u00ABCtrl+Win+Z\u00BB", note.c_str(), L"Ctrl+Win"},
        {'Z', L"Enable \u00ABCtrl+Win+Z\u00BB", nullptr, L"Ctrl+Win"},  // the same again: no change to tell
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(static_cast<char>(step.Key));
        frmMain->TrayIcon.BalloonHint.clear();
        SendMessageW(frmSettings->editHotKey.Handle(), WM_KEYDOWN, step.Key, 0);
        SendMessageW(frmSettings->editHotKey.Handle(), WM_CHAR, step.Key + ('a' - 'A'), 0);
        EXPECT_EQ(frmMain->actActivate.Caption, step.Caption);
        EXPECT_EQ(frmMain->TrayIcon.BalloonHint, step.Balloon ? step.Balloon : L"");
        EXPECT_EQ(frmSettings->lblHotKey.Text(), step.Modifier);
    }
    Stop();
    EXPECT_FALSE(Taken(MOD_CONTROL | MOD_WIN, 'Z')) << "withdrawn at exit";

    // The Russian dialog names the keys as printed on them too.
    WriteSettings("[Options]\r\nLanguage=ru\r\nStarts=1\r\n");
    Start();
    EXPECT_EQ(frmSettings->lblHotKey.Text(), L"Ctrl+Win");
    Stop();
}

// Held down, the hot key must toggle once, not at the key-repeat rate; Wine
// ignores the flag, so the calls are what can be seen.
TEST_F(TrayProgramTest, HotKeyIsRegisteredWithoutRepeat) {
    static std::vector<UINT> modifiers;
    modifiers.clear();
    const RegisterHotKeyFunction previous = RegisterHotKeyCall;
    RegisterHotKeyCall = [](HWND window, int id, UINT mods, UINT vk) -> BOOL {
        modifiers.push_back(mods);
        return RegisterHotKey(window, id, mods, vk);
    };
    HeldHotKey shell(MOD_WIN, 'Z');  // so that both forms are tried
    Start();
    frmSettings->Show();
    Stop();
    RegisterHotKeyCall = previous;
    ASSERT_EQ(modifiers.size(), 4u);
    for (UINT mods : modifiers) EXPECT_TRUE(mods & MOD_NOREPEAT) << mods;
}

// Whether the shell holds the program's icon now (of the tray window given,
// which a stopped program no longer has).
bool IconInTray(HWND trayWindow = frmMain->TrayIcon.Handle()) {
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    data.hWnd = trayWindow;
    data.uID = tk::TrayIcon::kIconId;
    return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

TEST_F(TrayProgramTest, EndOfSessionEndsTheProgramInGoodOrderAndNothingCallsTheUnloadedLibrary) {
    struct Case {
        const char* Name;
        LPARAM Reason;
    };
    // The Restart Manager (an installer, Windows Update) sends ENDSESSION_CLOSEAPP
    // and does not end the process: it must end by itself.
    constexpr Case cases[] = {{"shut down", 0}, {"sign-out", ENDSESSION_LOGOFF}, {"Restart Manager", ENDSESSION_CLOSEAPP}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DeleteFileW(SettingsFile().c_str());
        Start();
        Calls();
        EXPECT_TRUE(SendMessageW(frmMain->Handle(), WM_QUERYENDSESSION, 0, c.Reason));
        SendMessageW(frmMain->Handle(), WM_ENDSESSION, FALSE, c.Reason);  // cancelled: nothing happens
        EXPECT_EQ(Calls(), Lines{});
        EXPECT_FALSE(PeekQuit());
        EXPECT_TRUE(IconInTray());

        SendMessageW(frmMain->Handle(), WM_ENDSESSION, TRUE, c.Reason);
        EXPECT_EQ(Calls(), (Lines{"start crib.en.exe /closeall", "TurnOff, settings saved", "unloaded"}));
        EXPECT_NE(ReadWholeFile(SettingsFile()).find("Starts=1\r\n"), std::string::npos);
        EXPECT_FALSE(IconInTray()) << "removed before the handler returned";
        EXPECT_TRUE(PeekQuit());

        // Whatever still reaches the program calls nothing of the unloaded
        // library (a call would end this test program at once).
        EXPECT_FALSE(frmMain->LibraryBound());
        SendToTray(WM_LBUTTONDBLCLK);
        frmMain->actActivate.Execute();
        SendMessageW(frmMain->Handle(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
        frmSettings->Show();
        frmSettings->rgMainKey.SetItemIndex(1);
        EXPECT_EQ(Calls(), Lines{});
        Stop();
        EXPECT_EQ(Calls(), Lines{});
        while (PeekQuit()) {
        }
    }
}

TEST_F(TrayProgramTest, CloseRequestsToTheProgramsWindowsEndItOnceInGoodOrder) {
    // What taskkill without /f sends to every top-level window of the program.
    Start();
    frmSettings->Show();
    Calls();
    for (tk::Form* dialog : {static_cast<tk::Form*>(frmSettings), static_cast<tk::Form*>(frmAbout)}) {
        SendMessageW(dialog->Handle(), WM_CLOSE, 0, 0);
        EXPECT_FALSE(dialog->Visible());
        EXPECT_TRUE(IsWindow(dialog->Handle())) << "a dialog only hides";
        EXPECT_FALSE(PeekQuit());
    }
    for (HWND window : {frmMain->TrayIcon.Handle(), frmMain->Handle()}) {
        SendMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_TRUE(IsWindow(window)) << "kept until the exit sequence has removed the icon";
        EXPECT_TRUE(PeekQuit());
        EXPECT_TRUE(IconInTray());
    }
    Stop();
    EXPECT_EQ(Calls(), (Lines{"start crib.en.exe /closeall", "TurnOff, settings saved", "unloaded"}));
    EXPECT_NE(ReadWholeFile(SettingsFile()).find("Starts=1\r\n"), std::string::npos);
}

// The shell as it is before the notification area is ready (a start at
// sign-in): adds fail, or time out after they did add the icon.
struct FlakyShell {
    struct Call {
        DWORD Action;
        UINT Flags;
        UINT Version;  // asked for by NIM_SETVERSION; 0 for the other actions
        bool operator==(const Call&) const = default;
    };
    static inline int AddsToFail = 0;
    static inline bool AddsAnyway = false;
    static inline std::vector<Call> Calls;  // each call that went through

    static BOOL Notify(DWORD action, NOTIFYICONDATAW* data) {
        if (action == NIM_ADD && AddsToFail > 0) {
            --AddsToFail;
            if (AddsAnyway) Shell_NotifyIconW(action, data);
            return FALSE;
        }
        const BOOL result = Shell_NotifyIconW(action, data);
        if (result) Calls.push_back({action, data->uFlags, action == NIM_SETVERSION ? data->uVersion : 0});
        return result;
    }
};

void PrintTo(const FlakyShell::Call& call, std::ostream* out) {
    *out << "{action " << call.Action << ", flags " << call.Flags << ", version " << call.Version << "}";
}

// Every add and modify asks for the standard tip, which version 4 hides otherwise.
constexpr UINT kWhole = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_SHOWTIP;
constexpr FlakyShell::Call kVersion4 = {NIM_SETVERSION, 0, NOTIFYICON_VERSION_4};

// Handles this thread's messages until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& condition, DWORD milliseconds = 10000) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    while (!condition()) {
        if (GetTickCount64() > end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        testing::PumpMessages();
    }
    return true;
}

TEST_F(TrayProgramTest, AnIconTheShellDidNotTakeIsAddedAgainWithItsPictureTipAndBalloon) {
    struct Case {
        const char* Name;
        int FailedAdds;
        bool AddedAnyway;
    };
    constexpr Case cases[] = {{"the notification area is not ready", 3, false}, {"an add timed out", 1, true}};
    const auto previous = tk::ReplaceNotifyIconFunction(FlakyShell::Notify);
    const UINT interval = std::exchange(tk::TrayIcon::RetryInterval, 30);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FlakyShell::AddsToFail = c.FailedAdds;
        FlakyShell::AddsAnyway = c.AddedAnyway;
        FlakyShell::Calls.clear();
        DeleteFileW(SettingsFile().c_str());
        Start();  // a first start: the balloon is asked for while the icon is missing
        EXPECT_FALSE(frmMain->TrayIcon.Added());
        ASSERT_TRUE(PumpUntil([] { return frmMain->TrayIcon.Added(); }));
        EXPECT_TRUE(IconInTray());
        // The icon went in once, whole and with the picture of typing on,
        // then its version, then the balloon that waited for it.
        ASSERT_GE(FlakyShell::Calls.size(), 3u);
        EXPECT_EQ(FlakyShell::Calls[0], (FlakyShell::Call{static_cast<DWORD>(c.AddedAnyway ? NIM_MODIFY : NIM_ADD), kWhole, 0}));
        EXPECT_EQ(FlakyShell::Calls[1], kVersion4);
        EXPECT_EQ(FlakyShell::Calls[2], (FlakyShell::Call{NIM_MODIFY, NIF_INFO | NIF_SHOWTIP, 0}));
        EXPECT_EQ(std::count_if(FlakyShell::Calls.begin(), FlakyShell::Calls.end(),
                                [](const auto& call) { return call.Action == NIM_ADD; }),
                  c.AddedAnyway ? 0 : 1);
        EXPECT_EQ(frmMain->TrayIcon.ImageIndex(), 0);
        EXPECT_EQ(frmMain->TrayIcon.BalloonHint, texts::kFirstStart);
        const HWND trayWindow = frmMain->TrayIcon.Handle();
        Stop();
        EXPECT_FALSE(IconInTray(trayWindow));
    }
    tk::TrayIcon::RetryInterval = interval;
    tk::ReplaceNotifyIconFunction(previous);
}

TEST_F(TrayProgramTest, AddsAreTriedAgainForAWhileOnlyAlsoAfterTheTaskbarCameBack) {
    const auto previous = tk::ReplaceNotifyIconFunction(FlakyShell::Notify);
    const UINT interval = std::exchange(tk::TrayIcon::RetryInterval, 20);
    const int count = std::exchange(tk::TrayIcon::RetryCount, 3);
    static int attempts = 0;
    attempts = 0;
    tk::ReplaceNotifyIconFunction([](DWORD action, NOTIFYICONDATAW* data) -> BOOL {
        if (action == NIM_ADD) ++attempts;
        return FlakyShell::Notify(action, data);
    });
    FlakyShell::AddsToFail = 1000;
    FlakyShell::AddsAnyway = false;
    Start();
    EXPECT_TRUE(PumpUntil([] { return attempts == 4; }));  // the first add and three more
    EXPECT_FALSE(PumpUntil([] { return attempts > 4; }, 300)) << "the retries went on";
    EXPECT_FALSE(frmMain->TrayIcon.Added());

    // The taskbar made anew: the add is tried again, and so are its retries.
    FlakyShell::AddsToFail = 2;
    SendMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(PumpUntil([] { return frmMain->TrayIcon.Added(); }));
    EXPECT_EQ(attempts, 7);
    EXPECT_TRUE(IconInTray());
    Stop();
    tk::TrayIcon::RetryCount = count;
    tk::TrayIcon::RetryInterval = interval;
    tk::ReplaceNotifyIconFunction(previous);
}

// The shell forgets an icon's version with the icon: every add it takes (the
// first, a retry's, the one after "TaskbarCreated") is followed at once by
// the version that brings the keyboard's notifications; every add and
// modify keeps the standard tip, which that version hides otherwise.
TEST_F(TrayProgramTest, EveryAddTheShellTakesAsksForTheKeyboardsNotifications) {
    struct Case {
        const char* Name;
        int FailedAdds;
        bool AddedAnyway;
        bool TaskbarCreated;  // the icon removed as a restarted Explorer does, and the message broadcast
    };
    constexpr Case cases[] = {
        {"the first add", 0, false, false},
        {"a retry's add", 2, false, false},
        {"a retry's modify after an add that timed out", 1, true, false},
        {"the add after the taskbar came back", 0, false, true},
    };
    const auto previous = tk::ReplaceNotifyIconFunction(FlakyShell::Notify);
    const UINT interval = std::exchange(tk::TrayIcon::RetryInterval, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FlakyShell::AddsToFail = c.FailedAdds;
        FlakyShell::AddsAnyway = c.AddedAnyway;
        FlakyShell::Calls.clear();
        Start();
        ASSERT_TRUE(PumpUntil([] { return frmMain->TrayIcon.Added(); }));
        if (c.TaskbarCreated) {
            NOTIFYICONDATAW data = {};
            data.cbSize = sizeof data;
            data.hWnd = frmMain->TrayIcon.Handle();
            data.uID = tk::TrayIcon::kIconId;
            ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
            FlakyShell::Calls.clear();
            SendMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
        }
        const auto& calls = FlakyShell::Calls;
        int adds = 0;
        for (size_t index = 0; index < calls.size(); ++index) {
            const bool add = calls[index].Action == NIM_ADD ||
                             (calls[index].Action == NIM_MODIFY && calls[index].Flags == kWhole);
            if (!add) continue;
            ++adds;
            ASSERT_LT(index + 1, calls.size()) << "the last call";
            EXPECT_EQ(calls[index + 1], kVersion4) << "after call " << index;
        }
        EXPECT_EQ(adds, 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), kVersion4), 1);
        for (const auto& call : calls) {
            if (call.Action != NIM_ADD && call.Action != NIM_MODIFY) continue;
            EXPECT_TRUE(call.Flags & NIF_SHOWTIP) << call.Flags;
        }
        Stop();
    }
    tk::TrayIcon::RetryInterval = interval;
    tk::ReplaceNotifyIconFunction(previous);
}

// The tray menu as it showed while open: a timer of this thread, which the
// menu's own loop runs, looks at it and closes it.
struct MenuWatch {
    static inline int Opened = 0;
    static inline RECT Place = {};
    static inline bool FirstItemSelected = false;

    static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
        HWND menu = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM found) -> BOOL {
                wchar_t name[16] = {};
                GetClassNameW(window, name, 16);
                if (lstrcmpW(name, L"#32768") != 0 || !IsWindowVisible(window)) return TRUE;
                *reinterpret_cast<HWND*>(found) = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&menu));
        if (!menu) return;
        ++Opened;
        GetWindowRect(menu, &Place);
        const auto handle = reinterpret_cast<HMENU>(SendMessageW(menu, MN_GETHMENU, 0, 0));
        FirstItemSelected = handle && (GetMenuState(handle, 0, MF_BYPOSITION) & MF_HILITE);
        EndMenu();
    }
};

// The notifications the shell sends with NOTIFYICON_VERSION_4 for each thing
// the user does with the icon, the mouse's and the keyboard's.
TEST_F(TrayProgramTest, TheIconAnswersTheMouseAndTheKeyboardAsTheShellReportsThem) {
    struct Case {
        const char* Name;
        std::vector<UINT> Events;
        int Toggles;
        int Menus;
        // The last menu came from the keyboard: its first item selected, and
        // cancelled, it gave the focus back to the notification area.
        bool FromKeyboard;
    };
    const Case cases[] = {
        {"a single click", {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT}, 0, 0, false},
        {"a double click", {WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT, WM_LBUTTONDBLCLK, WM_LBUTTONUP, NIN_SELECT}, 1,
         0, false},
        {"a right click", {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}, 0, 1, false},
        {"a right click, the pointer moving", {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MOUSEMOVE, WM_CONTEXTMENU}, 0, 1,
         false},
        {"a right button's release alone", {WM_RBUTTONDOWN, WM_RBUTTONUP}, 0, 0, false},
        {"Enter or Space", {NIN_KEYSELECT}, 1, 0, false},
        {"Shift+F10 or the menu key", {WM_CONTEXTMENU}, 0, 1, true},
        {"the menu key after a right click", {WM_RBUTTONUP, WM_CONTEXTMENU, WM_CONTEXTMENU}, 0, 2, true},
    };
    static std::vector<DWORD> actions;
    const auto previous = tk::ReplaceNotifyIconFunction([](DWORD action, NOTIFYICONDATAW* data) -> BOOL {
        actions.push_back(action);
        return Shell_NotifyIconW(action, data);
    });
    Start();
    const POINT anchor = {200, 150};
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, MenuWatch::Look);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Calls();
        actions.clear();
        MenuWatch::Opened = 0;
        MenuWatch::FirstItemSelected = false;
        for (UINT event : c.Events) SendToTray(event, anchor);
        EXPECT_EQ(Calls().size(), static_cast<size_t>(c.Toggles)) << "toggles";
        EXPECT_EQ(MenuWatch::Opened, c.Menus) << "menus";
        if (c.Menus == 0) continue;
        EXPECT_EQ(MenuWatch::Place.left, anchor.x);
        EXPECT_EQ(MenuWatch::Place.top, anchor.y);
        EXPECT_EQ(MenuWatch::FirstItemSelected, c.FromKeyboard);
        EXPECT_EQ(std::count(actions.begin(), actions.end(), static_cast<DWORD>(NIM_SETFOCUS)), c.FromKeyboard ? 1 : 0)
            << "the focus given back to the notification area";
    }
    KillTimer(nullptr, timer);
    tk::ReplaceNotifyIconFunction(previous);
}

// The shell's point is in screen coordinates, negative on a monitor left of
// or above the main one: the menu opens on that side, whether the mouse or
// the keyboard asked for it.
TEST_F(TrayProgramTest, TheMenuOpensAtAPointLeftOfAndAboveTheMainMonitor) {
    struct Case {
        const char* Name;
        std::vector<UINT> Events;
    };
    const Case cases[] = {
        {"a right click", {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}},
        {"Shift+F10 or the menu key", {WM_CONTEXTMENU}},
    };
    Start();
    MONITORINFO main = {};
    main.cbSize = sizeof main;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &main);
    const POINT anchor = {main.rcMonitor.left - 40, main.rcMonitor.top - 30};
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, MenuWatch::Look);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        MenuWatch::Opened = 0;
        for (UINT event : c.Events) SendToTray(event, anchor);
        ASSERT_EQ(MenuWatch::Opened, 1);
        // Kept on the screen, in the corner nearest the point.
        EXPECT_LT(MenuWatch::Place.left, (main.rcMonitor.left + main.rcMonitor.right) / 2);
        EXPECT_LT(MenuWatch::Place.top, (main.rcMonitor.top + main.rcMonitor.bottom) / 2);
    }
    KillTimer(nullptr, timer);
}

TEST_F(TrayProgramTest, EnterThatTheShellReportsTwiceTogglesOnce) {
    // A shell busy elsewhere takes its time over the toggle's new picture.
    static DWORD shellDelay = 0;
    const auto previous = tk::ReplaceNotifyIconFunction([](DWORD action, NOTIFYICONDATAW* data) -> BOOL {
        if (action == NIM_MODIFY) Sleep(shellDelay);
        return Shell_NotifyIconW(action, data);
    });
    Start();
    const POINT anchor = {200, 150};
    Calls();
    SendToTray(NIN_KEYSELECT, anchor);
    SendToTray(NIN_KEYSELECT, anchor);
    EXPECT_EQ(Calls(), Lines{"HookOff"});
    // A press of its own, later.
    Sleep(GetDoubleClickTime() + 100);
    SendToTray(NIN_KEYSELECT, anchor);
    EXPECT_EQ(Calls(), Lines{"HookOn"});
    // Another press, whose copy waits in the queue while the slow toggle of
    // the first runs: it still toggles once.
    Sleep(GetDoubleClickTime() + 100);
    shellDelay = GetDoubleClickTime() + 200;
    for (int copy = 0; copy < 2; ++copy)
        SendMessageW(frmMain->TrayIcon.Handle(), tk::TrayIcon::kCallbackMessage, MAKEWPARAM(anchor.x, anchor.y),
                     MAKELPARAM(NIN_KEYSELECT, tk::TrayIcon::kIconId));
    testing::PumpMessages();
    EXPECT_EQ(Calls(), Lines{"HookOff"});
    shellDelay = 0;
    tk::ReplaceNotifyIconFunction(previous);
}

TEST_F(TrayProgramTest, ResumeAndUnlockRenewTheHookWhileTypingIsOn) {
    Start();
    struct Case {
        UINT Message;
        WPARAM Event;
        bool Renews;
    };
    constexpr Case cases[] = {
        {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, true},
        {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, true},
        {WM_POWERBROADCAST, PBT_APMSUSPEND, false},
        {WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, true},
        {WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, false},
    };
    for (bool on : {true, false}) {
        if (Settings.Activated != on) frmMain->actActivateExecute();
        Calls();
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << c.Message << "/" << c.Event << " typing " << (on ? "on" : "off"));
            SendMessageW(frmMain->Handle(), c.Message, c.Event, 0);
            EXPECT_EQ(Calls(), c.Renews && on ? Lines{"RenewHook"} : Lines{});
        }
    }
}

TEST_F(TrayProgramTest, AStartBesideAnInstanceOfOtherRightsSaysSoAndStartsNothing) {
    // Our broadcast cannot reach an instance started as administrator: a
    // plain start cannot tell it, "/closeall" cannot end it.
    const tk::UniqueHandle mutex = testing::MutexOfOtherRights(L"quillpad_mutex");
    ASSERT_TRUE(mutex);
    for (const wchar_t* commandLine : {L"marksmith.exe", L"marksmith.exe /closeall"}) {
        SCOPED_TRACE(commandLine);
        std::atomic<DWORD> threadId{0};
        int code = -1;
        std::thread start([&] {
            threadId = GetCurrentThreadId();
            code = MarksmithMain(commandLine);
        });
        while (threadId == 0) Sleep(1);
        const HWND box = testing::WaitForDialogOf(threadId);
        EXPECT_NE(box, nullptr) << "no message box";
        if (box) {
            EXPECT_EQ(testing::WindowText(box), L"Marksmith");
            EXPECT_EQ(testing::MessageBoxText(box), texts::kRunningOutOfReach);
            EXPECT_EQ(frmMain, nullptr) << "an instance started";
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        } else {
            PostThreadMessageW(threadId, WM_QUIT, 0, 0);  // a program that started after all
        }
        start.join();
        EXPECT_EQ(code, 0);
    }
    EXPECT_EQ(GetFileAttributesW((appData_.Path() + L"marksmith").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the language is only read: no settings folder is made";
}

// A notification in the old format, as a shell that refused version 4 sends
// it: the event in lParam, the icon's id in wParam, no point.
void SendToTrayInOldFormat(UINT event, WPARAM id = tk::TrayIcon::kIconId) {
    SendMessageW(frmMain->TrayIcon.Handle(), tk::TrayIcon::kCallbackMessage, id, event);
    testing::PumpMessages();
}

// A notification area that takes the icon but not NOTIFYICON_VERSION_4.
BOOL RefuseVersion4(DWORD action, NOTIFYICONDATAW* data) {
    return action == NIM_SETVERSION ? FALSE : Shell_NotifyIconW(action, data);
}

TEST_F(TrayProgramTest, WhereTheShellRefusesVersion4TheIconAnswersTheOldFormat) {
    struct Case {
        const char* Name;
        std::vector<UINT> Events;
        int Toggles;
        int Menus;
    };
    const Case cases[] = {
        {"a single click", {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}, 0, 0},
        {"a double click", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, 1, 0},
        {"a right click", {WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP}, 0, 1},
        {"a right click that a WM_CONTEXTMENU follows after all", {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU}, 0,
         1},
    };
    const auto previous = tk::ReplaceNotifyIconFunction(RefuseVersion4);
    Start();
    ASSERT_TRUE(frmMain->TrayIcon.Added());
    EXPECT_FALSE(frmMain->TrayIcon.Version4());
    // The old format gives no point: the menu opens at the pointer.
    SetCursorPos(230, 170);
    POINT pointer = {};
    GetCursorPos(&pointer);
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, MenuWatch::Look);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Calls();
        MenuWatch::Opened = 0;
        MenuWatch::FirstItemSelected = true;
        for (UINT event : c.Events) SendToTrayInOldFormat(event);
        EXPECT_EQ(Calls().size(), static_cast<size_t>(c.Toggles)) << "toggles";
        EXPECT_EQ(MenuWatch::Opened, c.Menus) << "menus";
        if (c.Menus == 0) continue;
        EXPECT_EQ(MenuWatch::Place.left, pointer.x);
        EXPECT_EQ(MenuWatch::Place.top, pointer.y);
        EXPECT_FALSE(MenuWatch::FirstItemSelected) << "opened as from the mouse";
    }
    {
        SCOPED_TRACE("version 4's form of a double click and a right click");
        Calls();
        MenuWatch::Opened = 0;
        for (UINT event : {WM_LBUTTONDBLCLK, WM_RBUTTONUP, WM_CONTEXTMENU}) SendToTray(event, {200, 150});
        EXPECT_EQ(Calls(), Lines{});
        EXPECT_EQ(MenuWatch::Opened, 0);
    }
    KillTimer(nullptr, timer);
    Stop();
    tk::ReplaceNotifyIconFunction(previous);
}

// No check can tell who sent a notification; one that names another icon
// (an accident) is left alone in either format.
TEST_F(TrayProgramTest, ANotificationNamingAnotherIconDoesNothing) {
    const auto previous = tk::ReplaceNotifyIconFunction(nullptr);
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, MenuWatch::Look);
    for (const bool version4 : {true, false}) {
        SCOPED_TRACE(version4 ? "version 4" : "the old format");
        tk::ReplaceNotifyIconFunction(version4 ? nullptr : RefuseVersion4);
        WriteSettings("[Options]\r\nStarts=1\r\nActivated=1\r\n");
        Start();
        ASSERT_EQ(frmMain->TrayIcon.Version4(), version4);
        auto send = [&](UINT event, UINT id) {
            if (version4)
                SendMessageW(frmMain->TrayIcon.Handle(), tk::TrayIcon::kCallbackMessage, MAKEWPARAM(200, 150),
                             MAKELPARAM(event, id));
            else
                SendToTrayInOldFormat(event, id);
            testing::PumpMessages();
        };
        const std::vector<UINT> doubleClick = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
        const std::vector<UINT> rightClick = {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_CONTEXTMENU};
        for (const UINT id : {0u, 2u, 0x101u}) {
            SCOPED_TRACE(::testing::Message() << "id " << id);
            Calls();
            MenuWatch::Opened = 0;
            for (const auto* events : {&doubleClick, &rightClick})
                for (UINT event : *events) send(event, id);
            EXPECT_EQ(Calls(), Lines{});
            EXPECT_EQ(MenuWatch::Opened, 0);
        }
        SCOPED_TRACE("our own id");
        MenuWatch::Opened = 0;
        for (const auto* events : {&doubleClick, &rightClick})
            for (UINT event : *events) send(event, tk::TrayIcon::kIconId);
        EXPECT_EQ(Calls(), Lines{"HookOff"});
        EXPECT_EQ(MenuWatch::Opened, 1);
        Stop();
    }
    KillTimer(nullptr, timer);
    tk::ReplaceNotifyIconFunction(previous);
}

// The width of an icon's picture.
int IconWidth(HICON icon) {
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap = {};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

// The shell wants the pictures at the primary monitor's scale, which may
// have changed while it was away or before it came up: every add brings them
// at today's size, whatever told us (Wine gives one DPI to every process, so
// the test stands in for the primary monitor).
TEST_F(TrayProgramTest, EveryAddBringsThePicturesDrawnForThePrimaryMonitorsDpi) {
    static UINT primaryDpi = 96;
    static int addedIconWidth = 0;  // of the last whole add or modify the shell took
    const auto previousDpi = tk::ReplacePrimaryDpiFunction([] { return primaryDpi; });
    const auto previous = tk::ReplaceNotifyIconFunction([](DWORD action, NOTIFYICONDATAW* data) -> BOOL {
        const BOOL taken = FlakyShell::Notify(action, data);
        if (taken && (action == NIM_ADD || action == NIM_MODIFY) && (data->uFlags & NIF_MESSAGE))
            addedIconWidth = IconWidth(data->hIcon);
        return taken;
    });
    const UINT interval = std::exchange(tk::TrayIcon::RetryInterval, 20);
    auto sizeAt = [](UINT dpi) { return tk::SystemMetric(SM_CXSMICON, dpi); };
    ASSERT_NE(sizeAt(96), sizeAt(144));
    ASSERT_NE(sizeAt(144), sizeAt(192));
    struct Case {
        const char* Name;
        bool IconLost;  // Explorer restarted; else a new taskbar that kept it
        int FailedAdds;
    };
    constexpr Case cases[] = {
        {"Explorer restarted", true, 0},
        {"a new taskbar that kept the icon", false, 0},
        {"a retry's add", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        primaryDpi = 96;
        FlakyShell::AddsToFail = c.FailedAdds;
        FlakyShell::AddsAnyway = false;
        addedIconWidth = 0;
        Start();
        if (c.FailedAdds > 0) {
            // The scale changed before the notification area came up.
            EXPECT_FALSE(frmMain->TrayIcon.Added());
            primaryDpi = 192;
            ASSERT_TRUE(PumpUntil([] { return frmMain->TrayIcon.Added(); }));
        } else {
            ASSERT_TRUE(frmMain->TrayIcon.Added());
            EXPECT_EQ(addedIconWidth, sizeAt(96));
            NOTIFYICONDATAW data = {};
            data.cbSize = sizeof data;
            data.hWnd = frmMain->TrayIcon.Handle();
            data.uID = tk::TrayIcon::kIconId;
            if (c.IconLost) {
                ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
            }
            primaryDpi = 192;
            SendMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
            ASSERT_TRUE(frmMain->TrayIcon.Added());
        }
        EXPECT_EQ(frmMain->ImageListIcons.Width(), sizeAt(192));
        EXPECT_EQ(frmMain->ImageListIcons.Count(), 2);
        EXPECT_EQ(addedIconWidth, sizeAt(192)) << "the picture the add carried";

        // The scale's own message is still taken up.
        SendMessageW(frmMain->TrayIcon.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), 0);
        EXPECT_EQ(frmMain->ImageListIcons.Width(), sizeAt(144));
        Stop();
    }
    tk::TrayIcon::RetryInterval = interval;
    tk::ReplaceNotifyIconFunction(previous);
    tk::ReplacePrimaryDpiFunction(previousDpi);
}

// The process the stand-in for the check of rights calls higher.
DWORD g_higherProcess = 0;
bool StandInForRights(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process != 0 && process == g_higherProcess;
}

TEST(HigherRights, NeitherOurOwnWindowsNorNoneNorAProgramOfOurRightsAreHigher) {
    EXPECT_FALSE(RunsWithHigherRights(nullptr));
    EXPECT_FALSE(RunsWithHigherRights(GetDesktopWindow())) << "explorer, of our rights under Wine";
    testing::Recorder recorder;
    EXPECT_FALSE(RunsWithHigherRights(recorder.Window()));
    testing::TempFolder outputs;
    testing::OtherProgram other = testing::TypingTarget(L"Program of our rights", outputs.Path() + L"typed.txt");
    ASSERT_NE(other.Window(), nullptr);
    EXPECT_FALSE(RunsWithHigherRights(other.Window()));
    // The stand-in is asked in its place, and the real check comes back.
    g_higherProcess = GetCurrentProcessId();
    const auto previous = ReplaceHigherRightsCheck(StandInForRights);
    EXPECT_TRUE(RunsWithHigherRights(recorder.Window()));
    ReplaceHigherRightsCheck(previous);
    EXPECT_FALSE(RunsWithHigherRights(recorder.Window()));
}

// While a program of higher rights is in front, Windows keeps its keys from
// the hook: the icon is grey and its tip says why, learned from the changes
// of the foreground and the focus. Typing itself stays on.
TEST_F(TrayProgramTest, AProgramOfHigherRightsInFrontGreysTheIconAndItsTipSaysWhy) {
    // Two other programs, each putting the focus on its edit box when in
    // front (Wine raises focus events only, not foreground ones); the
    // stand-in for the check calls the first one's rights higher.
    testing::TempFolder outputs;
    testing::OtherProgram higher = testing::TypingTarget(L"Program of higher rights", outputs.Path() + L"1.txt");
    ASSERT_NE(higher.Window(), nullptr);
    testing::OtherProgram equal = testing::TypingTarget(L"Program of our rights", outputs.Path() + L"2.txt");
    ASSERT_NE(equal.Window(), nullptr);
    auto bringToFront = [](const testing::OtherProgram& program) {
        testing::MoveForeground(program.Window(), [&] {
            GUITHREADINFO info = {};
            info.cbSize = sizeof info;
            return GetForegroundWindow() == program.Window() && GetGUIThreadInfo(program.ThreadId(), &info) &&
                   info.hwndFocus && GetParent(info.hwndFocus) == program.Window();
        });
    };
    // Each takes the foreground itself a moment after its window exists:
    // that is over once a move to the front has held.
    bringToFront(equal);
    GetWindowThreadProcessId(higher.Window(), &g_higherProcess);
    const auto previous = ReplaceHigherRightsCheck(StandInForRights);

    struct Case {
        const char* Language;
        const wchar_t* Tip;
    };
    const Case cases[] = {
        {"en", L"Marksmith cannot type into programs running as administrator"},
        {"ru", L"Marksmith не может печатать в программах, запущенных от имени администратора"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Language);
        auto expectShown = [&](int picture, const wchar_t* tip) {
            EXPECT_TRUE(PumpUntil(
                [&] { return frmMain->TrayIcon.ImageIndex() == picture && frmMain->TrayIcon.Hint() == tip; }))
                << "picture " << frmMain->TrayIcon.ImageIndex() << ", tip " << tk::Narrow(frmMain->TrayIcon.Hint());
        };
        bringToFront(higher);
        WriteSettings(std::string("[Options]\r\nStarts=1\r\nActivated=1\r\nLanguage=") + c.Language + "\r\n");
        Calls();
        Start();
        ASSERT_EQ(GetForegroundWindow(), higher.Window());
        {
            SCOPED_TRACE("in front at the start");
            EXPECT_EQ(frmMain->TrayIcon.ImageIndex(), 1);
            EXPECT_EQ(frmMain->TrayIcon.Hint(), c.Tip);
        }
        EXPECT_EQ(Calls(), Lines{"HookOn"}) << "typing stays on";
        {
            SCOPED_TRACE("a program of our rights in front");
            bringToFront(equal);
            expectShown(0, texts::kProductName);
        }
        {
            SCOPED_TRACE("in front again");
            bringToFront(higher);
            expectShown(1, c.Tip);
        }
        {
            SCOPED_TRACE("typing off and on again while it is in front");
            SendToTray(WM_LBUTTONDBLCLK);
            expectShown(1, texts::kProductName);
            SendToTray(WM_LBUTTONDBLCLK);
            expectShown(1, c.Tip);
            EXPECT_EQ(Calls(), (Lines{"HookOff", "HookOn"}));
        }
        {
            SCOPED_TRACE("gone from the front");
            bringToFront(equal);
            expectShown(0, texts::kProductName);
        }
        Stop();
    }
    ReplaceHigherRightsCheck(previous);
}

// The error box as the user sees it: caption and text read from the window.
TEST(ApplicationErrorBox, ShowsTheMessageWithAFullStopUnderTheTitle) {
    tk::Application::Instance().SetTitle(L"Marksmith");
    std::atomic<DWORD> threadId{0};
    std::atomic<bool> ended{false};
    std::thread box([&] {
        threadId = GetCurrentThreadId();
        tk::Application::Instance().HandleException(tk::Error("DLL not found"));
        ended = true;
    });
    while (threadId == 0) Sleep(1);
    // Whatever the checks find, the box is closed and its thread joined: a
    // joinable thread left behind would end the whole test program. (Only the
    // box is asked: the thread may own other windows, such as Wine's IME one.)
    struct Closer {
        std::thread& Box;
        const std::atomic<bool>& Ended;
        const DWORD ThreadId;
        ~Closer() {
            for (int attempt = 0; attempt < 200 && !Ended; ++attempt, Sleep(25))
                if (HWND window = testing::WaitForDialogOf(ThreadId, 25))
                    PostMessageW(window, WM_COMMAND, IDOK, 0);
            if (!Ended) {
                ADD_FAILURE() << "the error box did not close on OK";
                PostThreadMessageW(ThreadId, WM_QUIT, 0, 0);  // ends any modal loop
            }
            Box.join();
        }
    } closer{box, ended, threadId};

    const HWND dialog = testing::WaitForDialogOf(threadId, 5000);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(testing::WindowText(dialog), L"Marksmith");
    EXPECT_EQ(testing::MessageBoxText(dialog), L"DLL not found.");
}

}  // namespace
}  // namespace marksmith
