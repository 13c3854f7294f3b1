#include "Entry.h"

#include "CribForm.h"
#include "common/SettingsFile.h"
#include "common/SingleInstance.h"
#include "core/CommandLine.h"
#include "core/Texts.h"
#include "toolkit/Application.h"
#include "toolkit/Handle.h"
#include "toolkit/Strings.h"

#include <memory>

namespace marksmith::crib {

HWND ForegroundAtStart = nullptr;
UINT KbdOneInstMsg = 0;

namespace {

constexpr wchar_t kMutexName[] = L"quillpad_kbd_mutex";
constexpr WPARAM kOneInstWParam = 123;
constexpr LPARAM kOneInstLParam = 133;

// Closes the open window, then gives its process time to end its loop and
// let go of the mutex.
int CloseRunningInstance() {
    // Not a plain broadcast, which would wait for a hung window for ever.
    SendMessageTimeoutW(HWND_BROADCAST, KbdOneInstMsg, kOneInstWParam, kOneInstLParam, SMTO_ABORTIFHUNG, 5000,
                        nullptr);
    Sleep(500);
    return 0;
}

void RunHintWindow() {
    tk::Application& application = tk::Application::Instance();
    application.SetTitle(texts::kProductName);
    // Known before the window draws its picture, which shows the language.
    SettingsFolder = BuildSettingsFolder();
    ExeFolder = tk::ModuleFolder();
    InterfaceLanguage = ReadInterfaceLanguage(SettingsFolder);
    auto form = std::make_unique<TfrmCrib>();
    frmCrib = form.get();
    form->FormCreate();
    // Shown by us, without taking the foreground from the program in use.
    application.ShowMainForm = false;
    form->ShowInactive();
    application.Run();
    frmCrib = nullptr;
}

}  // namespace

int CribMain(std::wstring_view commandLine) {
    ForegroundAtStart = GetForegroundWindow();
    const bool closeOnly = HasCloseAllRequest(commandLine);
    KbdOneInstMsg = RegisterWindowMessageW(L"CM_KBDONEINST");
    // An instance out of our reach counts too: a second window must not open.
    if (FindRunningInstance(kMutexName) != RunningInstance::None) return CloseRunningInstance();
    if (closeOnly) return 0;
    tk::UniqueHandle mutex(CreateMutexW(nullptr, TRUE, kMutexName));
    // Another start created it since we looked: that one shows the window,
    // this one is a second start (two presses of the hot key in a row).
    const DWORD error = GetLastError();
    if ((!mutex || error == ERROR_ALREADY_EXISTS) && InstanceBehindFailedCreation(error) != RunningInstance::None)
        return CloseRunningInstance();
    try {
        RunHintWindow();
    } catch (...) {
        // The hint program shows no message of any kind.
    }
    // Held until the loop has ended, so that a start meanwhile closes this
    // instance instead of opening a second window.
    mutex.Reset();
    return 0;
}

}  // namespace marksmith::crib
