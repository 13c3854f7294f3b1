// The key path inside the main program: key reports in, characters posted to
// the focused window of the foreground application.
#include "core/CharTable.h"
#include "core/KeySnare.h"
#include "core/LayoutAltGr.h"
#include "common/KeyboardLayout.h"
#include "common/SettingsFile.h"
#include "marksmith/CharMap.h"
#include "marksmith/MainForm.h"
#include "marksmith/Settings.h"
#include "tests/win/OtherProgram.h"
#include "tests/win/Recorder.h"
#include "tests/win/TempFolder.h"
#include "toolkit/Application.h"
#include "toolkit/Input.h"
#include "toolkit/Strings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include <commctrl.h>
#include <wtsapi32.h>

namespace marksmith {
namespace {

using testing::OtherProgram;
using testing::PumpMessages;
using testing::PumpUntil;
using testing::Received;
using testing::Recorder;
using testing::TempFolder;

// Holds Shift down (or up) in this thread's key state, as GetKeyState sees it.
void SetShift(bool down) {
    BYTE state[256];
    GetKeyboardState(state);
    state[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(state);
}

std::vector<Received> Chars(char16_t character, UINT message = WM_CHAR) {
    return {{message, character, 1}};
}

class CharDeliveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder_.BringToFront();
        ASSERT_EQ(GetForegroundWindow(), recorder_.Window());
    }
    void TearDown() override { SetShift(false); }

    std::vector<Received> Deliver(char key, bool shift) {
        SetShift(shift);
        SendTypographicChar(key);
        return recorder_.Drain();
    }

    Recorder recorder_;
};

TEST_F(CharDeliveryTest, EveryRowArrivesAsItsUnicodeCharacter) {
    for (bool shift : {false, true}) {
        for (const CharRow& row : CharTableFor(shift)) {
            SCOPED_TRACE(::testing::Message() << "key '" << row.Key << "' shift " << shift);
            EXPECT_EQ(Deliver(row.Key, shift), Chars(RowCharacter(row)));
        }
    }
}

TEST_F(CharDeliveryTest, ChosenKeysGiveTheirCharacters) {
    struct Case {
        char Key;
        bool Shift;
        std::optional<char16_t> Character;
    };
    constexpr Case cases[] = {
        {'-', false, u'\u2014'}, {'-', true, u'\u2013'},       {' ', false, u'\u00A0'},
        {' ', true, std::nullopt}, {'0', false, u'\u2265'},     {'0', true, u'\u00B1'},
        {'E', false, u'\u20AC'}, {'F', true, u'\u0192'},        {'D', false, u'\u00B0'},
        {'D', true, u'\u030A'},  {'B', true, std::nullopt},     {'A', false, std::nullopt},
        {'4', true, std::nullopt}, {'[', false, std::nullopt},  {']', true, std::nullopt},
        {'a', false, std::nullopt}, {'\x97', false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "key '" << c.Key << "' shift " << c.Shift);
        const auto expected = c.Character ? Chars(*c.Character) : std::vector<Received>{};
        EXPECT_EQ(Deliver(c.Key, c.Shift), expected);
    }
}

TEST(CharDelivery, MozillaInTheForegroundTitleGetsImeCharacters) {
    struct Case {
        std::wstring Title;
        UINT Message;
    };
    const Case cases[] = {
        {L"Page - Mozilla Firefox", WM_IME_CHAR},
        {L"page - mozilla firefox", WM_CHAR},
        {L"MOZILLA", WM_CHAR},
        {std::wstring(4089, L'a') + L"Mozilla", WM_IME_CHAR},
        {std::wstring(4090, L'a') + L"Mozilla", WM_CHAR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title.size());
        Recorder recorder(c.Title);
        recorder.BringToFront();
        SendTypographicChar('-');
        EXPECT_EQ(recorder.Drain(), Chars(u'\u2014', c.Message));
    }
}

TEST(CharDelivery, OurOwnFocusedControlGetsTheCharacter) {
    Recorder other;
    other.BringToFront();
    HWND form = CreateWindowExW(0, L"STATIC", L"own", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 100,
                                nullptr, nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE, 0, 0, 200, 20, form, nullptr, nullptr,
                                nullptr);
    SetForegroundWindow(form);
    SetFocus(edit);
    ASSERT_EQ(GetFocus(), edit);
    SendTypographicChar('C');
    PumpMessages();
    wchar_t text[8] = {};
    GetWindowTextW(edit, text, 8);
    EXPECT_STREQ(text, L"\u00A9");
    EXPECT_TRUE(other.Drain().empty());
    DestroyWindow(form);
}

TEST(CharDelivery, TargetIsTheForegroundThreadsFocus) {
    Recorder recorder;
    recorder.BringToFront();
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(FindTargetWindow(), recorder.Window());
}

TEST(CharDelivery, WithNoForegroundWindowNothingIsPosted) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    SetForegroundWindow(window);
    DestroyWindow(window);
    if (GetForegroundWindow() != nullptr) GTEST_SKIP() << "another window took the foreground";
    EXPECT_EQ(FindTargetWindow(), nullptr);
    SendTypographicChar('-');
    // A post to no window would land in this thread's own queue.
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
}

// The main form of the key path: control key + F2 is counted here, not
// answered with a palette, which would take the foreground from the recorders.
struct KeyPathForm : TfrmMain {
    int PaletteKeys = 0;
    void OnPaletteKey() override { ++PaletteKeys; }
};

// A main form set up as far as the key path needs, in temporary folders.
class MainFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        ExeFolder = exeFolder_.Path();
        SettingsFolder = settingsFolder_.Path();
        Settings = MainSettings{};
        form_.emplace();
        form_->actShowKbd.OnExecute = [this] { ++hintRuns_; };
    }
    void TearDown() override {
        form_.reset();
        SetShift(false);
    }

    void Report(WPARAM vk, int scan, bool extended = false, bool released = false) {
        LPARAM lParam = 1 | (scan << 16) | (extended ? 1 << 24 : 0);
        if (released) lParam |= static_cast<LPARAM>(0xC0000000u);
        PostMessageW(form_->Handle(), WM_HOOKKEY, vk, lParam);
        PumpMessages();
    }

    TempFolder exeFolder_;
    TempFolder settingsFolder_;
    std::optional<KeyPathForm> form_;
    int hintRuns_ = 0;
};

TEST_F(MainFormTest, ReportsBecomeCharactersByTheKeysPlace) {
    Recorder recorder;
    recorder.BringToFront();
    struct Case {
        const char* Name;
        WPARAM Vk;
        int Scan;
        bool Extended;
        bool Released;
        std::optional<char16_t> Character;
    };
    constexpr Case cases[] = {
        {"minus", 0xBD, 0x0C, false, false, u'\u2014'},
        {"minus released", 0xBD, 0x0C, false, true, std::nullopt},
        {"minus under another layout's virtual key", 0xDB, 0x0C, false, false, u'\u2014'},
        {"space bar", VK_SPACE, 0x39, false, false, u'\u00A0'},
        {"space bar released", VK_SPACE, 0x39, false, true, std::nullopt},
        {"C", 'C', 0x2E, false, false, u'\u00A9'},
        {"Enter", VK_RETURN, 0x1C, false, false, std::nullopt},
        {"Tab", VK_TAB, 0x0F, false, false, std::nullopt},
        {"Backspace", VK_BACK, 0x0E, false, false, std::nullopt},
        {"left arrow", VK_LEFT, 0x4B, true, false, std::nullopt},
        {"keypad 7", VK_NUMPAD7, 0x47, false, false, std::nullopt},
        {"keypad slash", VK_DIVIDE, 0x35, true, false, std::nullopt},
        {"4", '4', 0x05, false, false, std::nullopt},
        {"[", VK_OEM_4, 0x1A, false, false, std::nullopt},
        {"A", 'A', 0x1E, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Report(c.Vk, c.Scan, c.Extended, c.Released);
        const auto expected = c.Character ? Chars(*c.Character) : std::vector<Received>{};
        EXPECT_EQ(recorder.Drain(), expected);
    }
    EXPECT_EQ(hintRuns_, 0);
}

TEST_F(MainFormTest, RepeatedReportsGiveOneCharacterEach) {
    Recorder recorder;
    recorder.BringToFront();
    for (int i = 0; i < 3; ++i) Report(0xBD, 0x0C);
    SetShift(true);
    Report(0xBD, 0x0C);
    std::vector<Received> expected = Chars(u'\u2014');
    expected.push_back(expected[0]);
    expected.push_back(expected[0]);
    expected.push_back({WM_CHAR, u'\u2013', 1});
    EXPECT_EQ(recorder.Drain(), expected);
}

TEST_F(MainFormTest, ShiftReportedWithTheKeyChoosesTheShiftCharacter) {
    Recorder recorder;
    recorder.BringToFront();
    // This thread's key state says Shift is up; the report says it was held.
    PostMessageW(form_->Handle(), WM_HOOKKEY, 0xBD, 1 | (0x0C << 16) | kReportShiftBit);
    PostMessageW(form_->Handle(), WM_HOOKKEY, VK_SPACE, 1 | (0x39 << 16) | kReportShiftBit);  // no Shift row
    PumpMessages();
    EXPECT_EQ(recorder.Drain(), Chars(u'\u2013'));
}

// Stands for the keyboard layout in use and its AltGr keys: Wine here knows
// the US English layout only. kGermanLayout gives Q @ and minus \ with
// AltGr, as German does; any other layout nothing.
const HKL kGermanLayout = reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0x04070407));
const HKL kUsLayout = reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0x04090409));
HKL g_layoutInUse = kUsLayout;
int g_probes = 0;
LayoutAltGr ProbeFake(HKL layout) {
    ++g_probes;
    return ProbeAltGr(
        [layout](std::uint32_t scan, bool shift) {
            AltGrAnswer answer;
            if (layout != kGermanLayout || shift || (scan != 0x10 && scan != 0x0C)) return answer;
            answer.Result = 1;
            answer.Units[0] = scan == 0x10 ? u'@' : u'\\';
            return answer;
        },
        false);
}

// The report of a key left to the keyboard layout types nothing; every
// report looks at the layout in use, which is probed once.
TEST_F(MainFormTest, AKeyLeftToTheKeyboardLayoutTypesNothingAndEachLayoutIsProbedOnce) {
    const KeyboardLayoutFunctions real = KeyboardLayoutCalls;
    KeyboardLayoutCalls = {[] { return g_layoutInUse; }, ProbeFake};
    g_layoutInUse = kUsLayout;
    g_probes = 0;
    Settings.KeepLayoutAltGr = true;
    Settings.MainKey = kVkRMenu;
    Recorder recorder;
    recorder.BringToFront();
    PostMessageW(form_->Handle(), WM_HOOKKEY, 0xBD, 1 | (0x0C << 16) | kReportLeftToLayoutBit);
    PumpMessages();
    EXPECT_TRUE(recorder.Drain().empty()) << "the application typed the layout's own character";
    Report(0xBD, 0x0C);
    EXPECT_EQ(recorder.Drain(), Chars(u'\u2014'));
    EXPECT_EQ(g_probes, 1) << "the layout in use, once";

    g_layoutInUse = kGermanLayout;
    Report(0xBD, 0x0C);
    g_layoutInUse = kUsLayout;
    Report(0xBD, 0x0C);
    g_layoutInUse = kGermanLayout;
    Report(0xBD, 0x0C);
    EXPECT_EQ(g_probes, 2) << "each layout once, however often the user switches";
    recorder.Drain();
    KeyboardLayoutCalls = real;
}

// Reports still queued when the session ends, and a change in the options
// dialog afterwards, type nothing and publish nothing: the exit sequence
// has released the layout section for good.
TEST_F(MainFormTest, NothingIsTypedOrPublishedAfterTheExitSequence) {
    const KeyboardLayoutFunctions real = KeyboardLayoutCalls;
    KeyboardLayoutCalls = {[] { return g_layoutInUse; }, ProbeFake};
    Settings.KeepLayoutAltGr = true;
    Settings.MainKey = kVkRMenu;
    auto published = [] {
        tk::UniqueHandle section(OpenFileMappingA(FILE_MAP_READ, FALSE, kLayoutSectionName));
        return static_cast<bool>(section);
    };
    Recorder recorder;
    recorder.BringToFront();
    g_layoutInUse = kGermanLayout;
    Report(0xBD, 0x0C);
    ASSERT_TRUE(published()) << "the keys left to German are published";
    recorder.Drain();

    // The Restart Manager's end of session: the program runs on after its exit sequence.
    SendMessageW(form_->Handle(), WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
    ASSERT_FALSE(published()) << "released by the exit sequence";
    g_layoutInUse = kUsLayout;
    Report(0xBD, 0x0C);
    form_->ApplyKeepLayoutAltGr();
    EXPECT_TRUE(recorder.Drain().empty()) << "typed after the exit sequence";
    EXPECT_FALSE(published()) << "published again after the exit sequence";
    KeyboardLayoutCalls = real;
    g_layoutInUse = kUsLayout;
}

TEST_F(MainFormTest, F1RunsTheKeyboardHintOnPressOnly) {
    Recorder recorder;
    recorder.BringToFront();
    Report(VK_F1, 0x3B);
    Report(VK_F1, 0x3B, false, true);
    EXPECT_EQ(hintRuns_, 1);
    EXPECT_TRUE(recorder.Drain().empty());
}

TEST_F(MainFormTest, F2OpensThePaletteOnPressOnlyWithOrWithoutShift) {
    struct CountingForm : TfrmMain {
        int PaletteKeys = 0;
        void OnPaletteKey() override { ++PaletteKeys; }
    };
    form_.reset();
    CountingForm form;
    Recorder recorder;
    recorder.BringToFront();
    for (const LPARAM shift : {LPARAM{0}, static_cast<LPARAM>(kReportShiftBit)}) {
        PostMessageW(form.Handle(), WM_HOOKKEY, VK_F2, 1 | (0x3C << 16) | shift);
        PostMessageW(form.Handle(), WM_HOOKKEY, VK_F2, 1 | (0x3C << 16) | shift | static_cast<LPARAM>(0xC0000000u));
        PumpMessages();
    }
    EXPECT_EQ(form.PaletteKeys, 2);
    EXPECT_EQ(hintRuns_, 0);
    EXPECT_TRUE(recorder.Drain().empty()) << "F2 types nothing";
}

LONG ReadReceptorSection() {
    HANDLE section = OpenFileMappingA(FILE_MAP_READ, FALSE, kReceptorName);
    if (!section) return 0;
    void* view = MapViewOfFile(section, FILE_MAP_READ, 0, 0, 4);
    LONG value = view ? *static_cast<const LONG*>(view) : 0;
    if (view) UnmapViewOfFile(view);
    CloseHandle(section);
    return value;
}

TEST_F(MainFormTest, ReceptorPublishesTheWindowAndTakesOverAnExistingSection) {
    HANDLE existing = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, kReceptorName);
    ASSERT_NE(existing, nullptr);
    void* view = MapViewOfFile(existing, FILE_MAP_WRITE, 0, 0, 4);
    *static_cast<LONG*>(view) = 0x1234;
    UnmapViewOfFile(view);

    form_->CreateReceptor();
    EXPECT_EQ(ReadReceptorSection(), HandleToLong(form_->Handle()));
    CloseHandle(existing);

    form_->FreeReceptor();
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, kReceptorName), nullptr);
    form_->FreeReceptor();  // nothing held: does nothing
}

std::wstring CopyToFolder(const std::wstring& source, const std::wstring& folder, const wchar_t* name) {
    const std::wstring target = folder + name;
    CopyFileW(source.c_str(), target.c_str(), FALSE);
    return target;
}

std::wstring BuildPath(const char* folder, const wchar_t* file = L"") {
    return L"Z:" + tk::Widen(folder) + L"\\" + file;
}

TEST_F(MainFormTest, LoadHookDllReportsAMissingOrIncompleteLibrary) {
    try {
        form_->LoadHookDll(L"keysnare.dll");
        ADD_FAILURE() << "no exception";
    } catch (const tk::Error& error) {
        EXPECT_STREQ(error.what(), "DLL not found");
    }
    CopyToFolder(BuildPath(MARKSMITH_TESTS_DIR, L"no_exports.dll"), ExeFolder, L"keysnare.dll");
    try {
        form_->LoadHookDll(L"keysnare.dll");
        ADD_FAILURE() << "no exception";
    } catch (const tk::Error& error) {
        EXPECT_STREQ(error.what(), "Can't find the required DLL functions");
    }
    // In the interface's language, as UTF-8 for the error box.
    InterfaceLanguage = Language::Russian;
    try {
        form_->LoadHookDll(L"keysnare.dll");
        ADD_FAILURE() << "no exception";
    } catch (const tk::Error& error) {
        EXPECT_EQ(tk::Widen(error.what(), CP_UTF8), L"В библиотеке DLL нет нужных функций");
    }
    InterfaceLanguage = Language::English;
    EXPECT_FALSE(form_->LibraryBound());
}

TEST_F(MainFormTest, LoadHookDllFindsTheLibraryInAFolderOutsideTheCodePage) {
    TempFolder folder(L"\u0418\u0432\u0430\u043d");  // Иван: no character of code page 1252
    ExeFolder = folder.Path();
    CopyToFolder(BuildPath(MARKSMITH_BIN_DIR, L"keysnare.dll"), ExeFolder, L"keysnare.dll");
    form_->LoadHookDll(L"keysnare.dll");
    EXPECT_TRUE(form_->LibraryBound());
    ExeFolder = exeFolder_.Path();  // the exit sequence starts no hint program
    form_.reset();                  // unloads the library before its folder goes
}

// The real hook library in this process: keys injected with SendInput travel
// through the hook, the receptor and the character map to the recorder.
class HookLibraryTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ExeFolder = BuildPath(MARKSMITH_BIN_DIR);
        // As an installed copy decides: the library reads the file there.
        SettingsFolder = appData_.Path() + L"marksmith\\";
        CreateDirectoryW(SettingsFolder.c_str(), nullptr);
        form_->LoadHookDll(L"keysnare.dll");
        ASSERT_TRUE(form_->LibraryBound());
        form_->CreateReceptor();
        form_->SetActivated(true);
        recorder_.BringToFront();
    }
    void TearDown() override {
        ExeFolder = exeFolder_.Path();  // the exit sequence starts no hint program
        MainFormTest::TearDown();
    }

    // Sends the keys and a marker key behind them; once the marker is through,
    // so is every report the keys caused.
    std::vector<Received> Type(std::vector<INPUT> inputs) { return TypeInto(recorder_, std::move(inputs)); }
    bool TypeIntoOther(HWND other, const std::function<bool()>& settled, std::vector<INPUT> keys,
                       const std::function<bool()>& done);
    static std::vector<Received> TypeInto(Recorder& target, std::vector<INPUT> inputs) {
        inputs.push_back(tk::KeyInput(VK_F24, 0x76, 0));
        inputs.push_back(tk::KeyInput(VK_F24, 0x76, KEYEVENTF_KEYUP));
        EXPECT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
        EXPECT_TRUE(target.WaitForMarkerKey());
        PumpMessages();  // our reports, which the marker may have overtaken
        // Whatever our delivery injected went in behind the marker.
        inputs = {tk::KeyInput(VK_F24, 0x76, 0), tk::KeyInput(VK_F24, 0x76, KEYEVENTF_KEYUP)};
        EXPECT_EQ(SendInput(2, inputs.data(), sizeof(INPUT)), 2u);
        EXPECT_TRUE(target.WaitForMarkerKey());
        return target.Drain();
    }

    static std::vector<INPUT> WithControlKey(WORD vk, WORD scan, std::vector<INPUT> keys) {
        const DWORD extended = vk == VK_LCONTROL ? 0 : KEYEVENTF_EXTENDEDKEY;
        keys.insert(keys.begin(), tk::KeyInput(vk, scan, extended));
        keys.push_back(tk::KeyInput(vk, scan, extended | KEYEVENTF_KEYUP));
        return keys;
    }
    static std::vector<INPUT> Press(WORD vk, WORD scan) {
        return {tk::KeyInput(vk, scan, 0), tk::KeyInput(vk, scan, KEYEVENTF_KEYUP)};
    }

    TempFolder appData_;
    testing::ScopedEnv env_{L"APPDATA", appData_.Bare()};
    Recorder recorder_;
};

TEST_F(HookLibraryTest, InjectedKeysTravelToTheForegroundWindow) {
    std::vector<INPUT> keys = Press(VK_OEM_MINUS, 0x0C);
    for (const INPUT& input : Press(VK_F1, 0x3B)) keys.push_back(input);
    EXPECT_EQ(Type(WithControlKey(VK_RMENU, 0x38, keys)), Chars(u'\u2014'));
    EXPECT_EQ(hintRuns_, 1);

    form_->SetActivated(false);
    EXPECT_TRUE(Type(WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C))).empty())
        << "switched off, nothing is reported";
    form_->SetActivated(true);
    EXPECT_EQ(Type(WithControlKey(VK_RMENU, 0x38, Press('C', 0x2E))), Chars(u'\u00A9'));
}

TEST_F(HookLibraryTest, ShiftKeysLetGoBeforeTheReportIsHandledStillCount) {
    // The whole combination goes in at once; by the time this thread handles
    // the reports, Shift is up again. The hook passed on what it saw.
    std::vector<INPUT> keys = {tk::KeyInput(VK_LSHIFT, 0x2A, 0)};
    for (const INPUT& input : Press(VK_OEM_MINUS, 0x0C)) keys.push_back(input);
    for (const INPUT& input : Press('B', 0x30)) keys.push_back(input);  // no Shift row: passes, types nothing of ours
    keys.push_back(tk::KeyInput(VK_LSHIFT, 0x2A, KEYEVENTF_KEYUP));
    for (const INPUT& input : Press(VK_OEM_MINUS, 0x0C)) keys.push_back(input);
    EXPECT_EQ(Type(WithControlKey(VK_RMENU, 0x38, keys)), (std::vector<Received>{{WM_CHAR, u'\u2013', 1},
                                                                                    {WM_CHAR, u'\u2014', 1}}));
}

TEST_F(HookLibraryTest, ControlKeyFollowsTheSettingsFileAtGetMainKey) {
    const std::wstring folder = appData_.Path() + L"marksmith\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    WritePrivateProfileStringW(L"Options", L"MainKey", L"163", (folder + L"marksmith.ini").c_str());
    EXPECT_EQ(Type(WithControlKey(VK_RCONTROL, 0x1D, Press(VK_OEM_MINUS, 0x0C))), std::vector<Received>{})
        << "Right Ctrl is not the control key yet";

    auto getMainKey = reinterpret_cast<void(WINAPI*)()>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("keysnare.dll"), "GetMainKey")));
    ASSERT_NE(getMainKey, nullptr);
    getMainKey();
    EXPECT_EQ(Type(WithControlKey(VK_RCONTROL, 0x1D, Press(VK_OEM_MINUS, 0x0C))), Chars(u'\u2014'));
    EXPECT_TRUE(Type(WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C))).empty());
}

// Where the folder cannot be written, the library reads the file it could
// not take; the main program hands the key chosen over all the same.
TEST_F(HookLibraryTest, AControlKeyTheFileCouldNotTakeIsTheOneTheHookFollows) {
    WritePrivateProfileStringW(L"Options", L"MainKey", L"165", (SettingsFolder + L"marksmith.ini").c_str());
    const ProfileWriter previous = ReplaceProfileWriter(
        [](const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*) { return false; });
    Settings.MainKey = 163;  // as the options dialog does: save, then have the library take it up
    EXPECT_FALSE(SaveSettings());
    form_->CallGetMainKey();
    ReplaceProfileWriter(previous);
    EXPECT_EQ(Type(WithControlKey(VK_RCONTROL, 0x1D, Press(VK_OEM_MINUS, 0x0C))), Chars(u'\u2014'));
    EXPECT_TRUE(Type(WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C))).empty())
        << "the file's key, which the user chose against";
}

// The folder the main program decided on is the library's too: a portable
// copy's file, in a folder outside the code page, and not the one in the
// user's profile, which here would exclude this program.
TEST_F(HookLibraryTest, TheLibraryReadsTheFileInTheFolderTheMainProgramHandsOver) {
    WritePrivateProfileStringW(L"Exclude", L"win_tests.exe", L"1", (SettingsFolder + L"marksmith.ini").c_str());
    TempFolder portable(L"\u0418\u0432\u0430\u043d");
    WritePrivateProfileStringW(L"Exclude", L"notepad.exe", L"1", (portable.Path() + L"marksmith.ini").c_str());
    WritePrivateProfileStringW(L"Options", L"MainKey", L"163", (portable.Path() + L"marksmith.ini").c_str());
    // A new start of the library, which reads the file as its hook starts.
    auto turnOff = [] {
        reinterpret_cast<void(WINAPI*)()>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("keysnare.dll"), "TurnOff")))();
    };
    turnOff();
    form_->UnloadHookDll();
    ASSERT_EQ(GetModuleHandleA("keysnare.dll"), nullptr);
    SettingsFolder = portable.Path();
    LoadSettings();
    form_->LoadHookDll(L"keysnare.dll");
    form_->SetActivated(true);
    EXPECT_EQ(Type(WithControlKey(VK_RCONTROL, 0x1D, Press(VK_OEM_MINUS, 0x0C))), Chars(u'\u2014'));
    EXPECT_TRUE(Type(WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C))).empty());
    recorder_.TakeKeyPresses();
    turnOff();
    form_->UnloadHookDll();  // before its folder goes
}

TEST_F(HookLibraryTest, AfterAResumeTheRenewedHookTypesOnce) {
    Settings.Activated = true;
    for (auto [message, event] : {std::pair<UINT, WPARAM>{WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC},
                                  {WM_POWERBROADCAST, PBT_APMRESUMESUSPEND},
                                  {WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK}}) {
        SCOPED_TRACE(event);
        SendMessageW(form_->Handle(), message, event, 0);
        // Typing goes on through the new hook, one character a key.
        EXPECT_EQ(Type(WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C))), Chars(u'\u2014'));
    }
    // Renewed between a swallowed press and its release: the new hook still
    // knows that a key was swallowed under Alt, so Alt's release is masked.
    recorder_.TakeKeyPresses();
    SendInput(2, std::vector<INPUT>{tk::KeyInput(VK_RMENU, 0x38, KEYEVENTF_EXTENDEDKEY),
                                    tk::KeyInput(VK_OEM_MINUS, 0x0C, 0)}.data(), sizeof(INPUT));
    SendMessageW(form_->Handle(), WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    EXPECT_EQ(Type({tk::KeyInput(VK_OEM_MINUS, 0x0C, KEYEVENTF_KEYUP),
                    tk::KeyInput(VK_RMENU, 0x38, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP)}),
              Chars(u'\u2014'));
    const auto presses = recorder_.TakeKeyPresses();
    EXPECT_EQ(std::count(presses.begin(), presses.end(), kVkMask), 1)
        << "Alt's release after the renewal went up unmasked";
}

TEST_F(HookLibraryTest, InAnExcludedProgramTheControlKeyKeepsItsMeaning) {
    const std::wstring file = appData_.Path() + L"marksmith\\marksmith.ini";
    CreateDirectoryW((appData_.Path() + L"marksmith").c_str(), nullptr);
    auto getMainKey = reinterpret_cast<void(WINAPI*)()>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("keysnare.dll"), "GetMainKey")));
    ASSERT_NE(getMainKey, nullptr);
    struct Case {
        const char* Section;
        bool Excluded;
    };
    // Applied in turn: each list replaces the one before it whole.
    const Case cases[] = {
        {"[Exclude]\r\nWIN_TESTS.EXE=1\r\n", true},   // this program, the recorder's
        {"[Exclude]\r\nnotepad.exe=1\r\n", false},    // another one
        {"[Exclude]\r\nwin_tests.exe=0\r\n", false},
        {"[Exclude]\r\nnotepad.exe=1\r\nwin_tests.exe=1\r\n", true},
        {"[Exclude]\r\n", false},  // emptied: nothing of the list before stays
        {"[Exclude]\r\nnotepad.exe=1\r\nwin_tests.exe=1\r\n", true},
        {"[Options]\r\nStarts=3\r\n", false},  // no section at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Section);
        testing::WriteWholeFile(file, c.Section);
        getMainKey();
        recorder_.TakeKeyPresses();
        const auto typed = Type(WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C)));
        const auto presses = recorder_.TakeKeyPresses();
        const bool minusArrived = std::find(presses.begin(), presses.end(), VK_OEM_MINUS) != presses.end();
        EXPECT_EQ(typed, c.Excluded ? std::vector<Received>{} : Chars(u'\u2014'));
        EXPECT_EQ(minusArrived, c.Excluded) << "the plain key reaches the program only there";
    }
}

TEST_F(HookLibraryTest, BothProgramsReadTheSameControlKeyAndKeepWhatFitsOfALongExclusionList) {
    // The library reads into fixed buffers; the main program must read every
    // file as it does, and a long list must not lose every entry.
    SettingsFolder = appData_.Path() + L"marksmith\\";
    CreateDirectoryW(SettingsFolder.c_str(), nullptr);
    auto getMainKey = reinterpret_cast<void(WINAPI*)()>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("keysnare.dll"), "GetMainKey")));
    ASSERT_NE(getMainKey, nullptr);
    auto others = [](int count) {
        std::string entries;
        for (int i = 0; i < count; ++i) entries += "another-program-" + std::to_string(i) + ".exe=1\r\n";
        return entries;
    };
    auto zeros = [](size_t width, const char* number) {
        return std::string(width - std::strlen(number), '0') + number;
    };
    struct Case {
        const char* Name;
        std::string Content;
        std::uint8_t ControlKey;  // as both programs must read it
        bool Excluded;
    };
    const Case cases[] = {
        {"a key that just fits", "[Options]\r\nMainKey=" + zeros(4094, "162") + "\r\n", 162, false},
        {"a key that may have been cut", "[Options]\r\nMainKey=" + zeros(4095, "162") + "\r\n", 165, false},
        {"a key far too long", "[Options]\r\nMainKey=" + zeros(9000, "162") + "\r\n", 165, false},
        {"a list too long, this program early",
         "[Options]\r\nMainKey=162\r\n[Exclude]\r\nwin_tests.exe=1\r\n" + others(3000), 162, true},
        {"a list too long, this program beyond what is read",
         "[Options]\r\nMainKey=162\r\n[Exclude]\r\n" + others(3000) + "win_tests.exe=1\r\n", 162, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        testing::WriteWholeFile(SettingsFolder + L"marksmith.ini", c.Content);
        LoadSettings();
        EXPECT_EQ(Settings.MainKey, c.ControlKey) << "the main program";
        getMainKey();
        const auto typed = Type(WithControlKey(VK_LCONTROL, 0x1D, Press(VK_OEM_MINUS, 0x0C)));
        EXPECT_EQ(typed, c.ControlKey == 162 && !c.Excluded ? Chars(u'\u2014') : std::vector<Received>{})
            << "the library";
        if (c.ControlKey == 162) continue;
        EXPECT_EQ(Type(WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C))), Chars(u'\u2014'))
            << "the library, with the default control key";
    }
    recorder_.TakeKeyPresses();
}

// Whether another program's typing target is in front with the focus in
// its edit box, which its frame hands on a moment after it came in front.
std::function<bool()> SettledInFront(const OtherProgram& other) {
    return [&other] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        return GetForegroundWindow() == other.Window() && GetGUIThreadInfo(other.ThreadId(), &info) &&
               info.hwndFocus && GetParent(info.hwndFocus) == other.Window();
    };
}

// Types keys into another program's window moved to the front, and waits
// until they have done what they should. Now and then Wine hands the
// foreground back to the thread that had it after the move has settled, and
// the keys reach this program's recorder instead: only then is the move made
// again. Keys that reached no window of ours fail at once.
bool HookLibraryTest::TypeIntoOther(HWND other, const std::function<bool()>& settled, std::vector<INPUT> keys,
                                    const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        testing::MoveForeground(other, settled);
        recorder_.TakeKeyPresses();
        SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
        if (PumpUntil(done, 4000)) return true;
        const auto strayed = recorder_.TakeKeyPresses();
        if (strayed.empty()) break;
    }
    return false;
}

TEST_F(HookLibraryTest, TheExclusionFollowsTheForegroundWindowWithoutAReread) {
    // This program is excluded, the other one is not; the settings are read
    // once, and the answer kept for one window must not stand for the other.
    TempFolder outputs;
    const std::wstring output = outputs.Path() + L"typed.txt";
    OtherProgram other = testing::TypingTarget(L"Plain program", output);
    ASSERT_NE(other.Window(), nullptr);
    // In front, it hands the focus on to its edit box.
    auto otherSettled = SettledInFront(other);
    // It takes the foreground itself, a moment after its window exists: that
    // is over before this program is brought to the front.
    testing::MoveForeground(other.Window(), otherSettled);
    CreateDirectoryW((appData_.Path() + L"marksmith").c_str(), nullptr);
    testing::WriteWholeFile(appData_.Path() + L"marksmith\\marksmith.ini", "[Exclude]\r\nwin_tests.exe=1\r\n");
    auto getMainKey = reinterpret_cast<void(WINAPI*)()>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("keysnare.dll"), "GetMainKey")));
    ASSERT_NE(getMainKey, nullptr);
    getMainKey();

    auto typeHere = [&] {
        recorder_.BringToFront();
        recorder_.TakeKeyPresses();
        EXPECT_EQ(Type(WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C))), std::vector<Received>{});
        const auto presses = recorder_.TakeKeyPresses();
        EXPECT_EQ(std::count(presses.begin(), presses.end(), VK_OEM_MINUS), 1) << "the plain key reaches it";
    };
    {
        SCOPED_TRACE("this program, excluded");
        typeHere();
    }
    {
        SCOPED_TRACE("the other program, not excluded");
        EXPECT_TRUE(TypeIntoOther(other.Window(), otherSettled, WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C)),
                                  [&] { return testing::ReadWholeFile(output) == "\u2014"; }))
            << "its text: " << testing::ReadWholeFile(output);
    }
    {
        SCOPED_TRACE("back in this program");
        typeHere();
    }
}

// What a window of this thread made by HandleValueOf was given.
std::vector<WPARAM> g_charsHere, g_pressesHere;

LRESULT CALLBACK NotingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CHAR || message == WM_SYSCHAR) g_charsHere.push_back(wParam);
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) g_pressesHere.push_back(wParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

DWORD ValueOf(void* handle) { return static_cast<DWORD>(reinterpret_cast<UINT_PTR>(handle)); }

// A visible top-level window of this thread whose handle has the value a
// window now gone had. Wine's window handles come from one table with its
// other user objects (menus, accelerator tables): a slot (the low word) and
// the slot's generation (the high word, 1 to 0xFFFE, moved on at each use),
// and the slot freed last is the next one given out. Accelerator tables,
// the cheapest of those objects, take the slot again and again until the
// generation before the wanted one; those that took other slots meanwhile
// are held until the end.
HWND HandleValueOf(HWND gone) {
    const DWORD wanted = ValueOf(gone);
    const WORD slot = LOWORD(wanted), generation = HIWORD(wanted);
    const WORD before = generation <= 1 ? 0xFFFE : generation - 1;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = NotingProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"MarksmithReusedHandle";
    RegisterClassW(&windowClass);
    std::vector<HACCEL> held;
    bool ready = false;
    ACCEL key = {FVIRTKEY, VK_F24, 1};
    for (int made = 0; made < 200000 && !ready; ++made) {
        HACCEL table = CreateAcceleratorTableW(&key, 1);
        if (!table) break;
        if (LOWORD(ValueOf(table)) != slot) {
            held.push_back(table);
            continue;
        }
        ready = HIWORD(ValueOf(table)) == before;
        DestroyAcceleratorTable(table);
    }
    HWND window = ready ? CreateWindowExW(0, windowClass.lpszClassName, L"Reused handle", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                          20, 20, 200, 100, nullptr, nullptr, windowClass.hInstance, nullptr)
                        : nullptr;
    for (HACCEL other : held) DestroyAcceleratorTable(other);
    return window;
}

TEST_F(HookLibraryTest, AnExcludedProgramsWindowHandleTakenUpByAnotherProgramIsNotExcluded) {
    // A window of this thread first, so that the one made below in the
    // freed slot needs no window of the thread's own (Wine's input method
    // window) before it.
    recorder_.BringToFront();
    TempFolder outputs;
    const std::wstring output = outputs.Path() + L"typed.txt";
    HWND gone = nullptr;
    {
        OtherProgram other = testing::TypingTarget(L"Excluded program", output);
        ASSERT_NE(other.Window(), nullptr);
        auto otherSettled = SettledInFront(other);
        CreateDirectoryW((appData_.Path() + L"marksmith").c_str(), nullptr);
        testing::WriteWholeFile(appData_.Path() + L"marksmith\\marksmith.ini", "[Exclude]\r\ne2e_helper.exe=1\r\n");
        auto getMainKey = reinterpret_cast<void(WINAPI*)()>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("keysnare.dll"), "GetMainKey")));
        ASSERT_NE(getMainKey, nullptr);
        getMainKey();
        // Excluded: the key goes through as it is (Alt and minus type
        // nothing), and the answer is kept for its window. The letter behind
        // it shows when the hook has seen them.
        std::vector<INPUT> keys = WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C));
        for (const INPUT& input : Press('X', 0x2D)) keys.push_back(input);
        EXPECT_TRUE(TypeIntoOther(other.Window(), otherSettled, keys,
                                  [&] { return testing::ReadWholeFile(output) == "x"; }))
            << "its text: " << testing::ReadWholeFile(output);
        gone = other.Window();
        EXPECT_EQ(other.Close(), 0u);
    }

    g_charsHere.clear();
    g_pressesHere.clear();
    HWND mine = HandleValueOf(gone);
    ASSERT_EQ(mine, gone) << "the other program's window handle was not given out again";
    testing::MoveForeground(mine, [&] { return GetForegroundWindow() == mine && GetFocus() == mine; });
    std::vector<INPUT> keys = WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C));
    keys.push_back(tk::KeyInput(VK_F24, 0x76, 0));
    keys.push_back(tk::KeyInput(VK_F24, 0x76, KEYEVENTF_KEYUP));
    SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT));
    EXPECT_TRUE(PumpUntil([] { return std::count(g_pressesHere.begin(), g_pressesHere.end(), VK_F24) > 0; }));
    PumpUntil([] { return !g_charsHere.empty(); }, 2000);  // the character, posted behind the marker
    EXPECT_EQ(g_charsHere, std::vector<WPARAM>{0x2014}) << "this program is not excluded";
    EXPECT_EQ(std::count(g_pressesHere.begin(), g_pressesHere.end(), VK_OEM_MINUS), 0) << "the plain key went through";
    DestroyWindow(mine);
    recorder_.BringToFront();
}

TEST_F(HookLibraryTest, AWindowOfAnotherProcessInTheReceptorSectionGetsNoReport) {
    OtherProgram stranger(L"stranger", L"MarksmithStranger", L"Marksmith stranger");
    ASSERT_NE(stranger.Window(), nullptr);
    // The section names the stranger's window in place of the main form.
    HANDLE section = OpenFileMappingA(FILE_MAP_WRITE, FALSE, kReceptorName);
    ASSERT_NE(section, nullptr);
    void* view = MapViewOfFile(section, FILE_MAP_WRITE, 0, 0, 4);
    ASSERT_NE(view, nullptr);
    *static_cast<LONG*>(view) = HandleToLong(stranger.Window());
    UnmapViewOfFile(view);
    CloseHandle(section);

    recorder_.BringToFront();
    recorder_.TakeKeyPresses();
    EXPECT_EQ(Type(WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C))), std::vector<Received>{});
    const auto presses = recorder_.TakeKeyPresses();
    EXPECT_EQ(std::count(presses.begin(), presses.end(), VK_OEM_MINUS), 1) << "the key passes";
    // Every report the keys caused was posted before this close request.
    EXPECT_EQ(stranger.Close(), 0u) << "reports posted to the other process's window";
}

// The keys a form is told of by the hook library while the object lives:
// the virtual key of each report of a press.
class ReportsSeen {
public:
    explicit ReportsSeen(HWND form) : form_(form) { SetWindowSubclass(form_, Note, 1, reinterpret_cast<DWORD_PTR>(this)); }
    ~ReportsSeen() { RemoveWindowSubclass(form_, Note, 1); }
    ReportsSeen(const ReportsSeen&) = delete;
    ReportsSeen& operator=(const ReportsSeen&) = delete;
    std::vector<WPARAM> Take() { return std::exchange(keys_, {}); }

private:
    static LRESULT CALLBACK Note(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR self) {
        if (message == WM_HOOKKEY) reinterpret_cast<ReportsSeen*>(self)->keys_.push_back(wParam);
        return DefSubclassProc(window, message, wParam, lParam);
    }
    HWND form_;
    std::vector<WPARAM> keys_;
};

TEST_F(HookLibraryTest, WithoutAFocusWindowTheForegroundWindowsClassChoosesTheRoute) {
    // The frame of a modern app: its thread has no focus window.
    Recorder frame(L"Modern frame", L"ApplicationFrameWindow", true);
    Recorder classic(L"Classic frame", L"MarksmithClassicFrame", true);
    struct Case {
        const char* Name;
        Recorder* Target;
        std::vector<Received> Expected;
    };
    // With no focus window, keys reach the active window as system keys.
    const Case cases[] = {
        {"modern frame", &frame, {{WM_SYSCHAR, u'\u2014', 0, true}}},
        {"classic window", &classic, {}},  // posted characters need a window to go to
    };
    ReportsSeen reports(form_->Handle());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        c.Target->BringToFront();
        c.Target->DropFocus();
        c.Target->TakeKeyPresses();
        reports.Take();
        EXPECT_EQ(TypeInto(*c.Target, WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C))), c.Expected);
        // The key was Marksmith's either way: reported, and swallowed.
        EXPECT_EQ(reports.Take(), std::vector<WPARAM>{VK_OEM_MINUS}) << "the reports the main form got";
        const auto presses = c.Target->TakeKeyPresses();
        EXPECT_EQ(std::count(presses.begin(), presses.end(), VK_PACKET), c.Expected.empty() ? 0 : 1);
        EXPECT_EQ(std::count(presses.begin(), presses.end(), VK_OEM_MINUS), 0) << "the plain key went through";
    }
}

// The five control keys as the tests type them: virtual key, scan code.
struct ControlKeyInput {
    WORD Vk, Scan;
};
constexpr ControlKeyInput kFiveControlKeys[] = {
    {VK_RMENU, 0x38}, {VK_LCONTROL, 0x1D}, {VK_RCONTROL, 0x1D}, {VK_LWIN, 0x5B}, {VK_RWIN, 0x5C},
};

// Control key + F2 opens the search palette wherever the user is: reported to
// the main form and never seen by the window in front, for each control key
// with and without Shift, with typing on, off from the start or switched off,
// and in an excluded program. F1 stays the hint's key, with typing on only.
TEST_F(HookLibraryTest, ControlKeyAndF2ReachTheMainProgramAndNeverTheWindowInFront) {
    const std::wstring file = SettingsFolder + L"marksmith.ini";
    auto library = [](const char* name) {
        return reinterpret_cast<void(WINAPI*)()>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("keysnare.dll"), name)));
    };
    struct State {
        const char* Name;
        std::function<void()> Enter;
        bool F1Reported;
    };
    const State states[] = {
        {"typing on", [] {}, true},
        {"typing off from the start",
         [&] {
             // A new start of the library that never hears HookOn.
             library("TurnOff")();
             form_->UnloadHookDll();
             ASSERT_EQ(GetModuleHandleA("keysnare.dll"), nullptr);
             form_->LoadHookDll(L"keysnare.dll");
             form_->SetActivated(false);
         },
         false},
        {"typing switched off",
         [&] {
             form_->SetActivated(true);
             form_->SetActivated(false);
         },
         false},
        {"an excluded program",
         [&] {
             form_->SetActivated(true);
             testing::WriteWholeFile(file, "[Exclude]\r\nwin_tests.exe=1\r\n");
             form_->CallGetMainKey();
         },
         false},
    };
    ReportsSeen reports(form_->Handle());
    for (const State& state : states) {
        SCOPED_TRACE(state.Name);
        state.Enter();
        for (const ControlKeyInput& control : kFiveControlKeys) {
            Settings.MainKey = control.Vk;
            form_->CallGetMainKey();
            for (bool shift : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "control key " << control.Vk << (shift ? ", Shift" : ""));
                std::vector<INPUT> keys = Press(VK_F2, 0x3C);
                if (shift) {
                    keys.insert(keys.begin(), tk::KeyInput(VK_LSHIFT, 0x2A, 0));
                    keys.push_back(tk::KeyInput(VK_LSHIFT, 0x2A, KEYEVENTF_KEYUP));
                }
                recorder_.TakeKeyPresses();
                reports.Take();
                EXPECT_EQ(Type(WithControlKey(control.Vk, control.Scan, keys)), std::vector<Received>{});
                // Shift pressed with the control key is reported too while typing is on.
                const auto reported = reports.Take();
                EXPECT_EQ(std::count(reported.begin(), reported.end(), VK_F2), 1) << "the reports the main form got";
                const auto presses = recorder_.TakeKeyPresses();
                EXPECT_EQ(std::count(presses.begin(), presses.end(), VK_F2), 0) << "F2 reached the window in front";
                EXPECT_GE(GetAsyncKeyState(control.Vk), 0) << "the control key is not left down";
            }
        }
        Settings.MainKey = VK_RMENU;
        form_->CallGetMainKey();
        const int hintRunsBefore = hintRuns_;
        recorder_.TakeKeyPresses();
        reports.Take();
        Type(WithControlKey(VK_RMENU, 0x38, Press(VK_F1, 0x3B)));
        EXPECT_EQ(hintRuns_ - hintRunsBefore, state.F1Reported ? 1 : 0) << "F1";
        const auto presses = recorder_.TakeKeyPresses();
        EXPECT_EQ(std::count(presses.begin(), presses.end(), VK_F1), state.F1Reported ? 0 : 1);
    }
    reports.Take();
}

// With the search palette in front (a window of its class in this process)
// the control key keeps its ordinary meaning: Left Ctrl as the control key,
// Ctrl+C, Ctrl+X and Ctrl+V reach the palette as they are, and control key +
// F2 still closes it. The same class in another program changes nothing.
TEST_F(HookLibraryTest, ThePaletteInFrontGetsCtrlCAsItIs) {
    Recorder palette(L"Search palette", kPaletteWindowClass, true);
    Settings.MainKey = VK_LCONTROL;
    form_->CallGetMainKey();
    ReportsSeen reports(form_->Handle());
    palette.BringToFront();
    palette.TakeKeyPresses();
    std::vector<INPUT> keys = Press('C', 0x2E);
    for (const INPUT& input : Press('X', 0x2D)) keys.push_back(input);
    for (const INPUT& input : Press('V', 0x2F)) keys.push_back(input);
    std::vector<WPARAM> characters;
    for (const Received& received : TypeInto(palette, WithControlKey(VK_LCONTROL, 0x1D, keys)))
        characters.push_back(received.WParam);
    EXPECT_EQ(characters, (std::vector<WPARAM>{0x03, 0x18, 0x16})) << "Ctrl+C, Ctrl+X, Ctrl+V as characters";
    const auto presses = palette.TakeKeyPresses();
    EXPECT_EQ(presses, (std::vector<WPARAM>{VK_CONTROL, 'C', 'X', 'V'}));
    EXPECT_EQ(reports.Take(), std::vector<WPARAM>{}) << "nothing reported";

    EXPECT_EQ(TypeInto(palette, WithControlKey(VK_LCONTROL, 0x1D, Press(VK_F2, 0x3C))), std::vector<Received>{});
    EXPECT_EQ(reports.Take(), std::vector<WPARAM>{VK_F2});
    EXPECT_EQ(palette.TakeKeyPresses(), std::vector<WPARAM>{VK_CONTROL}) << "F2 reached the palette";

    // Away from the palette the control key types again.
    recorder_.BringToFront();
    EXPECT_EQ(Type(WithControlKey(VK_LCONTROL, 0x1D, Press('C', 0x2E))), Chars(u'\u00A9'));

    TempFolder outputs;
    const std::wstring output = outputs.Path() + L"typed.txt";
    OtherProgram other(L"target \"" + output + L"\" \"Other palette\" " + kPaletteWindowClass, kPaletteWindowClass,
                       L"Other palette");
    ASSERT_NE(other.Window(), nullptr);
    auto otherSettled = SettledInFront(other);
    EXPECT_TRUE(TypeIntoOther(other.Window(), otherSettled, WithControlKey(VK_LCONTROL, 0x1D, Press('C', 0x2E)),
                              [&] { return testing::ReadWholeFile(output) == "\u00A9"; }))
        << "its text: " << testing::ReadWholeFile(output);
    recorder_.BringToFront();
    recorder_.TakeKeyPresses();
}

// Characters of the input stream as the host sees them: message, character, route.
std::vector<Received> FromInputStream(std::initializer_list<char16_t> characters) {
    std::vector<Received> expected;
    for (char16_t character : characters) expected.push_back({WM_CHAR, character, 0, true});
    return expected;
}

TEST_F(HookLibraryTest, WindowlessHostsGetCharactersThroughTheInputStream) {
    // Registers a class that windowless XAML hosts use, and turns keys into
    // characters as such an application's loop does.
    Recorder host(L"Modern host", L"Windows.UI.Core.CoreWindow", true);
    const std::wstring folder = appData_.Path() + L"marksmith\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    auto getMainKey = reinterpret_cast<void(WINAPI*)()>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("keysnare.dll"), "GetMainKey")));
    struct ControlKey {
        const wchar_t* Setting;
        WORD Vk, Scan;
    };
    for (const ControlKey& control : {ControlKey{L"165", VK_RMENU, 0x38}, ControlKey{L"162", VK_LCONTROL, 0x1D}}) {
        SCOPED_TRACE(control.Vk);
        WritePrivateProfileStringW(L"Options", L"MainKey", control.Setting, (folder + L"marksmith.ini").c_str());
        getMainKey();
        host.BringToFront();
        EXPECT_EQ(TypeInto(host, WithControlKey(control.Vk, control.Scan, Press(VK_OEM_MINUS, 0x0C))),
                  FromInputStream({u'\u2014'}));
        // Shift stays down until the report has been handled, as it does when
        // a person types.
        const DWORD extended = control.Vk == VK_LCONTROL ? 0 : KEYEVENTF_EXTENDEDKEY;
        std::vector<INPUT> shifted = {tk::KeyInput(control.Vk, control.Scan, extended),
                                      tk::KeyInput(VK_LSHIFT, 0x2A, 0)};
        for (const INPUT& input : Press(VK_OEM_MINUS, 0x0C)) shifted.push_back(input);
        EXPECT_EQ(TypeInto(host, shifted), FromInputStream({u'\u2013'}));
        EXPECT_EQ(TypeInto(host, {tk::KeyInput(VK_LSHIFT, 0x2A, KEYEVENTF_KEYUP),
                                  tk::KeyInput(control.Vk, control.Scan, extended | KEYEVENTF_KEYUP)}),
                  std::vector<Received>{});
        EXPECT_GE(GetAsyncKeyState(control.Vk), 0) << "the control key is not left down";
        // A plain key still types: no menu loop, no Alt held in the application.
        const auto plain = TypeInto(host, Press('X', 0x2D));
        ASSERT_EQ(plain.size(), 1u);
        EXPECT_EQ(plain[0].Message, static_cast<UINT>(WM_CHAR));
        EXPECT_EQ(plain[0].WParam, static_cast<WPARAM>('x'));
    }
}

TEST_F(HookLibraryTest, ClassicWindowsGetPostedCharactersAndTheSettingOverridesTheChoice) {
    Recorder host(L"Modern host", L"Windows.UI.Core.CoreWindow", true);
    Recorder classic(L"Classic", L"MarksmithClassicWindow", true);
    struct Case {
        int Delivery;
        Recorder* Target;
        std::vector<Received> Expected;
    };
    const Case cases[] = {
        {0, &classic, Chars(u'\u2014')},
        {1, &host, Chars(u'\u2014')},
        {2, &classic, FromInputStream({u'\u2014'})},
        {7, &host, FromInputStream({u'\u2014'})},  // no such value: chosen by the target
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Delivery);
        Settings.Delivery = c.Delivery;
        c.Target->BringToFront();

        c.Target->TakeKeyPresses();
        EXPECT_EQ(TypeInto(*c.Target, WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C))), c.Expected);
        const auto presses = c.Target->TakeKeyPresses();
        EXPECT_EQ(std::count(presses.begin(), presses.end(), VK_PACKET), c.Expected[0].ViaInput ? 1 : 0);
    }
}

// With a layout file in force the hook swallows exactly the keys that carry
// a character for the Shift state, and the file's characters arrive whole
// through either route; a key whose character was removed reaches the program.
TEST_F(HookLibraryTest, TheLayoutFileDecidesWhatIsSwallowedAndTyped) {
    testing::WriteWholeFile(SettingsFolder + L"layout.txt", "q \xCE\xA9 U+1F600\n- none\n");
    form_->WatchLayoutFile();
    ASSERT_TRUE(PumpUntil([] { return LayoutInForce().Character('Q', false) == 0x03A9; }));
    Recorder host(L"Modern host", L"Windows.UI.Core.CoreWindow", true);
    Recorder classic(L"Classic", L"MarksmithClassicWindow", true);
    for (Recorder* target : {&classic, &host}) {
        const bool viaInput = target == &host;
        SCOPED_TRACE(viaInput ? "input stream" : "posted");
        auto expected = [viaInput](std::initializer_list<char16_t> units) {
            std::vector<Received> list;
            for (char16_t unit : units) list.push_back({WM_CHAR, unit, viaInput ? 0 : 1, viaInput});
            return list;
        };
        target->BringToFront();
        EXPECT_EQ(TypeInto(*target, WithControlKey(VK_RMENU, 0x38, Press('Q', 0x10))), expected({u'\u03A9'}));
        std::vector<INPUT> shifted = {tk::KeyInput(VK_LSHIFT, 0x2A, 0)};
        for (const INPUT& input : Press('Q', 0x10)) shifted.push_back(input);
        shifted.push_back(tk::KeyInput(VK_LSHIFT, 0x2A, KEYEVENTF_KEYUP));
        EXPECT_EQ(TypeInto(*target, WithControlKey(VK_RMENU, 0x38, shifted)), expected({0xD83D, 0xDE00}))
            << "the surrogate pair, whole";
        EXPECT_EQ(TypeInto(*target, WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_COMMA, 0x33))),
                  expected({u'\u00AB'}))
            << "a key the file leaves alone";

        target->TakeKeyPresses();
        const auto passed = TypeInto(*target, WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C)));
        const auto presses = target->TakeKeyPresses();
        EXPECT_EQ(std::count(presses.begin(), presses.end(), VK_OEM_MINUS), 1) << "minus, removed, passes";
        for (const Received& received : passed) EXPECT_NE(received.WParam, WPARAM{0x2014});
    }

    // The library still takes the layout it was handed; the built-in one again
    // when the file goes.
    DeleteFileW((SettingsFolder + L"layout.txt").c_str());
    ASSERT_TRUE(PumpUntil([] { return LayoutInForce() == BuiltInLayout(); }));
    classic.BringToFront();
    EXPECT_EQ(TypeInto(classic, WithControlKey(VK_RMENU, 0x38, Press('Q', 0x10))), Chars(u'\u00A4'));
    EXPECT_EQ(TypeInto(classic, WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C))), Chars(u'\u2014'));
}

// The main program hands each layout it probes to the library, whose hook
// then follows it without probing on its own thread. The stand-in layout
// keeps minus with AltGr, where Wine's own US layout keeps nothing: a probe
// by the hook would let Marksmith take it.
class HookLibraryOfferTest : public HookLibraryTest {
protected:
    inline static HKL g_probed = nullptr;
    inline static int g_asked = 0;
    void SetUp() override {
        real_ = KeyboardLayoutCalls;
        KeyboardLayoutCalls = {[] {
                                   ++g_asked;
                                   return KeyboardLayoutInUse();
                               },
                               [](HKL layout) {
                                   ++g_probes;
                                   g_probed = layout;
                                   LayoutAltGr keepsMinus;
                                   keepsMinus.ByScanCode[0][0] = std::uint64_t{1} << 0x0C;
                                   return keepsMinus;
                               }};
        g_probes = 0;
        HookLibraryTest::SetUp();
    }
    void TearDown() override {
        HookLibraryTest::TearDown();
        KeyboardLayoutCalls = real_;
        Settings.KeepLayoutAltGr = true;
    }
    KeyboardLayoutFunctions real_{};
};

TEST_F(HookLibraryOfferTest, TheHookFollowsTheLayoutTheMainProgramProbed) {
    Settings.KeepLayoutAltGr = true;
    form_->ApplyKeepLayoutAltGr();
    form_->CheckKeyboardLayoutInUse();
    ASSERT_EQ(g_probes, 1);

    recorder_.TakeKeyPresses();
    const auto kept = Type(WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C)));
    auto presses = recorder_.TakeKeyPresses();
    EXPECT_EQ(std::count(presses.begin(), presses.end(), VK_OEM_MINUS), 1) << "minus passes to the layout";
    for (const Received& received : kept) EXPECT_NE(received.WParam, WPARAM{0x2014});

    std::vector<INPUT> shifted = {tk::KeyInput(VK_LSHIFT, 0x2A, 0)};
    for (const INPUT& input : Press(VK_OEM_MINUS, 0x0C)) shifted.push_back(input);
    shifted.push_back(tk::KeyInput(VK_LSHIFT, 0x2A, KEYEVENTF_KEYUP));
    EXPECT_EQ(Type(WithControlKey(VK_RMENU, 0x38, shifted)), Chars(u'\u2013'))
        << "Shift+minus, which the layout leaves, is Marksmith's";

    // With the setting off, minus is Marksmith's again, still without a probe.
    Settings.KeepLayoutAltGr = false;
    form_->ApplyKeepLayoutAltGr();
    EXPECT_EQ(Type(WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C))), Chars(u'\u2014'));
    EXPECT_EQ(g_probes, 1);
}

// Each report brings the layout the hook found, and the main program asks the
// system no more: here the main program first believes another layout in use,
// and learns the real one from the hook's first report.
TEST_F(HookLibraryOfferTest, AReportBringsTheLayoutTheHookFoundWithoutAskingAgain) {
    const HKL other = reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0xF0F00407));
    const KeyboardLayoutFunctions offer = KeyboardLayoutCalls;
    KeyboardLayoutCalls.InUse = [] { return reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0xF0F00407)); };
    Settings.KeepLayoutAltGr = true;
    form_->ApplyKeepLayoutAltGr();
    form_->CheckKeyboardLayoutInUse();
    ASSERT_EQ(g_probed, other);
    KeyboardLayoutCalls = offer;
    g_asked = 0;

    const int probes = g_probes;
    // The real layout was offered under no name the hook knows: it probes it
    // itself (Wine's US layout keeps nothing), and minus is Marksmith's.
    EXPECT_EQ(Type(WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C))), Chars(u'\u2014'));
    EXPECT_EQ(g_probes, probes + 1) << "the layout the hook found, probed once by the main program";
    EXPECT_EQ(g_probed, KeyboardLayoutInUse());
    Type(WithControlKey(VK_RMENU, 0x38, Press(VK_OEM_MINUS, 0x0C)));
    EXPECT_EQ(g_probes, probes + 1);
    EXPECT_EQ(g_asked, 0) << "the system asked as reports came";
}

// The library's new export on its own: the keys handed over are swallowed,
// the others pass; null strings give the built-in layout's keys.
TEST_F(HookLibraryTest, SetLayoutKeysSwapsTheSwallowedKeysWhole) {
    using SetKeys = void(WINAPI*)(const char*, const char*);
    auto setKeys = reinterpret_cast<SetKeys>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("keysnare.dll"), "SetLayoutKeys")));
    ASSERT_NE(setKeys, nullptr);
    struct Case {
        const char* Plain;
        const char* Shift;
        WORD Vk, Scan;
        bool Swallowed;
    };
    const Case cases[] = {
        {"A", "", 'A', 0x1E, true},       {"A", "", VK_OEM_MINUS, 0x0C, false},
        {"", "A", 'A', 0x1E, false},      {" ", nullptr, VK_SPACE, 0x39, true},
        {nullptr, nullptr, VK_OEM_MINUS, 0x0C, true}, {nullptr, nullptr, 'A', 0x1E, false},
        {"a\x01\xFF-", "", VK_OEM_MINUS, 0x0C, true}, {"a\x01\xFF-", "", 'A', 0x1E, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << (c.Plain ? c.Plain : "(null)") << " key " << c.Vk);
        setKeys(c.Plain, c.Shift);
        recorder_.TakeKeyPresses();
        Type(WithControlKey(VK_RMENU, 0x38, Press(c.Vk, c.Scan)));
        const auto presses = recorder_.TakeKeyPresses();
        EXPECT_EQ(std::count(presses.begin(), presses.end(), c.Vk), c.Swallowed ? 0 : 1);
    }
    setKeys(nullptr, nullptr);
}

TEST(DllSearch, RestrictedToSystemFoldersTheProgramFolderIsNotSearched) {
    // A DLL beside the test program stands for one planted in a Downloads folder.
    HMODULE before = LoadLibraryW(L"no_exports.dll");
    ASSERT_NE(before, nullptr);
    FreeLibrary(before);
    tk::RestrictDllSearchToSystem();
    EXPECT_EQ(LoadLibraryW(L"no_exports.dll"), nullptr);
    EXPECT_NE(LoadLibraryW(L"version.dll"), nullptr) << "system DLLs are still found";
    HMODULE byPath = LoadLibraryW(BuildPath(MARKSMITH_TESTS_DIR, L"no_exports.dll").c_str());
    EXPECT_NE(byPath, nullptr) << "a full path still loads";
}

}  // namespace
}  // namespace marksmith
