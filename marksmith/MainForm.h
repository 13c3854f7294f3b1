// The hidden main form: the tray icon and its menu, the activation state and
// its hot key, the start-up and exit sequences; it binds the hook library,
// publishes its window as the receptor of key reports and turns each report
// into a typed character.
#pragma once

#include "toolkit/Action.h"
#include "toolkit/Form.h"
#include "toolkit/Handle.h"
#include "toolkit/ImageList.h"
#include "toolkit/Menu.h"
#include "toolkit/TrayIcon.h"

#include <string>

namespace marksmith {

inline constexpr UINT WM_HOOKKEY = 0x1400;
inline constexpr char kReceptorName[] = "MarksmithReceptor";

// The number registered for "CM_ONEINST", by which a second start speaks to us.
extern UINT OneInstMsg;
// The global atom "Marksmith Hotkey"; its low byte is the enabling hot key's id.
extern ATOM HotKeyAtom;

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
    // dropped the library's hook without a word, so it installs a new one.
    void RenewHook();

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
    tk::ImageList ImageListIcons{16, 16};
    tk::TrayIcon TrayIcon;

    bool LibraryBound() const { return HookOn && HookOff && TurnOff && GetMainKey; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    using Entry = void(WINAPI*)();

    void RunExitSequence();

    tk::UniqueHandle ReceptorHandle;
    tk::UniqueModule HookDllHandle;
    tk::UniqueView ReceptorView;
    Entry HookOn = nullptr;
    Entry TurnOff = nullptr;
    Entry HookOff = nullptr;
    Entry GetMainKey = nullptr;
    // Optional: a library without it is still bound.
    Entry RenewHookEntry = nullptr;
    bool exitSequenceRun_ = false;
    bool sessionNotifications_ = false;
};

extern TfrmMain* frmMain;

}  // namespace marksmith
