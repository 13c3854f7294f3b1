// The keyboard layout's own AltGr characters: the probe through a seam that
// answers as ToUnicodeEx does for the published layouts, the decision, and
// the keys the picture shows as the layout's.
#include "core/KeyNames.h"
#include "core/KeySnare.h"
#include "core/LayoutAltGr.h"
#include "core/LayoutTable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace marksmith {
namespace {

// One AltGr key of a layout: its scan code, Shift or not, what it types, and
// whether it is a dead key (what it types is then its spacing form).
struct AltGrKey {
    std::uint32_t ScanCode;
    bool Shift;
    char32_t Character;
    bool Dead = false;
};

// The AltGr (Ctrl+Alt) keys of Windows layouts as Microsoft publishes them
// (the keyboard layouts' pages of its globalization documentation).
// German (KBDGR, 00000407): ² ³ { [ ] } \ on the digits and ß, @ € on Q E,
// ~ on +, µ on M, | on the ISO key; none with Shift.
const std::vector<AltGrKey> kGerman = {
    {0x03, false, U'\u00B2'}, {0x04, false, U'\u00B3'}, {0x08, false, U'{'},      {0x09, false, U'['},
    {0x0A, false, U']'},      {0x0B, false, U'}'},      {0x0C, false, U'\\'},     {0x10, false, U'@'},
    {0x12, false, U'\u20AC'}, {0x1B, false, U'~'},      {0x32, false, U'\u00B5'}, {0x56, false, U'|'},
};
// Polish (Programmers) (KBDPL1, 00000415): the nine Polish letters, small
// and capital, and € on U.
const std::vector<AltGrKey> kPolishProgrammers = {
    {0x1E, false, U'\u0105'}, {0x1E, true, U'\u0104'}, {0x2E, false, U'\u0107'}, {0x2E, true, U'\u0106'},
    {0x12, false, U'\u0119'}, {0x12, true, U'\u0118'}, {0x26, false, U'\u0142'}, {0x26, true, U'\u0141'},
    {0x31, false, U'\u0144'}, {0x31, true, U'\u0143'}, {0x18, false, U'\u00F3'}, {0x18, true, U'\u00D3'},
    {0x1F, false, U'\u015B'}, {0x1F, true, U'\u015A'}, {0x2D, false, U'\u017A'}, {0x2D, true, U'\u0179'},
    {0x2C, false, U'\u017C'}, {0x2C, true, U'\u017B'}, {0x16, false, U'\u20AC'},
};
// Russian (KBDRU, 00000419) since Windows 10: ₽ on 8.
const std::vector<AltGrKey> kRussian = {{0x09, false, U'\u20BD'}};
// French (KBDFR, 0000040C): ~ and ` dead on 2 and 7, # { [ | \ ^ @ ] } on
// the digits, € on E, ¤ on $.
const std::vector<AltGrKey> kFrench = {
    {0x03, false, U'~', true}, {0x04, false, U'#'},  {0x05, false, U'{'},       {0x06, false, U'['},
    {0x07, false, U'|'},       {0x08, false, U'`', true}, {0x09, false, U'\\'}, {0x0A, false, U'^'},
    {0x0B, false, U'@'},       {0x0C, false, U']'},  {0x0D, false, U'}'},       {0x12, false, U'\u20AC'},
    {0x1B, false, U'\u00A4'},
};

// Stands for ToUnicodeEx with Ctrl and Alt down on one layout. Like Windows
// before the flag that keeps the keyboard state, it may leave a dead key
// pending: the next key is then composed with it (the same dead key gives
// its spacing form, any other both characters).
class FakeLayout {
public:
    FakeLayout(std::vector<AltGrKey> keys, bool keepsState = true) : keys_(std::move(keys)), keepsState_(keepsState) {}

    // Answers as the layout does; control characters where a layout gives
    // them with Ctrl (Escape on [, and so on) when asked to.
    std::vector<AltGrKey> Extra;

    AltGrAnswer operator()(std::uint32_t scanCode, bool shift) {
        ++Calls;
        AltGrAnswer answer;
        const AltGrKey* key = Find(scanCode, shift);
        if (pending_) {
            const AltGrKey dead = *pending_;
            pending_.reset();
            answer.Units[0] = static_cast<char16_t>(dead.Character);
            if (key && key->ScanCode == dead.ScanCode && key->Shift == dead.Shift) {
                answer.Result = 1;
            } else {
                answer.Result = key ? 2 : 1;
                if (key) answer.Units[1] = static_cast<char16_t>(key->Character);
            }
            return answer;
        }
        if (!key) return answer;
        if (key->Character > 0xFFFF) {
            answer.Units[0] = static_cast<char16_t>(0xD800 + ((key->Character - 0x10000) >> 10));
            answer.Units[1] = static_cast<char16_t>(0xDC00 + ((key->Character - 0x10000) & 0x3FF));
            answer.Result = 2;
            return answer;
        }
        answer.Units[0] = static_cast<char16_t>(key->Character);
        answer.Result = key->Dead ? -1 : 1;
        if (key->Dead && !keepsState_) pending_ = *key;
        return answer;
    }

    bool DeadKeyPending() const { return pending_.has_value(); }
    int Calls = 0;

private:
    const AltGrKey* Find(std::uint32_t scanCode, bool shift) const {
        for (const auto* list : {&keys_, &Extra})
            for (const AltGrKey& key : *list)
                if (key.ScanCode == scanCode && key.Shift == shift) return &key;
        return nullptr;
    }

    std::vector<AltGrKey> keys_;
    bool keepsState_;
    std::optional<AltGrKey> pending_;
};

// The name of a scan code's key, as the tables and the picture name it.
char NameOf(std::uint32_t scanCode) { return scanCode == kSpaceScanCode ? ' ' : UsKeyName(scanCode, false); }

// The probe finds exactly the layout's keys: each by scan code, each on the
// key of its name but the ISO key's, which the picture does not have.
void ExpectProbeFinds(const LayoutAltGr& probed, const std::vector<AltGrKey>& keys) {
    for (std::uint32_t scan = 0; scan < 128; ++scan)
        for (bool shift : {false, true}) {
            const AltGrKey* expected = nullptr;
            for (const AltGrKey& key : keys)
                if (key.ScanCode == scan && key.Shift == shift) expected = &key;
            SCOPED_TRACE(::testing::Message() << "scan code 0x" << std::hex << scan << (shift ? " with Shift" : ""));
            EXPECT_EQ(probed.Takes(scan, shift), expected != nullptr);
            const char name = NameOf(scan);
            if (name == 0 || scan == kIsoKeyScanCode) continue;
            EXPECT_EQ(probed.Characters.Character(name, shift), expected ? expected->Character : 0);
        }
}

TEST(LayoutAltGr, TheProbeFindsThePublishedLayoutsAltGrKeysAndNoOthers) {
    struct Case {
        const char* Name;
        const std::vector<AltGrKey>* Keys;
    };
    for (const Case& c : {Case{"German", &kGerman}, Case{"Polish (Programmers)", &kPolishProgrammers},
                          Case{"Russian", &kRussian}, Case{"French", &kFrench}}) {
        SCOPED_TRACE(c.Name);
        FakeLayout layout(*c.Keys);
        ExpectProbeFinds(ProbeAltGr(layout, false), *c.Keys);
    }
    // A few that matter to their users, spelled out.
    const LayoutAltGr german = ProbeAltGr(FakeLayout(kGerman), false);
    EXPECT_EQ(german.Characters.Character('Q', false), U'@');
    EXPECT_EQ(german.Characters.Character('-', false), U'\\') << "the key right of 0";
    EXPECT_EQ(german.Characters.Character('Q', true), 0u) << "Shift on its own";
    EXPECT_TRUE(german.Takes(kIsoKeyScanCode, false)) << "| on the ISO key";
    EXPECT_FALSE(german.Takes(0x2B, false)) << "the backslash key's own place gives nothing";
    EXPECT_EQ(german.Characters.Character('\\', false), 0u) << "the ISO key is not drawn on the backslash key";
    const LayoutAltGr polish = ProbeAltGr(FakeLayout(kPolishProgrammers), false);
    EXPECT_EQ(polish.Characters.Character('A', true), U'\u0104');
    EXPECT_EQ(ProbeAltGr(FakeLayout(kRussian), false).Characters.Character('8', false), U'\u20BD');
}

// A layout without AltGr characters (US English) keeps nothing, whatever
// control characters Ctrl gives; a character above U+FFFF comes as its pair.
TEST(LayoutAltGr, ControlCharactersAndEmptyAnswersTakeNoKeyAndPairsAreOneCharacter) {
    FakeLayout us({});
    us.Extra = {{0x1A, false, 0x1B}, {0x2B, false, 0x1C}, {0x1B, false, 0x1D}, {0x03, true, 0x00},
                {0x0C, true, 0x1F}};
    const LayoutAltGr probed = ProbeAltGr(us, false);
    EXPECT_EQ(probed, LayoutAltGr{});
    EXPECT_GE(us.Calls, 2 * 48) << "every key of the main block and the space bar, with Shift and without";

    FakeLayout wide({{0x10, false, U'\U0001F600'}, {0x39, true, U'\u00A0'}});
    const LayoutAltGr widened = ProbeAltGr(wide, false);
    EXPECT_EQ(widened.Characters.Character('Q', false), U'\U0001F600');
    EXPECT_EQ(widened.Characters.Character(' ', true), U'\u00A0') << "the space bar too";
    EXPECT_TRUE(widened.Takes(kSpaceScanCode, true));

    // Half a pair, or a lone low half, is no character.
    EXPECT_EQ(AltGrCharacter({1, {0xD83D, 0}}), 0u);
    EXPECT_EQ(AltGrCharacter({2, {0xDE00, u'a'}}), 0u);
    EXPECT_EQ(AltGrCharacter({2, {u'a', u'b'}}), U'a') << "the first of several";
    EXPECT_EQ(AltGrCharacter({-1, {0x0001, 0}}), U'\u25CC') << "a dead key counts even without a form to show";
}

// Dead keys count as taken. Where Windows leaves one pending, the probe
// clears it by asking again, or the next key would be composed with it.
TEST(LayoutAltGr, DeadKeysAreTakenAndAPendingOneIsClearedBeforeTheNextKey) {
    FakeLayout keeps(kFrench, true);
    ExpectProbeFinds(ProbeAltGr(keeps, false), kFrench);

    FakeLayout older(kFrench, false);
    const LayoutAltGr probed = ProbeAltGr(older, true);
    ExpectProbeFinds(probed, kFrench);
    EXPECT_FALSE(older.DeadKeyPending()) << "nothing left for the user's next key";
    EXPECT_EQ(probed.Characters.Character('2', false), U'~');
    EXPECT_EQ(probed.Characters.Character('7', false), U'`');

    // What the clearing prevents: the next question, AltGr+Shift+2, composed
    // with the tilde left pending.
    FakeLayout uncleared(kFrench, false);
    EXPECT_EQ(ProbeAltGr(uncleared, false).Characters.Character('2', true), U'~');
}

// The decision: only with the setting on, only for AltGr as the control
// key, only where the layout gives a character, never for a key layout.txt names.
TEST(LayoutAltGr, AKeyIsLeftToTheLayoutOnlyWhenEveryConditionHolds) {
    struct Case {
        bool Keep;
        std::uint8_t ControlKey;
        bool LayoutGives, FileNames, Left;
    };
    const Case cases[] = {
        {true, kVkRMenu, true, false, true},   {false, kVkRMenu, true, false, false},
        {true, kVkRMenu, false, false, false}, {true, kVkRMenu, true, true, false},
        {true, kVkLControl, true, false, false}, {true, 0xA3, true, false, false},
        {true, kVkLWin, true, false, false},   {true, kVkRWin, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Keep << " " << int{c.ControlKey} << " " << c.LayoutGives << " "
                                          << c.FileNames);
        EXPECT_EQ(LeavesToLayout(c.Keep, c.ControlKey, c.LayoutGives, c.FileNames), c.Left);
    }
}

TEST(LayoutAltGr, ThePictureShowsTheLayoutsCharacterOnEachKeyLeftToIt) {
    const LayoutAltGr german = ProbeAltGr(FakeLayout(kGerman), false);
    LayoutKeys named;
    named.Add('Q', false);
    const LayoutTable left = LeftToLayout(true, kVkRMenu, german, named);
    EXPECT_EQ(left.Character('Q', false), 0u) << "layout.txt names it";
    EXPECT_EQ(left.Character('E', false), U'\u20AC');
    EXPECT_EQ(left.Character('M', false), U'\u00B5');
    EXPECT_EQ(left.Character('7', false), U'{');
    EXPECT_EQ(left.Character('7', true), 0u);

    EXPECT_EQ(LeftToLayout(false, kVkRMenu, german, {}), LayoutTable{}) << "the setting off";
    EXPECT_EQ(LeftToLayout(true, kVkLControl, german, {}), LayoutTable{}) << "another control key";
    EXPECT_EQ(LeftToLayout(true, kVkRMenu, LayoutAltGr{}, {}), LayoutTable{}) << "a layout without AltGr";
}

// The hook's side of the decision: what the logic asks of its environment
// and what it does with a key left to the layout.
struct LayoutEnvironment {
    bool Keep = true;
    LayoutKeys Named;
    LayoutAltGr Layout;
    int LayoutQuestions = 0;

    bool ReceptorAlive() { return true; }
    bool ControlKeyDown() { return true; }
    bool ForegroundExcluded() { return false; }
    bool CarriesCharacter(char name, bool shift) { return BuiltInLayoutKeys().Has(name, shift); }
    bool KeepLayoutAltGr() { return Keep; }
    bool FileNames(char name, bool shift) { return Named.Has(name, shift); }
    bool LayoutTakes(std::uint32_t scanCode, bool shift) {
        ++LayoutQuestions;
        return Layout.Takes(scanCode, shift);
    }
};

constexpr std::uint32_t kScanQ = 0x10, kScanE = 0x12, kScanL = 0x26, kScan7 = 0x08, kScanComma = 0x33, kScanShift = 0x2A;
constexpr KeyEvent Press(std::uint32_t vk, std::uint32_t scan) { return {vk, scan, false, false, false}; }
constexpr KeyEvent Release(std::uint32_t vk, std::uint32_t scan) { return {vk, scan, false, true, false}; }
constexpr KeyEvent kAltGrPress{kVkRMenu, 0x38, true, false, false};
constexpr KeyEvent kAltGrRelease{kVkRMenu, 0x38, true, true, false};
constexpr KeyEvent kLeftCtrlPress{kVkLControl, 0x1D, false, false, false};

TEST(LayoutAltGr, TheHookPassesAKeyLeftToTheLayoutAndStillReportsIt) {
    // E (€) and 7 ({) carry characters of Marksmith's too; comma does, and German has none there.
    ASSERT_TRUE(BuiltInLayoutKeys().Has('E', false));
    ASSERT_TRUE(BuiltInLayoutKeys().Has('7', false));
    ASSERT_TRUE(BuiltInLayoutKeys().Has(',', false));
    struct Case {
        const char* Name;
        bool Keep;
        std::uint8_t ControlKey;
        bool NameE;
        bool Left;  // E is left to the layout
    };
    for (const Case& c : {Case{"the setting on", true, kVkRMenu, false, true},
                          Case{"the setting off", false, kVkRMenu, false, false},
                          Case{"layout.txt names E", true, kVkRMenu, true, false},
                          Case{"Left Ctrl is the control key", true, kVkLControl, false, false}}) {
        SCOPED_TRACE(c.Name);
        LayoutEnvironment environment;
        environment.Keep = c.Keep;
        environment.Layout = ProbeAltGr(FakeLayout(kGerman), false);
        if (c.NameE) environment.Named.Add('E', false);
        KeySnareLogic logic;
        const KeyEvent control = c.ControlKey == kVkRMenu ? kAltGrPress : kLeftCtrlPress;
        logic.OnEvent(control, true, c.ControlKey, environment);

        const KeyDecision e = logic.OnEvent(Press('E', kScanE), true, c.ControlKey, environment);
        EXPECT_TRUE(e.Report) << "the main program hears of it all the same";
        EXPECT_EQ(e.LeftToLayout, c.Left);
        EXPECT_EQ(e.Swallow, !c.Left);
        EXPECT_EQ(logic.OnEvent(Release('E', kScanE), true, c.ControlKey, environment).Swallow, !c.Left)
            << "the release goes where the press went";

        const KeyDecision comma = logic.OnEvent(Press(0xBC, kScanComma), true, c.ControlKey, environment);
        EXPECT_TRUE(comma.Swallow) << "a key the layout leaves free stays Marksmith's";
        EXPECT_FALSE(comma.LeftToLayout);
        logic.OnEvent(Release(0xBC, kScanComma), true, c.ControlKey, environment);

        const KeyDecision palette = logic.OnEvent(Press(kVkF2, 0x3C), true, c.ControlKey, environment);
        EXPECT_TRUE(palette.Report && palette.Swallow) << "the search palette's key is never the layout's";
        EXPECT_FALSE(palette.LeftToLayout);
        logic.OnEvent(Release(kVkF2, 0x3C), true, c.ControlKey, environment);
    }
}

TEST(LayoutAltGr, ShiftIsAskedOnItsOwnAndALayoutSwitchCountsAtTheNextKey) {
    LayoutEnvironment environment;
    environment.Layout = ProbeAltGr(FakeLayout(kPolishProgrammers), false);
    KeySnareLogic logic;
    logic.OnEvent(kAltGrPress, true, kVkRMenu, environment);
    // Polish gives E (ę) and L (Ł with Shift) their letters, Q nothing.
    EXPECT_TRUE(logic.OnEvent(Press('E', kScanE), true, kVkRMenu, environment).LeftToLayout);
    logic.OnEvent(Release('E', kScanE), true, kVkRMenu, environment);
    logic.OnEvent(Press(kVkLShift, kScanShift), true, kVkRMenu, environment);
    const bool shiftedQ = BuiltInLayoutKeys().Has('Q', true);
    const KeyDecision q = logic.OnEvent(Press('Q', kScanQ), true, kVkRMenu, environment);
    EXPECT_FALSE(q.LeftToLayout) << "Polish gives Q nothing";
    EXPECT_EQ(q.Swallow, shiftedQ);
    logic.OnEvent(Release('Q', kScanQ), true, kVkRMenu, environment);
    ASSERT_TRUE(BuiltInLayoutKeys().Has('L', true));
    EXPECT_TRUE(logic.OnEvent(Press('L', kScanL), true, kVkRMenu, environment).LeftToLayout) << "Ł";
    logic.OnEvent(Release('L', kScanL), true, kVkRMenu, environment);
    logic.OnEvent(Release(kVkLShift, kScanShift), true, kVkRMenu, environment);

    // The user switches to German: 7 ({) is the layout's from the next press on.
    EXPECT_FALSE(logic.OnEvent(Press('7', kScan7), true, kVkRMenu, environment).LeftToLayout);
    logic.OnEvent(Release('7', kScan7), true, kVkRMenu, environment);
    environment.Layout = ProbeAltGr(FakeLayout(kGerman), false);
    EXPECT_TRUE(logic.OnEvent(Press('7', kScan7), true, kVkRMenu, environment).LeftToLayout);
    logic.OnEvent(Release('7', kScan7), true, kVkRMenu, environment);
    logic.OnEvent(kAltGrRelease, true, kVkRMenu, environment);

    // Keys pressed without the control key never ask about the layout.
    environment.LayoutQuestions = 0;
    logic.OnEvent(Press('E', kScanE), true, kVkRMenu, environment);
    logic.OnEvent(Release('E', kScanE), true, kVkRMenu, environment);
    EXPECT_EQ(environment.LayoutQuestions, 0);
}

// The part of the published section for the keys left to the layout is
// read as untrusted, as the layout is.
TEST(LayoutAltGr, ThePublishedKeysLeftToTheLayoutComeBackAndNothingElseIsTaken) {
    LayoutTable left;
    left.Set('Q', false, U'@');
    left.Set('A', true, U'\u0104');
    PublishedLeftToLayout published{};
    PublishTable(left, published);
    LayoutTable read;
    read.Set('Z', false, U'z');
    ASSERT_TRUE(TableFromPublished(published, read));
    EXPECT_EQ(read, left);

    PublishedLeftToLayout wrong = published;
    wrong.Magic = kLayoutSectionMagic;
    EXPECT_FALSE(TableFromPublished(wrong, read)) << "the layout's magic is not this part's";
    wrong = published;
    wrong.Size = sizeof(PublishedLayout);
    EXPECT_FALSE(TableFromPublished(wrong, read));
    wrong = published;
    wrong.Plain[0] = 0xD800;
    wrong.Plain['Q' - kFirstLayoutKey] = 0x110000;
    wrong.Plain[0x7F - kFirstLayoutKey] = U'x';  // no key of that name
    ASSERT_TRUE(TableFromPublished(wrong, read));
    EXPECT_EQ(read.Character('Q', false), 0u);
    EXPECT_EQ(read.Character(' ', false), 0u);
    EXPECT_EQ(read.Character(0x7F, false), 0u);
    EXPECT_EQ(read.Character('A', true), U'\u0104');

    // The layout stays where a reader of the layout alone finds it.
    static_assert(offsetof(PublishedSection, Layout) == 0);
    static_assert(offsetof(PublishedSection, LeftToLayout) == sizeof(PublishedLayout));
}

}  // namespace
}  // namespace marksmith
