#include "HookWatcher.h"

#include "core/KeySnare.h"

namespace marksmith {

namespace {

constexpr UINT_PTR kLookTimer = 1;

bool RegisterKeyboardInput(HWND target) {
    // RIDEV_INPUTSINK: the presses come whichever window has the keyboard.
    RAWINPUTDEVICE device = {0x01, 0x06, target ? DWORD{RIDEV_INPUTSINK} : DWORD{RIDEV_REMOVE}, target};
    return RegisterRawInputDevices(&device, 1, sizeof device) != FALSE;
}

}  // namespace

HookWatcher::HookWatcher() {
    CreateHandle(L"MarksmithHookWatcher", L"", 0, 0, 0, 0, 0, 0, HWND_MESSAGE);
}

HookWatcher::~HookWatcher() {
    Stop();
    DestroyHandle();
}

void HookWatcher::Start(EventTimeFunction hookTime, RenewFunction renew) {
    KillLookTimer();
    if (!hookTime || !renew) {
        Stop();
        return;
    }
    hookTime_ = hookTime;
    renew_ = renew;
    watch_ = HookWatch(Timing);
    watch_.Start();
    if (!registered_) registered_ = RegisterKeyboardInput(Handle());
}

void HookWatcher::Stop() {
    KillLookTimer();
    if (registered_) RegisterKeyboardInput(nullptr);
    registered_ = false;
    hookTime_ = nullptr;
    renew_ = nullptr;
    watch_ = HookWatch(Timing);
}

void HookWatcher::StartCountAnew() { watch_.StartCountAnew(); }

void HookWatcher::TryAgain() {
    if (Watching()) Carry(watch_.TryAgain(GetTickCount64()));
}

void HookWatcher::KillLookTimer() {
    if (timerArmed_) KillTimer(Handle(), kLookTimer);
    timerArmed_ = false;
}

void HookWatcher::Carry(const HookWatchStep& step) {
    switch (step.TimerAction) {
        case HookWatchStep::Timer::Keep: break;
        case HookWatchStep::Timer::Kill: KillLookTimer(); break;
        case HookWatchStep::Timer::Arm:
            timerArmed_ = SetTimer(Handle(), kLookTimer, step.TimerDelay, nullptr) != 0;
            break;
    }
    if (step.Renew && renew_) renew_();
    if (step.LostChanged && OnLostChanged) OnLostChanged();
    if (step.Tell && OnTell) OnTell();
}

LRESULT HookWatcher::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INPUT: {
            RAWINPUT input;
            UINT size = sizeof input;
            const UINT read = GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &input, &size,
                                              sizeof(RAWINPUTHEADER));
            // Presses only, and none that we inject ourselves: the hook thread's
            // own input does not pass its hook under Wine.
            if (Watching() && read != static_cast<UINT>(-1) && input.header.dwType == RIM_TYPEKEYBOARD &&
                (input.data.keyboard.Flags & RI_KEY_BREAK) == 0 &&
                input.data.keyboard.ExtraInformation != kOurInputMark) {
                ++presses_;
                const ULONGLONG now = GetTickCount64();
                const auto pressTime = ExpandTickTime(static_cast<std::uint32_t>(GetMessageTime()), now);
                Carry(watch_.KeyPressed(now, pressTime, hookTime_()));
            }
            break;  // the system frees the input
        }
        case WM_TIMER:
            if (wParam != kLookTimer) break;
            // One look per arming: a step arms it again if it must.
            KillLookTimer();
            if (Watching()) Carry(watch_.TimerElapsed(GetTickCount64(), hookTime_()));
            return 0;
    }
    return Window::HandleMessage(message, wParam, lParam);
}

}  // namespace marksmith
