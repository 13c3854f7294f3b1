#include "MainForm.h"

#include "AboutForm.h"
#include "CharMap.h"
#include "Settings.h"
#include "SettingsForm.h"
#include "TrayPictures.h"
#include "common/SettingsFile.h"
#include "core/KeyNames.h"
#include "core/KeySnare.h"
#include "core/Texts.h"
#include "toolkit/Application.h"
#include "toolkit/Dpi.h"
#include "toolkit/Library.h"
#include "toolkit/Shell.h"
#include "toolkit/Strings.h"
#include "toolkit/View.h"

#include <wtsapi32.h>

#include <stdexcept>

namespace marksmith {

UINT OneInstMsg = 0;
ATOM HotKeyAtom = 0;
RegisterHotKeyFunction RegisterHotKeyCall = RegisterHotKey;
TfrmMain* frmMain = nullptr;

namespace {

constexpr WPARAM kCloseRequest = 666;
constexpr UINT_PTR kLayoutTimer = 1;
constexpr int kPictureOn = 0, kPictureOff = 1;

// A start-up error in the interface's language, as UTF-8 for the error box.
std::runtime_error StartError(const wchar_t* texts::Table::*text) {
    return std::runtime_error(tk::Narrow(texts::TextsFor(InterfaceLanguage).*text));
}

}  // namespace

TfrmMain::TfrmMain() {
    actExit.OnExecute = [this] { actExitExecute(); };
    actAbout.OnExecute = [this] { actAboutExecute(); };
    actSettings.OnExecute = [this] { actSettingsExecute(); };
    actActivate.OnExecute = [this] { actActivateExecute(); };
    actHomePage.OnExecute = [this] { actHomePageExecute(); };
    actShowKbd.OnExecute = [this] { actShowKbdExecute(); };
    actHelp.OnExecute = [this] { actHelpExecute(); };
    actFindUpdates.OnExecute = [this] { actFindUpdatesExecute(); };
    PopupMenuTray.Items = {
        {L"pmPause", &actActivate}, {L"pmShowKbd", &actShowKbd}, {L"N1", nullptr},
        {L"pmSettings", &actSettings}, {L"N2", nullptr}, {L"pmHomePage", &actHomePage},
        {L"pmFindUpdates", &actFindUpdates}, {L"N4", nullptr}, {L"actHelp1", &actHelp},
        {L"pmAbout", &actAbout}, {L"N3", nullptr}, {L"pmExit", &actExit},
    };
    // A hidden top-level window, not a message-only one: it must receive broadcasts.
    CreateHandle(L"TfrmMain", L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 0, 0);

    // At the size the shell asks for: a picture scaled by the shell is blurred.
    ImageListIcons = MakeTrayImageList(tk::SystemMetric(SM_CXSMICON, tk::SystemDpi()));
    TrayIcon.Images = &ImageListIcons;
    TrayIcon.OnDpiChanged = [this](UINT dpi) {
        ImageListIcons = MakeTrayImageList(tk::SystemMetric(SM_CXSMICON, dpi));
        TrayIcon.SetImageIndex(TrayIcon.ImageIndex());
    };
    TrayIcon.Menu = &PopupMenuTray;
    TrayIcon.OnDblClick = [this] { TrayIconDblClick(); };
    // taskkill without /f closes every window of ours, the icon's own first:
    // the program ends in good order instead, icon removed and settings saved.
    TrayIcon.OnClose = [this] { Close(); };
    TrayIcon.SetImageIndex(kPictureOff);
    TrayIcon.SetVisible(true);
    Watcher.OnLostChanged = [this] { UpdateTrayIcon(); };
    Watcher.OnTell = [this] {
        ShowBalloon(tk::BalloonIcon::Warning, texts::TextsFor(InterfaceLanguage).HookLost);
    };
    RegisterSessionNotifications();
}

TfrmMain::~TfrmMain() {
    RunExitSequence();
    using Unregister = BOOL(WINAPI*)(HWND);
    if (auto unregister = tk::ProcAddress<Unregister>(sessionLibrary_.Get(), "WTSUnRegisterSessionNotification"))
        unregister(Handle());
}

void TfrmMain::RegisterSessionNotifications() {
    // For WM_WTSSESSION_CHANGE: an unlock may have cost the hook. wtsapi32 is
    // no KnownDLL: linked, it would be looked for beside the program first.
    sessionLibrary_ = tk::LoadSystemLibrary(L"wtsapi32.dll");
    using Register = BOOL(WINAPI*)(HWND, DWORD);
    auto registerFunction = tk::ProcAddress<Register>(sessionLibrary_.Get(), "WTSRegisterSessionNotification");
    if (!registerFunction || !registerFunction(Handle(), NOTIFY_FOR_THIS_SESSION)) sessionLibrary_.Reset();
}

void TfrmMain::RunExitSequence() {
    if (exitSequenceRun_) return;
    exitSequenceRun_ = true;
    tk::Application::Instance().Guard([this] { TntFormDestroy(); });
}

void TfrmMain::TntFormCreate() {
    tk::Application::Instance().SetTitle(texts::kProductName);
    ExeFolder = tk::ModuleFolder();
    SettingsFolder = BuildSettingsFolder();
    LoadSettings();
    tk::Application::Instance().SetUnknownErrorText(texts::TextsFor(InterfaceLanguage).UnknownError);
    LoadHookDll(L"keysnare.dll");
    CreateReceptor();
    LookAtLayoutFile();
    ApplyLayout();
    SetTimer(Handle(), kLayoutTimer, 1000, nullptr);
    SetActivated(Settings.Activated);
    RegisterEnableHotKey();
    if (Settings.Starts == 0) {
        // Said here only: a balloon replaces the one before it.
        std::wstring text = texts::TextsFor(InterfaceLanguage).FirstStart;
        if (EnableHotKey.Ctrl)
            text += L" " + texts::HotKeyFallbackNote(InterfaceLanguage, Settings.HotKeyLetter);
        ShowBalloon(tk::BalloonIcon::Info, text);
    }
    ++Settings.Starts;
}

void TfrmMain::TntFormDestroy() {
    KillTimer(Handle(), kLayoutTimer);
    RunKeyboardHint(false);
    SaveSettings();
    if (LibraryBound()) TurnOff();
    UnloadHookDll();
    UnregisterEnableHotKey();
    FreeReceptor();
}

void TfrmMain::LoadHookDll(const std::wstring& fileName) {
    HookDllHandle.Reset(LoadLibraryW((ExeFolder + fileName).c_str()));
    if (!HookDllHandle) throw StartError(&texts::Table::DllNotFound);
    auto entry = [this](const char* name) {
        return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(HookDllHandle.Get(), name)));
    };
    HookOn = entry("HookOn");
    HookOff = entry("HookOff");
    TurnOff = entry("TurnOff");
    GetMainKey = entry("GetMainKey");
    if (!LibraryBound()) throw StartError(&texts::Table::DllFunctionsMissing);
    RenewHookEntry = entry("RenewHook");
    SetLayoutKeys = reinterpret_cast<SetLayoutKeysEntry>(
        reinterpret_cast<void*>(GetProcAddress(HookDllHandle.Get(), "SetLayoutKeys")));
    if (SetLayoutKeys && !(LayoutInForce() == BuiltInLayout())) ApplyLayout();
    HookEventTime = reinterpret_cast<HookEventTimeEntry>(
        reinterpret_cast<void*>(GetProcAddress(HookDllHandle.Get(), "HookEventTime")));
    RenewHookAsync = entry("RenewHookAsync");
}

void TfrmMain::UnloadHookDll() {
    // Cleared with the library: the program may run on after its exit
    // sequence (the Restart Manager does not end it), and nothing may call
    // into unmapped code then.
    Watcher.Stop();
    HookOn = HookOff = TurnOff = GetMainKey = RenewHookEntry = RenewHookAsync = nullptr;
    SetLayoutKeys = nullptr;
    HookEventTime = nullptr;
    HookDllHandle.Reset();
}

void TfrmMain::CreateReceptor() {
    // An existing section of this name is opened and taken over.
    ReceptorHandle.Reset(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, kReceptorName));
    if (!ReceptorHandle) throw StartError(&texts::Table::FileNotCreated);
    ReceptorView.Reset(MapViewOfFile(ReceptorHandle.Get(), FILE_MAP_WRITE, 0, 0, 0));
    if (!ReceptorView) {
        ReceptorHandle.Reset();
        throw StartError(&texts::Table::FileNotCreated);
    }
    // Window handles are 32-bit values, also in 64-bit processes.
    *static_cast<volatile LONG*>(ReceptorView.Get()) = HandleToLong(Handle());
}

void TfrmMain::FreeReceptor() {
    layoutView_.Reset();
    layoutSection_.Reset();
    if (!ReceptorHandle) return;
    ReceptorView.Reset();
    ReceptorHandle.Reset();
}

void TfrmMain::LookAtLayoutFile() {
    const LayoutFileWatcher::Outcome outcome = layoutWatcher_.Look(LayoutFilePath());
    if (outcome.Changed) ApplyLayout();
    if (!outcome.Balloon.empty()) ShowBalloon(tk::BalloonIcon::Warning, outcome.Balloon);
}

void TfrmMain::ApplyLayout() {
    const LayoutTable& layout = LayoutInForce();
    if (SetLayoutKeys) {
        char keys[2][kLayoutKeyCount + 1] = {};
        for (int shift = 0; shift < 2; ++shift) {
            int count = 0;
            for (int i = 0; i < kLayoutKeyCount; ++i) {
                const char key = static_cast<char>(kFirstLayoutKey + i);
                if (layout.Character(key, shift != 0)) keys[shift][count++] = key;
            }
        }
        SetLayoutKeys(keys[0], keys[1]);
    }

    if (!layoutSection_) {
        // An existing section of this name is opened and taken over.
        layoutSection_.Reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                sizeof(PublishedLayout), kLayoutSectionName));
        if (layoutSection_) layoutView_.Reset(MapViewOfFile(layoutSection_.Get(), FILE_MAP_WRITE, 0, 0, 0));
        // Made first by another program, it may have no pages to write.
        if (!tk::ViewHasPages(layoutView_.Get(), sizeof(PublishedLayout))) layoutView_.Reset();
        if (!layoutView_) layoutSection_.Reset();
    }
    if (layoutView_) {
        // The generation is odd while the copy is written: a reader that sees
        // it odd, or changed after its copy, reads again.
        auto* published = static_cast<PublishedLayout*>(layoutView_.Get());
        auto* generation = reinterpret_cast<volatile LONG*>(&published->Generation);
        const LONG before = *generation;
        InterlockedExchange(generation, before | 1);
        PublishedLayout copy{};
        PublishTable(layout, copy);
        CopyMemory(published->Plain, copy.Plain, sizeof copy.Plain);
        CopyMemory(published->Shift, copy.Shift, sizeof copy.Shift);
        published->Magic = copy.Magic;
        published->Size = copy.Size;
        InterlockedExchange(generation, (before | 1) + 1);
    }
    if (layoutChangedMessage_ == 0) layoutChangedMessage_ = RegisterWindowMessageW(kLayoutChangedMessage);
    if (layoutChangedMessage_ != 0) PostMessageW(HWND_BROADCAST, layoutChangedMessage_, 0, 0);
}

void TfrmMain::WMHookKey(WPARAM wParam, LPARAM lParam) {
    const bool press = (static_cast<DWORD>(lParam) & 0x80000000u) == 0;
    const auto vk = static_cast<DWORD>(wParam);
    // Named by place on the US English keyboard, as the tables and the picture are.
    const char name = UsKeyName((static_cast<DWORD>(lParam) >> 16) & 0xFF, (lParam >> 24) & 1);
    const bool shift = (static_cast<DWORD>(lParam) & kReportShiftBit) != 0;
    if (name != 0 && press) SendTypographicChar(name, shift);
    if (vk == VK_SPACE && press) SendTypographicChar(' ', shift);
    if (vk == VK_F1 && press) actShowKbd.Execute();
}

LRESULT TfrmMain::WMHotKey(WPARAM wParam, LPARAM lParam) {
    // The window registers one hot key only, so any id means ours.
    actActivateExecute();
    return DefaultHandler(WM_HOTKEY, wParam, lParam);
}

void TfrmMain::SetActivated(bool on) {
    actActivate.Checked = on;
    if (LibraryBound()) (on ? HookOn : HookOff)();
    if (on && LibraryBound())
        Watcher.Start(HookEventTime, RenewHookAsync);
    else
        Watcher.Stop();
    UpdateTrayIcon();
}

void TfrmMain::UpdateTrayIcon() {
    const bool lost = actActivate.Checked && Watcher.Lost();
    TrayIcon.SetImageIndex(actActivate.Checked && !lost ? kPictureOn : kPictureOff);
    TrayIcon.SetHint(lost ? texts::TextsFor(InterfaceLanguage).HookLostTip : texts::kProductName);
}

void TfrmMain::ShowBalloon(tk::BalloonIcon icon, const std::wstring& text) {
    // Takes down a balloon that is still up, so the new one replaces it.
    TrayIcon.BalloonFlags = tk::BalloonIcon::None;
    TrayIcon.BalloonTitle.clear();
    TrayIcon.BalloonHint.clear();
    TrayIcon.ShowBalloonHint();
    TrayIcon.BalloonFlags = icon;
    TrayIcon.BalloonTitle = texts::kProductName;
    TrayIcon.BalloonHint = text;
    TrayIcon.ShowBalloonHint();
}

void TfrmMain::RunKeyboardHint(bool show) {
    // The full path, so that no other program of that name is found elsewhere.
    tk::ShellOpen({Handle(), L"", ExeFolder + L"crib.en.exe", show ? L"" : L"/closeall", ExeFolder,
                   SW_SHOWNOACTIVATE, true});
}

void TfrmMain::RegisterEnableHotKey() {
    HotKeyAtom = GlobalAddAtomW(L"Marksmith Hotkey");
    const int id = HotKeyAtom & 0xFF;
    const UINT letter = Settings.HotKeyLetter;
    // MOD_NOREPEAT: a held Win+Z would otherwise toggle at the key-repeat rate.
    // Windows 8 and later keep most Win+letter combinations for the shell
    // (Win+Z among them), so Ctrl+Win+letter stands in; Win+letter is
    // tried first each time, so a letter that becomes free is taken up.
    if (RegisterHotKeyCall(Handle(), id, MOD_WIN | MOD_NOREPEAT, letter))
        EnableHotKey = {Settings.HotKeyLetter, false};
    else if (RegisterHotKeyCall(Handle(), id, MOD_CONTROL | MOD_WIN | MOD_NOREPEAT, letter))
        EnableHotKey = {Settings.HotKeyLetter, true};
    else {
        EnableHotKey = {};
        // Say so, or the menu would go on offering a hot key that does nothing.
        ShowBalloon(tk::BalloonIcon::Warning,
                    texts::HotKeyTakenWarning(InterfaceLanguage, Settings.HotKeyLetter));
    }
}

void TfrmMain::UnregisterEnableHotKey() {
    if (HotKeyAtom == 0) return;
    UnregisterHotKey(Handle(), HotKeyAtom & 0xFF);
    GlobalDeleteAtom(HotKeyAtom);
    HotKeyAtom = 0;
    EnableHotKey = {};
}

void TfrmMain::CallGetMainKey() {
    if (LibraryBound()) GetMainKey();
}

void TfrmMain::RenewHook() {
    Watcher.StartCountAnew();
    if (!Settings.Activated || !LibraryBound()) return;
    if (RenewHookAsync)
        RenewHookAsync();
    else if (RenewHookEntry)
        RenewHookEntry();
}

void TfrmMain::HookWatchForegroundChanged() { Watcher.StartCountAnew(); }

void TfrmMain::TrayIconDblClick() {
    // While the hook is lost, the double click tries again rather than switching typing off.
    if (Watcher.Lost())
        Watcher.TryAgain();
    else
        actActivateExecute();
}

void TfrmMain::actActivateExecute() {
    Settings.Activated = !Settings.Activated;
    SetActivated(Settings.Activated);
}

void TfrmMain::actShowKbdExecute() { RunKeyboardHint(true); }

void TfrmMain::actSettingsExecute() {
    if (frmSettings) frmSettings->SetVisible(!frmSettings->Visible());
}

void TfrmMain::actHomePageExecute() {
    const std::wstring address = tk::Widen(texts::HomePageAddress(texts::kSiteAddress));
    tk::ShellOpen({Handle(), L"Open", L"\"" + address + L"\"", L"", L"", SW_SHOWNORMAL});
}

void TfrmMain::actFindUpdatesExecute() {
    const std::wstring address = tk::Widen(texts::NewsPageAddress(texts::kSiteAddress));
    tk::ShellOpen({Handle(), L"Open", L"\"" + address + L"\"", L"", L"", SW_SHOWNORMAL});
}

void TfrmMain::actHelpExecute() {
    tk::ShellOpen({Handle(), L"Open", ExeFolder + texts::HelpPageName(InterfaceLanguage), L"", L"",
                   SW_SHOWNORMAL, true});
}

void TfrmMain::actAboutExecute() {
    if (frmAbout) frmAbout->ShowModal();
}

void TfrmMain::actExitExecute() { Close(); }

LRESULT TfrmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_HOOKKEY:
            WMHookKey(wParam, lParam);
            return 0;
        case WM_HOTKEY:
            return WMHotKey(wParam, lParam);
        case WM_TIMER:
            if (wParam != kLayoutTimer) return Form::HandleMessage(message, wParam, lParam);
            LookAtLayoutFile();
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_POWERBROADCAST:
            if (wParam == PBT_APMRESUMEAUTOMATIC || wParam == PBT_APMRESUMESUSPEND) RenewHook();
            return TRUE;
        case WM_WTSSESSION_CHANGE:
            if (wParam == WTS_SESSION_UNLOCK) RenewHook();
            return 0;
        case WM_ENDSESSION:
            if (!wParam) return 0;  // a sign-out that was cancelled
            // Keep the user's state. Windows may end the process as soon as
            // this returns, so the icon goes now; the Restart Manager
            // (ENDSESSION_CLOSEAPP) does not end it, so the program ends itself.
            RunExitSequence();
            TrayIcon.SetVisible(false);
            tk::Application::Instance().Terminate();
            return 0;
        default:
            return Form::HandleMessage(message, wParam, lParam);
    }
}

LRESULT TfrmMain::DefaultHandler(UINT message, WPARAM wParam, LPARAM lParam) {
    if (OneInstMsg != 0 && message == OneInstMsg) {
        if (wParam == kCloseRequest)
            Close();
        else
            ShowBalloon(tk::BalloonIcon::Info, texts::TextsFor(InterfaceLanguage).AlreadyRunning);
    }
    return Form::DefaultHandler(message, wParam, lParam);
}

}  // namespace marksmith
