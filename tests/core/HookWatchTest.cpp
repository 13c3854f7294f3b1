// When the main program renews the keyboard hook: whole sequences of key
// presses, timer runs and hook counts, each step checked.
#include "core/HookWatch.h"

#include <gtest/gtest.h>

#include <vector>

namespace marksmith {
namespace {

using Timer = HookWatchStep::Timer;

enum class Event { Press, TimerRuns, CountAnew, TryAgain };

// The defaults describe a step that asks for nothing, so a scenario names just what differs from
// that. The first five fields are compared with the HookWatchStep a call returns, Lost with the
// watch itself.
struct Expected {
    bool Renew = false;
    bool LostChanged = false;
    bool Tell = false;
    Timer TimerAction = Timer::Keep;
    // Compared just when the action is Arm; with Keep or Kill it carries no meaning and stays 0.
    std::uint32_t TimerDelay = 0;
    bool Lost = false;  // the state after the step
};

struct Move {
    Event What;
    std::uint64_t Now;
    std::uint64_t PressTime;
    // When the hook last saw a key press. A press counts as seen if this is at or after its
    // PressTime: a hook time of 1200 covers presses made at 1000, 1100 and 1200.
    std::uint64_t HookTime;
    Expected Then;
};

// A press told at once, a press told late, the timer, a count anew, a try again.
Move P(std::uint64_t now, std::uint64_t hook, Expected then) { return {Event::Press, now, now, hook, then}; }
// Keeps the time of the press apart from the time it is told. A press made at 1000 and told at
// 5000 is seen with a hook time of 1200, although the hook's call is then 3800 ms old.
Move Late(std::uint64_t now, std::uint64_t press, std::uint64_t hook, Expected then) {
    return {Event::Press, now, press, hook, then};
}
Move T(std::uint64_t now, std::uint64_t hook, Expected then) { return {Event::TimerRuns, now, 0, hook, then}; }
Move Anew(Expected then) { return {Event::CountAnew, 0, 0, 0, then}; }
Move Again(std::uint64_t now, Expected then) { return {Event::TryAgain, now, 0, 0, then}; }

constexpr Expected Nothing{};
// For a timer that runs before a renewal may be made: it is armed for what is left. An unseen
// press at 1000 looked at in 1990 leaves 10 ms of the silence; a renewal at 2000 looked at in 3100
// leaves 1900 ms of the 3000 between renewals.
constexpr Expected ArmFor(std::uint32_t delay, bool lost = false) { return {false, false, false, Timer::Arm, delay, lost}; }
// The first unseen press starts the whole silence; further ones before its end change nothing, so
// steady typing can't put the look off. The delay is 1000 even when the gap after a renewal lasts
// longer, and the timer then arms itself for the rest.
constexpr Expected kArm{false, false, false, Timer::Arm, 1000};
constexpr Expected kKill{false, false, false, Timer::Kill};
constexpr Expected kRenew{true, false, false, Timer::Kill};
// Renewals at 2000, 5000 and 8000 use up the three, so at 11000, when a fourth would be due, the
// hook is declared lost instead.
constexpr Expected kGiveUp{false, true, true, Timer::Kill, 0, true};
// With no renewal left a press arms no timer, since there would be nothing to do when it ran.
// StartCountAnew gives this state too: it allows renewals again but does not clear Lost.
constexpr Expected kLostStill{false, false, false, Timer::Keep, 0, true};
constexpr Expected kArmLost{false, false, false, Timer::Arm, 1000, true};
constexpr Expected kRenewLost{true, false, false, Timer::Kill, 0, true};
// A press the hook saw clears the loss, which changes the state but is not told. It also makes the
// next loss one to tell; a loss that follows TryAgain with no press seen in between changes the
// state without being told.
constexpr Expected kBack{false, true, false, Timer::Keep, 0, false};

struct Scenario {
    const char* Name;
    std::vector<Move> Moves;
};

// With the default timing: 1 s of silence, 3 s between renewals, 3 in a row.
// The hook's time 0: it has seen nothing yet.
const Scenario kScenarios[] = {
    {"the hook sees every press, its call before or after the press is told: no timer, no renewal",
     {P(1000, 1000, Nothing), P(1020, 1025, Nothing), P(60000, 60000, Nothing)}},
    {"presses told in a burst after the hook's calls count as seen",
     {Late(5000, 1000, 1200, Nothing), Late(5000, 1100, 1200, Nothing), Late(5000, 1200, 1200, Nothing),
      T(6000, 1200, kKill)}},
    {"a press told before the hook's call arms a one-shot look; the call, seen then, ends it",
     {P(1100, 50, kArm), P(1600, 50, Nothing), T(2100, 1600, kKill)}},
    {"the hook's call for a later press ends the wait too",
     {P(1100, 50, kArm), P(1300, 1300, kKill), P(1400, 1400, Nothing)}},
    {"a press unseen for the silence: renewed; a press the hook sees confirms it",
     {P(1000, 0, kArm), P(1500, 0, Nothing), T(2000, 0, kRenew), P(3500, 3500, Nothing), P(9000, 3500, kArm),
      T(10000, 3500, kRenew)}},
    {"a press after the silence decides at once", {P(1000, 0, kArm), P(2000, 0, kRenew)}},
    {"a timer that runs early is armed for the rest of the silence",
     {P(1000, 0, kArm), T(1990, 0, ArmFor(10)), T(2000, 0, kRenew)}},
    {"at most one renewal in three seconds",
     {P(1000, 0, kArm), T(2000, 0, kRenew), P(2100, 0, kArm), T(3100, 0, ArmFor(1900)), P(4000, 0, Nothing),
      T(5000, 0, kRenew)}},
    {"three renewals without a hook call back: given up, told once, no timer for further presses",
     {P(1000, 0, kArm), T(2000, 0, kRenew), P(2000, 0, kArm), T(5000, 0, kRenew), P(5000, 0, kArm),
      T(8000, 0, kRenew), P(8000, 0, kArm), T(11000, 0, kGiveUp), P(12000, 0, kLostStill),
      P(31000, 0, kLostStill), T(32000, 0, {false, false, false, Timer::Kill, 0, true})}},
    {"counted anew after giving up: renewed again, grey until the hook sees a press, not told twice",
     {P(1000, 0, kArm), T(2000, 0, kRenew), P(2000, 0, kArm), P(5000, 0, kRenew), P(5000, 0, kArm),
      P(8000, 0, kRenew), P(8000, 0, kArm), P(11000, 0, kGiveUp), Anew(kLostStill), P(14000, 0, kArmLost),
      T(15000, 0, kRenewLost), P(15000, 0, kArmLost), P(18000, 0, kRenewLost), P(18000, 0, kArmLost),
      P(21000, 0, kRenewLost),
      // The third of the new count made: nothing is left to look for.
      P(21000, 0, kLostStill), P(24000, 0, kLostStill), P(26000, 26000, kBack),
      // A loss after the hook came back is a new one, told again.
      P(31000, 26000, kArm), P(32000, 26000, kRenew), P(32000, 26000, kArm), P(35000, 26000, kRenew),
      P(35000, 26000, kArm), P(38000, 26000, kRenew), P(38000, 26000, kArm), P(41000, 26000, kGiveUp)}},
    {"a count started anew before the bound gives three more",
     {P(1000, 0, kArm), P(2000, 0, kRenew), P(2000, 0, kArm), P(5000, 0, kRenew), Anew(Nothing),
      P(6000, 0, kArm), P(8000, 0, kRenew), P(8000, 0, kArm), P(11000, 0, kRenew), P(11000, 0, kArm),
      P(14000, 0, kRenew), P(14000, 0, kArm), P(17000, 0, kGiveUp)}},
    {"trying again renews at once, shows the icon back, and is the first of a new count",
     {P(1000, 0, kArm), P(2000, 0, kRenew), P(2000, 0, kArm), P(5000, 0, kRenew), P(5000, 0, kArm),
      P(8000, 0, kRenew), P(8000, 0, kArm), P(11000, 0, kGiveUp),
      Again(11500, {true, true, false, Timer::Kill, 0, false}), P(11600, 0, kArm), P(14500, 0, kRenew),
      P(14500, 0, kArm), P(17500, 0, kRenew), P(17500, 0, kArm),
      P(20500, 0, {false, true, false, Timer::Kill, 0, true})}},
    {"trying again while the hook answers renews it all the same",
     {Again(1000, kRenew), P(1100, 1100, Nothing)}},
    {"a timer with nothing owed stops", {T(5000, 0, kKill), T(6000, 6000, kKill)}},
};

TEST(HookWatch, RenewsAGoneHookAtMostOncePerGapAndGivesUpAtTheBound) {
    for (const Scenario& scenario : kScenarios) {
        SCOPED_TRACE(scenario.Name);
        // The count of renewals, the time of the last one and the unseen press carry over from
        // move to move, so each scenario needs a watch of its own.
        HookWatch watch;
        watch.Start();
        for (size_t i = 0; i < scenario.Moves.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << "move " << i);
            const Move& move = scenario.Moves[i];
            // StartCountAnew returns no step, so a count anew is checked against this default one
            // and in effect just for Lost.
            HookWatchStep step;
            switch (move.What) {
                case Event::Press: step = watch.KeyPressed(move.Now, move.PressTime, move.HookTime); break;
                case Event::TimerRuns: step = watch.TimerElapsed(move.Now, move.HookTime); break;
                case Event::CountAnew: watch.StartCountAnew(); break;
                case Event::TryAgain: step = watch.TryAgain(move.Now); break;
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

// Silence 100 ms, gap 200 ms, one renewal. The press at 1000 arms, the one at 1100 renews, the one
// at 1300 arms again, and at 1400 the single renewal is used up, so the loss is told.
TEST(HookWatch, StartForgetsALossAndItsBalloon) {
    HookWatch watch({100, 200, 1});
    watch.Start();
    EXPECT_EQ(watch.KeyPressed(1000, 1000, 0).TimerDelay, 100u);
    EXPECT_TRUE(watch.KeyPressed(1100, 1100, 0).Renew);
    watch.KeyPressed(1300, 1300, 0);
    EXPECT_TRUE(watch.KeyPressed(1400, 1400, 0).Tell);
    // Without a loss there would be nothing for the second Start to forget, so the test ends here
    // if it is missing.
    ASSERT_TRUE(watch.Lost());

    watch.Start();  // typing switched off and on again
    EXPECT_FALSE(watch.Lost());
    EXPECT_EQ(watch.RenewalsInARow(), 0);
    watch.KeyPressed(2000, 2000, 0);
    EXPECT_TRUE(watch.KeyPressed(2100, 2100, 0).Renew) << "no gap owed to the renewal before the start";
    // The renewal at 2100 was the one allowed, so 100 ms after this press the hook is given up
    // again. Tell shows that Start also forgot that a loss had been told.
    watch.KeyPressed(2300, 2300, 0);
    EXPECT_TRUE(watch.KeyPressed(2400, 2400, 0).Tell) << "a loss after a start is told again";
}

// With no renewals allowed, the end of the silence goes straight to the loss, and it is told
// although nothing was tried.
TEST(HookWatch, ABoundOfZeroNeverRenews) {
    HookWatch watch({1000, 3000, 0});
    watch.Start();
    watch.KeyPressed(1000, 1000, 0);
    const HookWatchStep step = watch.TimerElapsed(2000, 0);
    EXPECT_FALSE(step.Renew);
    EXPECT_TRUE(step.Tell);
    EXPECT_TRUE(watch.Lost());
}

// A 32-bit tick count in milliseconds starts over after about 49.7 days. The expanded time has the
// same low 32 bits and is the one nearest to Now, before or after it: 0xFFFFFF00 told at
// 0x1'0000'0100 lies 0x200 ms back, not almost a whole round ahead.
TEST(HookWatch, TickTimesAreExpandedAcrossTheWrap) {
    struct Case {
        std::uint32_t Time;
        std::uint64_t Now, Expanded;
    };
    constexpr Case cases[] = {
        {1000, 5000, 1000},
        {5000, 5000, 5000},
        {0xFFFFFF00u, 0x1'0000'0100u, 0xFFFFFF00u},      // before the wrap, told after it
        {0x10, 0x1'0000'0100u, 0x1'0000'0010u},
        {0x200, 0x1'0000'0100u, 0x1'0000'0200u},         // a little ahead of the clock read
        {0x8000'0000u, 0x3'FFFF'FFF0u, 0x3'8000'0000u},  // 24 days back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Time);
        EXPECT_EQ(ExpandTickTime(c.Time, c.Now), c.Expanded);
    }
}

}  // namespace
}  // namespace marksmith
