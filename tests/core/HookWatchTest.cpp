// When the main program renews the keyboard hook: whole sequences of key
// presses, timer runs and hook counts, each step checked.
#include "core/HookWatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace marksmith {
namespace {

using Timer = HookWatchStep::Timer;

enum class Event { Press, TimerRuns, CountAnew, TryAgain };

struct Expected {
    bool Renew = false;
    bool LostChanged = false;
    bool Tell = false;
    Timer TimerAction = Timer::Keep;
    std::uint32_t TimerDelay = 0;
    bool Lost = false;  // the state after the step
};

struct Move {
    Event What;
    std::uint64_t Now;
    std::uint32_t HookCalls;
    Expected Then;
};

constexpr Expected Nothing{};
constexpr Expected ArmFor(std::uint32_t delay, bool lost = false) { return {false, false, false, Timer::Arm, delay, lost}; }
constexpr Expected kArm{false, false, false, Timer::Arm, 1000};
constexpr Expected kKill{false, false, false, Timer::Kill};
constexpr Expected kRenew{true, false, false, Timer::Kill};
constexpr Expected kGiveUp{false, true, true, Timer::Kill, 0, true};
constexpr Expected kLostStill{false, false, false, Timer::Keep, 0, true};

struct Scenario {
    const char* Name;
    std::uint32_t StartCalls;
    std::vector<Move> Moves;
};

// With the default timing: 1 s of silence, 3 s between renewals, 3 in a row.
const Scenario kScenarios[] = {
    {"the hook sees every press: no timer, no renewal",
     0,
     {{Event::Press, 0, 1, Nothing}, {Event::Press, 10, 3, Nothing}, {Event::Press, 60000, 9, Nothing}}},
    {"an unseen press arms a one-shot look; the hook's call, seen by the look, kills it",
     5,
     {{Event::Press, 100, 5, kArm}, {Event::Press, 600, 5, Nothing}, {Event::TimerRuns, 1100, 6, kKill}}},
    {"the hook's call seen at the next press ends the wait too",
     5,
     {{Event::Press, 100, 5, kArm}, {Event::Press, 300, 7, kKill}, {Event::Press, 400, 8, Nothing}}},
    {"presses unseen for the silence: renewed; the next call confirms it",
     0,
     {{Event::Press, 0, 0, kArm},
      {Event::Press, 500, 0, Nothing},
      {Event::TimerRuns, 1000, 0, kRenew},
      {Event::Press, 2500, 2, Nothing},
      {Event::Press, 9000, 2, kArm},
      {Event::TimerRuns, 10000, 2, kRenew}}},
    {"a press after the silence decides at once",
     0,
     {{Event::Press, 0, 0, kArm}, {Event::Press, 1000, 0, kRenew}}},
    {"a timer that runs early is armed for the rest of the silence",
     0,
     {{Event::Press, 0, 0, kArm}, {Event::TimerRuns, 990, 0, ArmFor(10)}, {Event::TimerRuns, 1000, 0, kRenew}}},
    {"at most one renewal in three seconds",
     0,
     {{Event::Press, 0, 0, kArm},
      {Event::TimerRuns, 1000, 0, kRenew},
      {Event::Press, 1100, 0, kArm},
      {Event::TimerRuns, 2100, 0, ArmFor(1900)},
      {Event::Press, 3000, 0, Nothing},
      {Event::TimerRuns, 4000, 0, kRenew}}},
    {"three renewals without a call back: given up, told once, no timer for further presses",
     0,
     {{Event::Press, 0, 0, kArm},
      {Event::TimerRuns, 1000, 0, kRenew},
      {Event::Press, 1000, 0, kArm},
      {Event::TimerRuns, 4000, 0, kRenew},
      {Event::Press, 4000, 0, kArm},
      {Event::TimerRuns, 7000, 0, kRenew},
      {Event::Press, 7000, 0, kArm},
      {Event::TimerRuns, 10000, 0, kGiveUp},
      {Event::Press, 11000, 0, kLostStill},
      {Event::Press, 30000, 0, kLostStill},
      {Event::TimerRuns, 31000, 0, {false, false, false, Timer::Kill, 0, true}}}},
    {"counted anew after giving up: renewed again, grey until a call, not told twice",
     0,
     {{Event::Press, 0, 0, kArm},
      {Event::TimerRuns, 1000, 0, kRenew},
      {Event::Press, 1000, 0, kArm},
      {Event::Press, 4000, 0, kRenew},
      {Event::Press, 4000, 0, kArm},
      {Event::Press, 7000, 0, kRenew},
      {Event::Press, 7000, 0, kArm},
      {Event::Press, 10000, 0, kGiveUp},
      {Event::CountAnew, 12000, 0, kLostStill},
      {Event::Press, 13000, 0, ArmFor(1000, true)},
      {Event::TimerRuns, 14000, 0, {true, false, false, Timer::Kill, 0, true}},
      {Event::Press, 14000, 0, ArmFor(1000, true)},
      {Event::Press, 17000, 0, {true, false, false, Timer::Kill, 0, true}},
      {Event::Press, 17000, 0, ArmFor(1000, true)},
      {Event::Press, 20000, 0, {true, false, false, Timer::Kill, 0, true}},
      // The third of the new count made: lost still, and nothing is left to look for.
      {Event::Press, 20000, 0, kLostStill},
      {Event::Press, 23000, 0, kLostStill},
      {Event::Press, 25000, 1, {false, true, false, Timer::Keep, 0, false}},
      // A loss after the hook came back is a new one, told again.
      {Event::Press, 30000, 1, kArm},
      {Event::Press, 31000, 1, kRenew},
      {Event::Press, 31000, 1, kArm},
      {Event::Press, 34000, 1, kRenew},
      {Event::Press, 34000, 1, kArm},
      {Event::Press, 37000, 1, kRenew},
      {Event::Press, 37000, 1, kArm},
      {Event::Press, 40000, 1, kGiveUp}}},
    {"a count started anew before the bound gives three more",
     0,
     {{Event::Press, 0, 0, kArm},
      {Event::Press, 1000, 0, kRenew},
      {Event::Press, 1000, 0, kArm},
      {Event::Press, 4000, 0, kRenew},
      {Event::CountAnew, 5000, 0, Nothing},
      {Event::Press, 5000, 0, kArm},
      {Event::Press, 7000, 0, kRenew},
      {Event::Press, 7000, 0, kArm},
      {Event::Press, 10000, 0, kRenew},
      {Event::Press, 10000, 0, kArm},
      {Event::Press, 13000, 0, kRenew},
      {Event::Press, 13000, 0, kArm},
      {Event::Press, 16000, 0, kGiveUp}}},
    {"trying again renews at once, shows the icon back, and is the first of a new count",
     0,
     {{Event::Press, 0, 0, kArm},
      {Event::Press, 1000, 0, kRenew},
      {Event::Press, 1000, 0, kArm},
      {Event::Press, 4000, 0, kRenew},
      {Event::Press, 4000, 0, kArm},
      {Event::Press, 7000, 0, kRenew},
      {Event::Press, 7000, 0, kArm},
      {Event::Press, 10000, 0, kGiveUp},
      {Event::TryAgain, 10500, 0, {true, true, false, Timer::Kill, 0, false}},
      {Event::Press, 10600, 0, kArm},
      {Event::Press, 13500, 0, kRenew},
      {Event::Press, 13500, 0, kArm},
      {Event::Press, 16500, 0, kRenew},
      {Event::Press, 16500, 0, kArm},
      {Event::Press, 19500, 0, {false, true, false, Timer::Kill, 0, true}}}},
    {"trying again while the hook answers renews it all the same",
     4,
     {{Event::TryAgain, 0, 4, kRenew}, {Event::Press, 100, 5, Nothing}}},
    {"the count of calls may wrap",
     0xFFFFFFFFu,
     {{Event::Press, 0, 0, Nothing}, {Event::Press, 10, 0, kArm}, {Event::Press, 20, 1, kKill}}},
    {"a timer with nothing owed stops",
     0,
     {{Event::TimerRuns, 5000, 0, kKill}, {Event::TimerRuns, 6000, 1, kKill}}},
};

TEST(HookWatch, RenewsAGoneHookAtMostOncePerGapAndGivesUpAtTheBound) {
    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.Name);
        HookWatch watch;
        watch.Start(scenario.StartCalls);
        for (size_t i = 0; i < scenario.Moves.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "move " << i);
            const Move& move = scenario.Moves[i];
            HookWatchStep step;
            switch (move.What) {
                case Event::Press: step = watch.KeyPressed(move.Now, move.HookCalls); break;
                case Event::TimerRuns: step = watch.TimerElapsed(move.Now, move.HookCalls); break;
                case Event::CountAnew: watch.StartCountAnew(); break;
                case Event::TryAgain: step = watch.TryAgain(move.Now, move.HookCalls); break;
            }
            EXPECT_EQ(step.Renew, move.Then.Renew);
            EXPECT_EQ(step.LostChanged, move.Then.LostChanged);
            EXPECT_EQ(step.Tell, move.Then.Tell);
            EXPECT_EQ(step.TimerAction, move.Then.TimerAction);
            if (step.TimerAction == Timer::Arm) {
                EXPECT_EQ(step.TimerDelay, move.Then.TimerDelay);
            }
            EXPECT_EQ(watch.Lost(), move.Then.Lost);
        }
    }
}

TEST(HookWatch, StartForgetsALossAndItsBalloon) {
    HookWatch watch({100, 200, 1});
    watch.Start(0);
    EXPECT_EQ(watch.KeyPressed(0, 0).TimerDelay, 100u);
    EXPECT_TRUE(watch.KeyPressed(100, 0).Renew);
    watch.KeyPressed(300, 0);
    const HookWatchStep lost = watch.KeyPressed(400, 0);
    EXPECT_TRUE(lost.Tell);
    ASSERT_TRUE(watch.Lost());

    watch.Start(7);  // typing switched off and on again
    EXPECT_FALSE(watch.Lost());
    EXPECT_EQ(watch.RenewalsInARow(), 0);
    EXPECT_EQ(watch.KeyPressed(1000, 8).TimerAction, Timer::Keep) << "the count to compare with is the new one";
    watch.KeyPressed(1000, 8);
    EXPECT_TRUE(watch.KeyPressed(1100, 8).Renew) << "no gap owed to the renewal before the start";
    watch.KeyPressed(1300, 8);
    EXPECT_TRUE(watch.KeyPressed(1400, 8).Tell) << "a loss after a start is told again";
}

TEST(HookWatch, ABoundOfZeroNeverRenews) {
    HookWatch watch({1000, 3000, 0});
    watch.Start(0);
    watch.KeyPressed(0, 0);
    const HookWatchStep step = watch.TimerElapsed(1000, 0);
    EXPECT_FALSE(step.Renew);
    EXPECT_TRUE(step.Tell);
    EXPECT_TRUE(watch.Lost());
}

}  // namespace
}  // namespace marksmith
