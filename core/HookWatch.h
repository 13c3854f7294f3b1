// When to install the keyboard hook anew. Windows removes a low-level hook
// whose call came late without telling anyone; the main program learns of
// every key press on its own (raw input) and reads the time of the last
// event the hook saw. A press the hook has not seen for a while means it is
// gone. Times are the input's own, the system's tick count in milliseconds,
// so a press and the hook's call for it carry the same time whichever of the
// two is told first, and however late the main program reads them.
// Platform-free: the caller brings the times and carries out each step.
#pragma once

#include <cstdint>

namespace marksmith {

struct HookWatchTiming {
    std::uint32_t Silence = 1000;     // ms of presses the hook has not seen before it counts as gone
    std::uint32_t RenewalGap = 3000;  // ms at least from one renewal to the next
    int Bound = 3;                    // renewals in a row without a hook call back before giving up
};

// What the caller does after a look.
struct HookWatchStep {
    enum class Timer { Keep, Arm, Kill };
    bool Renew = false;        // install the hook anew, without waiting for it
    bool LostChanged = false;  // Lost() changed: the tray icon shows it
    bool Tell = false;         // say in a balloon that typing may have stopped
    Timer TimerAction = Timer::Keep;
    std::uint32_t TimerDelay = 0;  // ms, with Timer::Arm: a one-shot look then
};

class HookWatch {
public:
    explicit HookWatch(HookWatchTiming timing = {}) : timing_(timing) {}

    // Watching begins (typing switched on): nothing is owed.
    void Start() { *this = HookWatch(timing_); }

    // A key went down at pressTime, told now; hookTime: the time of the last
    // event the hook saw (0: none yet).
    HookWatchStep KeyPressed(std::uint64_t now, std::uint64_t pressTime, std::uint64_t hookTime);
    // The one-shot timer a step armed has run out; after it no timer is
    // armed unless the step arms it again.
    HookWatchStep TimerElapsed(std::uint64_t now, std::uint64_t hookTime);

    // A foreground change or a resume: the renewals in a row are counted
    // anew (input into a window of higher rights may reach only one of the
    // two witnesses).
    void StartCountAnew() { fruitless_ = 0; }

    // The user asks for another try (a double click while Lost()): the hook
    // is renewed at once and the count starts anew.
    HookWatchStep TryAgain(std::uint64_t now);

    // Given up: the bound was reached and no hook call has come since.
    bool Lost() const { return lost_; }
    int RenewalsInARow() const { return fruitless_; }

private:
    HookWatchStep Look(std::uint64_t now, const std::uint64_t* pressTime, std::uint64_t hookTime);

    HookWatchTiming timing_;
    bool pending_ = false;            // a press the hook has not seen yet
    std::uint64_t pendingPress_ = 0;  // its time
    std::uint64_t pendingSince_ = 0;  // when it was told
    bool renewed_ = false;
    std::uint64_t lastRenewal_ = 0;
    int fruitless_ = 0;  // renewals since the last hook call
    bool lost_ = false;
    bool told_ = false;  // the balloon was shown for this loss
};

// The 64-bit form of a 32-bit tick time within 24 days of now (the
// tick count wraps every 49.7 days; input times are at most seconds old).
constexpr std::uint64_t ExpandTickTime(std::uint32_t time, std::uint64_t now) {
    return now + static_cast<std::uint64_t>(static_cast<std::int64_t>(
                     static_cast<std::int32_t>(time - static_cast<std::uint32_t>(now))));
}

}  // namespace marksmith
