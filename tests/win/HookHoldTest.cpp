// Keys typed right behind control key + F2 wait for the search palette: the
// real hook library in this process, a receptor of the test's own that
// answers the palette's report as the main program does (HoldKeys before it
// answers), and a window of the test's in front that records what reaches it.
#include "core/KeySnare.h"
#include "tests/win/OtherProgram.h"
#include "tests/win/Recorder.h"
#include "tests/win/TempFolder.h"
#include "toolkit/Input.h"
#include "toolkit/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace marksmith {
namespace {

using testing::OtherProgram;
using testing::Received;
using testing::Recorder;
using testing::TempFolder;

constexpr UINT kWmHookKey = 0x1400;
constexpr UINT kReportsMarker = WM_APP + 1;

// The main program's receptor as the hook sees it: a window of this process
// named in the section "MarksmithReceptor", on a thread of its own that
// answers at once. It notes the presses reported and tells `onReport` of
// each before it answers.
class Receptor {
public:
    explicit Receptor(std::function<void(WPARAM)> onReport) : onReport_(std::move(onReport)) {
        thread_ = std::thread(&Receptor::Run, this);
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return window_ != nullptr; });
        section_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, L"MarksmithReceptor");
        if (void* view = section_ ? MapViewOfFile(section_, FILE_MAP_WRITE, 0, 0, 4) : nullptr) {
            *static_cast<LONG*>(view) = HandleToLong(window_);
            UnmapViewOfFile(view);
        }
    }
    ~Receptor() {
        PostMessageW(window_, WM_CLOSE, 0, 0);
        thread_.join();
        if (section_) CloseHandle(section_);
    }
    Receptor(const Receptor&) = delete;
    Receptor& operator=(const Receptor&) = delete;

    // Waits (10 s at most) until a press of `vk` has been reported.
    bool WaitFor(WPARAM vk) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10),
                                 [&] { return std::find(reports_.begin(), reports_.end(), vk) != reports_.end(); });
    }
    // The presses reported since the last call, posted ones on their way included.
    std::vector<WPARAM> Take() {
        std::unique_lock lock(mutex_);
        const int expected = ++markersPosted_;
        PostMessageW(window_, kReportsMarker, 0, 0);
        EXPECT_TRUE(changed_.wait_for(lock, std::chrono::seconds(10), [&] { return markers_ >= expected; }));
        return std::exchange(reports_, {});
    }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<Receptor*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && (message == kWmHookKey || message == kReportsMarker)) {
            if (message == kWmHookKey) self->onReport_(wParam);
            std::lock_guard lock(self->mutex_);
            if (message == kWmHookKey) {
                self->reports_.push_back(wParam);
            } else {
                ++self->markers_;
            }
            self->changed_.notify_all();
            return 0;
        }
        if (message == WM_CLOSE) {
            DestroyWindow(window);
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    void Run() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"MarksmithTestReceptor";
        RegisterClassW(&windowClass);
        HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      windowClass.hInstance, nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        {
            std::lock_guard lock(mutex_);
            window_ = window;
        }
        changed_.notify_all();
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    }

    std::function<void(WPARAM)> onReport_;
    std::thread thread_;
    HWND window_ = nullptr;
    HANDLE section_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<WPARAM> reports_;
    int markersPosted_ = 0;
    int markers_ = 0;
};

INPUT Key(WORD vk, bool up) {
    const DWORD extended = vk == VK_RMENU ? KEYEVENTF_EXTENDEDKEY : 0;
    return tk::KeyInput(vk, static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)),
                        extended | (up ? KEYEVENTF_KEYUP : 0));
}
INPUT Down(WORD vk) { return Key(vk, false); }
INPUT Up(WORD vk) { return Key(vk, true); }

// Each letter pressed and let go.
std::vector<INPUT> Letters(const std::string& letters) {
    std::vector<INPUT> keys;
    for (char letter : letters) {
        const WORD vk = static_cast<WORD>(letter - 'a' + 'A');
        keys.push_back(Down(vk));
        keys.push_back(Up(vk));
    }
    return keys;
}

std::vector<INPUT> operator+(std::vector<INPUT> keys, const std::vector<INPUT>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

void Send(const std::vector<INPUT>& keys) {
    EXPECT_EQ(SendInput(static_cast<UINT>(keys.size()), const_cast<INPUT*>(keys.data()), sizeof(INPUT)),
              keys.size());
}

// The characters as typed: a character that came with Alt held (a menu's
// mnemonic, never text) in braces.
std::string Typed(const std::vector<Received>& received) {
    std::string typed;
    for (const Received& character : received) {
        const char letter = static_cast<char>(character.WParam);
        typed += character.Message == WM_CHAR ? std::string(1, letter) : "{" + std::string(1, letter) + "}";
    }
    return typed;
}

// The presses a window gets for the letters.
std::vector<WPARAM> PressesOf(const std::string& letters) {
    std::vector<WPARAM> presses;
    for (char letter : letters) presses.push_back(static_cast<WPARAM>(letter - 'a' + 'A'));
    return presses;
}

// 70 keys, 140 events: more than the hook holds.
std::string ManyLetters() {
    std::string letters;
    for (int i = 0; i < 70; ++i) letters += static_cast<char>('a' + i % 26);
    return letters;
}

class HookHoldTest : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = LoadLibraryW((L"Z:" + tk::Widen(MARKSMITH_BIN_DIR) + L"\\keysnare.dll").c_str());
        ASSERT_NE(library_, nullptr);
        for (auto [slot, name] : {std::pair<void**, const char*>{reinterpret_cast<void**>(&hookOn_), "HookOn"},
                                  {reinterpret_cast<void**>(&turnOff_), "TurnOff"},
                                  {reinterpret_cast<void**>(&renewHook_), "RenewHook"},
                                  {reinterpret_cast<void**>(&holdKeys_), "HoldKeys"},
                                  {reinterpret_cast<void**>(&releaseKeys_), "ReleaseKeys"},
                                  {reinterpret_cast<void**>(&setPaletteProcess_), "SetPaletteProcess"},
                                  {reinterpret_cast<void**>(&setSettingsFolder_), "SetSettingsFolder"},
                                  {reinterpret_cast<void**>(&setMainKey_), "SetMainKey"}}) {
            *slot = reinterpret_cast<void*>(GetProcAddress(library_, name));
            ASSERT_NE(*slot, nullptr) << name;
        }
        // No settings file there: AltGr is the control key.
        setSettingsFolder_(settings_.Path().c_str());
        hookOn_();
        recorder_.BringToFront();
        recorder_.TakeKeyPresses();
        recorder_.Drain();
    }
    void TearDown() override {
        if (turnOff_) turnOff_();
        if (library_) FreeLibrary(library_);
    }

    // A marker key behind everything sent before it; one of our own input
    // passes while the hook holds the user's keys, a plain one waits behind
    // them.
    void Marker(bool ours) {
        const ULONG_PTR mark = ours ? kOurInputMark : 0;
        Send({tk::KeyInput(VK_F24, 0x76, 0, mark), tk::KeyInput(VK_F24, 0x76, KEYEVENTF_KEYUP, mark)});
        EXPECT_TRUE(recorder_.WaitForMarkerKey());
    }
    // Control key + F2 pressed, and the report answered as the main program
    // answers it when it opens the palette.
    void PaletteKey(const std::vector<INPUT>& behind) {
        Send(std::vector<INPUT>{Down(VK_RMENU), Down(VK_F2)} + behind);
        EXPECT_TRUE(receptor_.WaitFor(VK_F2));
    }

    HMODULE library_ = nullptr;
    void(WINAPI* hookOn_)() = nullptr;
    void(WINAPI* turnOff_)() = nullptr;
    void(WINAPI* renewHook_)() = nullptr;
    void(WINAPI* holdKeys_)() = nullptr;
    void(WINAPI* releaseKeys_)() = nullptr;
    void(WINAPI* setPaletteProcess_)(DWORD) = nullptr;
    void(WINAPI* setSettingsFolder_)(const wchar_t*) = nullptr;
    void(WINAPI* setMainKey_)(UINT) = nullptr;
    std::atomic<bool> holdOnPaletteKey_{true};
    std::atomic<ULONGLONG> heldAt_{0};  // when the receptor last called HoldKeys
    TempFolder settings_;
    Recorder recorder_{L"Program in use", L"MarksmithTestRecorder", true};
    Receptor receptor_{[this](WPARAM vk) {
        if (vk != VK_F2 || !holdOnPaletteKey_) return;
        heldAt_ = GetTickCount64();
        holdKeys_();
    }};
};

// Behind AltGr + F2 the keys wait until ReleaseKeys and then come in the
// order typed, as the user's own: F2's release and AltGr's are held too and
// go through the hook's decisions when replayed (F2's release swallowed
// with its press, AltGr's behind the mask key and before the letters, so
// they are letters and no menu's).
TEST_F(HookHoldTest, KeysTypedBehindThePalettesKeyWaitForTheReleaseAndComeInOrder) {
    struct Case {
        const char* Name;
        std::vector<INPUT> Behind;     // typed right behind the palette's key
        std::function<void()> Then;    // while the keys are held
        std::vector<INPUT> More;       // typed after that
        bool HeldUntilReleased;
        std::string Text;
    };
    const std::string many = ManyLetters();
    const Case cases[] = {
        {"letters once the keys are up", std::vector<INPUT>{Up(VK_F2), Up(VK_RMENU)} + Letters("md"), [] {}, {}, true,
         "md"},
        {"F2 repeating before it is let go",
         std::vector<INPUT>{Down(VK_F2), Down(VK_F2), Up(VK_F2), Up(VK_RMENU)} + Letters("em"), [] {}, {}, true,
         "em"},
        {"the hook renewed meanwhile", std::vector<INPUT>{Up(VK_F2), Up(VK_RMENU)} + Letters("e"),
         [this] { renewHook_(); }, Letters("n"), true, "en"},
        {"HoldKeys again meanwhile", std::vector<INPUT>{Up(VK_F2), Up(VK_RMENU)} + Letters("e"),
         [this] { holdKeys_(); }, Letters("n"), true, "en"},
        {"more than the hook holds, which go before the release", std::vector<INPUT>{Up(VK_F2), Up(VK_RMENU)} +
         Letters(many), [] {}, {}, false, many},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PaletteKey(c.Behind);
        Marker(true);
        c.Then();
        Send(c.More);
        Marker(true);
        if (c.HeldUntilReleased) {
            EXPECT_EQ(recorder_.TakeKeyPresses(), std::vector<WPARAM>{VK_MENU}) << "only AltGr's press passed";
            EXPECT_EQ(Typed(recorder_.Drain()), "");
        }
        releaseKeys_();
        Marker(false);
        std::vector<WPARAM> presses = c.HeldUntilReleased ? std::vector<WPARAM>{} : std::vector<WPARAM>{VK_MENU};
        presses.push_back(kVkMask);
        const std::vector<WPARAM> letters = PressesOf(c.Text);
        presses.insert(presses.end(), letters.begin(), letters.end());
        EXPECT_EQ(recorder_.TakeKeyPresses(), presses) << "no F2, and AltGr let go before the letters";
        EXPECT_EQ(Typed(recorder_.Drain()), c.Text);
        EXPECT_EQ(receptor_.Take(), std::vector<WPARAM>{VK_F2}) << "reported: the palette's key, once";
        EXPECT_GE(GetAsyncKeyState(VK_RMENU), 0) << "AltGr left down";
        EXPECT_GE(GetAsyncKeyState(VK_F2), 0) << "F2 left down";
    }

    // Nothing held: a release changes nothing, and keys pass at once.
    releaseKeys_();
    Send(Letters("x"));
    Marker(true);
    EXPECT_EQ(Typed(recorder_.Drain()), "x");
}

// ReleaseKeys lets go of the keys at once: they come before the hold's own
// bound (1.5 s from HoldKeys) could have let them go. A run that the
// machine held up past the bound shows nothing either way and is made again.
TEST_F(HookHoldTest, ReleaseKeysLetsGoOfThemBeforeTheBound) {
    bool beforeTheBound = false;
    for (int attempt = 0; attempt < 3 && !beforeTheBound; ++attempt) {
        PaletteKey(std::vector<INPUT>{Up(VK_F2), Up(VK_RMENU)} + Letters("md"));
        Marker(true);
        EXPECT_EQ(Typed(recorder_.Drain()), "");
        releaseKeys_();
        Marker(false);
        beforeTheBound = GetTickCount64() - heldAt_ < 1500;
        EXPECT_EQ(Typed(recorder_.Drain()), "md");
        receptor_.Take();
    }
    EXPECT_TRUE(beforeTheBound) << "the keys came only when the bound let them go";
}

// Without ReleaseKeys the keys go after the bound, and at the hook's end at
// once: to whatever is in front, none lost, in order, AltGr's release still
// behind the mask key.
TEST_F(HookHoldTest, HeldKeysGoByThemselvesAfterTheBoundOrAtTheHooksEnd) {
    struct Case {
        const char* Name;
        std::function<void()> End;
    };
    const Case cases[] = {
        {"the bound", [] {}},
        {"TurnOff", [this] { turnOff_(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PaletteKey(std::vector<INPUT>{Up(VK_F2), Up(VK_RMENU)} + Letters("md"));
        Marker(true);
        EXPECT_EQ(recorder_.TakeKeyPresses(), std::vector<WPARAM>{VK_MENU});
        c.End();
        Marker(false);  // held behind the others until the bound
        EXPECT_EQ(recorder_.TakeKeyPresses(), (std::vector<WPARAM>{kVkMask, 'M', 'D'}));
        EXPECT_EQ(Typed(recorder_.Drain()), "md");
        EXPECT_GE(GetAsyncKeyState(VK_RMENU), 0) << "AltGr left down";
    }
}

// The palette in a process of its own: a window of the palette's class of the
// process the main program names counts as the palette, whose keys the
// hook leaves alone (control key + minus is not reported); the class alone,
// or the process alone, does not. Left Ctrl is the control key here: Alt +
// minus passed to the other program would open its window's menu.
TEST_F(HookHoldTest, AWindowOfThePaletteProcessWithThePalettesClassCountsAsThePalette) {
    holdOnPaletteKey_ = false;
    setMainKey_(VK_LCONTROL);
    TempFolder outputs;
    OtherProgram palette(L"target \"" + outputs.Path() + L"palette.txt\" \"Other palette\" " + kPaletteWindowClass,
                         kPaletteWindowClass, L"Other palette");
    ASSERT_NE(palette.Window(), nullptr);
    OtherProgram plain = testing::TypingTarget(L"Plain program", outputs.Path() + L"plain.txt");
    ASSERT_NE(plain.Window(), nullptr);
    DWORD palettePid = 0, plainPid = 0;
    GetWindowThreadProcessId(palette.Window(), &palettePid);
    GetWindowThreadProcessId(plain.Window(), &plainPid);
    struct Case {
        const char* Name;
        const OtherProgram* InFront;
        DWORD Given;
        bool Reported;
    };
    // The first two with the same window in front: the answer kept for it
    // follows the process given.
    const Case cases[] = {
        {"the palette's class, its process given", &palette, palettePid, false},
        {"the palette's class, no process given", &palette, 0, true},
        {"the palette's class, another process given", &palette, plainPid, true},
        {"the process given, another class", &plain, plainPid, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        testing::BringTypingTargetToFront(*c.InFront);
        setPaletteProcess_(c.Given);
        Send({Down(VK_LCONTROL), Down(VK_OEM_MINUS), Up(VK_OEM_MINUS), Down(VK_F2), Up(VK_F2), Up(VK_LCONTROL)});
        EXPECT_TRUE(receptor_.WaitFor(VK_F2)) << "control key + F2 is reported wherever the user is";
        const std::vector<WPARAM> reported = receptor_.Take();
        EXPECT_EQ(std::count(reported.begin(), reported.end(), VK_OEM_MINUS), c.Reported ? 1 : 0);
    }
    setPaletteProcess_(0);
}

}  // namespace
}  // namespace marksmith
