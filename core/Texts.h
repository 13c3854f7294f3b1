// Every text the main program shows, written once per language, and the
// captions that are built from the control key and the hot-key letter. Key
// names ("AltGr", "Left Win", "Win+Z") stay as printed on the keys in every
// language.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Language.h"
#include "Layout.h"

namespace marksmith::texts {

inline constexpr wchar_t kProductName[] = L"Marksmith";

// The tray menu's commands.
inline constexpr wchar_t kAbout[] = L"About";
inline constexpr wchar_t kExit[] = L"Exit";
inline constexpr wchar_t kOptions[] = L"Options...";
inline constexpr wchar_t kHomePage[] = L"Home Page";
inline constexpr wchar_t kCheckForUpdates[] = L"Check for Updates";
inline constexpr wchar_t kHelp[] = L"Help";

// The options dialog.
inline constexpr wchar_t kOptionsCaption[] = L"Options - Marksmith";
inline constexpr wchar_t kOk[] = L"OK";
inline constexpr wchar_t kEnablingHotKey[] = L" Enabling Hot Key ";
inline constexpr wchar_t kControlKey[] = L" Control Key ";
inline constexpr wchar_t kRestartApps[] =
    L"To apply the settings for those applications where you are typing at the moment, you should restart "
    L"them.";
inline constexpr wchar_t kEditLayout[] = L"Edit Layout...";
inline constexpr wchar_t kKeepLayoutAltGr[] = L"Keep the AltGr characters of my keyboard layout";

// The About dialog.
inline constexpr wchar_t kAboutCaption[] = L"About Marksmith";
inline constexpr wchar_t kProgramVersion[] = L"version 1.5  [August 6, 2008]";
inline constexpr wchar_t kCopyright[] = L"\u00A9 2008 Marksmith authors";
inline constexpr wchar_t kMadeIn[] = L"Made on Linux, for Windows.";
inline constexpr wchar_t kThanks[] = L"Thanks to everyone who sent ideas and corrections.";

// Balloons.
inline constexpr wchar_t kFirstStart[] =
    L"The application is started for the first time. To access its advanced features and settings, "
    L"right-click the program icon below this message.";
inline constexpr wchar_t kAlreadyRunning[] = L"The application is already running.";

// A second start that finds an instance it cannot speak to: one started with
// other rights (as administrator) does not receive our messages.
inline constexpr wchar_t kRunningOutOfReach[] =
    L"Marksmith is already running with other rights (as administrator, for instance), and this start "
    L"cannot reach it. To close it, choose Exit in its menu in the notification area.";

// The tray icon's tip while a program of higher rights is in front, whose
// keys Windows keeps from our hook; the hint's key tips say it too, as a
// click types nothing there.
inline constexpr wchar_t kHigherRightsInFront[] = L"Marksmith cannot type into programs running as administrator";
inline constexpr wchar_t kHigherRightsInFrontRussian[] =
    L"Marksmith не может печатать в программах, запущенных от имени администратора";

// The start-up errors the error box shows (with a full stop appended).
inline constexpr wchar_t kDllNotFound[] = L"DLL not found";
inline constexpr wchar_t kDllFunctionsMissing[] = L"Can't find the required DLL functions";
inline constexpr wchar_t kFileNotCreated[] = L"Error while creating file";
inline constexpr wchar_t kUnknownError[] = L"Unknown error";

// One language's texts. A pattern holds %1 (and %2) where the caption puts
// a key combination or a control key's name.
struct Table {
    // The tray menu.
    const wchar_t* About;
    const wchar_t* Exit;
    const wchar_t* Options;
    const wchar_t* HomePage;
    const wchar_t* CheckForUpdates;
    const wchar_t* Help;
    // The options dialog.
    const wchar_t* OptionsCaption;
    const wchar_t* Ok;
    const wchar_t* EnablingHotKey;
    const wchar_t* ControlKey;
    const wchar_t* RestartApps;
    // The About dialog.
    const wchar_t* AboutCaption;
    const wchar_t* ProgramVersion;
    const wchar_t* Copyright;
    const wchar_t* MadeIn;
    const wchar_t* Thanks;
    const wchar_t* LinkAction;  // a link's default action, as a screen reader names it
    // Balloons and message boxes.
    const wchar_t* FirstStart;
    const wchar_t* AlreadyRunning;
    const wchar_t* RunningOutOfReach;
    const wchar_t* DllNotFound;
    const wchar_t* DllFunctionsMissing;
    const wchar_t* FileNotCreated;
    const wchar_t* UnknownError;
    // Windows took the keyboard hook away and renewing it brought no call back:
    // the balloon said once, and the tray icon's tip while it lasts (at most
    // 127 characters, as the shell keeps).
    const wchar_t* HookLost;
    const wchar_t* HookLostTip;
    // Patterns of the captions built from the settings.
    const wchar_t* EnableAtStart;      // %1: the combination
    const wchar_t* EnableFromOptions;  // %1: the combination
    const wchar_t* KeyboardHint;       // %1: the control key's name
    const wchar_t* HotKeyTaken;        // %1: Win and the letter
    const wchar_t* HotKeyFallback;     // %1: Win and the letter, %2: Ctrl+Win and the letter
    // The layout file: the options dialog's button, the header a new file
    // gets, what a balloon says of the file (%1: the file's name).
    const wchar_t* EditLayout;
    const wchar_t* LayoutFileHeader;
    // %2: the first bad line's number, %3: what is wrong, %4: how many lines were skipped
    const wchar_t* LayoutMistakes;
    const wchar_t* OneLineSkipped;
    const wchar_t* LinesSkipped;      // %1: how many
    const wchar_t* LayoutTooLarge;    // %2: the cap in KB
    const wchar_t* LayoutNotUtf8;     // %2: the line of the first bad byte
    const wchar_t* LayoutUnreadable;
    // What is wrong with a line of the layout file.
    const wchar_t* UnknownKey;
    const wchar_t* NoCharacter;
    const wchar_t* BadCodePoint;
    const wchar_t* Surrogate;
    const wchar_t* BeyondUnicode;
    const wchar_t* NullCharacter;
    const wchar_t* SeveralCharacters;
    const wchar_t* TooManyFields;
    // The tray icon's tip while a program of higher rights is in front,
    // whose keys Windows keeps from our hook.
    const wchar_t* HigherRightsInFront;
    // The options dialog's check box for the keyboard layout's own AltGr characters.
    const wchar_t* KeepLayoutAltGr;
    // A settings folder that cannot be written: the balloon (%1: the
    // folder) and Edit Layout's box (%1: the file, %2: why, as Windows says).
    const wchar_t* SettingsNotSaved;
    const wchar_t* LayoutFileNotCreated;
    // The character palette: the tray menu's command (%1: the control key's
    // name), the window's title, the search box's label, the picked row's
    // label and the note it shows while empty, the note for a palette shown
    // without the keyboard, the status line's words (%1: how many, %2: how
    // many shown), the names file's absence, and the balloon when the
    // program in use did not take the keyboard back.
    const wchar_t* FindCharacter;
    const wchar_t* PaletteCaption;
    const wchar_t* SearchLabel;
    const wchar_t* PickedLabel;
    const wchar_t* PickedNote;
    const wchar_t* ClickToSearch;
    const wchar_t* RecentThenLayout;
    const wchar_t* NoMatches;
    const wchar_t* OneMatch;
    const wchar_t* Matches;
    const wchar_t* MatchesShown;
    const wchar_t* NamesFileMissing;
    const wchar_t* NotTyped;
    // The keys a screen reader would not say well as printed, in words.
    const wchar_t* KeyGrave;
    const wchar_t* KeyMinus;
    const wchar_t* KeyEquals;
    const wchar_t* KeyLeftBracket;
    const wchar_t* KeyRightBracket;
    const wchar_t* KeyBackslash;
    const wchar_t* KeySemicolon;
    const wchar_t* KeyApostrophe;
    const wchar_t* KeyComma;
    const wchar_t* KeyPeriod;
    const wchar_t* KeySlash;
    const wchar_t* KeySpace;
};

// Every member of Table, so a check can visit each text of a language.
inline constexpr const wchar_t* Table::*kEveryText[] = {
    &Table::About,
    &Table::Exit,
    &Table::Options,
    &Table::HomePage,
    &Table::CheckForUpdates,
    &Table::Help,
    &Table::OptionsCaption,
    &Table::Ok,
    &Table::EnablingHotKey,
    &Table::ControlKey,
    &Table::RestartApps,
    &Table::AboutCaption,
    &Table::ProgramVersion,
    &Table::Copyright,
    &Table::MadeIn,
    &Table::Thanks,
    &Table::LinkAction,
    &Table::FirstStart,
    &Table::AlreadyRunning,
    &Table::RunningOutOfReach,
    &Table::DllNotFound,
    &Table::DllFunctionsMissing,
    &Table::FileNotCreated,
    &Table::UnknownError,
    &Table::HookLost,
    &Table::HookLostTip,
    &Table::EnableAtStart,
    &Table::EnableFromOptions,
    &Table::KeyboardHint,
    &Table::HotKeyTaken,
    &Table::HotKeyFallback,
    &Table::EditLayout,
    &Table::LayoutFileHeader,
    &Table::LayoutMistakes,
    &Table::OneLineSkipped,
    &Table::LinesSkipped,
    &Table::LayoutTooLarge,
    &Table::LayoutNotUtf8,
    &Table::LayoutUnreadable,
    &Table::UnknownKey,
    &Table::NoCharacter,
    &Table::BadCodePoint,
    &Table::Surrogate,
    &Table::BeyondUnicode,
    &Table::NullCharacter,
    &Table::SeveralCharacters,
    &Table::TooManyFields,
    &Table::HigherRightsInFront,
    &Table::KeepLayoutAltGr,
    &Table::SettingsNotSaved,
    &Table::LayoutFileNotCreated,
    &Table::FindCharacter,
    &Table::PaletteCaption,
    &Table::SearchLabel,
    &Table::PickedLabel,
    &Table::PickedNote,
    &Table::ClickToSearch,
    &Table::RecentThenLayout,
    &Table::NoMatches,
    &Table::OneMatch,
    &Table::Matches,
    &Table::MatchesShown,
    &Table::NamesFileMissing,
    &Table::NotTyped,
    &Table::KeyGrave,
    &Table::KeyMinus,
    &Table::KeyEquals,
    &Table::KeyLeftBracket,
    &Table::KeyRightBracket,
    &Table::KeyBackslash,
    &Table::KeySemicolon,
    &Table::KeyApostrophe,
    &Table::KeyComma,
    &Table::KeyPeriod,
    &Table::KeySlash,
    &Table::KeySpace,
};
static_assert(sizeof(Table) == std::size(kEveryText) * sizeof(const wchar_t*),
              "a text missing from kEveryText");

const Table& TextsFor(Language language);

// The hint program's own texts, kept apart so that it links nothing else.
struct HintTable {
    const char32_t* SpaceLegend;  // the space bar's legend on the keyboard picture
    // The key tips: the space bar's name where a key is named as printed on
    // it, what a character the keyboard layout keeps for itself is, and why
    // a click types nothing while a program of higher rights is in front.
    const wchar_t* SpaceBar;
    const wchar_t* FromKeyboardLayout;
    const wchar_t* HigherRightsInFront;
};

inline constexpr HintTable kEnglishHint{U"Non-breaking space", L"Space", L"(from the keyboard layout)",
                                        kHigherRightsInFront};
inline constexpr HintTable kRussianHint{U"Неразрывный пробел", L"Пробел", L"(из раскладки клавиатуры)",
                                        kHigherRightsInFrontRussian};

constexpr const HintTable& HintTextsFor(Language language) {
    return language == Language::Russian ? kRussianHint : kEnglishHint;
}

// The product's web site: a host name without a scheme.
inline constexpr char kSiteAddress[] = "marksmith.example.org";

// How the interface shows a hot-key letter: the character whose code is its low byte.
inline wchar_t LetterOf(std::uint16_t hotKeyLetter) { return static_cast<wchar_t>(hotKeyLetter & 0xFF); }

// What the options dialog writes beside the letter: the keys held with it in
// the combination registered, "Win" (either Win key works) or, when Windows
// keeps Win and the letter, "Ctrl+Win". Key names, the same in every language.
inline const wchar_t* HotKeyModifier(bool ctrl) { return ctrl ? L"Ctrl+Win" : L"Win"; }
// "Enable  “Win+Z”", as the tray menu reads from the start; with ctrl,
// "Enable  “Ctrl+Win+Z”", the combination used when Windows keeps Win+Z.
std::wstring EnableCaptionAtStart(Language language, std::uint16_t hotKeyLetter, bool ctrl = false);
// "Enable «Win+Z»", as the options dialog writes it once it has applied a letter.
std::wstring EnableCaptionFromOptions(Language language, std::uint16_t hotKeyLetter, bool ctrl = false);
// "Keyboard Hint  “AltGr+F1”" for a control key's name.
std::wstring KeyboardHintCaption(Language language, const std::wstring& controlKeyName);
// "Find a Character  “AltGr+F2”" for a control key's name.
std::wstring FindCharacterCaption(Language language, const std::wstring& controlKeyName);
// The palette's count of matches: "No matches", "1 match", "37 matches",
// "1,204 matches, the first 200 shown".
std::wstring MatchCountText(Language language, std::size_t total, std::size_t shown);
// A key of the keyboard as a screen reader should say it: a letter or a digit
// as printed, any other key in words ("minus", "space").
std::wstring KeyInWords(char key, Language language);
// The warning shown when neither Win nor Ctrl+Win plus the letter can be registered.
std::wstring HotKeyTakenWarning(Language language, std::uint16_t hotKeyLetter);
// "Win+Z is used by Windows. Marksmith uses Ctrl+Win+Z instead."
std::wstring HotKeyFallbackNote(Language language, std::uint16_t hotKeyLetter);

// The layout file, beside the settings file.
inline constexpr wchar_t kLayoutFileName[] = L"layout.txt";
// The commented header "Edit Layout..." writes into a new file, in UTF-8.
std::string LayoutFileHeader(Language language);
// "the U+ value is a surrogate, not a character"
std::wstring LayoutProblemText(Language language, LayoutProblem problem);
// "layout.txt, line 5: unknown key. 2 lines skipped; the others apply."
std::wstring LayoutMistakes(Language language, int firstBadLine, LayoutProblem problem, int skippedLines);
std::wstring LayoutFileTooLarge(Language language);
std::wstring LayoutFileNotUtf8(Language language, int line);
std::wstring LayoutFileUnreadable(Language language);
// "Settings cannot be saved in D:\Marksmith\. ..." (the folder ends in a backslash).
std::wstring SettingsNotSavedWarning(Language language, const std::wstring& folder);
// "D:\Marksmith\layout.txt cannot be created: Access denied." (why: Windows' own
// words, a full stop at their end or not).
std::wstring LayoutFileNotCreatedText(Language language, const std::wstring& path, const std::wstring& why);

// The help page of the interface's language, in the program's folder.
constexpr const wchar_t* HelpPageName(Language language) {
    return language == Language::Russian ? L"readme.ru.htm" : L"readme.en.htm";
}

// The address a command or the site link opens: "https://" in front unless
// the address already holds a scheme ("http://" or "https://").
std::string HomePageAddress(const std::string& siteAddress);
std::string NewsPageAddress(const std::string& siteAddress);

}  // namespace marksmith::texts
