// A hook that Windows removes comes back by itself: the real hook library in
// this process, its hook removed behind its thread's back as Windows does
// (Wine only skips a slow hook, it never removes it). The library's calls of
// SetWindowsHookExW go through a seam in its import table, which notes each
// hook installed and can fail the installs.
#include "core/KeySnare.h"
#include "core/Texts.h"
#include "marksmith/MainForm.h"
#include "marksmith/Settings.h"
#include "marksmith/SettingsForm.h"
#include "tests/win/GdiRecorder.h"
#include "tests/win/Recorder.h"
#include "tests/win/TempFolder.h"
#include "toolkit/Input.h"
#include "toolkit/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <vector>

namespace marksmith {
namespace {

using testing::PumpMessages;
using testing::PumpUntil;
using testing::Received;
using testing::Recorder;
using testing::TempFolder;

// The seam: every install the library asks for, and the last hook it got.
decltype(&SetWindowsHookExW) g_setHook = nullptr;
std::atomic<int> g_installs{0};
std::atomic<HHOOK> g_lastHook{nullptr};
std::atomic<bool> g_failInstalls{false};

HHOOK WINAPI NotingSetHook(int id, HOOKPROC procedure, HINSTANCE module, DWORD thread) {
    ++g_installs;
    if (g_failInstalls) return nullptr;
    const HHOOK hook = g_setHook(id, procedure, module, thread);
    g_lastHook = hook;
    return hook;
}

std::vector<INPUT> Press(WORD vk, WORD scan) {
    return {tk::KeyInput(vk, scan, 0), tk::KeyInput(vk, scan, KEYEVENTF_KEYUP)};
}

std::vector<INPUT> WithAltGr(std::vector<INPUT> keys) {
    keys.insert(keys.begin(), tk::KeyInput(VK_RMENU, 0x38, KEYEVENTF_EXTENDEDKEY));
    keys.push_back(tk::KeyInput(VK_RMENU, 0x38, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP));
    return keys;
}

void Send(std::vector<INPUT> inputs) {
    EXPECT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
}

class HookWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        HookWatcher::Timing = timing_;
        ExeFolder = L"Z:" + tk::Widen(MARKSMITH_BIN_DIR) + L"\\";
        SettingsFolder = settingsFolder_.Path();
        Settings = MainSettings{};
        form_.emplace();
        form_->actShowKbd.OnExecute = [this] { ++hintRuns_; };
        form_->LoadHookDll(L"keysnare.dll");
        ASSERT_TRUE(form_->LibraryBound());
        slot_ = testing::ImportSlot(GetModuleHandleW(L"keysnare.dll"), "user32.dll", "SetWindowsHookExW");
        ASSERT_NE(slot_, nullptr);
        g_setHook = reinterpret_cast<decltype(&SetWindowsHookExW)>(*slot_);
        WriteSlot(reinterpret_cast<void*>(&NotingSetHook));
        g_installs = 0;
        g_failInstalls = false;
        form_->CreateReceptor();
        Settings.Activated = true;
        form_->SetActivated(true);
        ASSERT_EQ(g_installs, 1);
        ASSERT_TRUE(form_->Watcher.Watching());
        recorder_.BringToFront();
    }
    void TearDown() override {
        g_failInstalls = false;
        ExeFolder = settingsFolder_.Path();  // the exit sequence starts no hint program
        form_.reset();                       // the library goes, and its import table with it
        HookWatcher::Timing = {};
    }
    void WriteSlot(void* value) {
        DWORD old = 0;
        VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old);
        *slot_ = value;
        VirtualProtect(slot_, sizeof *slot_, old, &old);
    }

    // Removes the hook as Windows does: its thread is not told.
    static void RemoveHook() { ASSERT_TRUE(UnhookWindowsHookEx(g_lastHook.exchange(nullptr))); }

    // Sends the keys and the marker key behind them into the recorder, and
    // waits until raw input has told the watch of every press.
    std::vector<Received> Type(std::vector<INPUT> inputs) {
        inputs.push_back(tk::KeyInput(VK_F24, 0x76, 0));
        inputs.push_back(tk::KeyInput(VK_F24, 0x76, KEYEVENTF_KEYUP));
        const int presses = static_cast<int>(std::count_if(
            inputs.begin(), inputs.end(), [](const INPUT& input) { return !(input.ki.dwFlags & KEYEVENTF_KEYUP); }));
        const int before = form_->Watcher.PressesSeen();
        Send(inputs);
        EXPECT_TRUE(recorder_.WaitForMarkerKey());
        EXPECT_TRUE(PumpUntil([&] { return form_->Watcher.PressesSeen() >= before + presses; }))
            << "raw input told of " << form_->Watcher.PressesSeen() - before << " of " << presses << " presses";
        // Our own delivery went in behind the marker.
        Send({tk::KeyInput(VK_F24, 0x76, 0), tk::KeyInput(VK_F24, 0x76, KEYEVENTF_KEYUP)});
        EXPECT_TRUE(recorder_.WaitForMarkerKey());
        PumpMessages();
        return recorder_.Drain();
    }

    // Presses a key the recorder ignores until the condition holds, a press
    // every 50 ms, within a bound.
    bool KeepTypingUntil(const std::function<bool()>& condition, int bound = 20000) {
        for (int waited = 0; waited < bound; waited += 50) {
            Send(Press(VK_F22, 0x6D));
            if (PumpUntil(condition, 50)) return true;
        }
        return false;
    }

    // Keys for a second, longer than the silence and the gap of the short figures.
    void TypeForASecond() {
        const ULONGLONG start = GetTickCount64();
        KeepTypingUntil([&] { return GetTickCount64() - start > 1000; });
    }

    // Nothing left to do: every press told of and answered, no timer armed.
    bool Answered() { return !form_->Watcher.TimerArmed(); }

    HookWatchTiming timing_;  // the program's own figures unless a test shortens them
    TempFolder settingsFolder_;
    TempFolder appData_;
    testing::ScopedEnv env_{L"APPDATA", appData_.Bare()};
    std::optional<TfrmMain> form_;
    void** slot_ = nullptr;
    int hintRuns_ = 0;
    Recorder recorder_;
};

const std::vector<Received> kEmDash = {{WM_CHAR, u'\u2014', 1}};

TEST_F(HookWatchTest, AHookRemovedBehindItsThreadsBackIsRenewedAndTheSecondKeyTypesAgain) {
    ASSERT_EQ(Type(WithAltGr(Press(VK_OEM_MINUS, 0x0C))), kEmDash);
    ASSERT_TRUE(PumpUntil([&] { return Answered(); }));

    RemoveHook();
    recorder_.TakeKeyPresses();
    EXPECT_TRUE(Type(WithAltGr(Press(VK_OEM_MINUS, 0x0C))).empty()) << "the removed hook types nothing";
    const auto presses = recorder_.TakeKeyPresses();
    EXPECT_EQ(std::count(presses.begin(), presses.end(), VK_OEM_MINUS), 1) << "the plain key passes";
    EXPECT_EQ(g_installs, 1) << "renewed before the silence was over";

    // The one-shot look a second later renews it, without waiting for it.
    EXPECT_TRUE(PumpUntil([] { return g_installs == 2; })) << "not renewed";
    EXPECT_EQ(Type(WithAltGr(Press(VK_OEM_MINUS, 0x0C))), kEmDash) << "the second key";
    EXPECT_TRUE(PumpUntil([&] { return Answered(); })) << "a timer left running";
    EXPECT_FALSE(form_->Watcher.Lost());
    EXPECT_EQ(form_->TrayIcon.ImageIndex(), 0);
    EXPECT_EQ(g_installs, 2);
}

TEST_F(HookWatchTest, ARenewalThatCannotInstallANewHookKeepsTheOldOne) {
    // A resume renews the hook whether it was lost or not; a new hook that
    // cannot be had must not cost the one that still works.
    g_failInstalls = true;
    SendMessageW(form_->Handle(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    ASSERT_TRUE(PumpUntil([] { return g_installs == 2; })) << "not renewed";
    g_failInstalls = false;
    EXPECT_EQ(Type(WithAltGr(Press(VK_OEM_MINUS, 0x0C))), kEmDash) << "the old hook went with the failed renewal";
    EXPECT_TRUE(PumpUntil([&] { return Answered(); }));
    EXPECT_EQ(g_installs, 2) << "a hook that sees the keys is not renewed";
    EXPECT_FALSE(form_->Watcher.Lost());
}

TEST_F(HookWatchTest, NoRenewalWhileTheHookSeesTheKeysTypedHereOrIntoOurOwnDialog) {
    // Registered for raw input, this process still has its keys seen by its
    // hook, whether another thread's window or the main thread's dialog has
    // the keyboard.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Type(WithAltGr(Press(VK_OEM_MINUS, 0x0C))), kEmDash);
    EXPECT_TRUE(PumpUntil([&] { return Answered(); }));

    frmMain = &*form_;
    TfrmSettings dialog;
    dialog.Show();
    testing::MoveForeground(dialog.Handle(), [&] { return GetActiveWindow() == dialog.Handle(); });
    const int pressesBefore = form_->Watcher.PressesSeen();
    std::vector<INPUT> keys;
    for (int i = 0; i < 5; ++i)
        for (const INPUT& input : Press(VK_TAB, 0x0F)) keys.push_back(input);
    for (int i = 0; i < 2; ++i)
        for (const INPUT& input : WithAltGr(Press(VK_F1, 0x3B))) keys.push_back(input);
    Send(keys);
    EXPECT_TRUE(PumpUntil([&] { return form_->Watcher.PressesSeen() >= pressesBefore + 9; }))
        << "raw input told of " << form_->Watcher.PressesSeen() - pressesBefore << " presses";
    EXPECT_TRUE(PumpUntil([&] { return hintRuns_ == 2; })) << "the hook reported " << hintRuns_ << " of 2 F1 presses";
    // Past the silence, every press answered.
    EXPECT_TRUE(PumpUntil([&] { return Answered(); }));
    dialog.Hide();
    frmMain = nullptr;
    EXPECT_EQ(g_installs, 1) << "renewed while the hook was there";
    EXPECT_FALSE(form_->Watcher.Lost());
}

class HookWatchBoundTest : public HookWatchTest {
protected:
    void SetUp() override {
        timing_ = {200, 300, 2};
        HookWatchTest::SetUp();
    }
};

TEST_F(HookWatchBoundTest, RenewalsThatBringNoHookBackAreBoundedTheIconGreyedAndToldOnce) {
    const texts::Table& text = texts::TextsFor(InterfaceLanguage);
    g_failInstalls = true;
    RemoveHook();
    ASSERT_TRUE(KeepTypingUntil([&] { return form_->Watcher.Lost(); })) << g_installs - 1 << " renewals";
    EXPECT_EQ(g_installs, 1 + 2) << "renewals before giving up";
    EXPECT_EQ(form_->TrayIcon.ImageIndex(), 1) << "grey";
    EXPECT_EQ(form_->TrayIcon.Hint(), text.HookLostTip);
    EXPECT_EQ(form_->TrayIcon.BalloonFlags, tk::BalloonIcon::Warning);
    EXPECT_EQ(form_->TrayIcon.BalloonHint, text.HookLost);
    EXPECT_TRUE(form_->actActivate.Checked) << "typing stays on";

    // Given up: a second of further keys renews nothing, runs no timer and tells nothing again.
    form_->TrayIcon.BalloonHint.clear();
    TypeForASecond();
    EXPECT_TRUE(PumpUntil([&] { return Answered(); }));
    EXPECT_EQ(g_installs, 3);

    // A foreground change or a resume (which renews at once too) counts anew:
    // two more, grey still, not told again.
    struct Case {
        const char* Name;
        std::function<void()> Anew;
        int Renewals;
    };
    const Case cases[] = {
        {"foreground change", [&] { form_->HookWatchForegroundChanged(); }, 2},
        {"resume", [&] { SendMessageW(form_->Handle(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const int before = g_installs;
        c.Anew();
        EXPECT_TRUE(KeepTypingUntil([&] { return g_installs - before == c.Renewals; }));
        TypeForASecond();
        EXPECT_EQ(g_installs - before, c.Renewals);
        EXPECT_TRUE(form_->Watcher.Lost());
        EXPECT_EQ(form_->TrayIcon.ImageIndex(), 1);
        EXPECT_TRUE(form_->TrayIcon.BalloonHint.empty()) << "told twice";
    }

    // A double click tries again rather than switching typing off; the hook types again.
    g_failInstalls = false;
    const int before = g_installs;
    form_->TrayIconDblClick();
    EXPECT_TRUE(PumpUntil([&] { return g_installs == before + 1; }));
    EXPECT_TRUE(Settings.Activated);
    EXPECT_FALSE(form_->Watcher.Lost());
    EXPECT_EQ(form_->TrayIcon.ImageIndex(), 0);
    EXPECT_EQ(form_->TrayIcon.Hint(), texts::kProductName);
    EXPECT_EQ(Type(WithAltGr(Press(VK_OEM_MINUS, 0x0C))), kEmDash);
    EXPECT_TRUE(PumpUntil([&] { return Answered(); }));

    // With the hook back, a double click switches typing off again.
    form_->TrayIconDblClick();
    EXPECT_FALSE(Settings.Activated);
    EXPECT_FALSE(form_->Watcher.Watching());
    EXPECT_EQ(form_->TrayIcon.ImageIndex(), 1);
}

}  // namespace
}  // namespace marksmith
