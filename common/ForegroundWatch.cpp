#include "ForegroundWatch.h"

#include "toolkit/Application.h"

#include <algorithm>
#include <vector>

namespace marksmith {
namespace {

// Every watch, so a callback (which has no context) finds the one its hook
// belongs to; watches of several threads share it.
SRWLOCK g_lock = SRWLOCK_INIT;
std::vector<ForegroundWatch*>& Watches() {
    static std::vector<ForegroundWatch*> watches;
    return watches;
}

}  // namespace

ForegroundWatch::ForegroundWatch(std::function<void(HWND foreground)> changed) : changed_(std::move(changed)) {
    AcquireSRWLockExclusive(&g_lock);
    Watches().push_back(this);
    ReleaseSRWLockExclusive(&g_lock);
    foreground_.Reset(SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, Event, 0, 0,
                                      WINEVENT_OUTOFCONTEXT));
    focus_.Reset(
        SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS, nullptr, Event, 0, 0, WINEVENT_OUTOFCONTEXT));
}

ForegroundWatch::~ForegroundWatch() {
    focus_.Reset();
    foreground_.Reset();
    AcquireSRWLockExclusive(&g_lock);
    auto& watches = Watches();
    watches.erase(std::remove(watches.begin(), watches.end(), this), watches.end());
    ReleaseSRWLockExclusive(&g_lock);
}

void CALLBACK ForegroundWatch::Event(HWINEVENTHOOK hook, DWORD event, HWND window, LONG, LONG, DWORD, DWORD) {
    if (event == EVENT_OBJECT_FOCUS)
        window = GetForegroundWindow();
    else if (event != EVENT_SYSTEM_FOREGROUND)
        return;
    ForegroundWatch* found = nullptr;
    AcquireSRWLockShared(&g_lock);
    for (ForegroundWatch* watch : Watches())
        if (watch->foreground_.Get() == hook || watch->focus_.Get() == hook) found = watch;
    ReleaseSRWLockShared(&g_lock);
    // Called on the thread that made the watch, which alone destroys it.
    // No exception crosses the hook's edge: the application's error box says it.
    if (found && found->changed_) tk::Application::Instance().Guard([&] { found->changed_(window); });
}

}  // namespace marksmith
