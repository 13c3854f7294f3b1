// Every text the main program shows, written once, and the captions that are
// built from the control key and the hot-key letter.
#pragma once

#include "Layout.h"

#include <cstdint>
#include <string>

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
    L"To apply the settings for those applications where you are typing at the moment, you should restart them.";
inline constexpr wchar_t kHotKeyModifier[] = L"Left Win";
inline constexpr wchar_t kEditLayout[] = L"Edit Layout...";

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

// The layout file: its name, the header "Edit Layout..." writes into a new
// one (UTF-8), and what a balloon says when it cannot be read as a whole or
// in part.
inline constexpr wchar_t kLayoutFileName[] = L"layout.txt";
inline constexpr char kLayoutFileHeader[] =
    "# Marksmith layout: the keys whose characters differ from the built-in layout.\r\n"
    "# One key a line: the key as printed on a US keyboard (q, 1, -, [, ;, space ...),\r\n"
    "# its character, and optionally its character with Shift. A character is\r\n"
    "# written as itself or as U+ and 4 to 6 hex digits; none removes it.\r\n"
    "# Lines beginning with # are comments. Examples:\r\n"
    "#   q   \xCE\xA9   U+1F600\r\n"
    "#   -   none\r\n";
// "the U+ value is a surrogate, not a character"
std::wstring LayoutProblemText(LayoutProblem problem);
// "layout.txt, line 5: unknown key. 2 lines skipped; the others apply."
std::wstring LayoutMistakes(int firstBadLine, LayoutProblem problem, int skippedLines);
std::wstring LayoutFileTooLarge();
std::wstring LayoutFileNotUtf8(int line);
std::wstring LayoutFileUnreadable();

// The product's web site: a host name without a scheme.
inline constexpr char kSiteAddress[] = "marksmith.example.org";

// How the interface shows a hot-key letter: the character whose code is its low byte.
inline wchar_t LetterOf(std::uint16_t hotKeyLetter) { return static_cast<wchar_t>(hotKeyLetter & 0xFF); }

// "Enable  “Win+Z”", as the tray menu reads from the start; with ctrl,
// "Enable  “Ctrl+Win+Z”", the combination used when Windows keeps Win+Z.
std::wstring EnableCaptionAtStart(std::uint16_t hotKeyLetter, bool ctrl = false);
// "Enable «Win+Z»", as the options dialog writes it once it has applied a letter.
std::wstring EnableCaptionFromOptions(std::uint16_t hotKeyLetter, bool ctrl = false);
// "Keyboard Hint  “AltGr+F1”" for a control key's name.
std::wstring KeyboardHintCaption(const std::wstring& controlKeyName);
// The warning shown when neither Win nor Ctrl+Win plus the letter can be registered.
std::wstring HotKeyTakenWarning(std::uint16_t hotKeyLetter);
// "Win+Z is used by Windows. Marksmith uses Ctrl+Win+Z instead."
std::wstring HotKeyFallbackNote(std::uint16_t hotKeyLetter);

// The address a command or the site link opens: "https://" in front unless
// the address already holds a scheme ("http://" or "https://").
std::string HomePageAddress(const std::string& siteAddress);
std::string NewsPageAddress(const std::string& siteAddress);

}  // namespace marksmith::texts
