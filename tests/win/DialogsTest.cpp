// The options and About dialogs and every interface text, in-process with the
// main program's forms as the entry creates them.
#include "core/LayoutAltGr.h"
#include "crib/PublishedLayout.h"
#include "marksmith/LayoutFile.h"
#include "marksmith/MainForm.h"
#include "common/SettingsFile.h"
#include "marksmith/Settings.h"
#include "tests/win/OtherRights.h"
#include "tests/win/OtherProgram.h"
#include "tests/win/ProgramTest.h"
#include "tests/win/Recorder.h"
#include "toolkit/Application.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace marksmith {
namespace {

using testing::g_shellCalls;
using testing::Lines;
using testing::PumpMessages;
using testing::ReadWholeFile;
using testing::WriteWholeFile;

// Whether another program could take Win plus the key now.
bool HotKeyFree(UINT vk) {
    // Registers the key on trial for the calling thread. Windows refuses a combination that is
    // already taken, whoever holds it, so false also means that the program under test holds it.
    // That is how the tests below check its own registration.
    if (!RegisterHotKey(nullptr, 0xBEEF, MOD_WIN, vk)) return false;
    // The trial must be given back, or the probe itself would hold the key and the next
    // registration of it would fail.
    UnregisterHotKey(nullptr, 0xBEEF);
    return true;
}

// The text a window answers to WM_GETTEXT, as a screen reader asks it.
std::wstring TextAnswered(HWND window) {
    // Zeroed, so a window that writes no answer reads as an empty string. An answer longer than
    // 255 characters would be cut.
    wchar_t text[256] = {};
    SendMessageW(window, WM_GETTEXT, std::size(text), reinterpret_cast<LPARAM>(text));
    return text;
}

bool Checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Drives the options dialog through the global forms, which exist only after Start(). Each test
// calls Start() or ShowOptions() before it touches frmMain or frmSettings. Results are read from
// four places: the controls, Settings in memory, the settings file and the recorded calls.
class OptionsDialogTest : public testing::ProgramTest {
protected:
    // Shows the dialog once; what its first showing applies is not looked at.
    void ShowOptions() {
        // The order matters: the forms must exist before the command runs, and the calls of the
        // first showing are dropped last, so a test that compares Calls() afterwards sees only
        // what its own action caused.
        Start();
        frmMain->actSettings.Execute();
        // A failed ASSERT leaves this helper only, not the test that called it.
        ASSERT_TRUE(frmSettings->Visible());
        Calls();
    }
    // A key as the user presses it in the letter box: the press, then the
    // character it types, if any.
    void PressInBox(WORD vk, wchar_t character = 0) {
        // The messages go straight to the box's window, past the message loop, so nothing
        // translates the key press into a character. WM_CHAR therefore has to be sent by hand.
        // SendMessageW returns only once the box has handled each one, so the result can be
        // checked at once.
        HWND box = frmSettings->editHotKey.Handle();
        SendMessageW(box, WM_KEYDOWN, vk, 1);
        if (character) SendMessageW(box, WM_CHAR, character, 1);
    }
    // The text is a space followed by the letter, so Z reads as " Z".
    std::wstring BoxText() const { return frmSettings->editHotKey.Text(); }
};

// "Edit Layout..." creates layout.txt with its header when it is missing and
// opens it in the user's editor; an existing file is left as it is.
TEST_F(OptionsDialogTest, EditLayoutCreatesTheFileWhenMissingAndOpensIt) {
    ShowOptions();
    EXPECT_EQ(frmSettings->btnEditLayout.Text(), L"Edit Layout...");
    const std::wstring path = appData_.Path() + L"marksmith\\layout.txt";
    // Drops what was recorded up to here, so the count below covers the button alone.
    g_shellCalls.clear();
    SendMessageW(frmSettings->btnEditLayout.Handle(), BM_CLICK, 0, 0);
    const std::string header = ReadWholeFile(path);
    // rfind with position 0 can match only at the start, so this checks that the file begins with
    // the UTF-8 byte order mark and then a "#".
    EXPECT_EQ(header.rfind("\xEF\xBB\xBF#", 0), 0u);
    ASSERT_EQ(g_shellCalls.size(), 1u);
    EXPECT_EQ(g_shellCalls[0], (tk::ShellCall{frmSettings->Handle(), L"open", path, L"", appData_.Path() + L"marksmith\\",
                                              SW_SHOWNORMAL, false}));
    // The header alone leaves the built-in layout: nothing told.
    const LayoutReading reading = LayoutFileReader(Language::English).Read(path);
    EXPECT_TRUE(reading.Layout && *reading.Layout == BuiltInLayout());
    EXPECT_TRUE(reading.Balloon.empty());

    // The new content differs from the header, so a second click that wrote the header again would
    // show in the comparison.
    WriteWholeFile(path, "q x\n");
    SendMessageW(frmSettings->btnEditLayout.Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(ReadWholeFile(path), "q x\n");
    // The list was not cleared between the clicks: one call from the first and one from this one.
    EXPECT_EQ(g_shellCalls.size(), 2u);
}

TEST_F(OptionsDialogTest, FirstShowingAppliesTheStoredValuesOnce) {
    Start();
    // The caption set at start has two spaces and curly quotes. The dialog writes its own form
    // with one space and angle quotes, so the change of form further down shows that the dialog
    // has applied its values.
    ASSERT_EQ(frmMain->actActivate.Caption, L"Enable  \u201CWin+Z\u201D");
    Calls();
    frmMain->actSettings.Execute();
    EXPECT_EQ(frmSettings->rgMainKey.ItemIndex(), 0);
    EXPECT_TRUE(Checked(frmSettings->rgMainKey.ItemHandle(0)));
    EXPECT_EQ(BoxText(), L" Z");
    EXPECT_EQ(frmMain->actActivate.Caption, L"Enable \u00ABWin+Z\u00BB");
    EXPECT_EQ(frmMain->actShowKbd.Caption, L"Keyboard Hint  \u201CAltGr+F1\u201D");
    // Reading the list also empties it, which is why the later showings can be compared with an
    // empty one.
    EXPECT_EQ(Calls(), Lines{"GetMainKey"});
    // 165 is the virtual key code of the right Alt key (AltGr) and 90 is that of Z. They are
    // looked for as neighbouring lines, so their order in the file counts too.
    EXPECT_NE(SettingsText().find("MainKey=165\r\nHotKeyLetter=90\r\n"), std::string::npos) << "saved at once";
    EXPECT_FALSE(HotKeyFree('Z')) << "registered again";

    // Later showings find nothing to apply.
    frmMain->actSettings.Execute();
    // The command toggles: run while the dialog is visible, it hides it. The next Execute below is
    // the one that shows it again.
    EXPECT_FALSE(frmSettings->Visible());
    // With the file gone, a save of even unchanged values would create it again. Its absence at
    // the end proves that the later showing wrote nothing.
    DeleteFileW(SettingsFile().c_str());
    frmMain->actSettings.Execute();
    EXPECT_EQ(Calls(), Lines{});
    EXPECT_EQ(GetFileAttributesW(SettingsFile().c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(OptionsDialogTest, ChoosingAControlKeyAppliesItAtOnce) {
    ShowOptions();
    // Items count from 0 in the order AltGr, Left Ctrl, Right Ctrl, Left Win, Right Win, so index
    // 4 is the last one. Its stored value 92 is the virtual key code VK_RWIN.
    SendMessageW(frmSettings->rgMainKey.ItemHandle(4), BM_CLICK, 0, 0);  // "Right Win"
    EXPECT_EQ(Settings.MainKey, 92);
    EXPECT_NE(SettingsText().find("MainKey=92\r\n"), std::string::npos);
    EXPECT_EQ(Calls(), Lines{"GetMainKey"});
    EXPECT_EQ(frmMain->actShowKbd.Caption, L"Keyboard Hint  \u201CRight Win+F1\u201D");
    // Both ends of the change are checked: the new item is marked and the old one has lost its
    // mark.
    EXPECT_TRUE(Checked(frmSettings->rgMainKey.ItemHandle(4)));
    EXPECT_FALSE(Checked(frmSettings->rgMainKey.ItemHandle(0)));
}

// Stands for the keyboard layout in use: Wine here knows the US English
// layout only. This one gives E € with AltGr, as German does.
LayoutAltGr GermanEuro(HKL) {
    // The probe asks the callback about a scan code with and without Shift. Scan code 0x12 without
    // Shift, the E key, answers the euro sign; other questions get a default AltGrAnswer.
    return ProbeAltGr(
        [](std::uint32_t scan, bool shift) {
            AltGrAnswer answer;
            if (scan == 0x12 && !shift) answer = {1, {u'\u20AC'}};
            return answer;
        },
        false);
}

// The check box for the layout's own AltGr characters: on by default, applied
// and saved at once (the picture follows), greyed while the control key is
// not AltGr, where it has no effect.
TEST_F(OptionsDialogTest, TheLayoutsAltGrCheckBoxAppliesAtOnceAndIsGreyedForOtherControlKeys) {
    // The function table is global and outlives this test, so the real functions are kept here and
    // put back in the last line.
    const KeyboardLayoutFunctions real = KeyboardLayoutCalls;
    // Replaced before the program starts, so what it asks about the keyboard layout from its start
    // on is answered by GermanEuro.
    KeyboardLayoutCalls = {[] { return GetKeyboardLayout(0); }, GermanEuro};
    ShowOptions();
    HWND box = frmSettings->chkKeepLayoutAltGr.Handle();
    EXPECT_TRUE(Checked(box)) << "on by default";
    EXPECT_TRUE(IsWindowEnabled(box));
    // The entry expected for the E key whenever the layout's own characters are in force. The same
    // value is compared after each step that should bring them back.
    const KeyCharacters layoutsEuro{'E', 0, U'\u20AC', false, true};
    EXPECT_EQ(CharactersOf(crib::KeyboardContentToDraw(), 'E'), layoutsEuro);

    SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_FALSE(Settings.KeepLayoutAltGr);
    EXPECT_NE(SettingsText().find("KeepLayoutAltGr=0\r\n"), std::string::npos) << "saved at once";
    // The whole content is compared, not just E: with the box cleared, nothing of the layout's own
    // characters may be left in the picture.
    EXPECT_EQ(crib::KeyboardContentToDraw(), DefaultKeyboardContent()) << "applied at once";
    SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_TRUE(Settings.KeepLayoutAltGr);
    EXPECT_NE(SettingsText().find("KeepLayoutAltGr=1\r\n"), std::string::npos);
    EXPECT_EQ(CharactersOf(crib::KeyboardContentToDraw(), 'E'), layoutsEuro);

    // Another control key switches off the effect of the box but not its mark. Choosing AltGr
    // again then restores the euro sign without a further click on the box.
    SendMessageW(frmSettings->rgMainKey.ItemHandle(1), BM_CLICK, 0, 0);  // "Left Ctrl"
    EXPECT_FALSE(IsWindowEnabled(box));
    EXPECT_TRUE(Checked(box)) << "the choice is kept for AltGr";
    EXPECT_EQ(crib::KeyboardContentToDraw(), DefaultKeyboardContent()) << "Left Ctrl is no layout's AltGr";
    SendMessageW(frmSettings->rgMainKey.ItemHandle(0), BM_CLICK, 0, 0);  // "AltGr"
    EXPECT_TRUE(IsWindowEnabled(box));
    EXPECT_EQ(CharactersOf(crib::KeyboardContentToDraw(), 'E'), layoutsEuro);
    KeyboardLayoutCalls = real;
}

TEST_F(OptionsDialogTest, TheLayoutsAltGrCheckBoxShowsTheStoredSetting) {
    // KeepLayoutAltGr=0 is the opposite of the default, so an unchecked box can only come from the
    // file. MainKey=92 (Right Win) lets the same start show that the box is greyed from the
    // outset.
    WriteSettings("[Options]\r\nKeepLayoutAltGr=0\r\nMainKey=92\r\nStarts=1\r\n");
    Start();
    frmMain->actSettings.Execute();
    EXPECT_FALSE(Checked(frmSettings->chkKeepLayoutAltGr.Handle()));
    EXPECT_FALSE(IsWindowEnabled(frmSettings->chkKeepLayoutAltGr.Handle())) << "Right Win";
    EXPECT_FALSE(Settings.KeepLayoutAltGr);
}

// A folder that cannot be written (a read-only medium, a copy under Program
// Files), through a writer that fails as such a folder does: the choices
// hold in memory, one balloon a run says so, and no box interrupts a change.
TEST_F(OptionsDialogTest, AFolderThatCannotBeWrittenKeepsTheChoicesAndSaysSoOnceARun) {
    // Puts the previous writer back when the test ends, also when a failed ASSERT leaves it early.
    // Without this the failing writer would stay in place for the tests that follow.
    struct Restore {
        ProfileWriter Previous;
        ~Restore() { ReplaceProfileWriter(Previous); }
    } restore{ReplaceProfileWriter([](const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*) {
        // The error code is set before the failure is returned, as a Windows function does it, so
        // code that asks GetLastError finds a denied access.
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    })};
    // Starts=3 marks a program that has run before. At a first start the welcome text would be in
    // BalloonHint, and the check for an empty hint below would fail.
    WriteSettings("[Options]\r\nStarts=3\r\n");
    const std::string before = SettingsText();
    // Two runs, because the balloon is due once in each: the second must warn again, although the
    // first already did.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Start();
        EXPECT_TRUE(frmMain->TrayIcon.BalloonHint.empty()) << "nothing is saved at start";
        frmMain->actSettings.Execute();  // its first showing saves what it applies
        EXPECT_EQ(frmMain->TrayIcon.BalloonFlags, tk::BalloonIcon::Warning);
        EXPECT_EQ(frmMain->TrayIcon.BalloonHint,
                  L"Settings cannot be saved in " + appData_.Path() + L"marksmith\\. Changes last until Marksmith ends.");
        // Emptied by hand, so a second warning in this run would show as text that has come back.
        frmMain->TrayIcon.BalloonHint.clear();
        SendMessageW(frmSettings->rgMainKey.ItemHandle(4), BM_CLICK, 0, 0);  // "Right Win"
        SendMessageW(frmSettings->rgMainKey.ItemHandle(1), BM_CLICK, 0, 0);  // "Left Ctrl"
        // 162 is the virtual key code VK_LCONTROL. Two choices follow each other, and the last one
        // must hold even though neither could be saved.
        EXPECT_EQ(Settings.MainKey, 162) << "held in memory";
        EXPECT_EQ(frmMain->actShowKbd.Caption, L"Keyboard Hint  \u201CLeft Ctrl+F1\u201D");
        EXPECT_TRUE(frmMain->TrayIcon.BalloonHint.empty()) << "told again";
        EXPECT_EQ(testing::WaitForDialogOf(GetCurrentThreadId(), 300), nullptr) << "a box for a change";
        Stop();
        // Compared after Stop(), so an attempt to save while the program ends is covered too.
        EXPECT_EQ(SettingsText(), before);
    }
}

TEST_F(OptionsDialogTest, TypingALetterMakesItTheHotKey) {
    ShowOptions();
    // Precondition: if Q were taken already, finding it taken at the end would prove nothing.
    ASSERT_TRUE(HotKeyFree('Q'));
    PressInBox('Q', L'q');
    EXPECT_EQ(Settings.HotKeyLetter, 81);
    // The typed character replaces the old letter and is not added to it: " Z" becomes " Q", not "
    // ZQ".
    EXPECT_EQ(BoxText(), L" Q");
    EXPECT_EQ(frmMain->actActivate.Caption, L"Enable \u00ABWin+Q\u00BB");
    EXPECT_NE(SettingsText().find("HotKeyLetter=81\r\n"), std::string::npos);
    EXPECT_FALSE(HotKeyFree('Q'));
    // The old key has to be released as the new one is taken, or the program would go on holding
    // both.
    EXPECT_TRUE(HotKeyFree('Z'));
}

TEST_F(OptionsDialogTest, ALetterHeldByAnotherProgramIsReported) {
    // Windows does not let two owners share a combination, even within one process, so a window
    // made here can stand for the other program. It is 1 by 1 pixel and never shown.
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // Taken before the dialog is shown, so the program meets Q already held when the letter is
    // typed.
    ASSERT_TRUE(RegisterHotKey(other, 5, MOD_WIN, 'Q'));
    ASSERT_TRUE(RegisterHotKey(other, 6, MOD_CONTROL | MOD_WIN, 'Q'));  // Ctrl+Win+Q, which would stand in
    ShowOptions();
    PressInBox('Q', L'q');
    EXPECT_EQ(frmMain->TrayIcon.BalloonFlags, tk::BalloonIcon::Warning);
    EXPECT_EQ(frmMain->TrayIcon.BalloonHint,
              L"Win+Q is already used by Windows or another program. Choose another letter in Options.");
    EXPECT_EQ(Settings.HotKeyLetter, 81) << "the letter is kept";
    // The caption follows the chosen letter, not the success of the registration.
    EXPECT_EQ(frmMain->actActivate.Caption, L"Enable \u00ABWin+Q\u00BB");
    // Released explicitly, because other tests need Q free: TypingALetterMakesItTheHotKey asserts
    // exactly that before it begins.
    UnregisterHotKey(other, 5);
    UnregisterHotKey(other, 6);
    DestroyWindow(other);
}

TEST_F(OptionsDialogTest, AKeyThatChangesNoTextWaitsForTheNextShowing) {
    ShowOptions();
    // The right arrow moves the caret and types nothing, so no character is passed. The press
    // alone sets the letter in memory; the box, the caption and the registration stay as they
    // were, because the text has not changed.
    PressInBox(VK_RIGHT);
    EXPECT_EQ(Settings.HotKeyLetter, VK_RIGHT) << "in memory at once";
    EXPECT_EQ(BoxText(), L" Z");
    EXPECT_EQ(frmMain->actActivate.Caption, L"Enable \u00ABWin+Z\u00BB");
    EXPECT_FALSE(HotKeyFree('Z'));

    // The first call hides the visible dialog and the second shows it again. It is this showing
    // that applies the letter kept in memory.
    frmMain->actSettings.Execute();
    frmMain->actSettings.Execute();
    // The box shows the key's code taken as a character. VK_RIGHT is 39, which is the apostrophe,
    // so the text becomes " '".
    EXPECT_EQ(BoxText(), std::wstring(L" ") + static_cast<wchar_t>(VK_RIGHT));
    EXPECT_TRUE(HotKeyFree('Z'));
    EXPECT_FALSE(HotKeyFree(VK_RIGHT));
    EXPECT_NE(SettingsText().find("HotKeyLetter=39\r\n"), std::string::npos);
}

TEST_F(OptionsDialogTest, KeysThatDeleteBecomeTheLetterWithTheirOwnCode) {
    ShowOptions();
    // The text is " Z", two characters long, so position 2 is its end. There Backspace has the Z
    // before it to remove, and the text changes.
    SendMessageW(frmSettings->editHotKey.Handle(), EM_SETSEL, 2, 2);  // the caret after the letter
    PressInBox(VK_BACK, L'\b');
    EXPECT_EQ(Settings.HotKeyLetter, VK_BACK);
    // Again the code taken as a character: VK_BACK is 8, the same number as the control character
    // \b.
    EXPECT_EQ(BoxText(), L" \b");

    SendMessageW(frmSettings->editHotKey.Handle(), EM_SETSEL, 0, 0);  // Delete needs a character after the caret
    PressInBox(VK_DELETE);
    EXPECT_EQ(Settings.HotKeyLetter, VK_DELETE);
    // VK_DELETE is 46, which as a character is the full stop. The box and the caption therefore
    // show "." for the Delete key.
    EXPECT_EQ(BoxText(), L" .");
    EXPECT_EQ(frmMain->actActivate.Caption, L"Enable \u00ABWin+.\u00BB");
    EXPECT_FALSE(HotKeyFree(VK_DELETE));
}

TEST_F(OptionsDialogTest, PastedTextIsReplacedAndTheLetterStays) {
    ShowOptions();
    // Removed first, so finding the line below proves a write made after the paste and not one
    // left from the showing.
    DeleteFileW(SettingsFile().c_str());
    // Replaces the selection as a paste does, without a key press. No key means no new letter, so
    // the box is rewritten from the stored one and the three characters vanish.
    SendMessageW(frmSettings->editHotKey.Handle(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"xyz"));
    EXPECT_EQ(BoxText(), L" Z");
    EXPECT_EQ(Settings.HotKeyLetter, 90);
    EXPECT_NE(SettingsText().find("HotKeyLetter=90\r\n"), std::string::npos) << "written once more";
    EXPECT_FALSE(HotKeyFree('Z'));
}

TEST_F(OptionsDialogTest, EnterAndEscapeCloseTheDialogAndNeverBecomeTheLetter) {
    // Both keys share one running program. Only the first round starts it; the second finds
    // frmMain set and merely shows the dialog that the first round closed.
    for (WORD key : {VK_RETURN, VK_ESCAPE}) {
        SCOPED_TRACE(key);
        if (!frmMain) ShowOptions();
        if (!frmSettings->Visible()) frmMain->actSettings.Execute();
        // The dialog has to be active and the letter box focused, as when a user presses the key
        // there. The ASSERT stops the test if the desktop did not grant that.
        SetForegroundWindow(frmSettings->Handle());
        SetFocus(frmSettings->editHotKey.Handle());
        ASSERT_EQ(GetActiveWindow(), frmSettings->Handle());
        // Through the program's own message handling, as the loop does it.
        MSG message = {};
        // Built by hand and given to ProcessMessage, since a message sent straight to the box
        // would bypass the handling that lets Enter and Escape close the dialog.
        message.hwnd = frmSettings->editHotKey.Handle();
        message.message = WM_KEYDOWN;
        message.wParam = key;
        message.lParam = 1;
        tk::Application::Instance().ProcessMessage(message);
        PumpMessages();
        EXPECT_FALSE(frmSettings->Visible());
        // 90 is still Z: the dialog took the key before it could become the letter.
        EXPECT_EQ(Settings.HotKeyLetter, 90);
    }
}

TEST_F(OptionsDialogTest, ControlKeyOutsideTheFiveKeepsTheGroupUnchosen) {
    // 65 is the code of the A key, which none of the five items stands for. Starts=1 marks a
    // program that has run before.
    WriteSettings("[Options]\r\nMainKey=65\r\nStarts=1\r\n");
    Start();
    Calls();
    frmMain->actSettings.Execute();
    // -1 means that no item is chosen. The showing must not fall back to the first item, since
    // that would replace the stored 65.
    EXPECT_EQ(frmSettings->rgMainKey.ItemIndex(), -1);
    EXPECT_EQ(Settings.MainKey, 65);
    EXPECT_EQ(Calls(), Lines{}) << "the library is not told";
    EXPECT_EQ(frmMain->actShowKbd.Caption, L"") << "no caption for an unknown key";
    EXPECT_NE(SettingsText().find("MainKey=65\r\n"), std::string::npos);
}

// A text the interface shows, as read from its control, and as written.
struct TextCase {
    // Printed with a failure, to tell which text is wrong.
    const char* Name;
    std::wstring Actual;
    std::wstring Expected;
};

TEST_F(OptionsDialogTest, EveryInterfaceTextReadsAsWritten) {
    Start();
    // The texts are read when the array is built, after the start and before the options command
    // has run. That is why actActivate still has the form with two spaces and curly quotes.
    const TextCase cases[] = {
        {"tray tip", frmMain->TrayIcon.Hint(), L"Marksmith"},
        {"main form", frmMain->Caption(), L"Marksmith"},
        {"actAbout", frmMain->actAbout.Caption, L"About"},
        {"actExit", frmMain->actExit.Caption, L"Exit"},
        {"actSettings", frmMain->actSettings.Caption, L"Options..."},
        {"actActivate", frmMain->actActivate.Caption, L"Enable  \u201CWin+Z\u201D"},
        {"actShowKbd", frmMain->actShowKbd.Caption, L"Keyboard Hint  \u201CAltGr+F1\u201D"},
        {"actHomePage", frmMain->actHomePage.Caption, L"Home Page"},
        {"actFindUpdates", frmMain->actFindUpdates.Caption, L"Check for Updates"},
        {"actHelp", frmMain->actHelp.Caption, L"Help"},
        {"options form", frmSettings->Caption(), L"Options - Marksmith"},
        {"options OK", frmSettings->btnOK.Text(), L"OK"},
        {"btnEditLayout", frmSettings->btnEditLayout.Text(), L"Edit Layout..."},
        {"gbHotKey", frmSettings->gbHotKey.Caption(), L" Enabling Hot Key "},
        {"rgMainKey", frmSettings->rgMainKey.Caption(), L" Control Key "},
        {"txtRestartApp", frmSettings->txtRestartApp.Text(),
         L"To apply the settings for those applications where you are typing at the moment, you should restart "
         L"them."},
        {"lblHotKey", frmSettings->lblHotKey.Text(), L"Win"},
        {"lblPlusKey", frmSettings->lblPlusKey.Caption(), L"+"},
        {"chkKeepLayoutAltGr", frmSettings->chkKeepLayoutAltGr.Text(), L"Keep the AltGr characters of my keyboard layout"},
        {"lblProgramName", frmAbout->lblProgramName.Caption(), L"Marksmith"},
        {"About form", frmAbout->Caption(), L"About Marksmith"},
        {"lblProgramVersion", frmAbout->lblProgramVersion.Caption(), L"version 1.5  [August 6, 2008]"},
        {"lblCopyright", frmAbout->lblCopyright.Caption(), L"\u00A9 2008 Marksmith authors"},
        {"lblProgramSite", frmAbout->lblProgramSite.Caption(), L"marksmith.example.org"},
        {"lblMadeIn", frmAbout->lblMadeIn.Caption(), L"Made on Linux, for Windows."},
        {"lblMadeInWhite", frmAbout->lblMadeInWhite.Caption(), L"Made on Linux, for Windows."},
        {"lblDanke", frmAbout->lblDanke.Caption(), L"Thanks to everyone who sent ideas and corrections."},
        {"About OK", frmAbout->btnOK.Text(), L"OK"},
    };
    // EXPECT goes on after a mismatch, so one run reports every wrong text.
    for (const TextCase& c : cases) EXPECT_EQ(c.Actual, c.Expected) << c.Name;
    EXPECT_EQ(frmSettings->rgMainKey.Items(),
              (std::vector<std::wstring>{L"AltGr", L"Left Ctrl", L"Right Ctrl", L"Left Win", L"Right Win"}));
    // The label shows the bare host name, while the address it opens carries the scheme as well.
    EXPECT_EQ(frmAbout->lblProgramSite.URL, "https://marksmith.example.org");
}

// With the Russian interface every text is the Russian one; key names stay
// as printed on the keys, and the options dialog's own caption form too.
TEST_F(OptionsDialogTest, TheRussianInterfaceReadsRussianEverywhere) {
    // Starts is left out on purpose: the program takes this for its first start and shows the
    // welcome balloon, whose text is among the cases. MainKey=92 puts a key name into a Russian
    // caption.
    WriteSettings("[Options]\r\nLanguage=ru\r\nMainKey=92\r\n");
    Start();
    // Many texts are asked from the window itself with WM_GETTEXT, so the Russian has to reach the
    // real window and not only the toolkit's own copy.
    const TextCase cases[] = {
        {"tray tip", frmMain->TrayIcon.Hint(), L"Marksmith"},
        {"actAbout", frmMain->actAbout.Caption, L"О программе"},
        {"actExit", frmMain->actExit.Caption, L"Выход"},
        {"actSettings", frmMain->actSettings.Caption, L"Настройки..."},
        {"actActivate", frmMain->actActivate.Caption, L"Включить  \u201CWin+Z\u201D"},
        {"actShowKbd", frmMain->actShowKbd.Caption, L"Подсказка по раскладке  \u201CRight Win+F1\u201D"},
        {"actHomePage", frmMain->actHomePage.Caption, L"Домашняя страница"},
        {"actFindUpdates", frmMain->actFindUpdates.Caption, L"Проверить обновления"},
        {"actHelp", frmMain->actHelp.Caption, L"Справка"},
        {"first-start balloon", frmMain->TrayIcon.BalloonHint,
         L"Программа запущена впервые. Её возможности и настройки откроются, если щёлкнуть правой кнопкой мыши "
         L"по значку программы под этим сообщением."},
        {"options form", TextAnswered(frmSettings->Handle()), L"Настройки - Marksmith"},
        {"options OK", TextAnswered(frmSettings->btnOK.Handle()), L"ОК"},
        {"btnEditLayout", TextAnswered(frmSettings->btnEditLayout.Handle()), L"Изменить раскладку..."},
        {"gbHotKey", TextAnswered(frmSettings->gbHotKey.Handle()), L" Клавиша включения "},
        {"rgMainKey", TextAnswered(frmSettings->rgMainKey.Handle()), L" Управляющая клавиша "},
        {"txtRestartApp", frmSettings->txtRestartApp.Text(),
         L"Чтобы настройки подействовали в программах, в которых вы сейчас печатаете, перезапустите эти "
         L"программы."},
        {"lblHotKey", frmSettings->lblHotKey.Text(), L"Win"},
        {"chkKeepLayoutAltGr", TextAnswered(frmSettings->chkKeepLayoutAltGr.Handle()),
         L"Оставить символы AltGr моей раскладки"},
        {"About form", TextAnswered(frmAbout->Handle()), L"О программе Marksmith"},
        {"lblProgramName", frmAbout->lblProgramName.Caption(), L"Marksmith"},
        {"lblProgramVersion", frmAbout->lblProgramVersion.Caption(), L"версия 1.5  [6 августа 2008 г.]"},
        {"lblCopyright", frmAbout->lblCopyright.Caption(), L"\u00A9 2008 авторы Marksmith"},
        {"lblProgramSite", frmAbout->lblProgramSite.Caption(), L"marksmith.example.org"},
        {"lblMadeIn", frmAbout->lblMadeIn.Caption(), L"Сделано в Linux для Windows."},
        {"lblDanke", frmAbout->lblDanke.Caption(), L"Спасибо всем, кто присылал идеи и исправления."},
        {"About OK", TextAnswered(frmAbout->btnOK.Handle()), L"ОК"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(c.Actual, c.Expected) << c.Name;
    EXPECT_EQ(frmSettings->rgMainKey.Items(),
              (std::vector<std::wstring>{L"AltGr", L"Left Ctrl", L"Right Ctrl", L"Left Win", L"Right Win"}));
    // The dialog's own form of the enabling command, and Help opens the Russian page.
    frmMain->actSettings.Execute();
    // Typing a letter makes the dialog write the caption of the enabling command, which then takes
    // its form with angle quotes.
    PressInBox('Q', L'q');
    EXPECT_EQ(frmMain->actActivate.Caption, L"Включить \u00ABWin+Q\u00BB");
    frmSettings->Close();
    Calls();
    frmMain->actHelp.Execute();
    // Guards the next line: back() on an empty list is undefined.
    ASSERT_FALSE(testing::g_shellCalls.empty());
    EXPECT_EQ(testing::g_shellCalls.back().File, ExeFolder + L"readme.ru.htm");
}

// What names the controls for a screen reader: each group's window text is
// its caption, also asked from another process; the letter box's label is
// the static window just before the box.
TEST_F(OptionsDialogTest, GroupsAndTheLetterBoxAreNamedByTheirWindows) {
    ShowOptions();
    struct Group {
        HWND Window;
        const wchar_t* Caption;
    };
    for (const Group& group : {Group{frmSettings->rgMainKey.Handle(), L" Control Key "},
                               Group{frmSettings->gbHotKey.Handle(), L" Enabling Hot Key "}}) {
        // The caption is a wide string, which cannot go into a narrow trace as it is, so it is
        // printed to a narrow one first.
        SCOPED_TRACE(::testing::PrintToString(std::wstring(group.Caption)));
        EXPECT_EQ(TextAnswered(group.Window), group.Caption);
        // The helper looks for a visible child of the options dialog answering that text.
        EXPECT_EQ(testing::RunHelper(std::wstring(L"child TfrmSettings \"") + group.Caption + L"\""), 0u);
    }

    // A plain edit box has no caption of its own, so screen readers take the static text just
    // before it among its siblings. The previous window in that order must therefore be the label;
    // inserting another control between the two would change the box's spoken name.
    const HWND label = GetWindow(frmSettings->editHotKey.Handle(), GW_HWNDPREV);
    ASSERT_EQ(label, frmSettings->lblHotKey.Handle());
    wchar_t className[16] = {};
    GetClassNameW(label, className, 16);
    EXPECT_STREQ(className, L"Static");
    EXPECT_EQ(TextAnswered(label), L"Win");
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(label, GWL_STYLE));
    // The low bits of a static control's style hold one type number, not separate flags, so they
    // are masked out and compared as a whole.
    EXPECT_EQ(style & SS_TYPEMASK, static_cast<DWORD>(SS_RIGHT)) << "right-justified";
    // Without the prefix handling an "&" in the text would show as written instead of underlining
    // the next character.
    EXPECT_TRUE(style & SS_NOPREFIX);
    EXPECT_TRUE(style & WS_VISIBLE);
    // The label only names the box and must not become a stop for Tab.
    EXPECT_FALSE(style & WS_TABSTOP);
    EXPECT_EQ(GetParent(label), frmSettings->gbHotKey.Handle());
}

TEST_F(OptionsDialogTest, HintCaptionNamesTheStoredControlKeyFromTheStart) {
    WriteSettings("[Options]\r\nMainKey=92\r\nStarts=1\r\n");
    Start();
    // The dialog has not been shown in this run, so the caption can only come from the start
    // itself reading the stored key.
    EXPECT_EQ(frmMain->actShowKbd.Caption, L"Keyboard Hint  \u201CRight Win+F1\u201D");
    EXPECT_EQ(frmSettings->lblHotKey.Text(), L"Win") << "whatever the control key";
}

using AboutDialogTest = testing::ProgramTest;

TEST_F(AboutDialogTest, CreditsArePlacedButNeverShown) {
    Start();
    // Each pair is a lead text and the link that follows it on the same line.
    for (auto [lead, link] : {std::pair<tk::Label*, tk::Label*>{&frmAbout->lblCreditA, &frmAbout->lblCreditALink},
                              {&frmAbout->lblCreditB, &frmAbout->lblCreditBLink}}) {
        EXPECT_FALSE(lead->Visible());
        EXPECT_FALSE(link->Visible());
        // The place is checked although both are hidden: the link begins 3 pixels after the lead's
        // right edge. With a lead at 10 that is 50 wide, the link belongs at 63.
        EXPECT_EQ(link->Left(), lead->Left() + lead->Width() + 3);
    }
    // The top band, the name in large blue type, and the bottom band.
    EXPECT_EQ(frmAbout->pnlAboutTop.Color, RGB(255, 255, 255));
    // A negative height follows the Windows font convention: it gives the height of the characters
    // rather than that of the whole line cell.
    EXPECT_EQ(frmAbout->lblProgramName.GetFont().Height, -19);
    EXPECT_EQ(frmAbout->lblProgramName.GetFont().Color, RGB(0, 128, 255));
    EXPECT_EQ(frmAbout->imgLogo.Width(), 98);
    EXPECT_EQ(frmAbout->imgLogo.Height(), 48);
}

TEST_F(AboutDialogTest, OkEndsTheModalShowingAndTheNextShowingHasTheSameTexts) {
    Start();
    const std::wstring copyright = frmAbout->lblCopyright.Caption();
    // Shown twice, because closing a modal dialog must leave it fit to be shown again.
    for (int showing = 0; showing < 2; ++showing) {
        // Posted before the dialog opens: Execute() returns only when the modal showing has ended,
        // so a click placed after it would never be reached. The waiting message is picked up by
        // the dialog's own loop. A sent click would be handled here, before the showing begins.
        PostMessageW(frmAbout->btnOK.Handle(), BM_CLICK, 0, 0);
        frmMain->actAbout.Execute();
        EXPECT_FALSE(frmAbout->Visible());
        EXPECT_EQ(frmAbout->lblCopyright.Caption(), copyright);
    }
}

// The dialogs from the keyboard, through the program's own message handling.
class KeyboardTest : public testing::ProgramTest {
protected:
    using Stop = tk::Form::TabStop;

    // What has the focus: a window, or the windowless control its window holds it for.
    static Stop Focus() {
        // A windowless control cannot hold the system's focus, so its container's window holds it
        // instead. If the focused window is such a container and names a focused control, the stop
        // is that control; otherwise it is the window itself. Exactly one of the two fields is
        // set.
        HWND focus = GetFocus();
        if (const auto* holder = dynamic_cast<const tk::Container*>(tk::Window::FromHandle(focus));
            holder && holder->FocusedControl())
            return {nullptr, holder->FocusedControl()};
        return {focus, nullptr};
    }
    // A stop's place on the screen.
    static RECT ScreenRect(const Stop& stop) {
        RECT rect = {};
        if (stop.Window) {
            GetWindowRect(stop.Window, &rect);
            return rect;
        }
        // A windowless control knows only its place within its parent's window. The rectangle is
        // turned into screen coordinates as two points, its top-left and bottom-right corners, so
        // it can be compared with those of real windows.
        rect = stop.Control->BoundsRect();
        MapWindowPoints(stop.Control->Parent().ContainerHandle(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    // The stops visited by pressing the key until the focus comes back.
    static std::vector<Stop> Round(bool shift) {
        // The stop that has the focus at the beginning is the first entry, so the result depends
        // on where the focus is when this is called.
        std::vector<Stop> visited = {Focus()};
        // The limit ends the round when the focus never comes back to the first stop. The list is
        // then longer than expected and the comparison fails, instead of the test hanging.
        for (int presses = 0; presses < 10; ++presses) {
            Press(VK_TAB, shift);
            // Checked before adding, so the first stop is not listed a second time at the end.
            if (Focus() == visited.front()) break;
            visited.push_back(Focus());
        }
        return visited;
    }
};

}  // namespace
}  // namespace marksmith

namespace tk {

// GoogleTest finds this by the namespace of the printed type. It has to stand in tk beside Form
// and not in the tests' own namespace, or failures would show the raw bytes of a stop.
void PrintTo(const Form::TabStop& stop, std::ostream* out) {
    if (stop.Control) {
        *out << "windowless control at " << stop.Control->Left() << "," << stop.Control->Top();
        return;
    }
    wchar_t text[64] = {};
    GetWindowTextW(stop.Window, text, 64);
    *out << "window " << ::testing::PrintToString(std::wstring(text));
}

}  // namespace tk

namespace marksmith {
namespace {

// Goes through PrintTo above, so a stop is named the same way here as in GoogleTest's own
// messages.
std::string NameOf(const tk::Form::TabStop& stop) { return ::testing::PrintToString(stop); }

// Tab and Shift+Tab go round the controls that take the focus in the order
// a reader reads the dialog (top to bottom, left to right), the About
// dialog's windowless site link among them; the dialog manager's own order
// of the windows agrees.
TEST_F(KeyboardTest, TabGoesRoundEachDialogInTheOrderItIsRead) {
    Start();
    struct Dialog {
        const char* Name;
        tk::Form* Form;
        std::vector<Stop> Order;  // from the control that has the focus when the dialog opens
    };
    const Dialog dialogs[] = {
        {"options", frmSettings,
         {{frmSettings->rgMainKey.ItemHandle(0), nullptr},
          {frmSettings->editHotKey.Handle(), nullptr},
          {frmSettings->chkKeepLayoutAltGr.Handle(), nullptr},
          {frmSettings->btnEditLayout.Handle(), nullptr},
          {frmSettings->btnOK.Handle(), nullptr}}},
        {"About", frmAbout, {{frmAbout->btnOK.Handle(), nullptr}, {nullptr, &frmAbout->lblProgramSite}}},
    };
    for (const Dialog& dialog : dialogs) {
        SCOPED_TRACE(dialog.Name);
        ShowActive(*dialog.Form);
        const std::vector<Stop> forward = Round(false);
        // The first entry is the control focused on opening, so this checks the initial focus as
        // well as the order.
        EXPECT_EQ(forward, dialog.Order);
        std::vector<Stop> backward = Round(true);
        // Going backwards also begins at the first stop: for A B C D E the visits are A E D C B.
        // Rotated by one they are E D C B A, and reversed A B C D E, which can be compared with
        // the same expected order.
        std::rotate(backward.begin(), backward.begin() + 1, backward.end());
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, dialog.Order) << "Shift+Tab";

        // Read from the top-left stop on, each one lies below the one before,
        // or on its line to the right.
        std::vector<Stop> reading = forward;
        // A dialog may open with the focus in the middle of its reading order. The round is turned
        // to begin at the top-left stop; the sequence itself stays as Tab visited it.
        std::rotate(reading.begin(),
                    std::min_element(reading.begin(), reading.end(),
                                     [](const Stop& a, const Stop& b) {
                                         const RECT ra = ScreenRect(a), rb = ScreenRect(b);
                                         // Pairs compare by the top edge first and use the left
                                         // edge only when the tops are equal.
                                         return std::pair(ra.top, ra.left) < std::pair(rb.top, rb.left);
                                     }),
                    reading.end());
        for (size_t index = 1; index < reading.size(); ++index) {
            const RECT before = ScreenRect(reading[index - 1]), now = ScreenRect(reading[index]);
            // Either the stop starts at or below the bottom edge of the one before, or it overlaps
            // that line and lies wholly to the right. Stops of different heights on one line pass
            // this way.
            EXPECT_TRUE(now.top >= before.bottom || (now.top < before.bottom && now.left >= before.right))
                << NameOf(reading[index]) << " after " << NameOf(reading[index - 1]);
        }

        std::vector<HWND> windows, dialogManager;
        // The dialog manager knows windows only, so windowless stops such as the site link are
        // left out before the two orders are compared.
        for (const Stop& stop : reading)
            if (stop.Window) windows.push_back(stop.Window);
        // Starting from null gives the first stop of the dialog. The function goes round without
        // end, so the loop stops at the first window already seen, and at ten entries at the
        // latest.
        for (HWND window = GetNextDlgTabItem(dialog.Form->Handle(), nullptr, FALSE);
             window && dialogManager.size() < 10 &&
             std::find(dialogManager.begin(), dialogManager.end(), window) == dialogManager.end();
             window = GetNextDlgTabItem(dialog.Form->Handle(), window, FALSE))
            dialogManager.push_back(window);
        EXPECT_EQ(dialogManager, windows) << "GetNextDlgTabItem";
        // Hidden before the next dialog is shown, so the two do not compete for the activation.
        dialog.Form->Hide();
    }
}

// How many pixels of the top row of a windowless control differ from its
// parent's colour: the dots of a focus rectangle.
int DotsAbove(const tk::GraphicControl& control) {
    // Carries out a pending repaint first, since the pixels are read from the screen and would
    // otherwise show the state before the last focus change.
    UpdateWindow(control.Parent().ContainerHandle());
    HDC dc = GetDC(control.Parent().ContainerHandle());
    int dots = 0;
    // Walks the control's top row in the parent's coordinates; the right edge is exclusive. The
    // text must leave this row free, which the tests confirm by expecting 0 without the focus.
    for (int x = control.Left(); x < control.BoundsRect().right; ++x)
        if (GetPixel(dc, x, control.Top()) != control.Parent().Color) ++dots;
    ReleaseDC(control.Parent().ContainerHandle(), dc);
    return dots;
}

TEST_F(KeyboardTest, TheSiteLinkShowsTheFocusAndEnterOrSpaceOpensIt) {
    Start();
    TRealLabel& link = frmAbout->lblProgramSite;
    ShowActive(*frmAbout);
    EXPECT_FALSE(link.Focused());
    EXPECT_EQ(DotsAbove(link), 0) << "no focus, no rectangle";
    Press(VK_TAB);
    ASSERT_TRUE(link.Focused());
    EXPECT_EQ(GetFocus(), frmAbout->Handle()) << "the dialog holds the focus for its link";
    // A focus rectangle is dotted, with about every second pixel set. For a width of 90 that is
    // some 45 dots against a limit of 30, which leaves room for how the dots fall.
    EXPECT_GT(DotsAbove(link), link.Width() / 3) << "the focus rectangle";

    for (WORD key : {VK_RETURN, VK_SPACE}) {
        SCOPED_TRACE(key);
        g_shellCalls.clear();
        Press(key);
        Press(key, false, true);  // held down: the key repeats
        // One call for two messages: the first press opens the page, and the repeat of a held key
        // must not open it again.
        ASSERT_EQ(g_shellCalls.size(), 1u);
        EXPECT_EQ(g_shellCalls[0].File, L"https://marksmith.example.org");
        EXPECT_TRUE(frmAbout->Visible());
    }
    // Cleared here, so the last check of the test covers the arrow, Tab and the final Enter
    // together.
    g_shellCalls.clear();
    Press(VK_DOWN);  // the arrows leave the focus where it is
    EXPECT_TRUE(link.Focused());
    EXPECT_EQ(GetFocus(), frmAbout->Handle());

    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), frmAbout->btnOK.Handle());
    EXPECT_EQ(DotsAbove(link), 0) << "the rectangle leaves with the focus";
    // Enter clicks the button that has the focus, though none is the default.
    Press(VK_RETURN);
    EXPECT_FALSE(frmAbout->Visible());
    // Enter on the button closed the dialog and did not also open the link that had the focus
    // before.
    EXPECT_TRUE(g_shellCalls.empty());
}

// A form with one link, the pointer moved over it and away by messages.
class LinkLabelTest : public ::testing::Test {
protected:
    // The smallest form that can hold a link. It is a real window, because the link has none of
    // its own and gets its mouse events through the form.
    class LinkForm : public tk::Form {
    public:
        LinkForm() : Form(L"TkLinkForm", WS_POPUP, 0, 200, 60), link(*this) {
            // Only the place is fixed. The size is left at zero, yet the tests point at 12,12 and
            // expect to hit the link, so its extent has to come from its text.
            link.SetBounds(10, 10, 0, 0);
            link.SetCaption(L"link");
            tk::Font navy;
            navy.Color = RGB(0, 0, 128);
            navy.Underline = true;
            link.SetFont(navy);
            // A copy that differs in colour alone, so a test can tell by the colour which of the
            // two fonts is in use.
            tk::Font blue = navy;
            blue.Color = RGB(0, 0, 255);
            link.SetFontHotTrack(blue);
        }
        TRealLabel link;
    };

    void SetUp() override {
        // From here on a click is recorded and opens no browser or mail program. The previous
        // function is kept for TearDown.
        previousShell_ = tk::ReplaceShellFunction([](const tk::ShellCall& call) { g_shellCalls.push_back(call); });
        // The list is shared by the tests of this program, so whatever an earlier one left has to
        // go.
        g_shellCalls.clear();
        form_.link.OnClick = [this] { ++clicks_; };
        form_.link.OnMouseEnter = [this] { ++enters_; };
        form_.link.OnMouseLeave = [this] { ++leaves_; };
    }
    // The replacement is global, so it is undone after each test.
    void TearDown() override { tk::ReplaceShellFunction(previousShell_); }

    void Send(UINT message, int x, int y, WPARAM keys = 0) {
        // Sent to the form with coordinates in its client area; the form has to find the link
        // under the point.
        SendMessageW(form_.Handle(), message, keys, MAKELPARAM(x, y));
    }
    void ClickLink() {
        // Press and release both lie inside the link, 2 pixels from its top-left corner, and
        // together make one click.
        Send(WM_LBUTTONDOWN, 12, 12, MK_LBUTTON);
        Send(WM_LBUTTONUP, 12, 12);
    }

    // GoogleTest builds a new fixture for each test, so the form and the counters start fresh
    // every time.
    LinkForm form_;
    int clicks_ = 0, enters_ = 0, leaves_ = 0;
    tk::ShellFunction previousShell_ = nullptr;
};

TEST_F(LinkLabelTest, ClickOpensTheTargetThenRaisesOnClick) {
    struct Case {
        const char* Url;
        const char* Subject;
        const wchar_t* Opened;  // null: nothing
    };
    const Case cases[] = {
        {"", "", nullptr},
        {"http://marksmith.example.org", "", L"http://marksmith.example.org"},
        {"mailto:someone@example.org", "", L"mailto:someone@example.org"},
        {"mailto:someone@example.org", "Hello there", L"mailto:someone@example.org?Subject=Hello there"},
        {"http://marksmith.example.org", "ignored", L"http://marksmith.example.org"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Url + std::string(" / ") + c.Subject);
        g_shellCalls.clear();
        // One form serves all the cases, so the count starts again with each.
        clicks_ = 0;
        form_.link.URL = c.Url;
        form_.link.Subject = c.Subject;
        ClickLink();
        // The click is reported once in every case, also when there is no address to open.
        EXPECT_EQ(clicks_, 1);
        if (!c.Opened) {
            EXPECT_TRUE(g_shellCalls.empty());
            continue;
        }
        ASSERT_EQ(g_shellCalls.size(), 1u);
        // The subject is added to a mailto address only, and as written, with its space. For a web
        // address it is ignored.
        EXPECT_EQ(g_shellCalls[0], (tk::ShellCall{nullptr, L"Open", c.Opened, L"", L"", SW_SHOWNORMAL}));
    }
}

TEST_F(LinkLabelTest, HotTrackShowsTheSecondFontWhileThePointerIsOver) {
    for (bool hotTrack : {true, false}) {
        SCOPED_TRACE(hotTrack);
        form_.link.HotTrack = hotTrack;
        // The form is shared by both rounds, so the counts of the first must not carry over.
        enters_ = leaves_ = 0;
        Send(WM_MOUSEMOVE, 12, 12);
        EXPECT_EQ(form_.link.GetFont().Color, hotTrack ? RGB(0, 0, 255) : RGB(0, 0, 128));
        EXPECT_EQ(form_.link.FontHotTrack().Color, RGB(0, 0, 255)) << "the hot font itself is kept";
        // A change while the pointer is over the link is undone when it leaves.
        tk::Font changed = form_.link.GetFont();
        // Bold marks the change, so it can be followed separately from the colour.
        changed.Bold = true;
        form_.link.SetFont(changed);
        // Still inside the form but away from the link, which is how the link learns that the
        // pointer has left.
        Send(WM_MOUSEMOVE, 150, 50);
        EXPECT_EQ(form_.link.GetFont().Color, RGB(0, 0, 128));
        // With hot tracking on, leaving brings back the font from before, so the bold is lost.
        // With it off no font was swapped and nothing is brought back, so the bold stays.
        EXPECT_EQ(form_.link.GetFont().Bold, !hotTrack);
        // Entering and leaving are reported in both rounds: HotTrack governs the font, not the
        // events.
        EXPECT_EQ(enters_, 1);
        EXPECT_EQ(leaves_, 1);
        tk::Font plain = form_.link.GetFont();
        // Takes the bold off again, so a further round on the same form would begin with the plain
        // font.
        plain.Bold = false;
        form_.link.SetFont(plain);
    }
}

}  // namespace
}  // namespace marksmith
