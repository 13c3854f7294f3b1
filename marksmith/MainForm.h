// The hidden main form: the tray icon and its menu, the activation state and
// its hot key, the start-up and exit sequences; it binds the hook library,
// publishes its window as the receptor of key reports and turns each report
// into a typed character.
#pragma once

#include "HookWatcher.h"
#include "LayoutFile.h"
#include "toolkit/Action.h"
#include "toolkit/Form.h"
#include "toolkit/Handle.h"
#include "toolkit/ImageList.h"
#include "toolkit/Menu.h"
#include "toolkit/TrayIcon.h"

#include <cstdint>
#include <string>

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
    // The tray icon's picture and tip for the state in force: typing on or
    // off, or on but the hook lost.
    void UpdateTrayIcon();

    // Looks at layout.txt (every second, from a timer, which every message
    // loop of this thread serves, a dialog's, a menu's and a message box's
    // too); a new layout goes to the hook library and the hint program, a
    // mistake to a balloon.
    void LookAtLayoutFile();
    // Hands the layout in force to the hook library (if it takes one) and
    // publishes it for the hint program, which is told to look.
    void ApplyLayout();

    void TrayIconDblClick();
    void actActivateExecute();
    void actShowKbdExecute();
    void actSettingsExecute();
    void actHomePageExecute();
    void actFindUpdatesExecute();
    void actHelpExecute();
    void actAboutExecute();
    void actExitExecute();

    // The action list, in its order.
    tk::Action actExit, actAbout, actSettings, actActivate, actHomePage, actShowKbd, actHelp, actFindUpdates;
    tk::PopupMenu PopupMenuTray;
    tk::ImageList ImageListIcons{16, 16};  // made anew at the small-icon size
    tk::TrayIcon TrayIcon;
    HotKeyCombination EnableHotKey;
    // Notices a hook Windows has removed and has it renewed, while typing is on.
    HookWatcher Watcher;

    bool LibraryBound() const { return HookOn && HookOff && TurnOff && GetMainKey; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    using Entry = void(WINAPI*)();
    using SetLayoutKeysEntry = void(WINAPI*)(const char* plainKeys, const char* shiftKeys);
    using HookEventTimeEntry = ULONGLONG(WINAPI*)();

    void RunExitSequence();
    void RegisterSessionNotifications();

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
    // Optional too: without both the hook is not watched.
    HookEventTimeEntry HookEventTime = nullptr;
    Entry RenewHookAsync = nullptr;
    LayoutFileWatcher layoutWatcher_;
    // The layout in force as the hint program reads it, kLayoutSectionName.
    tk::UniqueHandle layoutSection_;
    tk::UniqueView layoutView_;
    UINT layoutChangedMessage_ = 0;
    bool exitSequenceRun_ = false;
    // wtsapi32, held while the session's notifications come to us.
    tk::UniqueModule sessionLibrary_;
};

extern TfrmMain* frmMain;

}  // namespace marksmith
