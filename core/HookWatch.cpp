#include "HookWatch.h"

#include <algorithm>

namespace marksmith {

HookWatchStep HookWatch::KeyPressed(std::uint64_t now, std::uint64_t pressTime, std::uint64_t hookTime) {
    return Look(now, &pressTime, hookTime);
}

HookWatchStep HookWatch::TimerElapsed(std::uint64_t now, std::uint64_t hookTime) {
    return Look(now, nullptr, hookTime);
}

HookWatchStep HookWatch::Look(std::uint64_t now, const std::uint64_t* pressTime, std::uint64_t hookTime) {
    HookWatchStep step;
    const bool fromTimer = pressTime == nullptr;
    if (fromTimer) step.TimerAction = HookWatchStep::Timer::Kill;
    const bool pressSeen = pressTime && hookTime >= *pressTime;
    if (pressSeen || (pending_ && hookTime >= pendingPress_)) {
        // The hook saw a press: it is there.
        if (pending_) step.TimerAction = HookWatchStep::Timer::Kill;
        pending_ = false;
        fruitless_ = 0;
        step.LostChanged = lost_;
        lost_ = false;
        told_ = false;
    }
    if (pressTime && !pressSeen && !pending_) {
        // Given up: nothing more is tried until the count starts anew, and
        // no timer runs for it.
        if (lost_ && fruitless_ >= timing_.Bound) return step;
        pending_ = true;
        pendingPress_ = *pressTime;
        pendingSince_ = now;
        step.TimerAction = HookWatchStep::Timer::Arm;
        step.TimerDelay = timing_.Silence;
        return step;
    }
    if (!pending_) return step;
    std::uint64_t due = pendingSince_ + timing_.Silence;
    if (renewed_) due = std::max(due, lastRenewal_ + timing_.RenewalGap);
    if (now < due) {
        // A press while the timer runs leaves it; a timer that came early is armed for the rest.
        if (fromTimer) {
            step.TimerAction = HookWatchStep::Timer::Arm;
            step.TimerDelay = static_cast<std::uint32_t>(std::min<std::uint64_t>(due - now, UINT32_MAX));
        }
        return step;
    }
    // A press went unseen for the whole silence: the hook is gone.
    pending_ = false;
    step.TimerAction = HookWatchStep::Timer::Kill;
    if (fruitless_ >= timing_.Bound) {
        step.LostChanged = !lost_;
        lost_ = true;
        step.Tell = !told_;
        told_ = true;
        return step;
    }
    ++fruitless_;
    renewed_ = true;
    lastRenewal_ = now;
    step.Renew = true;
    return step;
}

HookWatchStep HookWatch::TryAgain(std::uint64_t now) {
    HookWatchStep step;
    step.LostChanged = lost_;
    step.TimerAction = HookWatchStep::Timer::Kill;
    step.Renew = true;
    lost_ = false;
    pending_ = false;
    // This renewal is the first of a new count.
    fruitless_ = 1;
    renewed_ = true;
    lastRenewal_ = now;
    return step;
}

}  // namespace marksmith
