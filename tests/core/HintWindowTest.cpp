#include "core/HintWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace marksmith {
namespace {

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

TEST(WheelStep, IsATenthRoundedHalfToEven) {
    constexpr std::pair<std::int32_t, std::int32_t> cases[] = {
        {120, 12},   {-120, -12}, {125, 12},   {135, 14},   {-125, -12}, {-135, -14}, {115, 12}, {145, 14},
        {5, 0},      {-5, 0},     {4, 0},      {-4, 0},     {0, 0},      {6, 1},      {-6, -1},  {15, 2},
        {-15, -2},   {25, 2},     {126, 13},   {124, 12},   {240, 24},   {1, 0},
        {kMax32, 214748365},      {kMin32, -214748365},
    };
    for (const auto& [delta, step] : cases) EXPECT_EQ(WheelStep(delta), step) << "delta " << delta;
}

TEST(OpacityAfterWheel, NotchesTowardsTheUserStopAtTheMinimum) {
    // 255, 243, ..., 51 after seventeen notches, then 50 and 50 again.
    std::uint8_t opacity = 255;
    std::vector<int> seen;
    for (int notch = 0; notch < 19; ++notch) {
        opacity = OpacityAfterWheel(opacity, -120, 50);
        seen.push_back(opacity);
    }
    std::vector<int> expected;
    for (int value = 243; value >= 51; value -= 12) expected.push_back(value);
    expected.insert(expected.end(), {50, 50});
    EXPECT_EQ(seen, expected);
}

TEST(OpacityAfterWheel, FollowsTheBoundsAndTheLowByte) {
    struct Case {
        std::uint8_t Opacity;
        std::int32_t Delta;
        std::int32_t MinAlpha;
        std::uint8_t Expected;
    };
    constexpr Case cases[] = {
        {50, 120, 50, 62},        // away from the user
        {243, 120, 50, 255},      // exactly reaches the top
        {250, 120, 50, 255},      // past it
        {255, 120, 50, 255},
        {100, 4, 50, 100},        // too small a turn to count
        {100, -4, 50, 100},
        {100, 0, 50, 100},
        {100, 125, 50, 112},      // halves to even
        {100, 135, 50, 114},
        {100, -135, 50, 86},
        {12, -120, 0, 0},         // a minimum of 0 lets the window vanish
        {0, -120, 0, 0},
        {0, 120, 0, 12},
        {62, -120, 50, 50},       // exactly reaches the minimum
        {20, 120, 50, 32},        // below the minimum, turned away: counts up from there
        {20, -4, 50, 50},         // below the minimum, any turn towards the user: the minimum
        {100, -120, 300, 44},     // a minimum above 255 gives its low byte
        {5, -120, -10, 249},      // a negative minimum is not reached: the low byte of -7
        {100, kMax32, 50, 255},   // no overflow of the sum
        {100, kMin32, 50, 50},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OpacityAfterWheel(c.Opacity, c.Delta, c.MinAlpha), c.Expected)
            << int(c.Opacity) << " delta " << c.Delta << " min " << c.MinAlpha;
    }
}

// The hint window is 593 x 208.
constexpr std::int32_t kWidth = 593, kHeight = 208;

TEST(PlaceOnScreen, OneMonitor) {
    const std::vector<ScreenRect> screen = {{0, 0, 1280, 994}};  // a taskbar of 30 at the bottom
    struct Case {
        const char* Name;
        ScreenPoint Stored;
        ScreenPoint Expected;
    };
    const Case cases[] = {
        {"inside", {200, 200}, {200, 200}},
        {"partly off to the left", {-592, 200}, {-592, 200}},
        {"one pixel on the right edge", {1279, 993}, {1279, 993}},
        {"partly above", {100, -207}, {100, -207}},
        {"just off to the left", {-593, 200}, {0, 200}},
        {"just off the right", {1280, 300}, {1280 - kWidth, 300}},
        {"under the taskbar only", {300, 994}, {300, 994 - kHeight}},
        {"far off to the bottom right", {5000, 7000}, {1280 - kWidth, 994 - kHeight}},
        {"far off to the top left", {-5000, -7000}, {0, 0}},
        {"the extremes of a 32-bit value", {kMin32, kMax32}, {0, 994 - kHeight}},
        {"the other extremes", {kMax32, kMin32}, {1280 - kWidth, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceOnScreen(c.Stored, kWidth, kHeight, screen), c.Expected) << c.Name;
    }
}

TEST(PlaceOnScreen, TwoMonitors) {
    // The primary at 0,0; a second one to its left, smaller and lower.
    const std::vector<ScreenRect> screens = {{0, 0, 1920, 1050}, {-1024, 200, 0, 968}};
    struct Case {
        const char* Name;
        ScreenPoint Stored;
        ScreenPoint Expected;
    };
    const Case cases[] = {
        {"on the second monitor", {-900, 300}, {-900, 300}},
        {"across both", {-300, 400}, {-300, 400}},
        {"left of the second", {-2000, 500}, {-1024, 500}},
        {"above the second, nearer to it", {-800, -100}, {-800, 200}},
        {"above the primary", {500, -400}, {500, 0}},
        {"right of the primary", {2500, 100}, {1920 - kWidth, 100}},
        {"below the second, clear of the primary", {-1000, 1200}, {-1000, 968 - kHeight}},
        {"below the gap under the second: the primary is nearer", {-100, 1100}, {0, 1050 - kHeight}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlaceOnScreen(c.Stored, kWidth, kHeight, screens), c.Expected) << c.Name;
    }
}

TEST(PlaceOnScreen, EquallyNearAreasGoToTheEarlierOne) {
    const std::vector<ScreenRect> sideBySide = {{0, 0, 1000, 800}, {1000, 0, 2000, 800}};
    EXPECT_EQ(PlaceOnScreen({700, -500}, kWidth, kHeight, sideBySide), (ScreenPoint{1000 - kWidth, 0}));
    const std::vector<ScreenRect> swapped = {sideBySide[1], sideBySide[0]};
    EXPECT_EQ(PlaceOnScreen({700, -500}, kWidth, kHeight, swapped), (ScreenPoint{1000, 0}));
}

TEST(PlaceOnScreen, WindowLargerThanTheWorkAreaAlignsToItsTopLeft) {
    const std::vector<ScreenRect> small = {{100, 50, 600, 250}};
    EXPECT_EQ(PlaceOnScreen({2000, 2000}, kWidth, kHeight, small), (ScreenPoint{100, 50}));
}

TEST(PlaceOnScreen, WithoutWorkAreasTheStoredPlaceStays) {
    EXPECT_EQ(PlaceOnScreen({-9000, 9000}, kWidth, kHeight, {}), (ScreenPoint{-9000, 9000}));
}

TEST(ForegroundHandBack, TakesUpTheLastForegroundWindowOfAnotherProgram) {
    struct Event {
        std::uintptr_t Window;
        bool Ours;
    };
    struct Case {
        const char* Name;
        std::vector<Event> Events;
        std::uintptr_t Expected;
    };
    const Case cases[] = {
        {"no change since the start", {}, 0x100},
        {"the hint window itself was activated", {{0x900, true}}, 0x100},
        {"the user moved on to another program", {{0x200, false}}, 0x200},
        {"and then clicked the hint window", {{0x200, false}, {0x900, true}}, 0x200},
        {"the foreground went to nobody", {{0x200, false}, {0, false}}, 0x200},
        {"and back to the first program", {{0x200, false}, {0x100, false}, {0x900, true}}, 0x100},
    };
    for (const Case& c : cases) {
        ForegroundHandBack handBack(0x100);
        for (const Event& event : c.Events) handBack.ForegroundChanged(event.Window, event.Ours);
        EXPECT_EQ(handBack.Target(), c.Expected) << c.Name;
    }
}

// The system's drag distance is the pixels the pointer may move to either
// side of the press point: one more, along either axis, makes a drag.
TEST(PassedDragDistance, OnlyBeyondTheDistanceAlongEitherAxis) {
    struct Case {
        ScreenPoint Now;
        bool Drag;
    };
    const ScreenPoint press{100, 200};
    constexpr Case cases[] = {
        {{100, 200}, false}, {{104, 200}, false}, {{96, 200}, false},  {{100, 206}, false},
        {{100, 194}, false}, {{104, 206}, false}, {{105, 200}, true},  {{95, 200}, true},
        {{100, 207}, true},  {{100, 193}, true},  {{95, 207}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PassedDragDistance(press, c.Now, 4, 6), c.Drag) << c.Now.X << "," << c.Now.Y;
    EXPECT_TRUE(PassedDragDistance({kMin32, kMin32}, {kMax32, kMin32}, 4, 4)) << "no overflow";
    EXPECT_FALSE(PassedDragDistance({kMax32, kMax32}, {kMax32, kMax32}, 0, 0));
    EXPECT_TRUE(PassedDragDistance({0, 0}, {1, 0}, 0, 0));
}

TEST(ClickedCharacter, TheHalfOrShiftChoosesAndALoneCharacterCountsAnywhere) {
    struct Case {
        const char* Name;
        KeyCharacters Shown;
        bool UpperHalf;
        bool Shift;
        char32_t Expected;
    };
    const KeyCharacters dashes{'-', U'\u2013', U'\u2014'};
    const Case cases[] = {
        {"lower half", dashes, false, false, U'\u2014'},
        {"upper half", dashes, true, false, U'\u2013'},
        {"lower half with Shift", dashes, false, true, U'\u2013'},
        {"upper half with Shift", dashes, true, true, U'\u2013'},
        {"plain alone, upper half", {'E', 0, U'\u20AC'}, true, false, U'\u20AC'},
        {"plain alone, with Shift", {'E', 0, U'\u20AC'}, false, true, U'\u20AC'},
        {"Shift alone, lower half", {'Q', U'\U0001F600', 0}, false, false, U'\U0001F600'},
        {"none", {'A', 0, 0}, true, false, 0},
        {"a character the layout keeps", {'Q', 0, U'@', false, true}, false, false, U'@'},
        {"a combining mark as it is", {'6', U'\u030C', U'\u0302'}, false, false, U'\u0302'},
        {"C0", {'Q', U'x', U'\t'}, false, false, 0},
        {"NUL", {'Q', U'x', 0x0}, false, false, U'x'},
        {"DEL", {'Q', 0x7F, U'x'}, true, false, 0},
        {"C1", {'Q', 0x85, 0}, false, false, 0},
        {"the last C1", {'Q', 0x9F, 0}, false, false, 0},
        {"just after C1", {'Q', 0xA0, 0}, false, false, 0xA0},
        {"just before DEL", {'Q', U'~', 0}, false, false, U'~'},
        {"space", {' ', 0, U' '}, true, true, U' '},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClickedCharacter(c.Shown, c.UpperHalf, c.Shift), c.Expected) << c.Name;
}

// Below the pointer, inside the work area of its monitor; above the pointer
// where the area ends below it.
TEST(PlaceKeyTip, BelowThePointerInsideTheWorkArea) {
    const ScreenRect area{0, 0, 1280, 994};
    struct Case {
        const char* Name;
        ScreenPoint Pointer;
        std::int32_t Width, Height;
        ScreenPoint Expected;
    };
    const Case cases[] = {
        {"room everywhere", {300, 400}, 200, 40, {300, 420}},
        {"at the right edge", {1200, 400}, 200, 40, {1080, 420}},
        {"at the bottom: above the pointer", {300, 960}, 200, 40, {300, 900}},
        {"in the bottom right corner", {1279, 993}, 200, 40, {1080, 933}},
        {"a pointer off the area to the left", {-50, 100}, 200, 40, {0, 120}},
        {"taller than the area", {300, 400}, 200, 2000, {300, 0}},
        {"wider than the area", {300, 400}, 2000, 40, {0, 420}},
        {"the extremes", {kMax32, kMin32}, 200, 40, {1080, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceKeyTip(c.Pointer, c.Width, c.Height, 20, area), c.Expected) << c.Name;
    const ScreenRect second{-1024, 200, 0, 968};
    EXPECT_EQ(PlaceKeyTip({-100, 500}, 200, 40, 20, second), (ScreenPoint{-200, 520})) << "a monitor to the left";
}

}  // namespace
}  // namespace marksmith
