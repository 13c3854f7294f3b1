#include "Com.h"

#include "Library.h"

#include <objbase.h>

namespace tk {
namespace {

// The thread's holder, if any, and whether the thread entered an apartment
// without one.
thread_local ComApartment* t_holder = nullptr;
thread_local bool t_enteredWithoutHolder = false;

// ole32, loaded at the first need and kept for the run.
HMODULE Ole32() {
    static const HMODULE module = LoadSystemLibrary(L"ole32.dll").Release();
    return module;
}

}  // namespace

ComApartment::ComApartment() : previous_(t_holder) { t_holder = this; }

ComApartment::~ComApartment() {
    t_holder = previous_;
    if (!entered_) return;
    using Function = void(WINAPI*)();
    if (auto uninitialize = ProcAddress<Function>(Ole32(), "CoUninitialize")) uninitialize();
}

bool EnterComApartment() {
    if (t_holder ? t_holder->entered_ : t_enteredWithoutHolder) return true;
    using Function = HRESULT(WINAPI*)(void*, DWORD);
    auto initialize = ProcAddress<Function>(Ole32(), "CoInitializeEx");
    if (!initialize) return false;
    const HRESULT result = initialize(nullptr, COINIT_APARTMENTTHREADED);
    // RPC_E_CHANGED_MODE: the thread is in another apartment, which serves as well
    // for what we ask of COM, and which is not ours to leave.
    if (FAILED(result)) return result == RPC_E_CHANGED_MODE;
    // S_FALSE (entered before, by someone else) counts too: each success is
    // matched by one CoUninitialize.
    if (t_holder)
        t_holder->entered_ = true;
    else
        t_enteredWithoutHolder = true;
    return true;
}

}  // namespace tk
