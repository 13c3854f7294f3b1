#include "Entry.h"

#include "InterfaceTexts.h"
#include "PaletteForm.h"
#include "common/SettingsFile.h"
#include "common/SingleInstance.h"
#include "core/CommandLine.h"
#include "core/PaletteRequest.h"
#include "core/Texts.h"
#include "toolkit/Accessible.h"
#include "toolkit/Application.h"
#include "toolkit/Com.h"
#include "toolkit/Handle.h"
#include "toolkit/Strings.h"

namespace marksmith {
namespace {

constexpr wchar_t kMutexName[] = L"quillpad_mutex";
constexpr WPARAM kCloseRequest = 666, kPlainStart = 123;
constexpr LPARAM kOneInstLParam = 133;

// A second start tells the running instance and leaves it time to answer.
// A plain broadcast would wait for every top-level window of the session, a
// hung one too, for ever: each window gets a few seconds at most.
int TellRunningInstance(bool closeAll) {
    SendMessageTimeoutW(HWND_BROADCAST, OneInstMsg, closeAll ? kCloseRequest : kPlainStart, kOneInstLParam,
                        SMTO_ABORTIFHUNG, 5000, nullptr);
    Sleep(1000);
    return 0;
}

}  // namespace

Forms::Forms() {
    tk::Application& application = tk::Application::Instance();
    // The dialogs are read by screen readers.
    tk::EnableAccessibility();
    main_ = std::make_unique<TfrmMain>();
    frmMain = main_.get();
    application.Guard([this] { main_->TntFormCreate(); });
    about_ = std::make_unique<TfrmAbout>();
    frmAbout = about_.get();
    application.Guard([this] { about_->TntFormCreate(); });
    settings_ = std::make_unique<TfrmSettings>();
    frmSettings = settings_.get();
    application.ShowMainForm = false;
    ApplyInterfaceTexts();
}

Forms::~Forms() {
    settings_.reset();
    frmSettings = nullptr;
    about_.reset();
    frmAbout = nullptr;
    main_.reset();
    frmMain = nullptr;
}

int MarksmithMain(std::wstring_view commandLine) {
    // The character palette the running instance started: no instance of its own.
    if (const auto palette = ReadPaletteRequest(commandLine)) return RunPalette(*palette);
    const bool closeAll = HasCloseAllRequest(commandLine);
    OneInstMsg = RegisterWindowMessageW(L"CM_ONEINST");
    RunningInstance running = FindRunningInstance(kMutexName);
    tk::UniqueHandle mutex;
    if (running == RunningInstance::None) {
        if (closeAll) return 0;
        mutex.Reset(CreateMutexW(nullptr, TRUE, kMutexName));
        // Another start created it since we looked: that one is the instance.
        const DWORD error = GetLastError();
        if (!mutex || error == ERROR_ALREADY_EXISTS) running = InstanceBehindFailedCreation(error);
    }
    if (running == RunningInstance::Reachable) return TellRunningInstance(closeAll);
    if (running == RunningInstance::OutOfReach) {
        // Our broadcast would not reach it: say so rather than fail in silence.
        // Only read: this start creates no settings folder, a portable copy's least of all.
        const Language language = ReadInterfaceLanguage(SettingsFolderFor(tk::ModuleFolder()));
        MessageBoxW(nullptr, texts::TextsFor(language).RunningOutOfReach, texts::kProductName,
                    MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    {
        // The dialogs answer screen readers through COM, and some shell
        // calls need it: the UI thread enters its apartment at the first
        // need and leaves it here.
        tk::ComApartment com;
        Forms forms;
        tk::Application::Instance().Run();
    }
    // Held until the exit sequence has run, so that a start in the meantime
    // is a second start and not a new instance racing this one.
    mutex.Reset();
    return 0;
}

}  // namespace marksmith
