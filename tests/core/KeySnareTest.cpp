#include "core/KeyNames.h"
#include "core/KeySnare.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace marksmith {
namespace {

// Scan codes of the keys used below (set 1).
constexpr std::uint32_t kScanMinus = 0x0C, kScanA = 0x1E, kScanB = 0x30, kScanG = 0x22;
constexpr std::uint32_t kScanSpace = 0x39, kScanF1 = 0x3B, kScanEnter = 0x1C, kScanShift = 0x2A;
constexpr std::uint32_t kScanAlt = 0x38, kScanCtrl = 0x1D, kScanWin = 0x5B;

struct Step {
    KeyEvent Event;
    bool Report;
    bool Swallow;
    bool MaskThenRelease;
};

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
    std::uint8_t ControlKey;
    bool On;
    bool ReceptorAlive;
    std::vector<Step> Steps;
};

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
    bool ControlDown = true;
    bool Excluded = false;
    int Asked[3] = {};
    bool ReceptorAlive() { return ++Asked[0], Receptor; }
    bool ControlKeyDown() { return ++Asked[1], ControlDown; }
    bool ForegroundExcluded() { return ++Asked[2], Excluded; }
};

TEST(KeySnareLogic, EventSequencesGiveTheirDecisions) {
    for (const Sequence& sequence : kSequences) {
        SCOPED_TRACE(sequence.Name);
        KeySnareLogic logic;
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
    logic.OnEvent(Down(0xBD, kScanMinus), true, kVkRMenu, environment);
    logic.OnEvent(Up(0xBD, kScanMinus), true, kVkRMenu, environment);
    logic.OnEvent(kAltGrDown, true, kVkRMenu, environment);
    EXPECT_EQ(environment.Asked[0] + environment.Asked[1] + environment.Asked[2], 0);
    logic.OnEvent(Down(0xBD, kScanMinus), true, kVkRMenu, environment);
    logic.OnEvent(Up(0xBD, kScanMinus), true, kVkRMenu, environment);
    EXPECT_EQ(environment.Asked[0], 1);
    EXPECT_EQ(environment.Asked[1], 1);
    EXPECT_EQ(environment.Asked[2], 1);
    logic.OnEvent(Down(0xBD, kScanMinus), false, kVkRMenu, environment);  // switched off: nothing to decide
    EXPECT_EQ(environment.Asked[0] + environment.Asked[1] + environment.Asked[2], 3);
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
        KeyDecision typed = logic.OnEvent(Down(0xBD, kScanMinus), true, control, environment);
        EXPECT_TRUE(typed.Report && typed.Swallow);
        logic.OnEvent(Up(0xBD, kScanMinus), true, control, environment);
        environment.ControlDown = false;  // its release went elsewhere
        KeyDecision press = logic.OnEvent(Down(0xBD, kScanMinus), true, control, environment);
        EXPECT_FALSE(press.Report);
        EXPECT_FALSE(press.Swallow);
        EXPECT_FALSE(logic.ControlHeld());
        EXPECT_FALSE(logic.OnEvent(Up(0xBD, kScanMinus), true, control, environment).Swallow);
        // No mask for a release that never comes; the next real hold works.
        environment.ControlDown = true;
        logic.OnEvent(Down(vk, scan, extended), true, control, environment);
        EXPECT_TRUE(logic.OnEvent(Down(0xBD, kScanMinus), true, control, environment).Swallow);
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
    EXPECT_EQ(environment.Asked[0], 0) << "the receptor is not looked for";
    KeyDecision release = logic.OnEvent(kAltGrUp, true, kVkRMenu, environment);
    EXPECT_FALSE(release.Swallow) << "Alt's own release reaches the program";
}

TEST(KeySnareLogic, ChangingTheControlKeyForgetsTheHeldState) {
    KeySnareLogic logic;
    FakeEnvironment alive;
    logic.OnEvent(kAltGrDown, true, kVkRMenu, alive);
    EXPECT_TRUE(logic.ControlHeld());
    KeyDecision decision = logic.OnEvent(Down(0xBD, kScanMinus), true, kVkRWin, alive);
    EXPECT_FALSE(decision.Report);
    EXPECT_FALSE(logic.ControlHeld());
}

// With a layout of its own the hook swallows exactly the keys that carry a
// character for the Shift state; a key whose character was removed passes.
TEST(KeySnareLogic, TheLayoutInForceDecidesWhichKeysAreSwallowed) {
    struct LayoutEnvironment : FakeEnvironment {
        LayoutKeys Keys;
        bool CarriesCharacter(char name, bool shift) const { return Keys.Has(name, shift); }
    } environment;
    environment.Keys = BuiltInLayoutKeys();
    environment.Keys.Bits[0][('-' - 32) / 64] &= ~(std::uint64_t{1} << (('-' - 32) % 64));  // minus removed
    environment.Keys.Add('A', true);                                                     // Shift+A added
    constexpr std::uint32_t kScanA = 0x1E, kScanQ = 0x10;
    struct Case {
        KeyEvent Key;
        bool Shift;
        bool Swallow;
    };
    const Case cases[] = {
        {Down(0xBD, kScanMinus), false, false}, {Down(0xBD, kScanMinus), true, true},
        {Down('A', kScanA), false, false},      {Down('A', kScanA), true, true},
        {Down('Q', kScanQ), false, true},       {Down('Q', kScanQ), true, false},
        {Down(kVkF1, kScanF1), false, true},    {Down(kVkSpace, 0x39), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Key.Vk << " shift " << c.Shift);
        KeySnareLogic logic;
        logic.OnEvent(kAltGrDown, true, kVkRMenu, environment);
        if (c.Shift) logic.OnEvent(Down(kVkLShift, kScanShift), true, kVkRMenu, environment);
        const KeyDecision press = logic.OnEvent(c.Key, true, kVkRMenu, environment);
        EXPECT_TRUE(press.Report);
        EXPECT_EQ(press.Swallow, c.Swallow);
        KeyEvent up = c.Key;
        up.Up = true;
        EXPECT_EQ(logic.OnEvent(up, true, kVkRMenu, environment).Swallow, c.Swallow);
    }
    EXPECT_TRUE(BuiltInLayoutKeys().Has('-', false) && BuiltInLayoutKeys().Has(' ', false));
    EXPECT_FALSE(BuiltInLayoutKeys().Has(' ', true) || BuiltInLayoutKeys().Has('A', false));
}

TEST(UsKeyName, NamesTheMainBlockByPlace) {
    constexpr std::pair<std::uint32_t, char> cases[] = {
        {0x02, '1'}, {0x0B, '0'}, {0x0C, '-'}, {0x0D, '='}, {0x10, 'Q'}, {0x1A, '['}, {0x1B, ']'},
        {0x1E, 'A'}, {0x27, ';'}, {0x28, '\''}, {0x29, '`'}, {0x2B, '\\'}, {0x2C, 'Z'}, {0x32, 'M'},
        {0x33, ','}, {0x34, '.'}, {0x35, '/'}, {0x56, '\\'}, {0x39, 0}, {0x1C, 0}, {0x0E, 0},
        {0x0F, 0},   {0x3B, 0},   {0x47, 0},   {0x37, 0},   {0x00, 0},   {0x57, 0},   {0x1FF, 0},
    };
    for (auto [scan, name] : cases) EXPECT_EQ(UsKeyName(scan, false), name) << std::hex << scan;
    EXPECT_EQ(UsKeyName(0x35, true), 0) << "keypad slash";
    EXPECT_EQ(UsKeyName(0x1C, true), 0) << "keypad Enter";
}

}  // namespace
}  // namespace marksmith
