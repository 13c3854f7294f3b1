// The keys held behind the palette's key: whole sequences through a model of
// the system's input queue, in which replayed keys line up behind whatever
// was typed before they went in, as on Windows and under Wine.
#include "core/KeyHold.h"

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <string>
#include <vector>

namespace marksmith {
namespace {

// Keys are letters: lower case a press, upper case its release.
HeldKey KeyOf(char letter) {
    return {static_cast<std::uint32_t>(std::toupper(static_cast<unsigned char>(letter))), 0x10, false,
            std::isupper(static_cast<unsigned char>(letter)) != 0};
}
char LetterOf(const HeldKey& key) {
    const char letter = static_cast<char>(key.Vk);
    return key.Up ? letter : static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
}

// The system's queue and the hook in front of it, as keysnare.dll uses the
// hold: each event is offered to it, one it does not take gets through, and
// whatever it then has to replay goes in at the queue's end.
class Queue {
public:
    void Type(const std::string& letters, bool replayMark = false) {
        for (char letter : letters) queue_.push_back({KeyOf(letter), replayMark});
    }
    // Handles events in turn, `count` of them or all there are.
    void Run(std::uint64_t now, int count = -1) {
        for (; count != 0 && !queue_.empty(); --count) {
            const Event event = queue_.front();
            queue_.pop_front();
            if (hold.Takes(event.Key, event.Replayed, now)) {
                // A full buffer goes at once, from the hook's call: behind
                // whatever is in the queue already.
                HeldKey keys[KeyHold::kCapacity];
                const int count = hold.Spill(keys);
                for (int i = 0; i < count; ++i) queue_.push_back({keys[i], true});
                if (count > 0) lastBatch_ = count;
            } else {
                delivered_ += LetterOf(event.Key);
            }
            Replay(now);
        }
    }
    // What the hook thread does on a message or its timer.
    void Hold(std::uint64_t now) {
        hold.Hold(now);
        Replay(now);
    }
    void Release(std::uint64_t now) {
        hold.Release();
        Replay(now);
    }
    void Timer(std::uint64_t now) {
        hold.Expire(now);
        Replay(now);
    }
    // The next event never reaches the hook: another program's hook kept it.
    void Lose() { queue_.pop_front(); }

    std::string TakeDelivered() { return std::exchange(delivered_, {}); }
    int LastBatch() const { return lastBatch_; }

    KeyHold hold;

private:
    struct Event {
        HeldKey Key;
        bool Replayed;
    };
    void Replay(std::uint64_t now) {
        HeldKey keys[KeyHold::kCapacity];
        const int count = hold.Replay(keys, now);
        for (int i = 0; i < count; ++i) queue_.push_back({keys[i], true});
        if (count > 0) lastBatch_ = count;
    }

    std::deque<Event> queue_;
    std::string delivered_;
    int lastBatch_ = 0;
};

enum class Do { Type, Stale, Run, Steps, Hold, Release, Timer, Lose, Sees, Batch };

struct Op {
    Do What;
    std::uint64_t Now = 0;
    std::string Keys = {};
    int Count = -1;
};

Op Type(std::string keys) { return {Do::Type, 0, std::move(keys)}; }
// Keys bearing the replay mark that the hold did not send: late, or another's.
Op Stale(std::string keys) { return {Do::Stale, 0, std::move(keys)}; }
Op Run(std::uint64_t now) { return {Do::Run, now}; }
Op Steps(int count, std::uint64_t now) { return {Do::Steps, now, {}, count}; }
Op Hold(std::uint64_t now) { return {Do::Hold, now}; }
Op Release(std::uint64_t now) { return {Do::Release, now}; }
Op Timer(std::uint64_t now) { return {Do::Timer, now}; }
Op Lose() { return {Do::Lose}; }
// What got past the hook since the last look, in order.
Op Sees(std::string keys) { return {Do::Sees, 0, std::move(keys)}; }
// How many keys the last replay sent in one go.
Op Batch(int count) { return {Do::Batch, 0, {}, count}; }

// 128 events, a press and a release of 64 keys: as many as the hold keeps.
std::string FullBuffer() {
    std::string keys;
    for (int i = 0; i < KeyHold::kCapacity / 2; ++i) {
        const char letter = static_cast<char>('a' + i % 26);
        keys += letter;
        keys += static_cast<char>(std::toupper(letter));
    }
    return keys;
}
const std::string kFull = FullBuffer();
const std::string kAllButOne = kFull.substr(0, kFull.size() - 1);

struct Sequence {
    const char* Name;
    std::vector<Op> Ops;
};

// Times in ms; the default bounds: 1,500 for holding, 1,000 for a replayed
// key to come back.
const Sequence kSequences[] = {
    {"nothing held: keys pass at once, replay marks or not",
     {Type("aA"), Stale("bB"), Run(5), Sees("aAbB")}},
    {"held keys wait for the release and then come in the order typed",
     {Hold(0), Type("mMdD"), Run(10), Sees(""), Release(20), Run(20), Sees("mMdD"), Type("x"), Run(30), Sees("x")}},
    {"one key at a time: the next goes in once the one before came back",
     {Hold(0), Type("mMdD"), Run(10), Release(20), Batch(1), Steps(1, 20), Sees("m"), Batch(1), Steps(1, 20), Sees("M"),
      Run(20), Sees("dD")}},
    {"a key typed as the release comes, before the first replay, stays behind the held ones",
     {Hold(0), Type("mMdD"), Run(10), Type("x"), Release(20), Run(20), Sees("mMdDx")}},
    {"a key typed in the middle of the replay stays behind the held ones",
     {Hold(0), Type("mMdD"), Run(10), Release(20), Steps(2, 20), Type("xX"), Run(20), Sees("mMdDxX")}},
    {"the bound lets them go without a release",
     {Hold(0), Type("mM"), Run(10), Timer(1499), Run(1499), Sees(""), Timer(1500), Run(1500), Sees("mM")}},
    {"a key after the bound lets them go too, itself behind them, when the timer came late",
     {Hold(0), Type("m"), Run(10), Type("d"), Run(1600), Sees("md")}},
    {"a second hold restarts the bound and keeps what is held",
     {Hold(0), Type("m"), Run(10), Hold(1000), Type("d"), Run(1100), Timer(1500), Run(1500), Sees(""), Timer(2500),
      Run(2500), Sees("md")}},
    {"a release with nothing held changes nothing",
     {Release(0), Type("aA"), Run(0), Sees("aA")}},
    {"a full buffer goes at once without a release, the key that filled it last",
     {Hold(0), Type(kFull), Steps(KeyHold::kCapacity, 10), Batch(KeyHold::kCapacity), Type("x"), Run(10),
      Sees(kFull + "x"), Type("y"), Run(20), Sees("y")}},
    {"one event short of full, all stay held",
     {Hold(0), Type(kAllButOne), Run(10), Sees(""), Release(20), Run(20), Sees(kAllButOne)}},
    {"full in the middle of the replay: the rest goes at once behind the key on its way",
     {Hold(0), Type(kAllButOne), Run(10), Release(20), Type("xX"), Run(20), Batch(KeyHold::kCapacity - 1),
      Sees(kAllButOne + "xX")}},
    {"holding again during the replay: the rest stays first in line, ahead of newer keys",
     {Hold(0), Type("fFmM"), Run(10), Release(20), Steps(1, 20), Sees("f"), Hold(20), Type("x"), Run(30), Sees(""),
      Release(40), Run(40), Sees("FmMx")}},
    {"a replayed key that does not come back: after its bound the rest go at once, in order",
     {Hold(0), Type("mMdD"), Run(10), Release(20), Lose(), Run(20), Sees(""), Timer(1019), Run(1019), Sees(""),
      Timer(1020), Batch(3), Run(1020), Sees("MdD"), Type("x"), Run(1030), Sees("x")}},
    {"keys typed while a lost one was awaited go at once behind the rest",
     {Hold(0), Type("mM"), Run(10), Release(20), Lose(), Type("xX"), Run(30), Sees(""), Timer(1020), Batch(3),
      Run(1020), Sees("MxX")}},
    {"a key bearing the replay mark that is not on its way is held like any other",
     {Hold(0), Type("m"), Run(10), Stale("z"), Run(10), Sees(""), Release(20), Run(20), Sees("mz")}},
    {"a key's press and its release are told apart when one comes back",
     {Hold(0), Type("aA"), Run(10), Stale("A"), Release(20), Run(20), Sees("aAA")}},
};

TEST(KeyHold, SequencesThroughTheSystemsQueue) {
    for (const Sequence& sequence : kSequences) {
        SCOPED_TRACE(sequence.Name);
        Queue queue;
        int step = 0;
        for (const Op& op : sequence.Ops) {
            SCOPED_TRACE(::testing::Message() << "step " << ++step);
            switch (op.What) {
                case Do::Type: queue.Type(op.Keys); break;
                case Do::Stale: queue.Type(op.Keys, true); break;
                case Do::Run: queue.Run(op.Now); break;
                case Do::Steps: queue.Run(op.Now, op.Count); break;
                case Do::Hold: queue.Hold(op.Now); break;
                case Do::Release: queue.Release(op.Now); break;
                case Do::Timer: queue.Timer(op.Now); break;
                case Do::Lose: queue.Lose(); break;
                case Do::Sees: EXPECT_EQ(queue.TakeDelivered(), op.Keys); break;
                case Do::Batch: EXPECT_EQ(queue.LastBatch(), op.Count); break;
            }
        }
        EXPECT_EQ(queue.hold.Count(), 0) << "left held";
        EXPECT_EQ(queue.hold.Deadline(), 0u) << "a timer left to run";
    }
}

// Nothing polls while nothing is held: the timer runs only for a bound.
TEST(KeyHold, ADeadlineOnlyWhileHoldingOrAwaitingAReplayedKey) {
    KeyHold hold;
    EXPECT_EQ(hold.Deadline(), 0u) << "idle";
    hold.Hold(100);
    EXPECT_EQ(hold.Deadline(), 1600u) << "holding, nothing held yet";
    EXPECT_TRUE(hold.Takes(KeyOf('m'), false, 200));
    hold.Hold(300);
    EXPECT_EQ(hold.Deadline(), 1800u) << "a second hold";
    hold.Release();
    EXPECT_EQ(hold.Deadline(), 0u) << "released, nothing sent yet";
    HeldKey keys[KeyHold::kCapacity];
    ASSERT_EQ(hold.Replay(keys, 400), 1);
    EXPECT_EQ(hold.Deadline(), 1400u) << "a key on its way";
    hold.Hold(500);
    EXPECT_EQ(hold.Deadline(), 1400u) << "the sooner of the two";
    EXPECT_TRUE(hold.Takes(KeyOf('m'), true, 600)) << "back while holding: held again";
    EXPECT_EQ(hold.Deadline(), 2000u);
    hold.Release();
    ASSERT_EQ(hold.Replay(keys, 700), 1);
    EXPECT_FALSE(hold.Takes(KeyOf('m'), true, 800));
    EXPECT_EQ(hold.Deadline(), 0u) << "all delivered";
    EXPECT_EQ(hold.Replay(keys, 800), 0);
}

// At the hook's end whatever is held is sent without waiting, except the key
// already on its way, which would come twice.
TEST(KeyHold, TakeAllLeavesOutTheKeyOnItsWayAndEndsHolding) {
    KeyHold hold;
    hold.Hold(0);
    for (char letter : std::string("mMdD")) EXPECT_TRUE(hold.Takes(KeyOf(letter), false, 10));
    HeldKey keys[KeyHold::kCapacity];
    EXPECT_EQ(hold.TakeAll(keys), 4) << "none on its way yet";
    EXPECT_FALSE(hold.Holding());

    hold.Hold(20);
    for (char letter : std::string("mMdD")) EXPECT_TRUE(hold.Takes(KeyOf(letter), false, 30));
    hold.Release();
    ASSERT_EQ(hold.Replay(keys, 40), 1);
    EXPECT_EQ(keys[0], KeyOf('m'));
    ASSERT_EQ(hold.TakeAll(keys), 3);
    EXPECT_EQ(std::string({LetterOf(keys[0]), LetterOf(keys[1]), LetterOf(keys[2])}), "MdD");
    EXPECT_EQ(hold.Count(), 0);
    EXPECT_EQ(hold.Deadline(), 0u);
    EXPECT_FALSE(hold.Takes(KeyOf('m'), true, 50)) << "the one on its way, back afterwards, passes";
}

// A key the hook saw comes out as it went in: scan code, extended, release.
TEST(KeyHold, KeysComeOutAsTheyWentIn) {
    const HeldKey keys[] = {{0xA5, 0x38, true, false}, {0x71, 0x3C, false, true}, {0xE7, 0x2014, false, false}};
    KeyHold hold;
    hold.Hold(0);
    for (const HeldKey& key : keys) EXPECT_TRUE(hold.Takes(key, false, 0));
    hold.Release();
    for (const HeldKey& key : keys) {
        HeldKey out[KeyHold::kCapacity];
        ASSERT_EQ(hold.Replay(out, 0), 1);
        EXPECT_EQ(out[0], key);
        EXPECT_FALSE(hold.Takes(out[0], true, 0));
    }
}

}  // namespace
}  // namespace marksmith
