// When to install the keyboard hook anew. Windows removes a low-level hook
// whose call came late without telling anyone; the main program learns of
// every key press on its own (raw input) and reads how often the hook has
// been called. Presses the hook has not seen for a while mean it is gone.
// Platform-free: the caller brings the time and the hook's count of calls
// and carries out each step.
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

    // Watching begins (typing switched on): nothing is owed, the count of
    // calls so far is the one to compare with.
    void Start(std::uint32_t hookCalls);

    // A key went down somewhere; hookCalls: the hook's count of calls now.
    HookWatchStep KeyPressed(std::uint64_t now, std::uint32_t hookCalls);
    // The one-shot timer a step armed has run out.
    HookWatchStep TimerElapsed(std::uint64_t now, std::uint32_t hookCalls);

    // A foreground change or a resume: the renewals in a row are counted
    // anew (input into a window of higher rights may reach only one of the
    // two witnesses).
    void StartCountAnew() { fruitless_ = 0; }

    // The user asks for another try (a double click while Lost()): the hook
    // is renewed at once and the count starts anew.
    HookWatchStep TryAgain(std::uint64_t now, std::uint32_t hookCalls);

    // Given up: the bound was reached and no hook call has come since.
    bool Lost() const { return lost_; }
    int RenewalsInARow() const { return fruitless_; }

private:
    HookWatchStep Look(std::uint64_t now, std::uint32_t hookCalls, bool fromTimer);

    HookWatchTiming timing_;
    std::uint32_t seen_ = 0;          // the count of calls at the last look
    bool pending_ = false;            // a press the hook has not seen yet
    std::uint64_t pendingSince_ = 0;  // when that press came
    bool renewed_ = false;
    std::uint64_t lastRenewal_ = 0;
    int fruitless_ = 0;  // renewals since the last hook call
    bool lost_ = false;
    bool told_ = false;  // the balloon was shown for this loss
};

}  // namespace marksmith
