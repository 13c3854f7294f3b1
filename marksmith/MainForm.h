// The hidden main form: the tray icon and its menu, the activation state and
// its hot key, the start-up and exit sequences; it binds the hook library,
// publishes its window as the receptor of key reports and turns each report
// into a typed character.
#pragma once

#include "HookWatcher.h"
#include "LayoutFile.h"
#include "LayoutWatch.h"
#include "common/ForegroundWatch.h"
#include "core/HintWindow.h"
#include "core/LayoutAltGr.h"
#include "toolkit/Action.h"
#include "toolkit/Form.h"
#include "toolkit/Handle.h"
#include "toolkit/ImageList.h"
#include "toolkit/Menu.h"
#include "toolkit/TrayIcon.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace marksmith {

inline constexpr UINT WM_HOOKKEY = 0x1400;
inline constexpr char kReceptorName[] = "MarksmithReceptor";

// The number registered for "CM_ONEINST", by which a second start speaks to us.
extern UINT OneInstMsg;
// The global atom "Marksmith Hotkey"; its low byte is the enabling hot key's id.
extern ATOM HotKeyAtom;

// The enabling hot key as registered: its letter, and whether Ctrl had to
// join Win because Windows (or another program) holds Win plus the letter.
struct HotKeyCombination {
    std::uint16_t Letter = 0;  // 0: none registered
    bool Ctrl = false;
    bool operator==(const HotKeyCombination&) const = default;
};

// RegisterHotKey, replaced by tests to see the modifiers (Wine ignores MOD_NOREPEAT).
using RegisterHotKeyFunction = BOOL(WINAPI*)(HWND window, int id, UINT modifiers, UINT vk);
extern RegisterHotKeyFunction RegisterHotKeyCall;

// Where the user types, the keyboard layout in use and what a layout gives
// with AltGr (common/KeyboardLayout): replaced by tests, since Wine here
// knows the US English layout only.
struct KeyboardLayoutFunctions {
    HKL (*InUse)();
    LayoutAltGr (*Probe)(HKL layout);
};
extern KeyboardLayoutFunctions KeyboardLayoutCalls;

class TfrmPalette;

class TfrmMain : public tk::Form {
public:
    // Creates the hidden window and shows the tray icon (grey until the
    // start-up sequence, TntFormCreate, has switched typing on).
    TfrmMain();
    // Runs the exit sequence unless the end of the session already did.
    ~TfrmMain() override;

    void TntFormCreate();
    void TntFormDestroy();

    void LoadHookDll(const std::wstring& fileName);
    void UnloadHookDll();
    void CreateReceptor();
    void FreeReceptor();
    void WMHookKey(WPARAM wParam, LPARAM lParam);
    LRESULT WMHotKey(WPARAM wParam, LPARAM lParam);

    void SetActivated(bool on);
    void ShowBalloon(tk::BalloonIcon icon, const std::wstring& text);
    void RunKeyboardHint(bool show);
    void RegisterEnableHotKey();
    void UnregisterEnableHotKey();
    // Makes the hook library take up the control key just saved, if it is bound.
    void CallGetMainKey();
    // After a resume or an unlock, while typing is on: Windows may have
    // dropped the library's hook without a word, so it installs a new one
    // (without waiting, where the library can) and the watch of the hook
    // counts its renewals anew.
    void RenewHook();
    // The window in front changed: input into a window of higher rights may
    // reach the hook or raw input alone, so the renewals in a row that
    // brought no hook call back are counted anew.
    void HookWatchForegroundChanged();

    // Starts the layout file's own thread, which reads layout.txt at once
    // and again whenever a change in its folder names it; the exit sequence
    // ends it.
    void WatchLayoutFile();
    // What that thread read, taken by whatever message loop of this thread
    // runs (a dialog's, a menu's, a message box's too): a new layout goes to
    // the hook library and the hint program, a mistake to a balloon, held
    // while a start-up balloon is up.
    void TakeLayoutReading(std::unique_ptr<LayoutReading> reading);
    const LayoutFileWatcher& LayoutWatcher() const { return layoutWatcher_; }
    // How long a start-up balloon stands before a layout file's balloon may
    // take its place, and the timer that counts it.
    inline static UINT StartBalloonTime = 10000;
    static constexpr UINT_PTR kStartBalloonTimer = 2;
    // Hands the layout in force to the hook library (if it takes one) and
    // publishes it for the hint program, which is told to look.
    void ApplyLayout();
    // Publishes the layout in force and the keys left to the keyboard
    // layout's own AltGr characters, and tells the hint program to look.
    void PublishLayout();
    // Looks at the keyboard layout in use where the user types (worked out
    // once per layout) and, when the keys it keeps for itself have changed,
    // publishes them for the hint program. Windows tells no one when another
    // program's thread switches layout: called at each key report, at start,
    // and on a change of foreground or focus; nothing is polled.
    void CheckKeyboardLayoutInUse();
    // The keyboard layout in use is now `layout`: the picture follows.
    void TakeKeyboardLayoutInUse(HKL layout);
    // The keep-AltGr setting or the control key changed: the hook library
    // and the picture take it up.
    void ApplyKeepLayoutAltGr();

    // Called on this thread at every change of the foreground window or of
    // the focus in any program (from the start-up sequence to the exit
    // sequence): whether a program of higher rights is in front.
    void ForegroundChanged();
    // The tray icon's picture and tip for the state: typing on or off, a
    // program of higher rights in front, the hook lost.
    void UpdateTrayIcon();
    bool HigherRightsInFront() const { return higherRightsInFront_; }

    void TrayIconDblClick();
    void actActivateExecute();
    void actShowKbdExecute();
    void actSettingsExecute();
    void actHomePageExecute();
    void actFindUpdatesExecute();
    void actHelpExecute();
    void actAboutExecute();
    void actExitExecute();
    // Opens the character palette for the program the user worked in last
    // (gives it the foreground when it is open).
    void actFindCharacterExecute();

    // The palette's process, from its start until it says it is done; 0: none.
    DWORD PaletteProcess() const { return paletteProcess_; }
    // The palette's window, once it said it opened; null: none yet.
    HWND PaletteWindow() const { return paletteWindow_; }
    // The keys left to the keyboard layout's own AltGr characters, as last published.
    const LayoutTable& KeysLeftToLayout() const { return leftToLayout_; }
    // The last window in front that was neither ours nor the taskbar's.
    HWND ProgramUsedLast() const { return reinterpret_cast<HWND>(programInUse_.Target()); }

    // The action list, in its order, the palette's command last.
    tk::Action actExit, actAbout, actSettings, actActivate, actHomePage, actShowKbd, actHelp, actFindUpdates;
    tk::Action actFindCharacter;
    tk::PopupMenu PopupMenuTray;
    tk::ImageList ImageListIcons{16, 16};  // made anew at the small-icon size
    tk::TrayIcon TrayIcon;
    HotKeyCombination EnableHotKey;
    // Notices a hook Windows has removed and has it renewed, while typing is on.
    HookWatcher Watcher;

    bool LibraryBound() const { return HookOn && HookOff && TurnOff && GetMainKey; }

protected:
    // Control key + F2, reported on its press: opens the character palette
    // for the program in front, or closes the open one.
    virtual void OnPaletteKey();

    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    using Entry = void(WINAPI*)();
    using SetLayoutKeysEntry = void(WINAPI*)(const char* plainKeys, const char* shiftKeys);
    using SetLayoutAltGrEntry = void(WINAPI*)(BOOL keep, const char* namedPlain, const char* namedShift);
    using SetSettingsFolderEntry = void(WINAPI*)(const wchar_t* folder);
    using SetMainKeyEntry = void(WINAPI*)(UINT vk);
    using HookEventTimeEntry = ULONGLONG(WINAPI*)();
    using OfferLayoutAltGrEntry = void(WINAPI*)(HKL layout, const unsigned long long* byScanCode);
    using KeyboardLayoutSeenEntry = HKL(WINAPI*)();
    using SetPaletteProcessEntry = void(WINAPI*)(DWORD process);

    void RunExitSequence();
    // The keys the keyboard layout in use keeps for itself, as the picture shows them.
    LayoutTable LeftToLayoutNow();
    // Hands a layout probed here to the library, whose hook then need not.
    void OfferToLibrary(HKL layout, const LayoutAltGr& altGr) const;
    void RegisterSessionNotifications();
    // The palette for the program whose window this is (none: no program
    // known), started as a process of its own.
    void OpenPalette(HWND window);
    // The program used last, as the foreground watch knows it, else the
    // highest program window in the Z order.
    HWND ProgramUsedLastOrTop() const;
    // Whether a palette started is still there: its window alive, or not yet
    // made within the time a start may take.
    bool PaletteRunning() const;
    // News of the palette (WM_COPYDATA), taken only from its process.
    bool PaletteNewsArrived(HWND from, const COPYDATASTRUCT& news);
    // A window came in front: the program the palette would type into.
    void FollowProgramInUse(HWND window);

    tk::UniqueHandle ReceptorHandle;
    tk::UniqueModule HookDllHandle;
    tk::UniqueView ReceptorView;
    Entry HookOn = nullptr;
    Entry TurnOff = nullptr;
    Entry HookOff = nullptr;
    Entry GetMainKey = nullptr;
    // Optional: a library without it is still bound.
    Entry RenewHookEntry = nullptr;
    SetLayoutKeysEntry SetLayoutKeys = nullptr;
    SetLayoutAltGrEntry SetLayoutAltGr = nullptr;
    // Optional: the settings folder decided at start and the control key in
    // force, so that the library reads the same file and follows the key
    // also where the file cannot be written.
    SetSettingsFolderEntry SetSettingsFolder = nullptr;
    SetMainKeyEntry SetMainKey = nullptr;
    // Optional too: without both the hook is not watched.
    HookEventTimeEntry HookEventTime = nullptr;
    Entry RenewHookAsync = nullptr;
    // Optional: without it the hook probes each layout itself.
    OfferLayoutAltGrEntry OfferLayoutAltGr = nullptr;
    // Optional: without it each report asks the system for the layout in use.
    KeyboardLayoutSeenEntry KeyboardLayoutSeen = nullptr;
    // Optional: the keys typed right behind control key + F2 held until the
    // palette has the keyboard, then typed into it; and the palette's
    // process, in whose window the hook leaves keys alone.
    Entry HoldKeys = nullptr;
    Entry ReleaseKeys = nullptr;
    SetPaletteProcessEntry SetPaletteProcess = nullptr;
    LayoutFileWatcher layoutWatcher_;
    bool startBalloonUp_ = false;
    std::wstring heldLayoutBalloon_;
    // The layout in force as the hint program reads it, kLayoutSectionName.
    tk::UniqueHandle layoutSection_;
    tk::UniqueView layoutView_;
    UINT layoutChangedMessage_ = 0;
    // The keyboard layout in use as last looked at, what each layout met
    // gives with AltGr, and the keys left to it as last published.
    HKL layoutInUse_ = nullptr;
    bool layoutInUseKnown_ = false;
    HKL layoutSeen_ = nullptr;  // as the hook last said
    std::vector<std::pair<HKL, LayoutAltGr>> layoutAltGrs_;
    LayoutTable leftToLayout_;
    bool exitSequenceRun_ = false;
    // Whether the session's notifications come to us (wtsapi32's registration).
    bool sessionRegistered_ = false;
    std::optional<ForegroundWatch> foregroundWatch_;
    // The window in front when last asked, its process, and whether its
    // rights are higher than ours.
    HWND rightsWindow_ = nullptr;
    DWORD rightsProcess_ = 0;
    bool higherRightsInFront_ = false;
    // The palette's process and window (see PaletteProcess), when it
    // started, and whether the keys asked it to close before it said it opened.
    DWORD paletteProcess_ = 0;
    HWND paletteWindow_ = nullptr;
    ULONGLONG paletteStarted_ = 0;
    bool paletteCloseAsked_ = false;
    // The last window in front that was neither ours nor the taskbar's: the
    // program the palette types into when opened from the tray menu.
    ForegroundHandBack programInUse_{0};
    // Its focus window when it was last in front.
    HWND programFocus_ = nullptr;
};

extern TfrmMain* frmMain;
// The main form's window class, by which the palette's process knows the
// window its news may go to.
inline constexpr wchar_t kMainWindowClass[] = L"TfrmMain";

}  // namespace marksmith
