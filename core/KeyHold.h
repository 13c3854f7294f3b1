// The keys typed right behind the palette's key, held until the palette can
// take them. Control key + F2 opens the search palette, which needs a moment
// (a process of its own, under load hundreds of milliseconds) before it is
// in front; a word typed at once would land in the program the user was in.
// So the main program has the hook hold every key from the report on, and
// let them go once the palette's box has the keyboard: they are injected
// again, in order, and take the hook's ordinary way to whatever is in front.
//
// Order is kept across the system's queue: a replayed key goes in only once
// the one before it came back through the hook (what the decisions injected
// for that one, an Alt release behind the mask key, goes in before the
// next), and any other key that comes meanwhile is held behind them.
// Nothing is lost: holding ends by itself after a bound, and a full buffer
// is let go at once, from the hook's call for the key that filled it, so
// that a key typed after it comes after them.
//
// Platform-free and allocation-free (the hook library links it): the caller
// brings the times and injects what it is told to.
#pragma once

#include <cstdint>

namespace marksmith {

// One key event as the hook saw it: enough to inject it again.
struct HeldKey {
    std::uint32_t Vk;
    std::uint32_t ScanCode;  // the character, for VK_PACKET
    bool Extended;
    bool Up;
    constexpr bool operator==(const HeldKey&) const = default;
};

struct KeyHoldTiming {
    // ms from the last Hold until holding ends without a Release: the palette
    // failed to start or to take the foreground, and the keys go to
    // whatever is in front rather than nowhere. Well above the palette's
    // slowest opening seen (a second process under Wine on a loaded machine,
    // 300 ms and more), well below what a user waits before typing again.
    std::uint32_t Bound = 1500;
    // ms for a replayed key to come back through the hook. One that does not
    // (another program's hook swallowed it, or ours is gone) counts as
    // delivered, and the rest go at once, in order but no longer one by one.
    std::uint32_t ReturnBound = 1000;
};

class KeyHold {
public:
    static constexpr int kCapacity = 128;

    explicit KeyHold(KeyHoldTiming timing = {}) : timing_(timing) {}

    // Holding starts, or goes on for another Bound from now; what is held stays.
    void Hold(std::uint64_t now);
    // Holding ends (the palette has the keyboard, or did not open): what is
    // held is replayed. Nothing happens when nothing is held.
    void Release() { holding_ = false; }

    // Each key event of the hook's that is not our own input; replayed: it
    // carries the replay mark. True: it is held, and the hook swallows it,
    // and injects what Spill gives at once. False: it goes on to the hook's
    // decisions.
    bool Takes(const HeldKey& key, bool replayed, std::uint64_t now);

    // After Takes: when that key filled the buffer, everything held but a key
    // on its way, that key last, into `out` (kCapacity keys), and holding
    // ends. The count, 0 for none. Their return is not awaited one by one,
    // so on Windows what a decision injects for one of them (the mask key
    // before a control key's release) comes behind the rest: only input
    // faster than any typist fills the buffer.
    int Spill(HeldKey* out);

    // The bounds, at `now`; Takes looks at them too.
    void Expire(std::uint64_t now);

    // What to inject now, in order, into `out` (kCapacity keys): the next held
    // key once holding has ended and the one before it has come back; all of
    // them at once after one did not come back. The count, 0 for none.
    int Replay(HeldKey* out, std::uint64_t now);

    // Everything held that is not on its way already, into `out` (kCapacity
    // keys); nothing is held afterwards. For the hook's end.
    int TakeAll(HeldKey* out);

    // When Expire must run next (a bound), 0 for never: no timer runs while
    // nothing is held.
    std::uint64_t Deadline() const;

    bool Holding() const { return holding_; }
    int Count() const { return count_; }

private:
    void Drop(int first);

    KeyHoldTiming timing_;
    bool holding_ = false;
    std::uint64_t holdUntil_ = 0;
    // keys_[0] has been injected and has not come back yet.
    bool inFlight_ = false;
    std::uint64_t returnUntil_ = 0;
    // A replayed key did not come back: the rest go at once.
    bool allAtOnce_ = false;
    // The buffer is full: Spill lets go of it.
    bool full_ = false;
    int count_ = 0;
    HeldKey keys_[kCapacity] = {};
};

}  // namespace marksmith
