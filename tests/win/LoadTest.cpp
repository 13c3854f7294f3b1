// The main program under load: a busy user-interface thread, a storm of
// second starts' messages. (The storm of key reports is an end-to-end test:
// tests/e2e/test_load.py.)
#include "marksmith/MainForm.h"
#include "marksmith/Settings.h"
#include "tests/win/ProgramTest.h"
#include "tests/win/Recorder.h"
#include "toolkit/Input.h"
#include "toolkit/Strings.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace marksmith {
namespace {

using testing::PumpMessages;
using testing::Received;
using testing::Recorder;

TEST(Load, ABusyUserInterfaceThreadDelaysNoOtherTyping) {
    testing::TempFolder folder, appData;
    testing::ScopedEnv env(L"APPDATA", appData.Bare());
    ExeFolder = L"Z:" + tk::Widen(MARKSMITH_BIN_DIR) + L"\\\\";
    SettingsFolder = folder.Path();
    Settings = MainSettings{};
    Settings.Activated = true;
    std::optional<TfrmMain> form(std::in_place);
    form->LoadHookDll(L"keysnare.dll");
    form->CreateReceptor();
    form->SetActivated(true);
    Recorder recorder(L"Recorder", L"MarksmithTypingRecorder", true);
    recorder.BringToFront();

    // This thread, the program's user-interface thread, is busy while
    // another one types: plain keys, and a key with the control key held.
    std::atomic<bool> busy{true};
    std::atomic<bool> typedWhileBusy{false};
    std::thread typist([&] {
        std::vector<INPUT> keys;
        for (WORD vk : {WORD('A'), WORD('B')}) {
            keys.push_back(tk::KeyInput(vk, static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)), 0));
            keys.push_back(tk::KeyInput(vk, static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)), KEYEVENTF_KEYUP));
        }
        keys.push_back(tk::KeyInput(VK_RMENU, 0x38, KEYEVENTF_EXTENDEDKEY));
        keys.push_back(tk::KeyInput(VK_OEM_MINUS, 0x0C, 0));
        keys.push_back(tk::KeyInput(VK_OEM_MINUS, 0x0C, KEYEVENTF_KEYUP));
        keys.push_back(tk::KeyInput(VK_RMENU, 0x38, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP));
        keys.push_back(tk::KeyInput(VK_F24, 0x76, 0));
        keys.push_back(tk::KeyInput(VK_F24, 0x76, KEYEVENTF_KEYUP));
        SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
        recorder.WaitForMarkerKey();
        typedWhileBusy = busy.load();
    });
    // Busy until the keys are through, or for ten seconds at most.
    for (int waited = 0; waited < 10000 && !typedWhileBusy; waited += 10) Sleep(10);
    busy = false;
    typist.join();
    EXPECT_TRUE(typedWhileBusy) << "the plain keys waited for the busy thread";
    // The typographic character comes once the thread is free again.
    PumpMessages();
    std::vector<wchar_t> characters;
    for (const Received& received : recorder.Drain()) characters.push_back(static_cast<wchar_t>(received.WParam));
    EXPECT_EQ(characters, (std::vector<wchar_t>{L'a', L'b', L'\u2014'}));
    ExeFolder = folder.Path();  // the exit sequence starts no hint program
}

using LoadProgramTest = testing::ProgramTest;

TEST_F(LoadProgramTest, AStormOfSecondStartsShowsOneBalloonAndChangesNothingElse) {
    Start();
    const bool activated = Settings.Activated;
    for (int i = 0; i < 2000; ++i) SendMessageW(frmMain->Handle(), OneInstMsg, 123, 133);
    EXPECT_EQ(frmMain->TrayIcon.BalloonHint, L"The application is already running.");
    EXPECT_EQ(frmMain->TrayIcon.BalloonFlags, tk::BalloonIcon::Info);
    EXPECT_EQ(Settings.Activated, activated);
    EXPECT_FALSE(testing::PeekQuit());
    // The icon is still there to take a change.
    frmMain->actActivateExecute();
    EXPECT_EQ(frmMain->TrayIcon.ImageIndex(), activated ? 1 : 0);
}

}  // namespace
}  // namespace marksmith
