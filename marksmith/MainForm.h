// The hidden main form: binds the hook library, publishes its window as the
// receptor of key reports and turns each report into a typed character.
#pragma once

#include "toolkit/Action.h"
#include "toolkit/Handle.h"
#include "toolkit/Window.h"

#include <string>

namespace marksmith {

inline constexpr UINT WM_HOOKKEY = 0x1400;
inline constexpr char kReceptorName[] = "MarksmithReceptor";

class TfrmMain : public tk::Window {
public:
    // Creates the hidden window; the start-up sequence is TntFormCreate.
    TfrmMain();
    ~TfrmMain() override;

    void TntFormCreate();
    void TntFormDestroy();

    void LoadHookDll(const std::wstring& fileName);
    void CreateReceptor();
    void FreeReceptor();
    void WMHookKey(WPARAM wParam, LPARAM lParam);
    void SetActivated(bool on);
    void RunKeyboardHint(bool show);

    void actShowKbdExecute();
    void actExitExecute();

    tk::Action actShowKbd;
    tk::Action actActivate;
    tk::Action actExit;

    bool LibraryBound() const { return HookOn && HookOff && TurnOff && GetMainKey; }

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    using Entry = void(WINAPI*)();

    tk::UniqueHandle ReceptorHandle;
    tk::UniqueModule HookDllHandle;
    tk::UniqueView ReceptorView;
    Entry HookOn = nullptr;
    Entry TurnOff = nullptr;
    Entry HookOff = nullptr;
    Entry GetMainKey = nullptr;
};

}  // namespace marksmith
