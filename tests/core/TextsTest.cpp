// The texts of each language, the captions built from the settings, the
// addresses of the web commands and the command line's one request.
#include "core/CommandLine.h"
#include "core/ControlKeys.h"
#include "core/KeyboardPicture.h"
#include "core/Palette.h"
#include "core/Texts.h"

#include <gtest/gtest.h>

#include <string_view>

namespace marksmith {
namespace {

// How often the placeholder occurs in the text.
int Count(std::wstring_view text, std::wstring_view placeholder) {
    int count = 0;
    // The search goes on one character past each hit, and npos from find ends the loop.
    for (size_t at = text.find(placeholder); at != text.npos; at = text.find(placeholder, at + 1)) ++count;
    return count;
}

// How many values each pattern of the table is filled with.
int PlaceholdersOf(const wchar_t* texts::Table::*text) {
    using texts::Table;
    // Texts are told apart by pointer to member, not by their words, so one table serves each
    // language. A text that takes values needs a row here: without one it counts as taking none,
    // and its placeholders then fail the check of all texts.
    const std::pair<const wchar_t * Table::*, int> patterns[] = {
        {&Table::EnableAtStart, 1},  {&Table::EnableFromOptions, 1}, {&Table::KeyboardHint, 1},
        {&Table::HotKeyTaken, 1},    {&Table::HotKeyFallback, 2},    {&Table::LayoutMistakes, 4},
        {&Table::LinesSkipped, 1},   {&Table::LayoutTooLarge, 2},    {&Table::LayoutNotUtf8, 2},
        {&Table::LayoutUnreadable, 1},
        {&Table::SettingsNotSaved, 1},    {&Table::LayoutFileNotCreated, 2},
        {&Table::FindCharacter, 1},  {&Table::Matches, 1},           {&Table::MatchesShown, 2},
    };
    for (const auto& [member, count] : patterns)
        if (member == text) return count;
    return 0;
}

// Walks the members listed in kEveryText through the languages in kLanguages. Those lists drive
// the check, so a text left out of kEveryText is not looked at here.
TEST(Texts, EveryTextHasAFormInEveryLanguageWithItsPlaceholders) {
    for (Language language : kLanguages) {
        SCOPED_TRACE(static_cast<int>(language));
        const texts::Table& table = texts::TextsFor(language);
        for (auto text : texts::kEveryText) {
            // Asserted before the view is made, because building a wstring_view from a null
            // pointer is undefined.
            ASSERT_NE(table.*text, nullptr);
            const std::wstring_view form = table.*text;
            EXPECT_FALSE(form.empty());
            // A placeholder is filled in only where the pattern has one: %1 to %n, each once.
            const int n = PlaceholdersOf(text);
            // With n = 2, %1 and %2 must occur once each and %3 and %4 not at all. The loop ends
            // at 4 because that is the largest count among the patterns; a text with five values
            // would need a higher bound.
            for (wchar_t k = L'1'; k <= L'4'; ++k)
                EXPECT_EQ(Count(form, std::wstring{L'%', k}), k - L'0' <= n ? 1 : 0)
                    << std::string(form.begin(), form.end());
            // The total of percent signs must match as well, which catches what the loop does not
            // look for, such as %5 or a lone percent sign.
            EXPECT_EQ(Count(form, L"%"), n);
        }
        // The hint's texts are members of another struct, which the pointers in kEveryText cannot
        // reach, so they are named one by one.
        const texts::HintTable& hint = texts::HintTextsFor(language);
        EXPECT_NE(hint.SpaceLegend, nullptr);
        // The legend is made of char32_t, unlike the wide texts, so it cannot join the loop below.
        EXPECT_NE(std::u32string_view(hint.SpaceLegend), U"");
        for (const wchar_t* text : {hint.SpaceBar, hint.FromKeyboardLayout, hint.HigherRightsInFront}) {
            ASSERT_NE(text, nullptr);
            EXPECT_NE(std::wstring_view(text), L"");
            // These texts take no values, so a percent sign has no place in them.
            EXPECT_EQ(std::wstring_view(text).find(L'%'), std::wstring_view::npos);
        }
        // The key tips give the tray's words for a program of higher rights.
        EXPECT_EQ(std::wstring_view(hint.HigherRightsInFront), table.HigherRightsInFront);
    }
}

// The English texts listed here are pinned word for word, so rewording one in the program means
// changing it here too. The Russian ones in the table are only required to differ from the English
// and to hold Cyrillic.
TEST(Texts, EnglishFormsAreTheLiteralTextsAndRussianOnesAreTheirOwn) {
    const texts::Table& english = texts::TextsFor(Language::English);
    // Spaces count: some texts begin and end with one, and the search caption has two before its
    // quotation mark. Patterns are compared unfilled, so %1 stands in the literal.
    const std::pair<const wchar_t * texts::Table::*, const wchar_t*> literals[] = {
        {&texts::Table::About, L"About"},
        {&texts::Table::Exit, L"Exit"},
        {&texts::Table::Options, L"Options..."},
        {&texts::Table::HomePage, L"Home Page"},
        {&texts::Table::CheckForUpdates, L"Check for Updates"},
        {&texts::Table::Help, L"Help"},
        {&texts::Table::OptionsCaption, L"Options - Marksmith"},
        {&texts::Table::Ok, L"OK"},
        {&texts::Table::EnablingHotKey, L" Enabling Hot Key "},
        {&texts::Table::ControlKey, L" Control Key "},
        {&texts::Table::RestartApps,
         L"To apply the settings for those applications where you are typing at the moment, you should "
         L"restart "
         L"them."},
        {&texts::Table::AboutCaption, L"About Marksmith"},
        {&texts::Table::ProgramVersion, L"version 1.5  [August 6, 2008]"},
        {&texts::Table::Copyright, L"\u00A9 2008 Marksmith authors"},
        {&texts::Table::MadeIn, L"Made on Linux, for Windows."},
        {&texts::Table::Thanks, L"Thanks to everyone who sent ideas and corrections."},
        {&texts::Table::LinkAction, L"Jump"},
        {&texts::Table::FirstStart,
         L"The application is started for the first time. To access its advanced features and settings, "
         L"right-click the program icon below this message."},
        {&texts::Table::AlreadyRunning, L"The application is already running."},
        {&texts::Table::DllNotFound, L"DLL not found"},
        {&texts::Table::DllFunctionsMissing, L"Can't find the required DLL functions"},
        {&texts::Table::FileNotCreated, L"Error while creating file"},
        {&texts::Table::UnknownError, L"Unknown error"},
        {&texts::Table::HigherRightsInFront, L"Marksmith cannot type into programs running as administrator"},
        {&texts::Table::KeepLayoutAltGr, L"Keep the AltGr characters of my keyboard layout"},
        {&texts::Table::HookLost,
         L"Typing through the control key may have stopped: Windows switched off Marksmith's keyboard hook, and "
         L"putting it back did not help. Double-click the icon to try again."},
        {&texts::Table::HookLostTip,
         L"Marksmith: typing through the control key may have stopped. Double-click to try again."},
        {&texts::Table::FindCharacter, L"Find a Character  \u201C%1+F2\u201D"},
        {&texts::Table::ClickToSearch, L"Click here to search"},
    };
    // One side is made a std::wstring so that the characters are compared; two bare pointers would
    // be compared by address.
    for (const auto& [text, literal] : literals) EXPECT_EQ(std::wstring(english.*text), literal);
    // The default keyboard picture carries the same legend, so the two have to be changed
    // together.
    EXPECT_EQ(std::u32string(texts::HintTextsFor(Language::English).SpaceLegend),
              DefaultKeyboardContent().SpaceLegend);

    // A Russian form is never the English one left untranslated, and holds Cyrillic.
    const texts::Table& russian = texts::TextsFor(Language::Russian);
    for (auto text : texts::kEveryText) {
        const std::wstring_view form = russian.*text;
        EXPECT_NE(form, std::wstring_view(english.*text));
        // The probe is five small vowels and one capital, and a single hit is enough. A Russian
        // text with none of them would fail even though it is Cyrillic. Latin letters that look
        // the same do not count, since their code points differ.
        EXPECT_TRUE(form.find_first_of(L"\u0430\u0435\u0438\u043E\u0443\u041E") != form.npos)
            << std::string(form.begin(), form.end());
    }
    EXPECT_EQ(std::u32string(texts::HintTextsFor(Language::Russian).SpaceLegend),
              U"\u041D\u0435\u0440\u0430\u0437"
              U"\u0440\u044B\u0432\u043D\u044B\u0439 \u043F\u0440\u043E\u0431\u0435\u043B");
    // The key tips' own: the English forms as the tips show them, the Russian ones their own.
    const texts::HintTable& englishHint = texts::HintTextsFor(Language::English);
    const texts::HintTable& russianHint = texts::HintTextsFor(Language::Russian);
    EXPECT_EQ(std::wstring_view(englishHint.SpaceBar), L"Space");
    EXPECT_EQ(std::wstring_view(englishHint.FromKeyboardLayout), L"(from the keyboard layout)");
    // The hint's wide texts get the same two checks. The legend is not among them, having another
    // character type and being compared in full above.
    for (auto text : {&texts::HintTable::SpaceBar, &texts::HintTable::FromKeyboardLayout,
                      &texts::HintTable::HigherRightsInFront}) {
        const std::wstring_view form = russianHint.*text;
        EXPECT_NE(form, std::wstring_view(englishHint.*text));
        EXPECT_TRUE(form.find_first_of(L"\u0430\u0435\u0438\u043E\u0443\u041E") != form.npos);
    }
}

TEST(Texts, TheLostHookTipFitsTheTrayTipInEveryLanguage) {
    // The shell keeps 127 characters of a tip and cuts the rest.
    for (Language language : kLanguages) {
        SCOPED_TRACE(static_cast<int>(language));
        // The size leaves out the closing zero; 127 characters and that zero fill the 128 of the
        // shell's tip field. In the English text the end is the advice to double-click, which a
        // cut would drop first.
        EXPECT_LE(std::wstring_view(texts::TextsFor(language).HookLostTip).size(), 127u);
        // The first ten characters are the program's name and a colon, in Latin letters in each
        // language, so a translation must keep them in front.
        EXPECT_EQ(std::wstring_view(texts::TextsFor(language).HookLostTip).substr(0, 10), L"Marksmith:");
    }
}

TEST(Texts, RussianCaptionsKeepTheirFormsAndTheKeyNames) {
    using enum Language;
    // The caption at the start puts the keys in curly quotation marks after two spaces, the one
    // from the options in angle marks after a single space. The last argument adds Ctrl in front.
    // The key names stay in Latin letters.
    EXPECT_EQ(texts::EnableCaptionAtStart(Russian, 90), L"Включить  \u201CWin+Z\u201D");
    EXPECT_EQ(texts::EnableCaptionAtStart(Russian, 90, true), L"Включить  \u201CCtrl+Win+Z\u201D");
    EXPECT_EQ(texts::EnableCaptionFromOptions(Russian, 81), L"Включить \u00ABWin+Q\u00BB");
    // 0x015A is 256 + 90, and only the low byte 90, the code of Z, is shown.
    EXPECT_EQ(texts::EnableCaptionFromOptions(Russian, 0x015A, true), L"Включить \u00ABCtrl+Win+Z\u00BB");
    EXPECT_EQ(texts::KeyboardHintCaption(Russian, L"Right Win"),
              L"Подсказка по раскладке  \u201CRight Win+F1\u201D");
    EXPECT_EQ(
        texts::HotKeyTakenWarning(Russian, 90),
        L"Сочетание Win+Z уже занято Windows или другой программой. Выберите другую букву в настройках.");
    // The note names both the taken combination and its replacement, which is why this pattern is
    // listed with two placeholders: 81 gives Win+Q and Ctrl+Win+Q.
    EXPECT_EQ(texts::HotKeyFallbackNote(Russian, 81),
              L"Сочетание Win+Q занято Windows, поэтому Marksmith использует Ctrl+Win+Q.");
    // A name that looks like a placeholder is put in as it is, never filled in again.
    EXPECT_EQ(texts::KeyboardHintCaption(English, L"%1%2"), L"Keyboard Hint  \u201C%1%2+F1\u201D");
}

// The numbers are Windows virtual-key codes. ControlKeyIndex turns a code into a row of
// kControlKeys, and the name in that row goes into the caption.
TEST(Texts, KeyboardHintCaptionNamesEachControlKey) {
    constexpr std::pair<std::uint8_t, const wchar_t*> cases[] = {
        {165, L"Keyboard Hint  \u201CAltGr+F1\u201D"},      {162, L"Keyboard Hint  \u201CLeft Ctrl+F1\u201D"},
        {163, L"Keyboard Hint  \u201CRight Ctrl+F1\u201D"}, {91, L"Keyboard Hint  \u201CLeft Win+F1\u201D"},
        {92, L"Keyboard Hint  \u201CRight Win+F1\u201D"},
    };
    for (const auto& [vk, caption] : cases) {
        SCOPED_TRACE(vk);
        auto index = ControlKeyIndex(vk);
        // Asserted before the index is used, because dereferencing an empty optional is undefined.
        ASSERT_TRUE(index.has_value());
        // The name is a narrow string and is widened character by character below, which gives the
        // right letters for ASCII names such as these.
        const std::string name = kControlKeys[*index].Name;
        EXPECT_EQ(texts::KeyboardHintCaption(Language::English, std::wstring(name.begin(), name.end())),
                  caption);
    }
    // Other codes give no index: 18 is Alt without a side and 164 the left Alt, while only the
    // right one, 165, is a control key. A caller holding an arbitrary code has to test the result
    // before indexing the table.
    for (std::uint8_t other : {0, 18, 164, 255}) EXPECT_FALSE(ControlKeyIndex(other).has_value()) << other;
}

// The palette's command names the control key in force as the hint's does,
// in each language's own words.
TEST(Texts, FindCharacterCaptionNamesEachControlKeyInEachLanguage) {
    struct Case {
        Language Interface;
        std::uint8_t Vk;
        const wchar_t* Caption;
    };
    // Only the words before the quotation mark are translated; the names of the keys are the same
    // in both languages.
    constexpr Case cases[] = {
        {Language::English, 165, L"Find a Character  \u201CAltGr+F2\u201D"},
        {Language::English, 162, L"Find a Character  \u201CLeft Ctrl+F2\u201D"},
        {Language::English, 92, L"Find a Character  \u201CRight Win+F2\u201D"},
        {Language::Russian, 165, L"Найти символ  \u201CAltGr+F2\u201D"},
        {Language::Russian, 163, L"Найти символ  \u201CRight Ctrl+F2\u201D"},
        {Language::Russian, 91, L"Найти символ  \u201CLeft Win+F2\u201D"},
    };
    for (const Case& c : cases) {
        // value() throws for a code that is no control key, so a wrong row in the cases fails the
        // test instead of reading outside the table.
        const std::string name = kControlKeys[ControlKeyIndex(c.Vk).value()].Name;
        EXPECT_EQ(texts::FindCharacterCaption(c.Interface, std::wstring(name.begin(), name.end())), c.Caption);
    }
}

TEST(Texts, TheCountOfMatchesSaysNoneOneManyAndHowManyAreShown) {
    struct Case {
        Language Interface;
        std::size_t Total, Shown;
        const wchar_t* Text;
    };
    // The part about the first ones shown appears when fewer are shown than found, as with 1204
    // and 200. The Russian 21 ends in 1 but does not take the sentence for a single match: that is
    // kept for exactly 1, and the form with a colon needs no agreement between number and noun.
    constexpr Case cases[] = {
        {Language::English, 0, 0, L"No matches"},
        {Language::English, 1, 1, L"1 match"},
        {Language::English, 37, 37, L"37 matches"},
        {Language::English, 1204, 200, L"1204 matches, the first 200 shown"},
        {Language::English, 2, 1, L"2 matches, the first 1 shown"},
        {Language::Russian, 0, 0, L"Ничего не найдено"},
        {Language::Russian, 1, 1, L"Найден 1 символ"},
        {Language::Russian, 21, 21, L"Найдено: 21"},
        {Language::Russian, 1204, 200, L"Найдено: 1204, показаны первые 200"},
    };
    for (const Case& c : cases) EXPECT_EQ(texts::MatchCountText(c.Interface, c.Total, c.Shown), c.Text);
}

// A screen reader says "minus" where the key shows "-": every key of the
// keyboard that is neither a letter nor a digit has words in each language.
TEST(Texts, KeysWithoutALetterOrDigitAreNamedInWordsInEachLanguage) {
    EXPECT_EQ(texts::KeyInWords('-', Language::English), L"minus");
    EXPECT_EQ(texts::KeyInWords(' ', Language::English), L"space");
    EXPECT_EQ(texts::KeyInWords('\\', Language::English), L"backslash");
    EXPECT_EQ(texts::KeyInWords('-', Language::Russian), L"минус");
    EXPECT_EQ(texts::KeyInWords('.', Language::Russian), L"точка");
    EXPECT_EQ(texts::KeyInWords('Q', Language::Russian), L"Q");
    EXPECT_EQ(texts::KeyInWords('7', Language::English), L"7");
    // Runs over the whole keyboard, so a key added to kKeyboardOrder that is neither a letter nor
    // a digit needs words in both languages.
    for (const char key : std::string_view(kKeyboardOrder)) {
        const bool printed = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
        const std::wstring english = texts::KeyInWords(key, Language::English);
        const std::wstring russian = texts::KeyInWords(key, Language::Russian);
        if (printed) {
            // A letter or digit comes back as itself, one character long and the same in both
            // languages.
            EXPECT_EQ(english, std::wstring(1, static_cast<wchar_t>(key)));
            EXPECT_EQ(russian, english);
        } else {
            // More than two characters shows that a word came back and not the sign itself. The
            // Russian has to differ, so falling back on the English word fails as well.
            EXPECT_GT(english.size(), 2u) << key;
            EXPECT_NE(russian, english) << key;
        }
    }
}

TEST(Texts, EnableCaptionsShowTheLetterOfTheLowByte) {
    struct Case {
        std::uint16_t Letter;
        bool Ctrl;
        const wchar_t* AtStart;
        const wchar_t* FromOptions;
    };
    // The low byte is shown as the character with that code, not as the name of a key: 46 is the
    // full stop in ASCII.
    constexpr Case cases[] = {
        {90, false, L"Enable  \u201CWin+Z\u201D", L"Enable \u00ABWin+Z\u00BB"},
        {81, false, L"Enable  \u201CWin+Q\u201D", L"Enable \u00ABWin+Q\u00BB"},
        {46, false, L"Enable  \u201CWin+.\u201D", L"Enable \u00ABWin+.\u00BB"},       // Delete
        {0x015A, false, L"Enable  \u201CWin+Z\u201D", L"Enable \u00ABWin+Z\u00BB"},  // only the low byte counts
        {90, true, L"Enable  \u201CCtrl+Win+Z\u201D", L"Enable \u00ABCtrl+Win+Z\u00BB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Letter);
        EXPECT_EQ(texts::EnableCaptionAtStart(Language::English, c.Letter, c.Ctrl), c.AtStart);
        EXPECT_EQ(texts::EnableCaptionFromOptions(Language::English, c.Letter, c.Ctrl), c.FromOptions);
    }
    EXPECT_EQ(texts::HotKeyTakenWarning(Language::English, 90),
              L"Win+Z is already used by Windows or another program. Choose another letter in Options.");
    EXPECT_EQ(texts::HotKeyFallbackNote(Language::English, 81),
              L"Win+Q is used by Windows. Marksmith uses Ctrl+Win+Q instead.");
}

TEST(Texts, AFolderThatCannotBeWrittenIsToldInEachLanguage) {
    using enum Language;
    // The folder has letters outside ASCII and ends in a backslash. Both must come through
    // unchanged, with the sentence's own full stop right after the backslash.
    const std::wstring folder = L"E:\\\u0418\u0432\u0430\u043d\\Marksmith\\";
    EXPECT_EQ(texts::SettingsNotSavedWarning(English, folder),
              L"Settings cannot be saved in " + folder + L". Changes last until Marksmith ends.");
    EXPECT_EQ(texts::SettingsNotSavedWarning(Russian, folder),
              L"Настройки не сохраняются в папке " + folder + L". Изменения действуют до выхода из Marksmith.");
    // Windows' words come with a line break, sometimes without a full stop: one full stop ends the text.
    const std::wstring path = folder + L"layout.txt";
    // The result is the same for all three, so a line break, space or full stop at the end of the
    // reason has to go without leaving a second stop behind.
    for (const wchar_t* why : {L"Access denied.\r\n", L"Access denied", L"Access denied. "}) {
        EXPECT_EQ(texts::LayoutFileNotCreatedText(English, path, why), path + L" cannot be created: Access denied.");
        EXPECT_EQ(texts::LayoutFileNotCreatedText(Russian, path, why),
                  L"Не удаётся создать файл " + path + L": Access denied.");
    }
}

TEST(Texts, WebAddressesGetASecureSchemeOnlyWhenTheyLackOne) {
    struct Case {
        const char* Site;
        const char* HomePage;
        const char* NewsPage;
    };
    constexpr Case cases[] = {
        {"marksmith.example.org", "https://marksmith.example.org", "https://marksmith.example.org/news"},
        {"http://marksmith.example.org", "http://marksmith.example.org", "http://marksmith.example.org/news"},
        {"https://marksmith.example.org", "https://marksmith.example.org", "https://marksmith.example.org/news"},
        {"see http://x.example", "see http://x.example", "see http://x.example/news"},
        {"HTTP://x.example", "https://HTTP://x.example", "https://HTTP://x.example/news"},  // case-sensitive
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Site);
        EXPECT_EQ(texts::HomePageAddress(c.Site), c.HomePage);
        EXPECT_EQ(texts::NewsPageAddress(c.Site), c.NewsPage);
    }
}

TEST(CommandLine, CloseAllIsFoundAnywhereInLowerCaseOnly) {
    // The word is looked for as a bare piece of the whole line, not as an argument: what stands
    // before it does not matter, a folder of that name in the program's path counts, and so does
    // /xcloseally. A space inside the word or a capital letter breaks the match.
    constexpr std::pair<const wchar_t*, bool> cases[] = {
        {L"marksmith.exe /closeall", true},
        {L"marksmith.exe -closeall", true},
        {L"marksmith.exe closeall", true},
        {L"\"C:\\closeall\\marksmith.exe\"", true},
        {L"marksmith.exe /xcloseally", true},
        {L"marksmith.exe /CloseAll", false},
        {L"marksmith.exe /CLOSEALL", false},
        {L"marksmith.exe /close all", false},
        {L"", false},
    };
    for (const auto& [line, expected] : cases) EXPECT_EQ(HasCloseAllRequest(line), expected);
}

}  // namespace
}  // namespace marksmith
