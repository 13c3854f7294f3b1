#include "KeyHold.h"

namespace marksmith {

void KeyHold::Hold(std::uint64_t now) {
    holding_ = true;
    holdUntil_ = now + timing_.Bound;
}

bool KeyHold::Takes(const HeldKey& key, bool replayed, std::uint64_t now) {
    Expire(now);
    // The replay mark alone does not make a key the one on its way: one that
    // came back after its bound, or another's that bears it, is a key like any.
    if (replayed && inFlight_ && key.Vk == keys_[0].Vk && key.Up == keys_[0].Up) {
        inFlight_ = false;
        // Holding began again before it came back (a replayed control key +
        // F2 opened the palette anew): it is first in line once more.
        if (holding_) return true;
        Drop(1);
        return false;
    }
    if (!holding_ && count_ == 0) return false;
    // Full already, Spill not asked: the key passes out of turn rather than being lost.
    if (count_ == kCapacity) return false;
    keys_[count_++] = key;
    if (count_ == kCapacity) {
        holding_ = false;
        full_ = true;
    }
    return true;
}

int KeyHold::Spill(HeldKey* out) {
    if (!full_) return 0;
    full_ = false;
    const int first = inFlight_ ? 1 : 0;
    const int count = count_ - first;
    for (int i = 0; i < count; ++i) out[i] = keys_[first + i];
    count_ = first;
    allAtOnce_ = false;
    return count;
}

void KeyHold::Expire(std::uint64_t now) {
    if (holding_ && now >= holdUntil_) holding_ = false;
    if (inFlight_ && now >= returnUntil_) {
        // Gone elsewhere, or delivered without us: waiting for each of the
        // rest in turn would take a bound a key.
        inFlight_ = false;
        Drop(1);
        if (count_ > 0) allAtOnce_ = true;
    }
}

int KeyHold::Replay(HeldKey* out, std::uint64_t now) {
    if (holding_ || inFlight_ || count_ == 0) return 0;
    if (allAtOnce_) {
        const int count = count_;
        for (int i = 0; i < count; ++i) out[i] = keys_[i];
        Drop(count);
        return count;
    }
    out[0] = keys_[0];
    inFlight_ = true;
    returnUntil_ = now + timing_.ReturnBound;
    return 1;
}

int KeyHold::TakeAll(HeldKey* out) {
    const int first = inFlight_ ? 1 : 0;
    const int count = count_ - first;
    for (int i = 0; i < count; ++i) out[i] = keys_[first + i];
    count_ = 0;
    holding_ = false;
    inFlight_ = false;
    allAtOnce_ = false;
    full_ = false;
    return count;
}

std::uint64_t KeyHold::Deadline() const {
    std::uint64_t deadline = holding_ ? holdUntil_ : 0;
    if (inFlight_ && (deadline == 0 || returnUntil_ < deadline)) deadline = returnUntil_;
    return deadline;
}

// Without the first `count` keys.
void KeyHold::Drop(int count) {
    for (int i = count; i < count_; ++i) keys_[i - count] = keys_[i];
    count_ -= count;
    if (count_ == 0) allAtOnce_ = false;
}

}  // namespace marksmith
