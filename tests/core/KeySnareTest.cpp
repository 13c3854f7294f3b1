/*
 * Feeds key events to the logic behind the keyboard hook and checks, event by event, whether each
 * is reported to the main program, swallowed, or let go behind a mask. The logic learns from the
 * events which keys are held and which it swallowed, and asks an environment object about the
 * system; a fake one here supplies the answers and counts the questions. Since decisions depend on
 * earlier events, each run starts with fresh logic and plays its events in order. The last tests
 * cover the layout that decides which keys are swallowed, and the naming of keys by scan code.
 */
#include "core/KeyNames.h"
#include "core/KeySnare.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace marksmith {
namespace {

// Scan codes of the keys used below (set 1).
constexpr std::uint32_t kScanMinus = 0x0C, kScanA = 0x1E, kScanB = 0x30, kScanG = 0x22;
constexpr std::uint32_t kScanSpace = 0x39, kScanF1 = 0x3B, kScanF2 = 0x3C, kScanEnter = 0x1C, kScanShift = 0x2A;
// Left and right Alt share a scan code and so do the two Ctrl keys; the extended flag marks the
// right one.
constexpr std::uint32_t kScanAlt = 0x38, kScanCtrl = 0x1D, kScanWin = 0x5B;

struct Step {
    KeyEvent Event;
    bool Report;
    bool Swallow;
    // Expected on the release of Alt or Win as control key once a key was swallowed under it,
    // together with Swallow. The program saw Alt or Win go down and nothing after it, and a plain
    // release would then open its menu or the Start menu.
    bool MaskThenRelease;
};

// The last two fields say that the event is a release and that it is one of our own injected ones.
// Both are false here; the sequence about injected events fills in KeyEvent by hand.
constexpr KeyEvent Down(std::uint32_t vk, std::uint32_t scan, bool extended = false) {
    return {vk, scan, extended, false, false};
}
constexpr KeyEvent Up(std::uint32_t vk, std::uint32_t scan, bool extended = false) {
    return {vk, scan, extended, true, false};
}

constexpr KeyEvent kAltGrDown = Down(kVkRMenu, kScanAlt, true);
constexpr KeyEvent kAltGrUp = Up(kVkRMenu, kScanAlt, true);

struct Sequence {
    const char* Name;
    // Handed to the logic with each event instead of being stored at the start. The virtual key
    // alone does not make a match: the Left Ctrl that comes with AltGr carries kFakeAltGrCtrlScan,
    // and with Left Ctrl as control key it must not begin a hold, while the one with kScanCtrl
    // does.
    std::uint8_t ControlKey;
    bool On;
    bool ReceptorAlive;
    std::vector<Step> Steps;
};

// A key's release follows the decision on its press, whatever happened to the control key in
// between. When AltGr goes up before a swallowed minus, a repeat of minus is still swallowed,
// though no longer reported, and so is its release; the next press of minus passes. Otherwise a
// program would get repeats or a release of a key it never saw pressed.
const Sequence kSequences[] = {
    {"a character key is reported and swallowed, press and release",
     kVkRMenu, true, true,
     {{kAltGrDown, false, false, false},
      {Down(0xBD, kScanMinus), true, true, false},
      {Up(0xBD, kScanMinus), false, true, false},
      {kAltGrUp, false, true, true}}},
    {"a key without a row is reported but passes, so AltGr keeps its meaning",
     kVkRMenu, true, true,
     {{kAltGrDown, false, false, false},
      {Down('A', kScanA), true, false, false},
      {Up('A', kScanA), false, false, false},
      {Down('G', kScanG), true, false, false},
      {Up('G', kScanG), false, false, false},
      {kAltGrUp, false, false, false}}},
    {"Shift picks the table: B has no Shift row, minus has one",
     kVkRMenu, true, true,
     {{Down(kVkLShift, kScanShift), false, false, false},
      {kAltGrDown, false, false, false},
      {Down('B', kScanB), true, false, false},
      {Up('B', kScanB), false, false, false},
      {Down(0xBD, kScanMinus), true, true, false},
      {Up(0xBD, kScanMinus), false, true, false},
      {Up(kVkLShift, kScanShift), false, false, false},
      {Down('B', kScanB), true, true, false},
      {Up('B', kScanB), false, true, false},
      {kAltGrUp, false, true, true}}},
    {"space bar and F1 are swallowed, Enter passes",
     kVkRMenu, true, true,
     {{kAltGrDown, false, false, false},
      {Down(kVkSpace, kScanSpace), true, true, false},
      {Up(kVkSpace, kScanSpace), false, true, false},
      {Down(kVkF1, kScanF1), true, true, false},
      {Up(kVkF1, kScanF1), false, true, false},
      {Down(0x0D, kScanEnter), true, false, false},
      {Up(0x0D, kScanEnter), false, false, false},
      {kAltGrUp, false, true, true}}},
    {"a swallowed key's release is swallowed after the control key went up; repeats too",
     kVkRMenu, true, true,
     {{kAltGrDown, false, false, false},
      {Down(0xBD, kScanMinus), true, true, false},
      {Down(0xBD, kScanMinus), true, true, false},
      {kAltGrUp, false, true, true},
      {Down(0xBD, kScanMinus), false, true, false},
      {Up(0xBD, kScanMinus), false, true, false},
      {Down(0xBD, kScanMinus), false, false, false},
      {Up(0xBD, kScanMinus), false, false, false}}},
    {"without the control key nothing is touched",
     kVkRMenu, true, true,
     {{Down(0xBD, kScanMinus), false, false, false},
      {Up(0xBD, kScanMinus), false, false, false},
      {Down(kVkLMenu, kScanAlt), false, false, false},
      {Down(0xBD, kScanMinus), false, false, false},
      {Up(0xBD, kScanMinus), false, false, false},
      {Up(kVkLMenu, kScanAlt), false, false, false}}},
    {"switched off: nothing is reported or swallowed",
     kVkRMenu, false, true,
     {{kAltGrDown, false, false, false},
      {Down(0xBD, kScanMinus), false, false, false},
      {Up(0xBD, kScanMinus), false, false, false},
      {kAltGrUp, false, false, false}}},
    {"no receptor window: nothing is swallowed",
     kVkRMenu, true, false,
     {{kAltGrDown, false, false, false},
      {Down(0xBD, kScanMinus), false, false, false},
      {Up(0xBD, kScanMinus), false, false, false},
      {kAltGrUp, false, false, false}}},
    {"the real AltGr sequence: the fake Left Ctrl passes and is not the control key",
     kVkLControl, true, true,
     {{Down(kVkLControl, kFakeAltGrCtrlScan), false, false, false},
      {kAltGrDown, false, false, false},
      {Down(0xBD, kScanMinus), false, false, false},
      {Up(0xBD, kScanMinus), false, false, false},
      {Up(kVkLControl, kFakeAltGrCtrlScan), false, false, false},
      {kAltGrUp, false, false, false},
      {Down(kVkLControl, kScanCtrl), false, false, false},
      {Down(0xBD, kScanMinus), true, true, false},
      {Up(0xBD, kScanMinus), false, true, false},
      {Up(kVkLControl, kScanCtrl), false, false, false}}},
    {"AltGr with its fake Left Ctrl types as usual",
     kVkRMenu, true, true,
     {{Down(kVkLControl, kFakeAltGrCtrlScan), false, false, false},
      {kAltGrDown, false, false, false},
      {Down(kVkLControl, kFakeAltGrCtrlScan), false, false, false},
      {kAltGrDown, false, false, false},
      {Down(0xBD, kScanMinus), true, true, false},
      {Up(0xBD, kScanMinus), false, true, false},
      {Up(kVkLControl, kFakeAltGrCtrlScan), false, false, false},
      {kAltGrUp, false, true, true}}},
    {"Win as control key: its release after a swallowed key is masked",
     kVkLWin, true, true,
     {{Down(kVkLWin, kScanWin, true), false, false, false},
      {Down(kVkSpace, kScanSpace), true, true, false},
      {Up(kVkSpace, kScanSpace), false, true, false},
      {Up(kVkLWin, kScanWin, true), false, true, true},
      {Down(kVkLWin, kScanWin, true), false, false, false},
      {Up(kVkLWin, kScanWin, true), false, false, false}}},
    {"our own injected events are ignored",
     kVkRMenu, true, true,
     {{kAltGrDown, false, false, false},
      {KeyEvent{kVkMask, 0, false, false, true}, false, false, false},
      {KeyEvent{0xBD, kScanMinus, false, false, true}, false, false, false},
      {KeyEvent{kVkRMenu, kScanAlt, true, true, true}, false, false, false},
      {Down(0xBD, kScanMinus), true, true, false}}},
};

// The system as a sequence sees it; counts how often each question is asked.
struct FakeEnvironment {
    bool Receptor = true;
    // Whether the control key is physically down, as opposed to what the logic believes from the
    // events it got. The two differ when a release was lost.
    bool ControlDown = true;
    bool Excluded = false;
    bool Palette = false;
    // Questions counted in the order of the methods below: receptor, control key, excluded
    // program, palette.
    int Asked[4] = {};
    // The comma operator counts the question first and then gives the answer.
    bool ReceptorAlive() { return ++Asked[0], Receptor; }
    bool ControlKeyDown() { return ++Asked[1], ControlDown; }
    bool ForegroundExcluded() { return ++Asked[2], Excluded; }
    bool PaletteInFront() { return ++Asked[3], Palette; }
    int AskedInAll() const { return Asked[0] + Asked[1] + Asked[2] + Asked[3]; }
};

TEST(KeySnareLogic, EventSequencesGiveTheirDecisions) {
    for (const Sequence& sequence : kSequences) {
        SCOPED_TRACE(sequence.Name);
        KeySnareLogic logic;
        // Sets just the first member, Receptor; the others keep their defaults: control key down,
        // no excluded program, no palette in front.
        FakeEnvironment environment{sequence.ReceptorAlive};
        int index = 0;
        for (const Step& step : sequence.Steps) {
            SCOPED_TRACE(testing::Message() << "step " << index++);
            KeyDecision decision = logic.OnEvent(step.Event, sequence.On, sequence.ControlKey, environment);
            EXPECT_EQ(decision.Report, step.Report);
            EXPECT_EQ(decision.Swallow, step.Swallow);
            EXPECT_EQ(decision.MaskThenRelease, step.MaskThenRelease);
        }
    }
}

TEST(KeySnareLogic, TheSystemIsAskedOnlyForPressesWhileTheControlKeyIsHeld) {
    KeySnareLogic logic;
    FakeEnvironment environment;
    // Neither this press, made with no control key held, nor the press of the control key itself
    // needs to know anything of the system, so the count is still 0 afterwards.
    logic.OnEvent(Down(0xBD, kScanMinus), true, kVkRMenu, environment);
    logic.OnEvent(Up(0xBD, kScanMinus), true, kVkRMenu, environment);
    logic.OnEvent(kAltGrDown, true, kVkRMenu, environment);
    EXPECT_EQ(environment.AskedInAll(), 0);
    // The press asks each of the four questions once. Its release asks none, because it repeats
    // the decision remembered from the press.
    logic.OnEvent(Down(0xBD, kScanMinus), true, kVkRMenu, environment);
    logic.OnEvent(Up(0xBD, kScanMinus), true, kVkRMenu, environment);
    EXPECT_EQ(environment.Asked[0], 1);
    EXPECT_EQ(environment.Asked[1], 1);
    EXPECT_EQ(environment.Asked[2], 1);
    EXPECT_EQ(environment.Asked[3], 1);
    logic.OnEvent(Down(0xBD, kScanMinus), false, kVkRMenu, environment);  // switched off: nothing to decide
    EXPECT_EQ(environment.AskedInAll(), 4);
    // The palette's key is the main program's wherever the user is: no
    // question of the foreground.
    logic.OnEvent(Down(kVkF2, kScanF2), true, kVkRMenu, environment);
    // Still one each from the minus press, as F2 asked neither.
    EXPECT_EQ(environment.Asked[2] + environment.Asked[3], 2);
    EXPECT_EQ(environment.AskedInAll(), 6) << "the control key and the receptor";
    // An excluded program is never asked whether it is the palette.
    environment.Excluded = true;
    // The answer about the excluded program settles the matter, so the palette's count stays at 1.
    logic.OnEvent(Down(0xBD, kScanMinus), true, kVkRMenu, environment);
    EXPECT_EQ(environment.Asked[3], 1);
}

// For each control key: its release is lost, so the hook believes it held;
// the next press finds it physically up and passes.
TEST(KeySnareLogic, AControlKeyWhoseReleaseWasLostIsForgotten) {
    for (const auto& [vk, scan, extended] : {std::tuple{kVkRMenu, kScanAlt, true},
                                             std::tuple{kVkLControl, kScanCtrl, false},
                                             std::tuple{0xA3u, kScanCtrl, true},
                                             std::tuple{kVkLWin, kScanWin, true},
                                             std::tuple{kVkRWin, 0x5Cu, true}}) {
        SCOPED_TRACE(vk);
        KeySnareLogic logic;
        FakeEnvironment environment;
        const auto control = static_cast<std::uint8_t>(vk);
        logic.OnEvent(Down(vk, scan, extended), true, control, environment);
        // Shows that the hold works before its release is lost; otherwise the passing press
        // further down would prove nothing.
        KeyDecision typed = logic.OnEvent(Down(0xBD, kScanMinus), true, control, environment);
        EXPECT_TRUE(typed.Report && typed.Swallow);
        logic.OnEvent(Up(0xBD, kScanMinus), true, control, environment);
        environment.ControlDown = false;  // its release went elsewhere
        KeyDecision press = logic.OnEvent(Down(0xBD, kScanMinus), true, control, environment);
        EXPECT_FALSE(press.Report);
        EXPECT_FALSE(press.Swallow);
        EXPECT_FALSE(logic.ControlHeld());
        // The press passed, so its release must pass too, even though the same key was swallowed
        // earlier in this run.
        EXPECT_FALSE(logic.OnEvent(Up(0xBD, kScanMinus), true, control, environment).Swallow);
        // No mask for a release that never comes; the next real hold works.
        environment.ControlDown = true;
        logic.OnEvent(Down(vk, scan, extended), true, control, environment);
        EXPECT_TRUE(logic.OnEvent(Down(0xBD, kScanMinus), true, control, environment).Swallow);
        // Of the control keys tried here Alt and Win need the mask after a swallowed key; the
        // release of a Ctrl key passes as it is.
        KeyDecision release = logic.OnEvent(Up(vk, scan, extended), true, control, environment);
        EXPECT_EQ(release.MaskThenRelease, IsAltOrWin(vk));
    }
}

TEST(KeySnareLogic, InAnExcludedProgramNothingIsReportedOrSwallowed) {
    KeySnareLogic logic;
    FakeEnvironment environment;
    environment.Excluded = true;
    logic.OnEvent(kAltGrDown, true, kVkRMenu, environment);
    for (const KeyEvent& event : {Down(0xBD, kScanMinus), Up(0xBD, kScanMinus), Down(kVkF1, kScanF1)}) {
        KeyDecision decision = logic.OnEvent(event, true, kVkRMenu, environment);
        EXPECT_FALSE(decision.Report || decision.Swallow || decision.MaskThenRelease);
    }
    // The excluded program is asked about before the receptor, so in such a program a press costs
    // no search for the window.
    EXPECT_EQ(environment.Asked[0], 0) << "the receptor is not looked for";
    KeyDecision release = logic.OnEvent(kAltGrUp, true, kVkRMenu, environment);
    // No key was swallowed under Alt, so there is nothing to mask.
    EXPECT_FALSE(release.Swallow) << "Alt's own release reaches the program";
}

// The five control keys as the hook sees them: virtual key, scan code, extended.
constexpr std::tuple<std::uint32_t, std::uint32_t, bool> kControlKeyEvents[] = {
    {kVkRMenu, kScanAlt, true}, {kVkLControl, kScanCtrl, false}, {0xA3u, kScanCtrl, true},
    {kVkLWin, kScanWin, true},  {kVkRWin, 0x5Cu, true},
};

// Control key + F2 opens the search palette: reported once a hold and
// swallowed with its release for each control key and Shift state, whether
// typing is on or off, in an excluded program and with the palette itself in
// front. F1 goes on as before.
TEST(KeySnareLogic, ControlKeyAndF2AreReportedAndSwallowedWhereverTheUserIs) {
    struct State {
        const char* Name;
        // On goes to the logic with each event; the other two are answers of the fake environment.
        // F1 needs typing on, no excluded program and no palette in front, so it is reported in
        // the first state alone, while F2 must work in all five.
        bool On, Excluded, Palette;
        bool F1Reported;  // the hint's key, unchanged
    };
    constexpr State kStates[] = {
        {"typing on", true, false, false, true},
        {"typing off", false, false, false, false},
        {"excluded program", true, true, false, false},
        {"typing off in an excluded program", false, true, false, false},
        {"the palette in front", true, false, true, false},
    };
    for (const State& state : kStates) {
        for (const auto& [vk, scan, extended] : kControlKeyEvents) {
            for (bool shift : {false, true}) {
                SCOPED_TRACE(testing::Message() << state.Name << ", control key " << vk << (shift ? ", Shift" : ""));
                // One fresh logic for each of the 50 combinations: five states, five control keys,
                // with and without Shift.
                KeySnareLogic logic;
                FakeEnvironment environment;
                environment.Excluded = state.Excluded;
                environment.Palette = state.Palette;
                const auto control = static_cast<std::uint8_t>(vk);
                auto on = [&](const KeyEvent& event) { return logic.OnEvent(event, state.On, control, environment); };
                on(Down(vk, scan, extended));
                if (shift) on(Down(kVkLShift, kScanShift));

                const KeyDecision press = on(Down(kVkF2, kScanF2));
                EXPECT_TRUE(press.Report && press.Swallow);
                EXPECT_FALSE(press.LeftToLayout);
                EXPECT_EQ(logic.ShiftHeld(), shift) << "the report's Shift";
                // A second press with no release between is the keyboard's repeat. Unlike a
                // character key, whose repeats are each reported, F2 is reported once; the repeat
                // is still swallowed so that the program doesn't get it.
                const KeyDecision repeat = on(Down(kVkF2, kScanF2));
                EXPECT_FALSE(repeat.Report) << "a held key toggles the palette once";
                EXPECT_TRUE(repeat.Swallow);
                const KeyDecision release = on(Up(kVkF2, kScanF2));
                EXPECT_FALSE(release.Report);
                EXPECT_TRUE(release.Swallow);
                // The release ended the repeat, so this counts as a new press although the control
                // key was never let go.
                const KeyDecision again = on(Down(kVkF2, kScanF2));
                EXPECT_TRUE(again.Report && again.Swallow) << "pressed again within the same hold";
                EXPECT_TRUE(on(Up(kVkF2, kScanF2)).Swallow);

                // Where F1 is not reported it passes, and its release with it.
                const KeyDecision hint = on(Down(kVkF1, kScanF1));
                EXPECT_EQ(hint.Report, state.F1Reported);
                EXPECT_EQ(hint.Swallow, state.F1Reported);
                EXPECT_EQ(on(Up(kVkF1, kScanF1)).Swallow, state.F1Reported);

                if (shift) on(Up(kVkLShift, kScanShift));
                // F2 was swallowed under the control key in each state, even with typing off, so
                // the release of Alt or Win must be masked there too.
                const KeyDecision controlUp = on(Up(vk, scan, extended));
                EXPECT_EQ(controlUp.MaskThenRelease, IsAltOrWin(vk)) << "a key was swallowed under it";
                EXPECT_EQ(controlUp.Swallow, IsAltOrWin(vk));

                const KeyDecision alone = on(Down(kVkF2, kScanF2));
                EXPECT_FALSE(alone.Report || alone.Swallow) << "F2 without the control key is the program's";
                EXPECT_FALSE(on(Up(kVkF2, kScanF2)).Swallow);
            }
        }
    }
}

// F2 is reported wherever the user is, but it still needs a receptor to take the report and a
// control key that is really down. If either is missing it passes to the program, press and
// release.
TEST(KeySnareLogic, ControlKeyAndF2NeedTheControlKeyDownAndTheReceptor) {
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "typing on" : "typing off");
        KeySnareLogic logic;
        FakeEnvironment environment;
        logic.OnEvent(kAltGrDown, on, kVkRMenu, environment);
        environment.Receptor = false;
        KeyDecision press = logic.OnEvent(Down(kVkF2, kScanF2), on, kVkRMenu, environment);
        EXPECT_FALSE(press.Report || press.Swallow) << "no main program to open a palette";
        EXPECT_FALSE(logic.OnEvent(Up(kVkF2, kScanF2), on, kVkRMenu, environment).Swallow);
        // F2 passed, so Alt had a key under it that the program saw, and its release needs no
        // mask.
        EXPECT_FALSE(logic.OnEvent(kAltGrUp, on, kVkRMenu, environment).MaskThenRelease);

        environment.Receptor = true;
        logic.OnEvent(kAltGrDown, on, kVkRMenu, environment);
        environment.ControlDown = false;  // its release went elsewhere
        press = logic.OnEvent(Down(kVkF2, kScanF2), on, kVkRMenu, environment);
        EXPECT_FALSE(press.Report || press.Swallow);
        // The failed check also forgets the hold, so later keys don't count as typed under the
        // control key.
        EXPECT_FALSE(logic.ControlHeld());
        EXPECT_FALSE(logic.OnEvent(Up(kVkF2, kScanF2), on, kVkRMenu, environment).Swallow);
    }
}

// While the palette is in front its box gets the keys as they are: Ctrl+C,
// Ctrl+X and Ctrl+V whatever the control key, and no report of them; a key
// pressed before the palette came or left keeps its press's decision
// through its release, so that none sticks.
TEST(KeySnareLogic, ThePaletteInFrontGetsEveryKeyButControlKeyAndF2) {
    constexpr std::uint32_t kScanC = 0x2E, kScanX = 0x2D, kScanV = 0x2F;
    for (const auto& [vk, scan, extended] : kControlKeyEvents) {
        SCOPED_TRACE(vk);
        KeySnareLogic logic;
        FakeEnvironment environment;
        environment.Palette = true;
        const auto control = static_cast<std::uint8_t>(vk);
        auto on = [&](const KeyEvent& event) { return logic.OnEvent(event, true, control, environment); };
        on(Down(vk, scan, extended));
        // A letter's virtual key code is its upper-case character, so the char serves as both the
        // code and the trace text.
        for (const auto& [letter, letterScan] : {std::pair{'C', kScanC}, {'X', kScanX}, {'V', kScanV}}) {
            SCOPED_TRACE(letter);
            const KeyDecision press = on(Down(letter, letterScan));
            EXPECT_FALSE(press.Report || press.Swallow);
            EXPECT_FALSE(on(Up(letter, letterScan)).Swallow);
        }
        const KeyDecision dash = on(Down(0xBD, kScanMinus));
        EXPECT_FALSE(dash.Report || dash.Swallow) << "a character key is the box's too";
        on(Up(0xBD, kScanMinus));
        EXPECT_FALSE(on(Up(vk, scan, extended)).MaskThenRelease) << "nothing swallowed: the control key's own release";

        // Closed by control key + F2: swallowed, and Alt or Win let go behind the mask.
        on(Down(vk, scan, extended));
        EXPECT_TRUE(on(Down(kVkF2, kScanF2)).Report);
        // The foreground goes back to the program in use before F2 is let go.
        environment.Palette = false;
        // The decision belongs to the key, not to the window in front: F2 was swallowed on its
        // press, so its release is too, although the foreground changed meanwhile.
        EXPECT_TRUE(on(Up(kVkF2, kScanF2)).Swallow);
        const KeyDecision typed = on(Down('C', kScanC));
        EXPECT_TRUE(typed.Report && typed.Swallow) << "the control key types again there";
        environment.Palette = true;  // and the palette opened again before C is let go
        // The palette would let a new press of C through, but this release belongs to a press that
        // was swallowed. Passed on, it would reach the palette without its press.
        EXPECT_TRUE(on(Up('C', kScanC)).Swallow);
        const KeyDecision controlUp = on(Up(vk, scan, extended));
        EXPECT_EQ(controlUp.MaskThenRelease, IsAltOrWin(vk));

        // A key let through to the palette is let through on its release too.
        on(Down(vk, scan, extended));
        EXPECT_FALSE(on(Down('C', kScanC)).Swallow);
        environment.Palette = false;
        // The reverse case: the palette got the press, so the release must not be held back, or C
        // would seem stuck down.
        EXPECT_FALSE(on(Up('C', kScanC)).Swallow);
        on(Up(vk, scan, extended));
    }
}

TEST(KeySnareLogic, ChangingTheControlKeyForgetsTheHeldState) {
    KeySnareLogic logic;
    FakeEnvironment alive;
    logic.OnEvent(kAltGrDown, true, kVkRMenu, alive);
    EXPECT_TRUE(logic.ControlHeld());
    // AltGr is still down, but the control key passed in is now another one. The old hold must not
    // count for it, so the press passes and the hold is dropped.
    KeyDecision decision = logic.OnEvent(Down(0xBD, kScanMinus), true, kVkRWin, alive);
    EXPECT_FALSE(decision.Report);
    EXPECT_FALSE(logic.ControlHeld());
}

// With a layout of its own the hook swallows exactly the keys that carry a
// character for the Shift state; a key whose character was removed passes.
TEST(KeySnareLogic, TheLayoutInForceDecidesWhichKeysAreSwallowed) {
    // Adds the question of which keys carry a character. OnEvent also accepts FakeEnvironment,
    // which has no such method.
    struct LayoutEnvironment : FakeEnvironment {
        LayoutKeys Keys;
        bool CarriesCharacter(char name, bool shift) const { return Keys.Has(name, shift); }
    } environment;
    environment.Keys = BuiltInLayoutKeys();
    // Bits holds one set for each Shift state, index 0 being without Shift, and within it one bit
    // for each character from 32 up, 64 to a word. Minus is character 45, so 45 - 32 = 13: word 0,
    // bit 13. Its bit in the Shift set stays, which the first two cases check.
    environment.Keys.Bits[0][('-' - 32) / 64] &= ~(std::uint64_t{1} << (('-' - 32) % 64));  // minus removed
    environment.Keys.Add('A', true);                                                     // Shift+A added
    constexpr std::uint32_t kScanA = 0x1E, kScanQ = 0x10;
    struct Case {
        KeyEvent Key;
        bool Shift;
        bool Swallow;
    };
    // Minus is left with its Shift character alone, A has gained one with Shift alone, and Q keeps
    // the built-in one without Shift. F1 and F2 are swallowed though they are no characters of the
    // layout.
    const Case cases[] = {
        {Down(0xBD, kScanMinus), false, false}, {Down(0xBD, kScanMinus), true, true},
        {Down('A', kScanA), false, false},      {Down('A', kScanA), true, true},
        {Down('Q', kScanQ), false, true},       {Down('Q', kScanQ), true, false},
        {Down(kVkF1, kScanF1), false, true},    {Down(kVkSpace, 0x39), false, true},
        {Down(kVkF2, kScanF2), false, true},    {Down(kVkF2, kScanF2), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Key.Vk << " shift " << c.Shift);
        KeySnareLogic logic;
        logic.OnEvent(kAltGrDown, true, kVkRMenu, environment);
        if (c.Shift) logic.OnEvent(Down(kVkLShift, kScanShift), true, kVkRMenu, environment);
        const KeyDecision press = logic.OnEvent(c.Key, true, kVkRMenu, environment);
        // A press under the control key is reported even when the layout has nothing for it; the
        // layout decides just whether it is swallowed.
        EXPECT_TRUE(press.Report);
        EXPECT_EQ(press.Swallow, c.Swallow);
        KeyEvent up = c.Key;
        up.Up = true;
        EXPECT_EQ(logic.OnEvent(up, true, kVkRMenu, environment).Swallow, c.Swallow);
    }
    // The two edits above are made to a copy, so the built-in keys still have minus without Shift
    // and still lack A.
    EXPECT_TRUE(BuiltInLayoutKeys().Has('-', false) && BuiltInLayoutKeys().Has(' ', false));
    EXPECT_FALSE(BuiltInLayoutKeys().Has(' ', true) || BuiltInLayoutKeys().Has('A', false));
}

TEST(UsKeyName, NamesTheMainBlockByPlace) {
    // Pairs a scan code with the character a US keyboard has at that place, whatever layout is in
    // use; 0 means that the key has no name. Two places, 0x2B and 0x56, share the backslash, so a
    // name does not lead back to a single scan code. A code too large for one byte, such as 0x1FF,
    // must give 0 as well.
    constexpr std::pair<std::uint32_t, char> cases[] = {
        {0x02, '1'}, {0x0B, '0'}, {0x0C, '-'}, {0x0D, '='}, {0x10, 'Q'}, {0x1A, '['}, {0x1B, ']'},
        {0x1E, 'A'}, {0x27, ';'}, {0x28, '\''}, {0x29, '`'}, {0x2B, '\\'}, {0x2C, 'Z'}, {0x32, 'M'},
        {0x33, ','}, {0x34, '.'}, {0x35, '/'}, {0x56, '\\'}, {0x39, 0}, {0x1C, 0}, {0x0E, 0},
        {0x0F, 0},   {0x3B, 0},   {0x47, 0},   {0x37, 0},   {0x00, 0},   {0x57, 0},   {0x1FF, 0},
    };
    for (auto [scan, name] : cases) EXPECT_EQ(UsKeyName(scan, false), name) << std::hex << scan;
    // The same scan code without the extended flag is the slash of the main block, so the flag has
    // to be looked at before the code is turned into a name.
    EXPECT_EQ(UsKeyName(0x35, true), 0) << "keypad slash";
    EXPECT_EQ(UsKeyName(0x1C, true), 0) << "keypad Enter";
}

}  // namespace
}  // namespace marksmith
