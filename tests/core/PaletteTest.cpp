// The palette's arithmetic and words: where it opens, the layout's
// characters and keys, the recent list and its read rules, a row's texts.
#include "core/Palette.h"
#include "core/PaletteRequest.h"

#include "core/Settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace marksmith {
namespace {

// A 1920 x 1080 monitor with a taskbar of 40 at the bottom, and a palette of 440 x 420.
constexpr ScreenRect kArea{0, 0, 1920, 1040};
// The gap is kept between the palette and the caret or focus window: a caret ending at 218 puts
// the palette at 218 + 4 = 222.
constexpr std::int32_t kWidth = 440, kHeight = 420, kGap = 4;

// The sources are tried in order: a caret with some height, then the focus window, then the work
// area. Below is preferred to above, and whatever comes out is pushed back inside the work area,
// so the palette may cover the caret when neither side has room.
TEST(PlacePalette, BesideTheCaretElseTheFocusWindowElseInTheMiddle) {
    struct Case {
        const char* What;
        // Empty means not known. The first case gives both, to show that the caret wins.
        std::optional<ScreenRect> Caret, Focus;
        ScreenRect Area;
        PalettePlace Expected;
    };
    const ScreenRect second{1920, 0, 3200, 1024};  // a second monitor to the right
    // Some results traced. Above a caret at 900: 900 - 4 - 420 = 476, since 922 + 420 passes 1040.
    // Exactly room: 616 + 4 + 420 = 1040 still fits. At the right edge: 1920 - 440 = 1480. With
    // 300 free below and 0 above, 404 is pushed up to 700 - 420 = 280; with more room above, 330 -
    // 424 = -94 becomes 0. On the second monitor the middle is 1920 + (1280 - 440) / 2 = 2340.
    // When the area is too small for the palette, the top left limit wins over the bottom right
    // one.
    const Case cases[] = {
        {"below the caret, at its left edge", ScreenRect{300, 200, 302, 218}, ScreenRect{0, 0, 800, 600}, kArea,
         {{300, 222}, PaletteAnchor::Caret}},
        {"above a caret near the bottom", ScreenRect{300, 900, 302, 918}, std::nullopt, kArea,
         {{300, 476}, PaletteAnchor::Caret}},
        {"exactly room below", ScreenRect{10, 600, 11, 616}, std::nullopt, kArea, {{10, 620}, PaletteAnchor::Caret}},
        {"a caret at the right edge keeps the palette inside", ScreenRect{1900, 100, 1901, 116}, std::nullopt, kArea,
         {{1480, 120}, PaletteAnchor::Caret}},
        {"a caret left of the area", ScreenRect{-50, 100, -49, 116}, std::nullopt, kArea,
         {{0, 120}, PaletteAnchor::Caret}},
        {"no room on either side: the side with more", ScreenRect{0, 0, 1, 400}, std::nullopt,
         ScreenRect{0, 0, 1000, 700}, {{0, 280}, PaletteAnchor::Caret}},
        {"no room on either side, more above", ScreenRect{0, 330, 1, 600}, std::nullopt,
         ScreenRect{0, 0, 1000, 700}, {{0, 0}, PaletteAnchor::Caret}},
        {"a caret without height is none", ScreenRect{300, 200, 302, 200}, ScreenRect{100, 100, 500, 130}, kArea,
         {{100, 134}, PaletteAnchor::Focus}},
        {"below a small focus window", std::nullopt, ScreenRect{100, 100, 500, 130}, kArea,
         {{100, 134}, PaletteAnchor::Focus}},
        {"above a focus window at the bottom", std::nullopt, ScreenRect{100, 990, 500, 1020}, kArea,
         {{100, 566}, PaletteAnchor::Focus}},
        {"over the middle of a focus window as tall as the screen", std::nullopt, ScreenRect{0, 0, 1920, 1040},
         kArea, {{0, 310}, PaletteAnchor::Focus}},
        {"nothing known: the middle of the work area", std::nullopt, std::nullopt, kArea,
         {{740, 310}, PaletteAnchor::Monitor}},
        {"the middle of a second monitor", std::nullopt, std::nullopt, second, {{2340, 302}, PaletteAnchor::Monitor}},
        {"a caret on the second monitor", ScreenRect{3100, 50, 3101, 66}, std::nullopt, second,
         {{2760, 70}, PaletteAnchor::Caret}},
        {"a work area smaller than the palette: its top left corner", ScreenRect{300, 200, 302, 218}, std::nullopt,
         ScreenRect{100, 50, 400, 300}, {{100, 50}, PaletteAnchor::Caret}},
        {"far-off numbers do not overflow", ScreenRect{INT32_MAX - 5, INT32_MAX - 20, INT32_MAX - 4, INT32_MAX - 2},
         std::nullopt, kArea, {{1480, 620}, PaletteAnchor::Caret}},
        {"a caret far above", ScreenRect{INT32_MIN, INT32_MIN, INT32_MIN + 1, INT32_MIN + 16}, std::nullopt, kArea,
         {{0, 0}, PaletteAnchor::Caret}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        PalettePlaceInput input;
        input.Caret = c.Caret;
        input.Focus = c.Focus;
        input.WorkArea = c.Area;
        input.Width = kWidth;
        input.Height = kHeight;
        input.Gap = kGap;
        const PalettePlace place = PlacePalette(input);
        EXPECT_EQ(place.TopLeft.X, c.Expected.TopLeft.X);
        EXPECT_EQ(place.TopLeft.Y, c.Expected.TopLeft.Y);
        // The anchor is compared too because the place alone does not tell the source: the tall
        // focus window and the bare monitor both give 310 for Y.
        EXPECT_EQ(place.Anchor, c.Expected.Anchor);
    }
}

// Only the caret's place inside the client area is scaled, by MonitorDpi / ProgramDpi; the origin
// is added as it is. On the 200 % monitor the left edge is 100 + 10 * 192 / 96 = 120. In the case
// of halves, -1 * 1.5 = -1.5 becomes -2. A sum past the 32-bit range stops at its limit instead of
// wrapping round.
TEST(CaretOnScreen, FollowsTheScaleWindowsGivesAProgramOfAnotherDpi) {
    struct Case {
        const char* What;
        ScreenRect InClient;
        ScreenPoint Origin;
        std::int32_t ProgramDpi, MonitorDpi;
        ScreenRect Expected;
    };
    constexpr Case cases[] = {
        {"aware of the monitor: as it is", {10, 20, 12, 38}, {100, 200}, 144, 144, {110, 220, 112, 238}},
        {"unaware on a 200 % monitor: doubled", {10, 20, 12, 38}, {100, 200}, 96, 192, {120, 240, 124, 276}},
        {"aware of a system at 150 % on a 100 % monitor", {30, 60, 31, 81}, {0, 0}, 144, 96, {20, 40, 21, 54}},
        {"halves round away from zero", {1, -1, 3, 5}, {0, 0}, 96, 144, {2, -2, 5, 8}},
        {"a DPI of nothing scales nothing", {10, 20, 12, 38}, {5, 5}, 0, 192, {15, 25, 17, 43}},
        {"a monitor DPI of nothing too", {10, 20, 12, 38}, {5, 5}, 96, 0, {15, 25, 17, 43}},
        {"far-off numbers stay in range", {INT32_MAX, 0, INT32_MAX, 1}, {INT32_MAX, 0}, 96, 192,
         {INT32_MAX, 0, INT32_MAX, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const ScreenRect got = CaretOnScreen(c.InClient, c.Origin, c.ProgramDpi, c.MonitorDpi);
        EXPECT_EQ(got.Left, c.Expected.Left);
        EXPECT_EQ(got.Top, c.Expected.Top);
        EXPECT_EQ(got.Right, c.Expected.Right);
        EXPECT_EQ(got.Bottom, c.Expected.Bottom);
    }
}

TEST(ProgramInUse, NeverTheTaskbarTheNotificationAreaOrTheHint) {
    for (const std::string_view name : kNotProgramsInUse) EXPECT_FALSE(IsProgramInUseClass(name)) << name;
    EXPECT_FALSE(IsProgramInUseClass("shell_traywnd")) << "classes match without regard to case";
    EXPECT_FALSE(IsProgramInUseClass("TFRMCRIB"));
    EXPECT_FALSE(IsProgramInUseClass("MarksmithPalette")) << "the palette, in a process of its own";
    // Near misses count as programs: "Shell_TrayWn" lacks the last letter and "TfrmCribs" has one
    // too many, so the whole name must match, not a beginning. So does an empty name.
    for (const std::string_view name : {"Notepad", "Chrome_WidgetWin_1", "Shell_TrayWn", "", "TfrmCribs"})
        EXPECT_TRUE(IsProgramInUseClass(name)) << name;
}

TEST(LayoutCharacters, EveryKeyWithoutShiftFirstInKeyboardOrderEachOnce) {
    LayoutTable layout;
    layout.Set('-', false, U'\u2014');
    layout.Set('-', true, U'\u2013');
    layout.Set('1', false, U'\u00B9');
    layout.Set('Q', true, U'\u2014');  // twice in the layout: its first place counts
    layout.Set(' ', false, U'\u00A0');
    layout.Set('`', true, U'\u0303');
    // The order comes from the keyboard, not from the calls to Set: 1, minus and the space bar
    // without Shift, then the key left of 1 and minus with it. U+2014 on Shift+Q is dropped, as
    // plain minus gave it already.
    EXPECT_EQ(LayoutCharacters(layout), (std::vector<char32_t>{0xB9, 0x2014, 0xA0, 0x303, 0x2013}));
    EXPECT_TRUE(LayoutCharacters(LayoutTable{}).empty());
    // The built-in layout: its first character is the acute accent on the key left of 1.
    const std::vector<char32_t> builtIn = LayoutCharacters(BuiltInLayout());
    ASSERT_FALSE(builtIn.empty());
    EXPECT_EQ(builtIn.front(), U'\u00B4');
}

TEST(KeyStrokeFor, TheFirstKeyWithoutShiftBeforeAnyWithShift) {
    LayoutTable layout;
    layout.Set('P', true, U'\u00A7');
    layout.Set('Z', false, U'\u00A7');
    layout.Set('-', true, U'\u2013');
    // P stands before Z on the keyboard but needs Shift here, so Z is the answer.
    EXPECT_EQ(KeyStrokeFor(layout, U'\u00A7'), (LayoutKeyStroke{'Z', false}));
    EXPECT_EQ(KeyStrokeFor(layout, U'\u2013'), (LayoutKeyStroke{'-', true}));
    EXPECT_FALSE(KeyStrokeFor(layout, U'\u2014').has_value());
    // An empty place in a table also holds 0, so a bare search for 0 would name the first key that
    // has no character.
    EXPECT_FALSE(KeyStrokeFor(layout, 0).has_value()) << "no key for no character";
    EXPECT_EQ(KeyStrokeFor(BuiltInLayout(), U'\u2014'), (LayoutKeyStroke{'-', false}));
    // A key left to the keyboard layout types the layout's character, not ours.
    LayoutTable left;
    left.Set('Z', false, U'@');
    // The key Z now types @, so the search goes on to the next key that holds the character,
    // Shift+P. Once that is taken as well, there is no way left to type it.
    EXPECT_EQ(KeyStrokeFor(layout, U'\u00A7', left), (LayoutKeyStroke{'P', true}));
    left.Set('P', true, U'\u00B6');
    EXPECT_FALSE(KeyStrokeFor(layout, U'\u00A7', left).has_value());
    EXPECT_EQ(KeyStrokeFor(layout, U'\u2013', left), (LayoutKeyStroke{'-', true}));
    EXPECT_EQ(KeyStrokeFor(BuiltInLayout(), U'\u2013'), (LayoutKeyStroke{'-', true}));
}

// The result tells whether the list changed. A character already in the list moves to the front
// instead of appearing twice.
TEST(PushRecent, NewestFirstEachOnceAtMost24) {
    std::vector<char32_t> recent;
    EXPECT_TRUE(PushRecent(recent, U'\u2014'));
    EXPECT_TRUE(PushRecent(recent, U'\u00AB'));
    EXPECT_EQ(recent, (std::vector<char32_t>{0xAB, 0x2014}));
    EXPECT_FALSE(PushRecent(recent, U'\u00AB')) << "already the newest: no change, nothing to save";
    EXPECT_TRUE(PushRecent(recent, U'\u2014'));
    EXPECT_EQ(recent, (std::vector<char32_t>{0x2014, 0xAB}));
    for (const char32_t never : {char32_t{0}, char32_t{0x0A}, char32_t{0x85}, char32_t{0xD800}, char32_t{0xFFFE},
                                 char32_t{0xFDD0}, char32_t{0x10FFFF}, char32_t{0x110000}}) {
        EXPECT_FALSE(PushRecent(recent, never)) << std::hex << static_cast<std::uint32_t>(never);
    }
    // Thirty new characters push out the two older ones and then their own first six, 0x2100 to
    // 0x2105, so the last one left is 0x2100 + 6.
    for (char32_t ch = 0x2100; ch < 0x2100 + 30; ++ch) PushRecent(recent, ch);
    ASSERT_EQ(recent.size(), kMaxRecentCharacters);
    EXPECT_EQ(recent.front(), char32_t{0x2100 + 29});
    EXPECT_EQ(recent.back(), char32_t{0x2100 + 6});
}

TEST(RecentCharacters, AreReadAsUntrustedInput) {
    struct Case {
        const char* Text;
        std::vector<char32_t> Expected;
    };
    // Entries are bare hexadecimal numbers parted by blanks or commas, and a bad entry is dropped
    // without ending the read. "20 14" therefore gives 0x20 alone, as 0x14 is a control character.
    // A tab parts nothing, so "2014\t2015" is one unreadable entry and both numbers are lost.
    const Case cases[] = {
        {"2014 AB BB", {0x2014, 0xAB, 0xBB}},
        {"2014,ab , 1f600", {0x2014, 0xAB, 0x1F600}},
        {"", {}},
        {"   ", {}},
        {"garbage 2014 zz 0x2014 U+2014 -AB +AB 20 14", {0x2014, 0x20}},
        {"D800 DFFF DBFF 2014", {0x2014}},                        // surrogates
        {"0 9 A 1F 7F 80 9F A0", {0xA0}},                         // control characters
        {"110000 FFFFFF 1000000 FFFFFFFFFFFF 10FFFD", {0x10FFFD}},  // beyond Unicode, too long
        {"FFFE FFFF FDD0 FDEF 1FFFF 10FFFF 2014", {0x2014}},     // noncharacters
        {"2014 2014 ab AB", {0x2014, 0xAB}},                      // each once
        {"\xC2\xA0 2014\t2015", {}},                              // no other separators
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ParseRecentCharacters(c.Text), c.Expected);
    }
    // At most 24 count, however many the text holds; a huge text is read in bounded steps.
    std::string many;
    // The decimal digits are read back as hexadecimal: the 24th entry is written "2123" and comes
    // out as 0x2123.
    for (int i = 0; i < 30; ++i) many += std::to_string(2100 + i) + " ";
    const std::vector<char32_t> first = ParseRecentCharacters(many);
    ASSERT_EQ(first.size(), kMaxRecentCharacters);
    EXPECT_EQ(first.front(), char32_t{0x2100});
    EXPECT_EQ(first.back(), char32_t{0x2123});
    EXPECT_TRUE(ParseRecentCharacters(std::string(1 << 20, 'G')).empty());
    // A long run of separators uses up none of the 24 places, so the number behind it is still
    // found.
    EXPECT_EQ(ParseRecentCharacters(std::string(1 << 20, ' ') + "2014"), std::vector<char32_t>{0x2014});
}

TEST(RecentCharacters, AreWrittenAsTheyAreRead) {
    const std::vector<char32_t> recent = {0x2014, 0xAB, 0x1F600, 0x10FFFD, 0xA0};
    // Numbers are filled up with zeros to four digits, so 0xAB becomes "00AB", while longer ones
    // keep their length.
    EXPECT_EQ(FormatRecentCharacters(recent), "2014 00AB 1F600 10FFFD 00A0");
    EXPECT_EQ(ParseRecentCharacters(FormatRecentCharacters(recent)), recent);
    EXPECT_EQ(FormatRecentCharacters({}), "");
}

// A store in memory that counts its writes.
class MemoryStore final : public IniStore {
public:
    // A key never written reads as an empty string, since the map adds an empty entry for it.
    std::string Read(const char* section, const char* key) override { return values_[Key(section, key)]; }
    bool Write(const char* section, const char* key, const std::string& value) override {
        ++Writes;
        values_[Key(section, key)] = value;
        return true;
    }
    int Writes = 0;

private:
    // The line break keeps section and key apart, so "ab" with "c" and "a" with "bc" do not share
    // an entry.
    static std::string Key(const char* section, const char* key) { return std::string(section) + "\n" + key; }
    std::map<std::string, std::string> values_;
};

TEST(RecentCharacters, LiveInTheirOwnSectionApartFromTheMainSettings) {
    MemoryStore store;
    ASSERT_TRUE(SaveRecentCharacters(store, std::vector<char32_t>{0x2014, 0xBB}));
    EXPECT_EQ(store.Read("Recent", "Characters"), "2014 00BB");
    EXPECT_EQ(LoadRecentCharacters(store), (std::vector<char32_t>{0x2014, 0xBB}));
    // The main settings' save leaves the list alone.
    const int writes = store.Writes;
    MainSettings settings;
    SaveMainSettings(store, settings);
    EXPECT_EQ(store.Read("Recent", "Characters"), "2014 00BB");
    EXPECT_GT(store.Writes, writes);
}

// The look decides how a character that leaves little or no ink is shown. A box is labelled with
// the character's short name where there is one, else with its bare hexadecimal number, as for
// U+180E. Tag characters such as U+E0041 count as invisible too.
TEST(GlyphLook, SpacesAndInvisiblesAreBoxedAndMarksSitOnACircle) {
    EXPECT_EQ(LookOf(U'\u2014'), GlyphLook::Plain);
    EXPECT_EQ(LookOf(U'A'), GlyphLook::Plain);
    EXPECT_EQ(LookOf(U'\u00A0'), GlyphLook::Space);
    EXPECT_EQ(LookOf(U'\u2009'), GlyphLook::Space);
    EXPECT_EQ(LookOf(U'\u200D'), GlyphLook::Invisible);
    EXPECT_EQ(LookOf(U'\u00AD'), GlyphLook::Invisible);
    EXPECT_EQ(LookOf(U'\U000E0041'), GlyphLook::Invisible);
    EXPECT_EQ(LookOf(U'\u0301'), GlyphLook::Mark);
    EXPECT_EQ(BoxLabel(U'\u00A0'), "NBSP");
    EXPECT_EQ(BoxLabel(U'\u202F'), "NNBSP");
    EXPECT_EQ(BoxLabel(U'\u200D'), "ZWJ");
    EXPECT_EQ(BoxLabel(U'\U000E0041'), "E0041");
    EXPECT_EQ(BoxLabel(U'\u180E'), "180E");
}

// The drawn text keeps the sign on the key, but the spoken one puts a word for it, in the language
// of the interface: "-" becomes "minus". Parts that are missing go together with their comma: no
// name starts the text at the code point, no key stroke ends it there. The last case has a stroke,
// but 18 is no control key with a name here, so no way to type is given.
TEST(PaletteRow, TellsTheNameTheCodePointAndTheWayToType) {
    struct Case {
        PaletteRowFacts Facts;
        const wchar_t* Way;
        const wchar_t* Spoken;
    };
    const Case cases[] = {
        {{U'\u2014', "Em dash", LayoutKeyStroke{'-', false}, 165, Language::English}, L"AltGr+-",
         L"Em dash, U+2014, AltGr+minus"},
        {{U'\u2013', "En dash", LayoutKeyStroke{'-', true}, 165, Language::English}, L"AltGr+Shift+-",
         L"En dash, U+2013, AltGr+Shift+minus"},
        {{U'\u00A0', "No-break space", LayoutKeyStroke{' ', false}, 162, Language::English}, L"Left Ctrl+Space",
         L"No-break space, U+00A0, Left Ctrl+space"},
        {{U'\u00A9', "Copyright sign", LayoutKeyStroke{'C', false}, 92, Language::English}, L"Right Win+C",
         L"Copyright sign, U+00A9, Right Win+C"},
        {{U'\u2014', "Длинное тире", LayoutKeyStroke{'-', false}, 165, Language::Russian}, L"AltGr+-",
         L"Длинное тире, U+2014, AltGr+минус"},
        {{U'\u00A0', "Неразрывный пробел", LayoutKeyStroke{' ', true}, 165, Language::Russian},
         L"AltGr+Shift+Пробел", L"Неразрывный пробел, U+00A0, AltGr+Shift+пробел"},
        {{U'\U0001F600', "GRINNING FACE", std::nullopt, 165, Language::English}, L"", L"GRINNING FACE, U+1F600"},
        {{U'\U000F0000', "", std::nullopt, 165, Language::English}, L"", L"U+F0000"},
        {{U'\u2014', "Em dash", LayoutKeyStroke{'-', false}, 18, Language::English}, L"", L"Em dash, U+2014"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Facts.Name);
        EXPECT_EQ(RowWayToType(c.Facts), c.Way);
        EXPECT_EQ(RowSpokenText(c.Facts), c.Spoken);
    }
}


// After the switch come seven fields parted by single blanks, the handles and the control key in
// hexadecimal without a prefix. The recent list therefore uses commas, or it would break into more
// fields. A focus of 0 is allowed, and a handle may need all 64 bits.
TEST(PaletteRequest, TheArgumentsTheMainProgramWritesAreReadBackWhole) {
    PaletteRequest request;
    request.Main = 0x20062;
    request.Window = 0xFFFFFFFF80001234;
    request.Focus = 0;
    request.ControlKey = 0xA3;
    request.Interface = Language::Russian;
    request.Delivery = 2;
    request.Recent = {0x2014, 0xAB, 0x1F600};
    const std::wstring arguments = PaletteArguments(request);
    EXPECT_EQ(arguments, L"/palette 20062 FFFFFFFF80001234 0 A3 ru 2 2014,00AB,1F600");
    for (const std::wstring path : {L"\"C:\\Program Files\\Marksmith\\marksmith.exe\" ", L"marksmith.exe  "}) {
        const auto read = ReadPaletteRequest(path + arguments);
        ASSERT_TRUE(read) << ::testing::PrintToString(path);
        EXPECT_EQ(*read, request);
    }
    // An empty list is written as "-", so that the number of fields stays the same.
    request.Recent.clear();
    request.Interface = Language::English;
    EXPECT_EQ(PaletteArguments(request), L"/palette 20062 FFFFFFFF80001234 0 A3 en 2 -");
    EXPECT_EQ(ReadPaletteRequest(L"m.exe " + PaletteArguments(request)), request);
}

TEST(PaletteRequest, AnyOtherCommandLineIsNoRequest) {
    // Each line must give no request at all, not one with defaults in the bad places. Exactly
    // seven fields must follow the switch, and the switch is matched with regard to case. The long
    // window number has 17 digits, one more than 64 bits can hold.
    const wchar_t* const lines[] = {
        L"",
        L"marksmith.exe",
        L"marksmith.exe /closeall",
        L"\"C:\\palette\\marksmith.exe\"",                            // the word in the path is no switch
        L"\"C:\\unclosed\\marksmith.exe /palette 1 2 3 A5 en 0 -",   // a path whose quote never closes
        L"m.exe /palette 1 2 3 A5 en 0",                              // a field missing
        L"m.exe /palette 1 2 3 A5 en 0 - extra",                      // one too many
        L"m.exe /palette 0 2 3 A5 en 0 -",                            // no main window
        L"m.exe /palette 1 2 3 1A5 en 0 -",                           // a control key of more than a byte
        L"m.exe /palette 1 2 3 A5 de 0 -",                            // no language of ours
        L"m.exe /palette 1 2 3 A5 en 80000000 -",                     // beyond a setting's range
        L"m.exe /palette 1 2x 3 A5 en 0 -",                           // no hexadecimal number
        L"m.exe /palette 1 12345678901234567 3 A5 en 0 -",            // more than 64 bits
        L"m.exe /palette 1 2 3 A5 en 0 2014,\u00AB",                  // outside the list's alphabet
        L"m.exe /PALETTE 1 2 3 A5 en 0 -",
    };
    for (const wchar_t* line : lines) EXPECT_FALSE(ReadPaletteRequest(line)) << ::testing::PrintToString(std::wstring(line));
}

TEST(PaletteRequest, TheRecentListIsReadAsTheSettingsFileIsAndAZeroControlKeyIsTheDefault) {
    // Here the list has an empty entry, a surrogate, a word that is no number, a repeat and a
    // number beyond Unicode. Each is dropped alone and the request stands, unlike a list with a
    // character outside the alphabet, which refuses it whole.
    const auto read = ReadPaletteRequest(L"m.exe /palette 1 2 3 0 en 0 2014,,D800,zz,2014,110000,BB");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Recent, (std::vector<char32_t>{0x2014, 0xBB}));
    EXPECT_EQ(read->ControlKey, kDefaultControlKey);
}

}  // namespace
}  // namespace marksmith
