#include "MainForm.h"

#include "CharMap.h"
#include "Settings.h"
#include "common/SettingsFile.h"
#include "core/KeyNames.h"
#include "toolkit/Application.h"
#include "toolkit/Strings.h"

#include <shellapi.h>

#include <stdexcept>

namespace marksmith {

TfrmMain::TfrmMain() {
    actShowKbd.OnExecute = [this] { actShowKbdExecute(); };
    actExit.OnExecute = [this] { actExitExecute(); };
    // A hidden top-level window, not a message-only one: it must receive broadcasts.
    CreateHandle(L"TfrmMain", L"Marksmith", WS_POPUP, WS_EX_TOOLWINDOW, 0, 0, 0, 0);
}

TfrmMain::~TfrmMain() {
    try {
        TntFormDestroy();
    } catch (const std::exception& error) {
        tk::Application::Instance().HandleException(error);
    }
}

void TfrmMain::TntFormCreate() {
    tk::Application::Instance().SetTitle(L"Marksmith");
    ExeFolder = tk::ModuleFolder();
    SettingsFolder = BuildSettingsFolder();
    LoadSettings();
    LoadHookDll(L"keysnare.dll");
    CreateReceptor();
    SetActivated(Settings.Activated);
    ++Settings.Starts;
}

void TfrmMain::TntFormDestroy() {
    RunKeyboardHint(false);
    SaveSettings();
    if (LibraryBound()) TurnOff();
    HookDllHandle.Reset();
    FreeReceptor();
}

void TfrmMain::LoadHookDll(const std::wstring& fileName) {
    HookDllHandle.Reset(LoadLibraryW((ExeFolder + fileName).c_str()));
    if (!HookDllHandle) throw std::runtime_error("DLL not found");
    auto entry = [this](const char* name) {
        return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(HookDllHandle.Get(), name)));
    };
    HookOn = entry("HookOn");
    HookOff = entry("HookOff");
    TurnOff = entry("TurnOff");
    GetMainKey = entry("GetMainKey");
    if (!LibraryBound()) throw std::runtime_error("Can't find the required DLL functions");
}

void TfrmMain::CreateReceptor() {
    // An existing section of this name is opened and taken over.
    ReceptorHandle.Reset(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, kReceptorName));
    if (!ReceptorHandle) throw std::runtime_error("Error while creating file");
    ReceptorView.Reset(MapViewOfFile(ReceptorHandle.Get(), FILE_MAP_WRITE, 0, 0, 0));
    if (!ReceptorView) {
        ReceptorHandle.Reset();
        throw std::runtime_error("Error while creating file");
    }
    // Window handles are 32-bit values, also in 64-bit processes.
    *static_cast<volatile LONG*>(ReceptorView.Get()) = HandleToLong(Handle());
}

void TfrmMain::FreeReceptor() {
    if (!ReceptorHandle) return;
    ReceptorView.Reset();
    ReceptorHandle.Reset();
}

void TfrmMain::WMHookKey(WPARAM wParam, LPARAM lParam) {
    const bool press = (static_cast<DWORD>(lParam) & 0x80000000u) == 0;
    const auto vk = static_cast<DWORD>(wParam);
    // Named by place on the US English keyboard, as the tables and the picture are.
    const char name = UsKeyName((static_cast<DWORD>(lParam) >> 16) & 0xFF, (lParam >> 24) & 1);
    if (name != 0 && press) SendTypographicChar(name);
    if (vk == VK_SPACE && press) SendTypographicChar(' ');
    if (vk == VK_F1 && press) actShowKbd.Execute();
}

void TfrmMain::SetActivated(bool on) {
    actActivate.Checked = on;
    if (LibraryBound()) (on ? HookOn : HookOff)();
}

void TfrmMain::RunKeyboardHint(bool show) {
    // The full path, so that no other program of that name is found elsewhere.
    const std::wstring file = ExeFolder + L"crib.en.exe";
    ShellExecuteW(Handle(), nullptr, file.c_str(), show ? L"" : L"/closeall", ExeFolder.c_str(),
                  SW_SHOWNOACTIVATE);
}

void TfrmMain::actShowKbdExecute() { RunKeyboardHint(true); }

void TfrmMain::actExitExecute() { tk::Application::Instance().Terminate(); }

LRESULT TfrmMain::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_HOOKKEY:
            WMHookKey(wParam, lParam);
            return 0;
        case WM_CLOSE:
            actExit.Execute();
            return 0;
        default:
            return Window::HandleMessage(message, wParam, lParam);
    }
}

}  // namespace marksmith
