// Which way a character goes to its target, and the events that type it
// through the input stream whatever modifiers the user holds.
#include "core/Delivery.h"
#include "core/KeySnare.h"

#include <gtest/gtest.h>

namespace marksmith {
namespace {

TEST(Delivery, TheTargetsWindowClassAndTheSettingChooseTheRoute) {
    struct Case {
        const char* Class;
        DeliveryRoute Automatic;
    };
    constexpr Case cases[] = {
        {"Windows.UI.Core.CoreWindow", DeliveryRoute::InputStream},
        {"windows.ui.core.corewindow", DeliveryRoute::InputStream},
        {"ApplicationFrameWindow", DeliveryRoute::InputStream},
        {"Windows.UI.Input.InputSite.WindowClass", DeliveryRoute::InputStream},
        {"Windows.UI.Composition.DesktopWindowContentBridge", DeliveryRoute::InputStream},
        {"DesktopWindowXamlSource", DeliveryRoute::InputStream},
        {"Microsoft.UI.Content.DesktopChildSiteBridge", DeliveryRoute::InputStream},
        {"InputSiteWindowClass", DeliveryRoute::InputStream},
        {"Edit", DeliveryRoute::Post},
        {"RichEditD2DPT", DeliveryRoute::Post},
        {"MozillaWindowClass", DeliveryRoute::Post},
        {"Windows.UI.Core.CoreWindow2", DeliveryRoute::Post},
        {"", DeliveryRoute::Post},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Class);
        EXPECT_EQ(ChooseRoute(DeliverySetting::Automatic, c.Class), c.Automatic);
        EXPECT_EQ(ChooseRoute(DeliverySetting::AlwaysPost, c.Class), DeliveryRoute::Post);
        EXPECT_EQ(ChooseRoute(DeliverySetting::AlwaysInputStream, c.Class), DeliveryRoute::InputStream);
    }
}

TEST(Delivery, TheSettingsIntegerPicksAModeAndAnyOtherValueIsAutomatic) {
    constexpr std::pair<std::int32_t, DeliverySetting> cases[] = {
        {0, DeliverySetting::Automatic}, {1, DeliverySetting::AlwaysPost},
        {2, DeliverySetting::AlwaysInputStream}, {3, DeliverySetting::Automatic},
        {-1, DeliverySetting::Automatic}, {258, DeliverySetting::Automatic},
    };
    for (const auto& [stored, setting] : cases) EXPECT_EQ(DeliveryFromSetting(stored), setting) << stored;
}

TEST(Delivery, AltHeldWithoutCtrlIsLetUpAroundTheCharacterAndPressedAgain) {
    using K = InjectedKey;
    constexpr std::uint16_t mask = kVkMask, left = kVkLMenu, right = kVkRMenu, dash = 0x2014;
    const K down{K::Character, dash, false, false}, up{K::Character, dash, true, false};
    struct Case {
        const char* Name;
        HeldModifiers Held;
        std::vector<K> Expected;
    };
    const Case cases[] = {
        {"nothing held", {}, {down, up}},
        {"Ctrl alone", {false, false, true}, {down, up}},
        {"AltGr: Right Alt with Ctrl", {false, true, true}, {down, up}},
        {"Right Alt alone",
         {false, true, false},
         {{K::Key, mask, false, false}, {K::Key, mask, true, false}, {K::Key, right, true, true}, down, up,
          {K::Key, right, false, true}}},
        {"Left Alt alone",
         {true, false, false},
         {{K::Key, mask, false, false}, {K::Key, mask, true, false}, {K::Key, left, true, false}, down, up,
          {K::Key, left, false, false}}},
        {"both Alts",
         {true, true, false},
         {{K::Key, mask, false, false}, {K::Key, mask, true, false}, {K::Key, left, true, false},
          {K::Key, right, true, true}, down, up, {K::Key, left, false, false}, {K::Key, right, false, true}}},
    };
    for (const Case& c : cases) EXPECT_EQ(InputStreamSequence(dash, c.Held), c.Expected) << c.Name;
}

// Above U+FFFF the surrogate pair goes whole, high unit first, each unit
// pressed and released before the next, inside the same Alt handling.
TEST(Delivery, ACharacterAboveTheBmpGoesAsItsSurrogatePair) {
    using K = InjectedKey;
    const std::vector<K> pair = {{K::Character, 0xD83D, false, false}, {K::Character, 0xD83D, true, false},
                                 {K::Character, 0xDE00, false, false}, {K::Character, 0xDE00, true, false}};
    EXPECT_EQ(InputStreamSequence(U'\U0001F600', {}), pair);
    const auto lifted = InputStreamSequence(U'\U0001F600', {false, true, false});
    ASSERT_EQ(lifted.size(), 8u);
    EXPECT_EQ(std::vector<K>(lifted.begin() + 3, lifted.begin() + 7), pair);
    EXPECT_EQ(ToUtf16(U'\U0010FFFF').Unit[0], 0xDBFF);
    EXPECT_EQ(ToUtf16(U'\U0010FFFF').Unit[1], 0xDFFF);
    EXPECT_EQ(ToUtf16(U'\uFFFF').Count, 1);
    EXPECT_EQ(ToUtf16(U'\U00010000').Count, 2);
}

// The main program presses Alt again after a character; the hook takes the
// press back when the user had already let go of the key.
TEST(KeySnareLogic, OurAltPressAfterTheUsersReleaseIsTakenBack) {
    struct Environment {
        bool ReceptorAlive() { return true; }
        bool ControlKeyDown() { return true; }
        bool ForegroundExcluded() { return false; }
    } environment;
    const KeyEvent realDown{kVkRMenu, 0x38, true, false, false}, realUp{kVkRMenu, 0x38, true, true, false};
    const KeyEvent ourDown{kVkRMenu, 0x38, true, false, true}, ourUp{kVkRMenu, 0x38, true, true, true};
    const KeyEvent ourLeftDown{kVkLMenu, 0x38, false, false, true};
    KeySnareLogic logic;
    logic.OnEvent(realDown, true, kVkRMenu, environment);
    EXPECT_FALSE(logic.OnEvent(ourUp, true, kVkRMenu, environment).ReleaseAgain);
    EXPECT_FALSE(logic.OnEvent(ourDown, true, kVkRMenu, environment).ReleaseAgain) << "still held by the user";
    logic.OnEvent(realUp, true, kVkRMenu, environment);
    KeyDecision late = logic.OnEvent(ourDown, true, kVkRMenu, environment);
    EXPECT_TRUE(late.ReleaseAgain);
    EXPECT_FALSE(late.Swallow || late.Report);
    EXPECT_TRUE(logic.OnEvent(ourLeftDown, true, kVkRMenu, environment).ReleaseAgain);
    EXPECT_FALSE(logic.OnEvent(KeyEvent{0xBD, 0x0C, false, false, true}, true, kVkRMenu, environment).ReleaseAgain);
}

}  // namespace
}  // namespace marksmith
