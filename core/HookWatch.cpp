#include "HookWatch.h"

#include <algorithm>

namespace marksmith {

void HookWatch::Start(std::uint32_t hookCalls) {
    *this = HookWatch(timing_);
    seen_ = hookCalls;
}

HookWatchStep HookWatch::KeyPressed(std::uint64_t now, std::uint32_t hookCalls) {
    return Look(now, hookCalls, false);
}

HookWatchStep HookWatch::TimerElapsed(std::uint64_t now, std::uint32_t hookCalls) {
    return Look(now, hookCalls, true);
}

HookWatchStep HookWatch::Look(std::uint64_t now, std::uint32_t hookCalls, bool fromTimer) {
    HookWatchStep step;
    if (hookCalls != seen_) {
        // The hook was called since the last look: it is there.
        seen_ = hookCalls;
        fruitless_ = 0;
        if (pending_ || fromTimer) step.TimerAction = HookWatchStep::Timer::Kill;
        pending_ = false;
        if (lost_) step.LostChanged = true;
        lost_ = false;
        told_ = false;
        return step;
    }
    if (!pending_) {
        // Given up: nothing more is tried until the count starts anew, and
        // no timer runs for it.
        if (fromTimer) step.TimerAction = HookWatchStep::Timer::Kill;
        if (fruitless_ >= timing_.Bound && lost_) return step;
        if (fromTimer) return step;
        pending_ = true;
        pendingSince_ = now;
        step.TimerAction = HookWatchStep::Timer::Arm;
        step.TimerDelay = timing_.Silence;
        return step;
    }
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
    // Pressed keys went unseen for the whole silence: the hook is gone.
    pending_ = false;
    step.TimerAction = HookWatchStep::Timer::Kill;
    if (fruitless_ >= timing_.Bound) {
        if (!lost_) step.LostChanged = true;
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

HookWatchStep HookWatch::TryAgain(std::uint64_t now, std::uint32_t hookCalls) {
    HookWatchStep step;
    step.LostChanged = lost_;
    step.TimerAction = HookWatchStep::Timer::Kill;
    step.Renew = true;
    lost_ = false;
    pending_ = false;
    seen_ = hookCalls;
    // This renewal is the first of a new count.
    fruitless_ = 1;
    renewed_ = true;
    lastRenewal_ = now;
    return step;
}

}  // namespace marksmith
