#include "MainForm.h"

#include "AboutForm.h"
#include "CharMap.h"
#include "PaletteForm.h"
#include "Settings.h"
#include "SettingsForm.h"
#include "TrayPictures.h"
#include "common/Rights.h"
#include "common/KeyboardLayout.h"
#include "common/SettingsFile.h"
#include "core/KeyNames.h"
#include "core/KeySnare.h"
#include "core/Texts.h"
#include "toolkit/Application.h"
#include "toolkit/Dpi.h"
#include "toolkit/Error.h"
#include "toolkit/Library.h"
#include "toolkit/Shell.h"
#include "toolkit/Strings.h"
#include "toolkit/View.h"

#include <wtsapi32.h>

#include <utility>

namespace marksmith {

UINT OneInstMsg = 0;
ATOM HotKeyAtom = 0;
RegisterHotKeyFunction RegisterHotKeyCall = RegisterHotKey;
KeyboardLayoutFunctions KeyboardLayoutCalls = {KeyboardLayoutInUse, ProbeLayoutAltGr};
TfrmMain* frmMain = nullptr;

namespace {

constexpr WPARAM kCloseRequest = 666;
// The layout file's thread posts its readings by this message.
constexpr UINT kLayoutReadMessage = WM_APP + 0x180;
// A close request from another start, done from our own loop.
constexpr UINT kCloseMessage = WM_APP + 0x182;
// How long a palette may take to start and say it opened.
constexpr ULONGLONG kPaletteStartTime = 5000;
constexpr int kPictureOn = 0, kPictureOff = 1;

// A start-up error in the interface's language, as UTF-8 for the error box.
tk::Error StartError(const wchar_t* texts::Table::*text) {
    return tk::Error(tk::Narrow(texts::TextsFor(InterfaceLanguage).*text));
}

// The layout keys a test holds, for each Shift state, as the hook library
// takes them: a NUL-ended string of key names.
struct KeyNameLists {
    template <typename Holds>
    explicit KeyNameLists(Holds holds) {
        for (int shift = 0; shift < 2; ++shift) {
            int count = 0;
            for (int i = 0; i < kLayoutKeyCount; ++i) {
                const char key = static_cast<char>(kFirstLayoutKey + i);
                if (holds(key, shift != 0)) Names[shift][count++] = key;
            }
        }
    }
    char Names[2][kLayoutKeyCount + 1] = {};
};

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
    actFindCharacter.OnExecute = [this] { actFindCharacterExecute(); };
    PopupMenuTray.Items = {
        {L"pmPause", &actActivate}, {L"pmShowKbd", &actShowKbd}, {L"pmFindCharacter", &actFindCharacter}, {L"N1", nullptr},
        {L"pmSettings", &actSettings}, {L"N2", nullptr}, {L"pmHomePage", &actHomePage},
        {L"pmFindUpdates", &actFindUpdates}, {L"N4", nullptr}, {L"actHelp1", &actHelp},
        {L"pmAbout", &actAbout}, {L"N3", nullptr}, {L"pmExit", &actExit},
    };
    // A hidden top-level window, not a message-only one: it must receive broadcasts.
    CreateHandle(kMainWindowClass, L"", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 0, 0);

    // At the size the shell asks for: a picture scaled by the shell is blurred.
    // Drawn at every add for the primary monitor's DPI, if it is new.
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
    if (!sessionRegistered_) return;
    const tk::UniqueModule library = tk::LoadSystemLibrary(L"wtsapi32.dll");
    using Unregister = BOOL(WINAPI*)(HWND);
    if (auto unregister = tk::ProcAddress<Unregister>(library.Get(), "WTSUnRegisterSessionNotification"))
        unregister(Handle());
}

void TfrmMain::RegisterSessionNotifications() {
    // For WM_WTSSESSION_CHANGE: an unlock may have cost the hook. wtsapi32 is
    // no KnownDLL: linked, it would be looked for beside the program first.
    // The system keeps the registration, not the library: it is let go at
    // once and loaded again for the unregistration, so it takes no memory
    // all the while the program runs.
    const tk::UniqueModule library = tk::LoadSystemLibrary(L"wtsapi32.dll");
    using Register = BOOL(WINAPI*)(HWND, DWORD);
    auto registerFunction = tk::ProcAddress<Register>(library.Get(), "WTSRegisterSessionNotification");
    sessionRegistered_ = registerFunction && registerFunction(Handle(), NOTIFY_FOR_THIS_SESSION);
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
    OnSettingsNotSaved = [this] {
        ShowBalloon(tk::BalloonIcon::Warning, texts::SettingsNotSavedWarning(InterfaceLanguage, SettingsFolder));
    };
    tk::Application::Instance().SetUnknownErrorText(texts::TextsFor(InterfaceLanguage).UnknownError);
    LoadHookDll(L"keysnare.dll");
    CreateReceptor();
    CheckKeyboardLayoutInUse();
    ApplyLayout();
    WatchLayoutFile();
    SetActivated(Settings.Activated);
    RegisterEnableHotKey();
    programInUse_ = ForegroundHandBack(0);
    FollowProgramInUse(GetForegroundWindow());
    foregroundWatch_.emplace([this](HWND window) {
        FollowProgramInUse(window);
        ForegroundChanged();
    });
    ForegroundChanged();  // a program of higher rights may be in front already
    if (Settings.Starts == 0) {
        // Said here only: a balloon replaces the one before it.
        std::wstring text = texts::TextsFor(InterfaceLanguage).FirstStart;
        if (EnableHotKey.Ctrl)
            text += L" " + texts::HotKeyFallbackNote(InterfaceLanguage, Settings.HotKeyLetter);
        ShowBalloon(tk::BalloonIcon::Info, text);
    }
    ++Settings.Starts;
    // One balloon at a time, each in place of the one before: what the
    // layout file's first reading has to tell waits for the one above.
    if (!TrayIcon.BalloonHint.empty()) {
        startBalloonUp_ = true;
        SetTimer(Handle(), kStartBalloonTimer, StartBalloonTime, nullptr);
    }
}

void TfrmMain::TntFormDestroy() {
    foregroundWatch_.reset();
    // An open palette closes with us; one typing ends its typing.
    if (PaletteRunning() && paletteWindow_) PostMessageW(paletteWindow_, kPaletteCloseMessage, 0, 0);
    layoutWatcher_.Stop();
    KillTimer(Handle(), kStartBalloonTimer);
    RunKeyboardHint(false);
    OnSettingsNotSaved = nullptr;  // no balloon on the way out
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
    // Optional too: a library without it keeps every key of the layout.
    SetLayoutAltGr = tk::ProcAddress<SetLayoutAltGrEntry>(HookDllHandle.Get(), "SetLayoutAltGr");
    if (SetLayoutKeys && !(LayoutInForce() == BuiltInLayout())) ApplyLayout();
    // Before the hook first reads the file (HookOn, HookOff), which holds the
    // key just loaded, unless it could not be read at all.
    SetSettingsFolder = reinterpret_cast<SetSettingsFolderEntry>(
        reinterpret_cast<void*>(GetProcAddress(HookDllHandle.Get(), "SetSettingsFolder")));
    SetMainKey = reinterpret_cast<SetMainKeyEntry>(
        reinterpret_cast<void*>(GetProcAddress(HookDllHandle.Get(), "SetMainKey")));
    if (SetSettingsFolder) SetSettingsFolder(SettingsFolder.c_str());
    if (SetMainKey) SetMainKey(Settings.MainKey);
    HookEventTime = reinterpret_cast<HookEventTimeEntry>(
        reinterpret_cast<void*>(GetProcAddress(HookDllHandle.Get(), "HookEventTime")));
    RenewHookAsync = entry("RenewHookAsync");
    OfferLayoutAltGr = tk::ProcAddress<OfferLayoutAltGrEntry>(HookDllHandle.Get(), "OfferLayoutAltGr");
    KeyboardLayoutSeen = tk::ProcAddress<KeyboardLayoutSeenEntry>(HookDllHandle.Get(), "KeyboardLayoutSeen");
    HoldKeys = entry("HoldKeys");
    ReleaseKeys = entry("ReleaseKeys");
    SetPaletteProcess = tk::ProcAddress<SetPaletteProcessEntry>(HookDllHandle.Get(), "SetPaletteProcess");
    for (const auto& [layout, altGr] : layoutAltGrs_) OfferToLibrary(layout, altGr);
}

void TfrmMain::UnloadHookDll() {
    // Cleared with the library: the program may run on after its exit
    // sequence (the Restart Manager does not end it), and nothing may call
    // into unmapped code then.
    Watcher.Stop();
    HookOn = HookOff = TurnOff = GetMainKey = RenewHookEntry = RenewHookAsync = nullptr;
    OfferLayoutAltGr = nullptr;
    KeyboardLayoutSeen = nullptr;
    HoldKeys = ReleaseKeys = nullptr;
    SetPaletteProcess = nullptr;
    SetLayoutKeys = nullptr;
    SetLayoutAltGr = nullptr;
    SetSettingsFolder = nullptr;
    SetMainKey = nullptr;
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

void TfrmMain::WatchLayoutFile() {
    layoutWatcher_.Start(LayoutFilePath(), InterfaceLanguage, Handle(), kLayoutReadMessage);
}

void TfrmMain::TakeLayoutReading(std::unique_ptr<LayoutReading> reading) {
    // A key named with its built-in character changes no character, yet
    // takes the key back from the keyboard layout.
    if (reading->Layout && (!(*reading->Layout == LayoutInForce()) || !(reading->Named == NamedKeysInForce()))) {
        SetLayoutInForce(*reading->Layout);
        SetNamedKeysInForce(reading->Named);
        ApplyLayout();
    }
    if (reading->Balloon.empty()) return;
    if (startBalloonUp_)
        heldLayoutBalloon_ = reading->Balloon;
    else
        ShowBalloon(tk::BalloonIcon::Warning, reading->Balloon);
}

void TfrmMain::ApplyLayout() {
    const LayoutTable& layout = LayoutInForce();
    if (SetLayoutKeys) {
        const KeyNameLists keys([&layout](char key, bool shift) { return layout.Character(key, shift) != 0; });
        SetLayoutKeys(keys.Names[0], keys.Names[1]);
    }
    ApplyKeepLayoutAltGr();
}

void TfrmMain::ApplyKeepLayoutAltGr() {
    if (SetLayoutAltGr) {
        const KeyNameLists named([](char key, bool shift) { return NamedKeysInForce().Has(key, shift); });
        SetLayoutAltGr(Settings.KeepLayoutAltGr, named.Names[0], named.Names[1]);
    }
    PublishLayout();
}

void TfrmMain::CheckKeyboardLayoutInUse() { TakeKeyboardLayoutInUse(KeyboardLayoutCalls.InUse()); }

void TfrmMain::TakeKeyboardLayoutInUse(HKL layout) {
    if (layoutInUseKnown_ && layout == layoutInUse_) return;
    layoutInUseKnown_ = true;
    layoutInUse_ = layout;
    // A switch between layouts that keep the same keys tells no one.
    if (!(LeftToLayoutNow() == leftToLayout_)) PublishLayout();
}

LayoutTable TfrmMain::LeftToLayoutNow() {
    if (!layoutInUseKnown_) return {};
    const LayoutAltGr* altGr = nullptr;
    for (const auto& [known, probed] : layoutAltGrs_)
        if (known == layoutInUse_) altGr = &probed;
    if (!altGr) {
        // Once per layout: a hundred questions of the layout, and on older
        // Windows a dead key cleared after each.
        layoutAltGrs_.emplace_back(layoutInUse_, KeyboardLayoutCalls.Probe(layoutInUse_));
        altGr = &layoutAltGrs_.back().second;
        OfferToLibrary(layoutInUse_, *altGr);
    }
    return LeftToLayout(Settings.KeepLayoutAltGr, Settings.MainKey, *altGr, NamedKeysInForce());
}

void TfrmMain::OfferToLibrary(HKL layout, const LayoutAltGr& altGr) const {
    if (!OfferLayoutAltGr) return;
    const unsigned long long words[4] = {altGr.ByScanCode[0][0], altGr.ByScanCode[0][1], altGr.ByScanCode[1][0],
                                         altGr.ByScanCode[1][1]};
    OfferLayoutAltGr(layout, words);
}

void TfrmMain::PublishLayout() {
    // The exit sequence released the section for good: a change in the
    // options dialog after it (the program may run on) publishes nothing.
    if (exitSequenceRun_) return;
    const LayoutTable& layout = LayoutInForce();
    leftToLayout_ = LeftToLayoutNow();

    if (!layoutSection_) {
        // An existing section of this name is opened and taken over.
        layoutSection_.Reset(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                                sizeof(PublishedSection), kLayoutSectionName));
        if (layoutSection_) layoutView_.Reset(MapViewOfFile(layoutSection_.Get(), FILE_MAP_WRITE, 0, 0, 0));
        // Made first by another program, it may have no pages to write, or
        // too few for the keys left to the keyboard layout.
        if (!tk::ViewHasPages(layoutView_.Get(), sizeof(PublishedSection))) layoutView_.Reset();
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
        auto* left = &reinterpret_cast<PublishedSection*>(published)->LeftToLayout;
        PublishedLeftToLayout leftCopy{};
        PublishTable(leftToLayout_, leftCopy);
        CopyMemory(left, &leftCopy, sizeof leftCopy);
        InterlockedExchange(generation, (before | 1) + 1);
    }
    if (layoutChangedMessage_ == 0) layoutChangedMessage_ = RegisterWindowMessageW(kLayoutChangedMessage);
    if (layoutChangedMessage_ != 0) PostMessageW(HWND_BROADCAST, layoutChangedMessage_, 0, 0);
}

void TfrmMain::WMHookKey(WPARAM wParam, LPARAM lParam) {
    // A report still queued when the exit sequence ran types nothing.
    if (exitSequenceRun_) return;
    // A key left to the keyboard layout: its own AltGr character went to the application.
    if (!(static_cast<DWORD>(lParam) & kReportLeftToLayoutBit)) {
        const bool press = (static_cast<DWORD>(lParam) & 0x80000000u) == 0;
        const auto vk = static_cast<DWORD>(wParam);
        // Named by place on the US English keyboard, as the tables and the picture are.
        const char name = UsKeyName((static_cast<DWORD>(lParam) >> 16) & 0xFF, (lParam >> 24) & 1);
        const bool shift = (static_cast<DWORD>(lParam) & kReportShiftBit) != 0;
        if (name != 0 && press) SendTypographicChar(name, shift);
        if (vk == VK_SPACE && press) SendTypographicChar(' ', shift);
        if (vk == VK_F1 && press) actShowKbd.Execute();
        if (vk == VK_F2 && press) OnPaletteKey();
    }
    // The user may have switched layouts since the last key. The hook says
    // which layout it found, when it looked; asking the system here, as each
    // character is on its way, would hold up its delivery under Wine. A
    // library that cannot say is followed by asking, once the character is
    // on its way.
    if (!KeyboardLayoutSeen) {
        CheckKeyboardLayoutInUse();
    } else if (const HKL seen = KeyboardLayoutSeen(); seen && seen != layoutSeen_) {
        // Only a new finding counts: an old one may be older than the last
        // foreground change.
        layoutSeen_ = seen;
        TakeKeyboardLayoutInUse(seen);
    }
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
    // Typing on shows blue, unless a program of higher rights is in front
    // (Windows keeps its keys from the hook) or the hook is lost: then the
    // icon is grey and its tip says why, the program in front first, as it
    // passes. Typing off shows grey under the product's name.
    const bool typing = actActivate.Checked;
    const bool kept = typing && higherRightsInFront_;
    const bool lost = typing && Watcher.Lost();
    const int picture = typing && !kept && !lost ? kPictureOn : kPictureOff;
    const texts::Table& words = texts::TextsFor(InterfaceLanguage);
    const std::wstring tip = kept ? words.HigherRightsInFront : lost ? words.HookLostTip : texts::kProductName;
    // Called at every change of focus: the shell hears only of a change.
    if (TrayIcon.ImageIndex() != picture) TrayIcon.SetImageIndex(picture);
    if (TrayIcon.Hint() != tip) TrayIcon.SetHint(tip);
}

void TfrmMain::ForegroundChanged() {
    // The answer is kept for the window in front and its process, so a
    // change of focus within one program asks nothing, and a handle that
    // another program has taken up since gets an answer of its own.
    const HWND window = GetForegroundWindow();
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (window != rightsWindow_ || process != rightsProcess_) {
        rightsWindow_ = window;
        rightsProcess_ = process;
        higherRightsInFront_ = RunsWithHigherRights(window);
        HookWatchForegroundChanged();
    }
    UpdateTrayIcon();
    // Another program's switch of keyboard layout is told to no one: the new
    // window in front, or a new focus, is when we look.
    CheckKeyboardLayoutInUse();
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
    // The full path, so that no other program of that name is found
    // elsewhere; started directly, for the shell would bring COM with it.
    tk::StartProgram({ExeFolder + L"crib.en.exe", show ? L"" : L"/closeall", ExeFolder, SW_SHOWNOACTIVATE});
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
    if (frmSettings) frmSettings->ShowHotKeyModifier();
}

void TfrmMain::UnregisterEnableHotKey() {
    if (HotKeyAtom == 0) return;
    UnregisterHotKey(Handle(), HotKeyAtom & 0xFF);
    GlobalDeleteAtom(HotKeyAtom);
    HotKeyAtom = 0;
    EnableHotKey = {};
}

void TfrmMain::CallGetMainKey() {
    if (!LibraryBound()) return;
    GetMainKey();
    // The key as chosen, also when the file could not take it.
    if (SetMainKey) SetMainKey(Settings.MainKey);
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

void TfrmMain::OnPaletteKey() {
    // Open, the same keys close it and give the foreground back.
    if (PaletteRunning()) {
        if (!paletteWindow_) {
            // Still starting: it closes as soon as it says it opened.
            paletteCloseAsked_ = true;
            return;
        }
        DWORD_PTR closed = 0;
        SendMessageTimeoutW(paletteWindow_, kPaletteCloseMessage, 0, 0, SMTO_ABORTIFHUNG, 500, &closed);
        // One that was typing dropped it: the keys ask for a new one.
        if (closed) return;
    }
    const HWND front = GetForegroundWindow();
    OpenPalette(MayBeProgramInUse(front) ? front : ProgramUsedLastOrTop());
}

void TfrmMain::actFindCharacterExecute() {
    if (PaletteRunning()) {
        if (paletteWindow_) {
            // The menu's click lets us hand the foreground on.
            AllowSetForegroundWindow(paletteProcess_);
            PostMessageW(paletteWindow_, kPaletteForwardMessage, 0, 0);
        }
        return;
    }
    OpenPalette(ProgramUsedLastOrTop());
}

HWND TfrmMain::ProgramUsedLastOrTop() const {
    const HWND used = ProgramUsedLast();
    return MayBeProgramInUse(used) ? used : TopProgramWindow();
}

bool TfrmMain::PaletteRunning() const {
    if (!paletteProcess_) return false;
    if (!paletteWindow_) return GetTickCount64() - paletteStarted_ < kPaletteStartTime;
    DWORD process = 0;
    return IsWindow(paletteWindow_) && GetWindowThreadProcessId(paletteWindow_, &process) &&
           process == paletteProcess_;
}

void TfrmMain::OpenPalette(HWND window) {
    const bool known = MayBeProgramInUse(window);
    PaletteRequest request;
    request.Main = reinterpret_cast<std::uintptr_t>(Handle());
    request.Window = reinterpret_cast<std::uintptr_t>(known ? window : nullptr);
    request.Focus = reinterpret_cast<std::uintptr_t>(known ? programFocus_ : nullptr);
    request.ControlKey = Settings.MainKey;
    request.Interface = InterfaceLanguage;
    request.Delivery = Settings.Delivery;
    request.Recent = RecentCharacters;
    // The keys typed from now on wait for the palette; the hook waits for
    // this answer before its next key, and not for the start.
    if (HoldKeys) HoldKeys();
    if (InSendMessage()) ReplyMessage(0);
    paletteWindow_ = nullptr;
    paletteCloseAsked_ = false;
    paletteStarted_ = GetTickCount64();
    paletteProcess_ = tk::StartProgram({tk::ModulePath(), PaletteArguments(request), ExeFolder, SW_SHOWNA});
    if (!paletteProcess_) {
        if (ReleaseKeys) ReleaseKeys();
        return;
    }
    // Opened from the tray menu, we may hand the foreground on.
    AllowSetForegroundWindow(paletteProcess_);
    if (SetPaletteProcess) SetPaletteProcess(paletteProcess_);
}

bool TfrmMain::PaletteNewsArrived(HWND from, const COPYDATASTRUCT& news) {
    DWORD process = 0;
    if (!paletteProcess_ || !from || !GetWindowThreadProcessId(from, &process) || process != paletteProcess_)
        return false;
    switch (static_cast<PaletteNews>(news.dwData)) {
        case PaletteNews::Opened:
            paletteWindow_ = from;
            if (std::exchange(paletteCloseAsked_, false)) PostMessageW(from, kPaletteCloseMessage, 0, 0);
            return true;
        case PaletteNews::HasKeyboard:
            if (ReleaseKeys) ReleaseKeys();
            return true;
        case PaletteNews::Typed: {
            // At most the palette's picked row; every value checked by PushRecent.
            if (news.cbData % sizeof(std::uint32_t) != 0 || news.cbData > 256 * sizeof(std::uint32_t) ||
                (news.cbData && !news.lpData))
                return false;
            const auto* typed = static_cast<const std::uint32_t*>(news.lpData);
            bool changed = false;
            for (DWORD i = 0; i < news.cbData / sizeof(std::uint32_t); ++i)
                changed = PushRecent(RecentCharacters, static_cast<char32_t>(typed[i])) || changed;
            if (changed) SaveRecentList();
            return true;
        }
        case PaletteNews::NotTyped:
            ShowBalloon(tk::BalloonIcon::Warning, texts::TextsFor(InterfaceLanguage).NotTyped);
            return true;
        case PaletteNews::HigherRights:
            ShowBalloon(tk::BalloonIcon::Warning, texts::TextsFor(InterfaceLanguage).HigherRightsInFront);
            return true;
        case PaletteNews::Finished:
            // A palette that ends before it has the keyboard gives the held keys back.
            if (ReleaseKeys) ReleaseKeys();
            if (paletteWindow_ && from != paletteWindow_) return true;
            paletteProcess_ = 0;
            paletteWindow_ = nullptr;
            // Its process id may be given to another program.
            if (SetPaletteProcess) SetPaletteProcess(0);
            return true;
    }
    return false;
}

void TfrmMain::FollowProgramInUse(HWND window) {
    const bool program = MayBeProgramInUse(window);
    programInUse_.ForegroundChanged(reinterpret_cast<std::uintptr_t>(window), !program);
    if (program) {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        if (GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && info.hwndFocus)
            programFocus_ = info.hwndFocus;
    }
    if (paletteWindow_ && program) PostMessageW(paletteWindow_, kPaletteForegroundMessage, reinterpret_cast<WPARAM>(window), 0);
}

LRESULT TfrmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_HOOKKEY:
            WMHookKey(wParam, lParam);
            return 0;
        case WM_HOTKEY:
            return WMHotKey(wParam, lParam);
        case kCloseMessage:
            Close();
            return 0;
        case WM_COPYDATA:
            // Anyone may send it, without data too.
            return lParam && PaletteNewsArrived(reinterpret_cast<HWND>(wParam),
                                                *reinterpret_cast<const COPYDATASTRUCT*>(lParam));
        case kLayoutReadMessage:
            if (auto reading = layoutWatcher_.Take(wParam, lParam)) TakeLayoutReading(std::move(reading));
            return 0;
        case WM_TIMER:
            if (wParam != kStartBalloonTimer) return Form::HandleMessage(message, wParam, lParam);
            KillTimer(Handle(), kStartBalloonTimer);
            startBalloonUp_ = false;
            if (!heldLayoutBalloon_.empty())
                ShowBalloon(tk::BalloonIcon::Warning, std::exchange(heldLayoutBalloon_, std::wstring()));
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
        if (wParam == kCloseRequest) {
            // The tray menu, if open, runs a message loop of its own that
            // would take the end of ours: it is closed, and the close done
            // from our loop once it has gone.
            EndMenu();
            PostMessageW(Handle(), kCloseMessage, 0, 0);
        } else
            ShowBalloon(tk::BalloonIcon::Info, texts::TextsFor(InterfaceLanguage).AlreadyRunning);
    }
    return Form::DefaultHandler(message, wParam, lParam);
}

}  // namespace marksmith
