// Notices, without polling, that Windows has removed the hook library's
// keyboard hook (it does so without a word when a call comes late) and has
// it installed anew. Raw input on a message-only window of its own tells of
// every key press anywhere; the library tells the time of the last event its
// hook saw. `HookWatch` (core) decides; this carries its steps out. Nothing
// runs while nobody types: the one timer is armed by a press and killed
// once answered.
#pragma once

#include "core/HookWatch.h"
#include "toolkit/Window.h"

#include <functional>

namespace marksmith {

class HookWatcher : public tk::Window {
public:
    using EventTimeFunction = ULONGLONG(WINAPI*)();
    using RenewFunction = void(WINAPI*)();

    // The figures of every watch that starts from now on; tests shorten them.
    inline static HookWatchTiming Timing;

    HookWatcher();
    ~HookWatcher() override;

    // Watches with the library's time of its hook's last event and its
    // renewal that does not wait; again from the start if it watched already.
    void Start(EventTimeFunction hookTime, RenewFunction renew);
    // Stops watching: raw input withdrawn, the timer killed; not Lost().
    void Stop();
    bool Watching() const { return hookTime_ != nullptr; }

    // A foreground change or a resume: the renewals in a row are counted anew.
    void StartCountAnew();
    // The user asks for another try: the hook is renewed at once.
    void TryAgain();

    // Given up: the renewals brought no hook call back.
    bool Lost() const { return Watching() && watch_.Lost(); }
    // Whether the one-shot timer is armed.
    bool TimerArmed() const { return timerArmed_; }
    // How many key presses raw input has told of while watching.
    int PressesSeen() const { return presses_; }

    std::function<void()> OnLostChanged;
    // Once per loss: say that typing through the control key may have stopped.
    std::function<void()> OnTell;

protected:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Carry(const HookWatchStep& step);
    void KillLookTimer();

    HookWatch watch_;
    EventTimeFunction hookTime_ = nullptr;
    RenewFunction renew_ = nullptr;
    bool registered_ = false;
    bool timerArmed_ = false;
    int presses_ = 0;
};

}  // namespace marksmith
