/*
 * Checks how setting texts become numbers, flags and a language, and what a save puts back. Load
 * tests fill an in-memory store with raw strings, or leave it empty, and compare what the load
 * function returns; save tests compare the recorded list of writes. Seeding goes straight into the
 * map, so that list holds only what the tested code wrote. A store lives for one test or one case
 * of it, so no case sees another's values.
 */
#include "core/Settings.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace marksmith {
namespace {

// Leading spaces are skipped but a leading tab is not, and nothing may follow the number, so "12 "
// fails. A minus may stand before a hexadecimal prefix but not after it. Blank text gives no value
// rather than 0, so a caller can tell an absent number from a stored zero.
TEST(ParseIniInt, FollowsTheIntegerReadRules) {
    // Hexadecimal digits fill 32 bits and are then taken as signed, so 0xFFFFFFFF is -1, while
    // decimal text must fit the signed range: 2147483648 is refused although 0x80000000 is not.
    // The smallest value is spelled as a difference because 2147483648 by itself does not fit a
    // 32-bit int.
    constexpr std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"0", 0},
        {"165", 165},
        {"-17", -17},
        {" +5", 5},
        {"   42", 42},
        {"0x51", 81},
        {"0X51", 81},
        {"$51", 81},
        {"x1F", 31},
        {"X1f", 31},
        {"$7FFFFFFF", 2147483647},
        {"0x80000000", -2147483647 - 1},
        {"0xFFFFFFFF", -1},
        {"0x00000000FF", 255},
        {"-0x10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"000000000000000000012", 12},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"0x100000000", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"-", std::nullopt},
        {"12abc", std::nullopt},
        {"12 ", std::nullopt},
        {"1 2", std::nullopt},
        {"0xG", std::nullopt},
        {"$-5", std::nullopt},
        {"yes", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"\t5", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ParseIniInt(text), expected) << '"' << text << '"';
}

// An in-memory settings file that records the writes and can refuse them.
class MemoryStore : public IniStore {
public:
    std::map<std::pair<std::string, std::string>, std::string> Values;
    std::vector<std::string> Writes;
    int WritesAllowed = 1 << 30;

    // A missing key reads as an empty string, just like a key stored with no value, so a test can
    // seed "" to stand for an absent key.
    std::string Read(const char* section, const char* key) override {
        auto it = Values.find({section, key});
        return it == Values.end() ? std::string() : it->second;
    }
    bool Write(const char* section, const char* key, const std::string& value) override {
        // The count is tested before it goes down: with 2, two writes pass and the third is
        // refused. A refused write changes neither the values nor the record.
        if (WritesAllowed-- <= 0) return false;
        Values[{section, key}] = value;
        Writes.push_back(std::string(section) + "/" + key + "=" + value);
        return true;
    }
};

TEST(MainSettings, MissingFileGivesTheDefaults) {
    MemoryStore store;
    MainSettings settings;
    LoadMainSettings(store, settings);
    EXPECT_EQ(settings.MainKey, 165);
    EXPECT_EQ(settings.HotKeyLetter, 90);
    EXPECT_EQ(settings.Starts, 0);
    EXPECT_TRUE(settings.Activated);
    EXPECT_EQ(settings.MinAlphaValue, 50);
    EXPECT_TRUE(settings.KeepLayoutAltGr);
}

TEST(MainSettings, KeepLayoutAltGrIsReadAsAFlagAndWrittenAsOneOrZero) {
    // Numbers other than 0 turn the flag on. A text that is no number, such as "no", leaves the
    // default, which is on.
    for (const auto& [text, expected] : {std::pair<const char*, bool>{"0", false}, {"1", true}, {"2", true},
                                         {"0x0", false}, {"no", true}, {"", true}}) {
        MemoryStore store;
        store.Values[{"Options", "KeepLayoutAltGr"}] = text;
        MainSettings settings;
        LoadMainSettings(store, settings);
        EXPECT_EQ(settings.KeepLayoutAltGr, expected) << text;
        EXPECT_TRUE(SaveMainSettings(store, settings));
        EXPECT_EQ(store.Read("Options", "KeepLayoutAltGr"), expected ? "1" : "0") << text;
    }
}

TEST(MainSettings, StoredValuesAreNarrowedAsDocumented) {
    struct Case {
        const char* MainKey;
        const char* HotKeyLetter;
        const char* Activated;
        std::uint8_t ExpectedMainKey;
        std::uint16_t ExpectedHotKeyLetter;
        bool ExpectedActivated;
    };
    // The main key keeps its low byte and takes the default when that is 0: 256 becomes 0 and so
    // 165, and 421 is 256 + 165. The letter keeps 16 bits: 65626 is 65536 + 90, and -1 becomes
    // 65535.
    constexpr Case cases[] = {
        {"0", "90", "0", 165, 90, false},
        {"256", "0x51", "2", 165, 81, true},
        {"421", "65626", "yes", 165, 90, true},
        {"65", "-1", "1", 65, 65535, true},
        {"garbage", "", "", 165, 90, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.MainKey);
        MemoryStore store;
        store.Values[{"Options", "MainKey"}] = c.MainKey;
        store.Values[{"Options", "HotKeyLetter"}] = c.HotKeyLetter;
        store.Values[{"Options", "Activated"}] = c.Activated;
        MainSettings settings;
        LoadMainSettings(store, settings);
        EXPECT_EQ(settings.MainKey, c.ExpectedMainKey);
        EXPECT_EQ(settings.HotKeyLetter, c.ExpectedHotKeyLetter);
        EXPECT_EQ(settings.Activated, c.ExpectedActivated);
    }
}

TEST(MainSettings, DeliveryIsReadByTheIntegerRulesAndNeverWritten) {
    for (const auto& [text, expected] : {std::pair<const char*, int>{"2", 2}, {"0x1", 1}, {"yes", 0}, {"", 0}}) {
        MemoryStore store;
        store.Values[{"Options", "Delivery"}] = text;
        MainSettings settings;
        LoadMainSettings(store, settings);
        EXPECT_EQ(settings.Delivery, expected) << text;
        SaveMainSettings(store, settings);
        // A record begins with section and key, so searching for the name finds a write of it in
        // any section.
        for (const std::string& write : store.Writes) EXPECT_EQ(write.find("Delivery"), std::string::npos);
    }
}

// The setting is matched whole and without regard to case: "EN" counts, but " ru" and "rus" do not
// and leave the choice to the display language.
TEST(Language, SettingOverridesTheDisplayLanguageWhichCountsByItsPrimaryLanguage) {
    using enum Language;
    struct Case {
        const char* Setting;
        std::uint16_t DisplayLanguage;
        Language Expected;
    };
    // The low ten bits are what is left after & 0x3FF: 0x0C19 gives 0x019, Russian, and 0x1319
    // gives 0x319, which falls to English.
    constexpr Case cases[] = {
        {"", 0x0419, Russian},  // ru-RU
        {"", 0x0819, Russian},  // ru-MD: another sublanguage
        {"", 0x0019, Russian},  // neutral Russian
        {"", 0x0409, English},  // en-US
        {"", 0x0422, English},  // Ukrainian: Cyrillic, yet not Russian
        {"", 0x0423, English},  // Belarusian
        {"", 0x0000, English},  // none reported
        {"", 0x0C19, Russian},  // only the low ten bits name the language
        {"", 0x1319, English},  // primary 0x319
        {"en", 0x0419, English}, {"EN", 0x0419, English},      {"ru", 0x0409, Russian},
        {"Ru", 0x0409, Russian}, {"de", 0x0419, Russian},  // unknown: Windows decides
        {"de", 0x0409, English}, {" ru", 0x0409, English},     {"rus", 0x0409, English},
        {"r", 0x0409, English},  {"english", 0x0419, Russian},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.Setting << "\" " << std::hex << c.DisplayLanguage);
        EXPECT_EQ(ChooseLanguage(c.Setting, c.DisplayLanguage), c.Expected);
        MemoryStore store;
        store.Values[{"Options", "Language"}] = c.Setting;
        EXPECT_EQ(ReadLanguage(store, c.DisplayLanguage), c.Expected);
        // Reading must not store the outcome, or a choice taken from the display language would
        // turn into a setting that overrides it.
        EXPECT_TRUE(store.Writes.empty());
    }
}

TEST(MainSettings, SaveWritesEveryKeyInFileOrder) {
    MemoryStore store;
    // The braces fill the fields by position, so reordering the struct would change what these
    // numbers mean.
    MainSettings settings{165, 90, 1, true, 50};
    settings.KeepLayoutAltGr = true;
    EXPECT_TRUE(SaveMainSettings(store, settings));
    const std::vector<std::string> expected = {
        "Options/MainKey=165", "Options/HotKeyLetter=90", "Options/Starts=1",
        "Keyboard/MinAlphaValue=50", "Options/Activated=1", "Options/KeepLayoutAltGr=1",
    };
    EXPECT_EQ(store.Writes, expected);
}

TEST(MainSettings, SaveStopsAtTheFirstFailedWrite) {
    MemoryStore store;
    // The third write, the start count 7, is refused. The first two stay stored, so a failed save
    // leaves new values beside old ones.
    store.WritesAllowed = 2;
    EXPECT_FALSE(SaveMainSettings(store, MainSettings{92, 81, 7, false, 50}));
    const std::vector<std::string> expected = {"Options/MainKey=92", "Options/HotKeyLetter=81"};
    EXPECT_EQ(store.Writes, expected);
}

TEST(WindowSettings, OpacityIsTheLowByteRaisedToTheMinimum) {
    struct Case {
        const char* AlphaBlendValue;
        const char* MinAlphaValue;
        std::uint8_t ExpectedOpacity;
    };
    // The value is cut to its low byte first: 300 is 256 + 44, so it gives 44 with a minimum of 0
    // and 50 with the default minimum. The minimum is compared uncut and the result cut again: 255
    // against 300 gives 300, which is 44 as a byte.
    constexpr Case cases[] = {
        {"300", "0", 44}, {"300", "", 50}, {"20", "50", 50}, {"", "", 255},
        {"0", "0", 0},    {"-1", "50", 255}, {"255", "300", 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.AlphaBlendValue << " min " << c.MinAlphaValue);
        MemoryStore store;
        store.Values[{"Keyboard", "AlphaBlendValue"}] = c.AlphaBlendValue;
        store.Values[{"Keyboard", "MinAlphaValue"}] = c.MinAlphaValue;
        EXPECT_EQ(LoadWindowSettings(store).Opacity, c.ExpectedOpacity);
    }
}

TEST(WindowSettings, PlaceDefaultsAndSaveOrder) {
    MemoryStore store;
    WindowSettings loaded = LoadWindowSettings(store);
    EXPECT_EQ(loaded.Top, 200);
    EXPECT_EQ(loaded.Left, 200);
    EXPECT_EQ(loaded.MinAlphaValue, 50);
    // The arguments are opacity, top and left, with three different numbers so that a mix-up
    // shows. The minimum opacity is loaded but not written.
    EXPECT_TRUE(SaveWindowSettings(store, 243, -40, 1900));
    const std::vector<std::string> expected = {
        "Keyboard/AlphaBlendValue=243", "Keyboard/Top=-40", "Keyboard/Left=1900"};
    EXPECT_EQ(store.Writes, expected);
}

// The hint follows the main program's delivery and control key, which it
// only reads: missing keys give the defaults, 0 the default control key.
TEST(WindowSettings, TheHintReadsTheDeliveryAndTheControlKey) {
    struct Case {
        const char* Delivery;
        const char* MainKey;
        std::int32_t ExpectedDelivery;
        std::uint8_t ExpectedMainKey;
    };
    // The control key is narrowed as in the main settings: 0x15C is 256 + 92, so 92. The text "x"
    // is a hexadecimal prefix without digits and leaves the delivery at 0.
    constexpr Case cases[] = {
        {"", "", 0, 165}, {"2", "162", 2, 162}, {"1", "0", 1, 165}, {"x", "0x15C", 0, 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Delivery << " / " << c.MainKey);
        MemoryStore store;
        store.Values[{"Options", "Delivery"}] = c.Delivery;
        store.Values[{"Options", "MainKey"}] = c.MainKey;
        const WindowSettings settings = LoadWindowSettings(store);
        EXPECT_EQ(settings.Delivery, c.ExpectedDelivery);
        EXPECT_EQ(settings.MainKey, c.ExpectedMainKey);
        EXPECT_TRUE(store.Writes.empty());
    }
}

}  // namespace
}  // namespace marksmith
