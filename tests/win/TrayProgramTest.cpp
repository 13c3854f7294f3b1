// The tray program in-process (see ProgramTest.h): start, toggles, the menu,
// the commands, second starts, the hot key, the end of a session.
#include "core/Texts.h"
#include "marksmith/Settings.h"
#include "tests/win/ProgramTest.h"
#include "tests/win/Recorder.h"
#include "toolkit/Application.h"

#include <gtest/gtest.h>

#include <shellapi.h>
#include <wtsapi32.h>

#include <atomic>
#include <functional>
#include <thread>

namespace marksmith {
namespace {

using testing::g_shellCalls;
using testing::Lines;
using testing::PeekQuit;
using testing::ReadWholeFile;
using TrayProgramTest = testing::ProgramTest;

// A mouse notification from the shell, and the loop that takes it up.
void SendToTray(UINT mouseMessage) {
    SendMessageW(frmMain->TrayIcon.Handle(), tk::TrayIcon::kCallbackMessage, tk::TrayIcon::kIconId, mouseMessage);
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
    EXPECT_EQ(Calls(), (Lines{"shell crib.en.exe /closeall", "TurnOff, settings saved", "unloaded"}));
    EXPECT_EQ(ReadWholeFile(SettingsFile()),
              "[Options]\r\nMainKey=165\r\nHotKeyLetter=90\r\nStarts=1\r\nActivated=1\r\n"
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
    SendMessageW(frmMain->TrayIcon.Handle(), tk::TrayIcon::kCallbackMessage, tk::TrayIcon::kIconId,
                 WM_LBUTTONDBLCLK);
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
        {L"Enable  \u201CWin+Q\u201D", true}, {L"Keyboard Hint  \u201CRight Win+F1\u201D", false}, {nullptr, false},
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
    const Case cases[] = {
        {"Keyboard Hint", &frmMain->actShowKbd, {owner, L"", exe + L"crib.en.exe", L"", exe, SW_SHOWNOACTIVATE}},
        {"Help", &frmMain->actHelp, {owner, L"Open", exe + L"readme.en.htm", L"", L"", SW_SHOWNORMAL}},
        {"Home Page", &frmMain->actHomePage, {owner, L"Open", L"\"http://marksmith.example.org\"", L"", L"", 1}},
        {"Check for Updates", &frmMain->actFindUpdates,
         {owner, L"Open", L"\"http://marksmith.example.org/news\"", L"", L"", 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        g_shellCalls.clear();
        c.Command->Execute();
        EXPECT_EQ(g_shellCalls, std::vector<tk::ShellCall>{c.Expected});
    }

    // Control key + F1 reaches the same command.
    g_shellCalls.clear();
    PostMessageW(owner, 0x1400, VK_F1, 1 | (0x3B << 16));
    testing::PumpMessages();
    ASSERT_EQ(g_shellCalls.size(), 1u);
    EXPECT_EQ(g_shellCalls[0].File, exe + L"crib.en.exe");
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

    SendMessageW(frmMain->Handle(), OneInstMsg, 666, 133);
    EXPECT_TRUE(PeekQuit());
}

TEST_F(TrayProgramTest, IconComesBackWhenTheTaskbarIsCreatedAgain) {
    Start();
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof data;
    data.hWnd = frmMain->TrayIcon.Handle();
    data.uID = tk::TrayIcon::kIconId;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));  // as if Explorer had restarted
    ASSERT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &data));
    SendMessageW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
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

TEST_F(TrayProgramTest, HotKeyHeldByAnotherProgramIsReported) {
    WriteSettings("[Options]\r\nStarts=1\r\n");
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(RegisterHotKey(other, 5, MOD_WIN, 'Z'));
    Start();
    EXPECT_EQ(frmMain->TrayIcon.BalloonFlags, tk::BalloonIcon::Warning);
    EXPECT_EQ(frmMain->TrayIcon.BalloonTitle, L"Marksmith");
    EXPECT_EQ(frmMain->TrayIcon.BalloonHint,
              L"Win+Z is already used by Windows or another program. Choose another letter in Options.");
    EXPECT_EQ(frmMain->actActivate.Caption, L"Enable  \u201CWin+Z\u201D") << "the caption keeps its form";
    EXPECT_EQ(Settings.HotKeyLetter, 90);
    UnregisterHotKey(other, 5);
    DestroyWindow(other);
}

TEST_F(TrayProgramTest, EndOfSessionRunsTheExitSequenceOnce) {
    Start();
    Calls();
    EXPECT_TRUE(SendMessageW(frmMain->Handle(), WM_QUERYENDSESSION, 0, 0));
    EXPECT_EQ(Calls(), Lines{});
    SendMessageW(frmMain->Handle(), WM_ENDSESSION, TRUE, 0);
    EXPECT_EQ(Calls(), (Lines{"shell crib.en.exe /closeall", "TurnOff, settings saved", "unloaded"}));
    EXPECT_NE(ReadWholeFile(SettingsFile()).find("Starts=1\r\n"), std::string::npos);
    Stop();
    EXPECT_EQ(Calls(), Lines{});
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

// The error box as the user sees it: caption and text read from the window.
TEST(ApplicationErrorBox, ShowsTheMessageWithAFullStopUnderTheTitle) {
    tk::Application::Instance().SetTitle(L"Marksmith");
    std::atomic<DWORD> threadId{0};
    std::atomic<bool> ended{false};
    std::thread box([&] {
        threadId = GetCurrentThreadId();
        tk::Application::Instance().HandleException(std::runtime_error("DLL not found"));
        ended = true;
    });
    // The thread's first top-level window of that class, or any when className is null.
    auto find = [&](const wchar_t* className) {
        std::pair<const wchar_t*, HWND> query{className, nullptr};
        EnumThreadWindows(
            threadId.load(),
            [](HWND window, LPARAM found) -> BOOL {
                auto& query = *reinterpret_cast<std::pair<const wchar_t*, HWND>*>(found);
                wchar_t name[16] = {};
                GetClassNameW(window, name, 16);
                if (query.first && lstrcmpW(name, query.first) != 0) return TRUE;
                query.second = window;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&query));
        return query.second;
    };
    // Whatever the checks find, the box is closed and its thread joined: a
    // joinable thread left behind would end the whole test program.
    struct Closer {
        std::thread& Box;
        const std::atomic<bool>& Ended;
        const std::function<HWND(const wchar_t*)> Find;
        ~Closer() {
            for (int attempt = 0; attempt < 400 && !Ended; ++attempt, Sleep(25))
                if (HWND window = Find(nullptr)) PostMessageW(window, WM_COMMAND, IDOK, 0);
            Box.join();
        }
    } closer{box, ended, find};

    HWND dialog = nullptr;
    for (int attempt = 0; attempt < 200 && !dialog; ++attempt) {
        Sleep(25);
        dialog = find(L"#32770");
    }
    ASSERT_NE(dialog, nullptr);
    wchar_t caption[64] = {}, text[64] = {};
    GetWindowTextW(dialog, caption, 64);
    GetDlgItemTextW(dialog, 0xFFFF, text, 64);
    EXPECT_STREQ(caption, L"Marksmith");
    EXPECT_STREQ(text, L"DLL not found.");
}

}  // namespace
}  // namespace marksmith
