/*
 * Holds the English and Russian wording of the interface and builds the messages that depend on a
 * key, a count, a file or a folder. A caller passes a language, TextsFor picks that language's
 * table, and Fill puts the values into the pattern taken from it. Combination and Number prepare
 * such values beforehand, so the patterns themselves hold only words and placeholders. The tables
 * are constant and nothing here keeps state, so the functions can be called in any order. The
 * layout file's header leaves as UTF-8 bytes and the web addresses as narrow strings; the other
 * texts are wide.
 */
#include "Texts.h"

#include <utility>

namespace marksmith::texts {

namespace {

// The initializers must follow the order in which Table declares its members. A member left out
// here would compile as a null pointer, and Fill or a conversion to std::wstring would then read
// through it; the static_assert in the header compares Table with kEveryText, not with this table.
// Placeholders must keep the meaning given beside each member of Table, though a translation may
// place them in another order. Each line of LayoutFileHeader begins with # and ends in \r\n, so
// the header adds no key of its own to a new file.
constexpr Table kEnglish{
    .About = kAbout,
    .Exit = kExit,
    .Options = kOptions,
    .HomePage = kHomePage,
    .CheckForUpdates = kCheckForUpdates,
    .Help = kHelp,
    .OptionsCaption = kOptionsCaption,
    .Ok = kOk,
    .EnablingHotKey = kEnablingHotKey,
    .ControlKey = kControlKey,
    .RestartApps = kRestartApps,
    .AboutCaption = kAboutCaption,
    .ProgramVersion = kProgramVersion,
    .Copyright = kCopyright,
    .MadeIn = kMadeIn,
    .Thanks = kThanks,
    .LinkAction = L"Jump",
    .FirstStart = kFirstStart,
    .AlreadyRunning = kAlreadyRunning,
    .RunningOutOfReach = kRunningOutOfReach,
    .DllNotFound = kDllNotFound,
    .DllFunctionsMissing = kDllFunctionsMissing,
    .FileNotCreated = kFileNotCreated,
    .UnknownError = kUnknownError,
    .HookLost = L"Typing through the control key may have stopped: Windows switched off Marksmith's keyboard "
                L"hook, and putting it back did not help. Double-click the icon to try again.",
    .HookLostTip = L"Marksmith: typing through the control key may have stopped. Double-click to try again.",
    .EnableAtStart = L"Enable  \u201C%1\u201D",
    .EnableFromOptions = L"Enable \u00AB%1\u00BB",
    .KeyboardHint = L"Keyboard Hint  \u201C%1+F1\u201D",
    .HotKeyTaken = L"%1 is already used by Windows or another program. Choose another letter in Options.",
    .HotKeyFallback = L"%1 is used by Windows. Marksmith uses %2 instead.",
    .EditLayout = kEditLayout,
    .LayoutFileHeader =
        L"# Marksmith layout: the keys whose characters differ from the built-in layout.\r\n"
        L"# One key a line: the key as printed on a US keyboard (q, 1, -, [, ;, space ...),\r\n"
        L"# its character, and optionally its character with Shift. A character is\r\n"
        L"# written as itself or as U+ and 4 to 6 hex digits; none removes it.\r\n"
        L"# Lines beginning with # are comments. Examples:\r\n"
        L"#   q   \u03A9   U+1F600\r\n"
        L"#   -   none\r\n",
    .LayoutMistakes = L"%1, line %2: %3. %4; the others apply.",
    .OneLineSkipped = L"1 line skipped",
    .LinesSkipped = L"%1 lines skipped",
    .LayoutTooLarge = L"%1 is larger than %2 KB and was not read; the layout in use stays.",
    .LayoutNotUtf8 =
        L"%1 is not UTF-8 text (line %2) and was not read; the layout in use stays. Save it as UTF-8.",
    .LayoutUnreadable = L"%1 cannot be opened at the moment; the layout in use stays.",
    .UnknownKey = L"unknown key (write it as printed on a US keyboard, or space)",
    .NoCharacter = L"no character after the key",
    .BadCodePoint = L"U+ needs 4 to 6 hex digits",
    .Surrogate = L"U+D800 to U+DFFF are halves of a pair, not characters",
    .BeyondUnicode = L"the value is above U+10FFFF",
    .NullCharacter = L"U+0000 is not a character",
    .SeveralCharacters = L"more than one character in a field",
    .TooManyFields = L"more than three fields",
    .HigherRightsInFront = kHigherRightsInFront,
    .KeepLayoutAltGr = kKeepLayoutAltGr,
    .SettingsNotSaved = L"Settings cannot be saved in %1. Changes last until Marksmith ends.",
    .LayoutFileNotCreated = L"%1 cannot be created: %2",
    .FindCharacter = L"Find a Character  \u201C%1+F2\u201D",
    .PaletteCaption = L"Find a Character - Marksmith",
    .SearchLabel = L"Name, code point or character:",
    .PickedLabel = L"Picked:",
    .PickedNote = L"Shift+Enter picks several characters; Enter types them.",
    .ClickToSearch = L"Click here to search",
    .RecentThenLayout = L"Picked lately, then the layout\u2019s characters",
    .NoMatches = L"No matches",
    .OneMatch = L"1 match",
    .Matches = L"%1 matches",
    .MatchesShown = L"%1 matches, the first %2 shown",
    .NamesFileMissing =
        L"unicode-names.bin is missing or damaged: only the layout\u2019s names and code points are found.",
    .NotTyped = L"Nothing was typed: the program you were typing in did not take the keyboard back in time.",
    .KeyGrave = L"grave accent",
    .KeyMinus = L"minus",
    .KeyEquals = L"equals",
    .KeyLeftBracket = L"left bracket",
    .KeyRightBracket = L"right bracket",
    .KeyBackslash = L"backslash",
    .KeySemicolon = L"semicolon",
    .KeyApostrophe = L"apostrophe",
    .KeyComma = L"comma",
    .KeyPeriod = L"period",
    .KeySlash = L"slash",
    .KeySpace = L"space",
};

// Has to fill the same members as kEnglish, with the same placeholders. Counts stand after a
// colon, as in the texts for skipped lines and matches, so that no noun has to agree with the
// number; a count of one has its own text. HigherRightsInFront comes from the header because the
// hint program's table shares it.
constexpr Table kRussian{
    .About = L"О программе",
    .Exit = L"Выход",
    .Options = L"Настройки...",
    .HomePage = L"Домашняя страница",
    .CheckForUpdates = L"Проверить обновления",
    .Help = L"Справка",
    .OptionsCaption = L"Настройки - Marksmith",
    .Ok = L"ОК",
    .EnablingHotKey = L" Клавиша включения ",
    .ControlKey = L" Управляющая клавиша ",
    .RestartApps =
        L"Чтобы настройки подействовали в программах, в которых вы сейчас печатаете, перезапустите эти "
        L"программы.",
    .AboutCaption = L"О программе Marksmith",
    .ProgramVersion = L"версия 1.5  [6 августа 2008 г.]",
    .Copyright = L"\u00A9 2008 авторы Marksmith",
    .MadeIn = L"Сделано в Linux для Windows.",
    .Thanks = L"Спасибо всем, кто присылал идеи и исправления.",
    .LinkAction = L"Перейти",
    .FirstStart =
        L"Программа запущена впервые. Её возможности и настройки откроются, если щёлкнуть правой "
        L"кнопкой мыши по значку программы под этим сообщением.",
    .AlreadyRunning = L"Программа уже запущена.",
    .RunningOutOfReach =
        L"Marksmith уже запущен с другими правами (например, от имени администратора), и этот запуск "
        L"не может до него достучаться. Чтобы закрыть его, выберите \u00ABВыход\u00BB в его меню в области "
        L"уведомлений.",
    .DllNotFound = L"Библиотека DLL не найдена",
    .DllFunctionsMissing = L"В библиотеке DLL нет нужных функций",
    .FileNotCreated = L"Ошибка при создании файла",
    .UnknownError = L"Неизвестная ошибка",
    .HookLost = L"Ввод через управляющую клавишу, возможно, перестал работать: Windows отключила перехват "
                L"клавиатуры Marksmith, и вернуть его не удалось. Чтобы попробовать снова, дважды щёлкните значок.",
    .HookLostTip = L"Marksmith: ввод через управляющую клавишу, возможно, перестал работать. Дважды щёлкните, "
                   L"чтобы попробовать снова.",
    .EnableAtStart = L"Включить  \u201C%1\u201D",
    .EnableFromOptions = L"Включить \u00AB%1\u00BB",
    .KeyboardHint = L"Подсказка по раскладке  \u201C%1+F1\u201D",
    .HotKeyTaken =
        L"Сочетание %1 уже занято Windows или другой программой. Выберите другую букву в настройках.",
    .HotKeyFallback = L"Сочетание %1 занято Windows, поэтому Marksmith использует %2.",
    .EditLayout = L"Изменить раскладку...",
    .LayoutFileHeader =
        L"# Раскладка Marksmith: клавиши, символы которых отличаются от встроенной раскладки.\r\n"
        L"# Одна клавиша в строке: клавиша, как она подписана на американской клавиатуре\r\n"
        L"# (q, 1, -, [, ;, space ...), её символ и, если нужно, её символ с Shift. Символ\r\n"
        L"# пишется как есть или как U+ и 4–6 шестнадцатеричных цифр; none убирает его.\r\n"
        L"# Строки, начинающиеся с #, — комментарии. Примеры:\r\n"
        L"#   q   \u03A9   U+1F600\r\n"
        L"#   -   none\r\n",
    .LayoutMistakes = L"%1, строка %2: %3. %4; остальные действуют.",
    .OneLineSkipped = L"Пропущена 1 строка",
    .LinesSkipped = L"Пропущено строк: %1",
    .LayoutTooLarge = L"Файл %1 больше %2 КБ и не прочитан; действует прежняя раскладка.",
    .LayoutNotUtf8 =
        L"Файл %1 не в кодировке UTF-8 (строка %2) и не прочитан; действует прежняя раскладка. "
        L"Сохраните его в UTF-8.",
    .LayoutUnreadable = L"Файл %1 сейчас не открывается; действует прежняя раскладка.",
    .UnknownKey = L"неизвестная клавиша (пишите её, как на американской клавиатуре, или space)",
    .NoCharacter = L"после клавиши нет символа",
    .BadCodePoint = L"после U+ нужны 4–6 шестнадцатеричных цифр",
    .Surrogate = L"U+D800–U+DFFF — половинки пар, а не символы",
    .BeyondUnicode = L"значение больше U+10FFFF",
    .NullCharacter = L"U+0000 — не символ",
    .SeveralCharacters = L"больше одного символа в поле",
    .TooManyFields = L"больше трёх полей",
    .HigherRightsInFront = kHigherRightsInFrontRussian,
    .KeepLayoutAltGr = L"Оставить символы AltGr моей раскладки",
    .SettingsNotSaved = L"Настройки не сохраняются в папке %1. Изменения действуют до выхода из Marksmith.",
    .LayoutFileNotCreated = L"Не удаётся создать файл %1: %2",
    .FindCharacter = L"Найти символ  \u201C%1+F2\u201D",
    .PaletteCaption = L"Найти символ - Marksmith",
    .SearchLabel = L"Название, код или сам символ:",
    .PickedLabel = L"Выбрано:",
    .PickedNote = L"Shift+Enter выбирает несколько символов; Enter печатает их.",
    .ClickToSearch = L"Щёлкните здесь, чтобы искать",
    .RecentThenLayout = L"Недавно выбранные, затем символы раскладки",
    .NoMatches = L"Ничего не найдено",
    .OneMatch = L"Найден 1 символ",
    .Matches = L"Найдено: %1",
    .MatchesShown = L"Найдено: %1, показаны первые %2",
    .NamesFileMissing =
        L"Файл unicode-names.bin отсутствует или повреждён: ищутся только названия символов раскладки и коды.",
    .NotTyped = L"Ничего не напечатано: программа, в которой вы печатали, не получила клавиатуру вовремя.",
    .KeyGrave = L"обратный апостроф",
    .KeyMinus = L"минус",
    .KeyEquals = L"равно",
    .KeyLeftBracket = L"левая квадратная скобка",
    .KeyRightBracket = L"правая квадратная скобка",
    .KeyBackslash = L"обратная косая черта",
    .KeySemicolon = L"точка с запятой",
    .KeyApostrophe = L"апостроф",
    .KeyComma = L"запятая",
    .KeyPeriod = L"точка",
    .KeySlash = L"косая черта",
    .KeySpace = L"пробел",
};

// The pattern with %1 to %4 replaced; any other character as it is.
std::wstring Fill(const wchar_t* pattern, const std::wstring& first, const std::wstring& second = {},
                  const std::wstring& third = {}, const std::wstring& fourth = {}) {
    // Indexed by the placeholder's digit less one. An argument the caller leaves out is an empty
    // string, so its placeholder vanishes from the result.
    const std::wstring* values[] = {&first, &second, &third, &fourth};
    std::wstring result;
    for (const wchar_t* p = pattern; *p; ++p) {
        // Reading p[1] stays within the string, because p[0] is not the terminator here. A % at
        // the very end, or before a character other than 1 to 4, fails the test and is copied like
        // ordinary text.
        if (p[0] == L'%' && p[1] >= L'1' && p[1] <= L'4') {
            // Steps onto the digit, and the loop's own increment then passes it. The inserted
            // value is not scanned again, so a folder whose name contains "%2" appears unchanged.
            result += *values[*++p - L'1'];
        } else {
            result += *p;
        }
    }
    return result;
}

// Writes the keys as the interface names them: letter code 90 gives "Win+Z", or "Ctrl+Win+Z" with
// ctrl. LetterOf looks at the low byte alone.
std::wstring Combination(std::uint16_t hotKeyLetter, bool ctrl) {
    return (ctrl ? L"Ctrl+Win+" : L"Win+") + std::wstring(1, LetterOf(hotKeyLetter));
}

// A count in digits, without the printf machinery std::to_wstring pulls in.
std::wstring Number(long long value) {
    // The sign goes in front of the digits of the positive value, since the loop below would
    // produce wrong characters from negative remainders.
    if (value < 0) return L"-" + Number(-value);
    std::wstring digits;
    // Digits come out lowest first and are therefore inserted at the front: 1204 yields 4, 0, 2, 1
    // and reads "1204", with no grouping mark. The body runs before the test, so 0 gives "0" and
    // not an empty string.
    do digits.insert(digits.begin(), static_cast<wchar_t>(L'0' + value % 10));
    while ((value /= 10) != 0);
    return digits;
}

bool HoldsScheme(const std::string& address) {
    return address.find("http://") != std::string::npos || address.find("https://") != std::string::npos;
}

}  // namespace

// Any value other than Russian gets the English table. The tables last as long as the program, so
// callers may keep the reference or the pointers in it.
const Table& TextsFor(Language language) {
    return language == Language::Russian ? kRussian : kEnglish;
}

// Differs from EnableCaptionFromOptions only in its pattern, which has other quotation marks and a
// wider gap. Here ctrl must say which combination is really registered, as the caption shows
// whatever it is told.
std::wstring EnableCaptionAtStart(Language language, std::uint16_t hotKeyLetter, bool ctrl) {
    return Fill(TextsFor(language).EnableAtStart, Combination(hotKeyLetter, ctrl));
}

std::wstring EnableCaptionFromOptions(Language language, std::uint16_t hotKeyLetter, bool ctrl) {
    return Fill(TextsFor(language).EnableFromOptions, Combination(hotKeyLetter, ctrl));
}

// The control key's name is inserted as passed, so the caller supplies it ready to show; "AltGr"
// becomes "AltGr+F1" inside the quotation marks.
std::wstring KeyboardHintCaption(Language language, const std::wstring& controlKeyName) {
    return Fill(TextsFor(language).KeyboardHint, controlKeyName);
}

std::wstring FindCharacterCaption(Language language, const std::wstring& controlKeyName) {
    return Fill(TextsFor(language).FindCharacter, controlKeyName);
}

// Chooses the wording by the order of its tests. With 1204 matches and 200 shown, the text gives
// both numbers; with 37 of 37 it gives the total alone.
std::wstring MatchCountText(Language language, std::size_t total, std::size_t shown) {
    const Table& text = TextsFor(language);
    const auto count = static_cast<long long>(total);
    if (total == 0) return text.NoMatches;
    // Comes before the test for a single match, so "1 match" is used only when that match is also
    // shown.
    if (shown < total) return Fill(text.MatchesShown, Number(count), Number(static_cast<long long>(shown)));
    if (total == 1) return text.OneMatch;
    return Fill(text.Matches, Number(count));
}

std::wstring KeyInWords(char key, Language language) {
    const Table& text = TextsFor(language);
    // Pairs each key with a member of Table and not with a text, so that one list serves both
    // languages; text.*word then reads the member from the table chosen above.
    static constexpr std::pair<char, const wchar_t* Table::*> words[] = {
        {'`', &Table::KeyGrave},        {'-', &Table::KeyMinus},      {'=', &Table::KeyEquals},
        {'[', &Table::KeyLeftBracket},  {']', &Table::KeyRightBracket}, {'\\', &Table::KeyBackslash},
        {';', &Table::KeySemicolon},    {'\'', &Table::KeyApostrophe}, {',', &Table::KeyComma},
        {'.', &Table::KeyPeriod},       {'/', &Table::KeySlash},      {' ', &Table::KeySpace},
    };
    for (const auto& [named, word] : words)
        if (named == key) return text.*word;
    // Keys outside the list, such as q or 1, are returned as they are, with no change of case.
    return std::wstring(1, static_cast<wchar_t>(key));
}

// Names only the combination with Win, even though the warning covers the one with Ctrl+Win as
// well.
std::wstring HotKeyTakenWarning(Language language, std::uint16_t hotKeyLetter) {
    return Fill(TextsFor(language).HotKeyTaken, Combination(hotKeyLetter, false));
}

// The order of the arguments matters: %1 is the combination that was refused and %2 the one used
// in its place, so letter code 90 gives "Win+Z" and then "Ctrl+Win+Z".
std::wstring HotKeyFallbackNote(Language language, std::uint16_t hotKeyLetter) {
    return Fill(TextsFor(language).HotKeyFallback, Combination(hotKeyLetter, false),
                Combination(hotKeyLetter, true));
}

// Gives only the reason, without a closing full stop, because the LayoutMistakes pattern supplies
// the punctuation around it.
std::wstring LayoutProblemText(Language language, LayoutProblem problem) {
    const Table& text = TextsFor(language);
    switch (problem) {
        case LayoutProblem::UnknownKey: return text.UnknownKey;
        case LayoutProblem::NoCharacter: return text.NoCharacter;
        case LayoutProblem::BadCodePoint: return text.BadCodePoint;
        case LayoutProblem::Surrogate: return text.Surrogate;
        case LayoutProblem::BeyondUnicode: return text.BeyondUnicode;
        case LayoutProblem::NullCharacter: return text.NullCharacter;
        case LayoutProblem::SeveralCharacters: return text.SeveralCharacters;
        case LayoutProblem::TooManyFields: return text.TooManyFields;
        case LayoutProblem::None: break;
    }
    // Reached for None, and for a value that has no case above.
    return L"";
}

std::wstring LayoutMistakes(Language language, int firstBadLine, LayoutProblem problem, int skippedLines) {
    const Table& text = TextsFor(language);
    // One line has its own text, since the general pattern is worded for a plural; 0 would take
    // the plural too.
    const std::wstring skipped =
        skippedLines == 1 ? std::wstring(text.OneLineSkipped) : Fill(text.LinesSkipped, Number(skippedLines));
    return Fill(text.LayoutMistakes, kLayoutFileName, Number(firstBadLine),
                LayoutProblemText(language, problem), skipped);
}

// Converts the header to UTF-8 by hand, one code point a turn, with no byte order mark in front.
// The \r\n pairs pass through as single bytes, so the result has to be written in binary mode to
// keep its line ends.
std::string LayoutFileHeader(Language language) {
    std::string bytes;
    for (const wchar_t* p = TextsFor(language).LayoutFileHeader; *p; ++p) {
        // UTF-16 on Windows, UTF-32 where the native tests build it.
        char32_t c = static_cast<char32_t>(*p);
        // At the last character this reads the terminator, which is no low surrogate, so the pair
        // test fails and the loop ends normally.
        const char32_t next = static_cast<char32_t>(p[1]);
        if (c >= 0xD800 && c < 0xDC00 && next >= 0xDC00 && next < 0xE000) {
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200, which is
            // 0x1F600. The extra step that follows keeps the low half from being encoded a second
            // time.
            c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
            ++p;
        }
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            // Shifts bind tighter than | and &, so no more parentheses are needed. The first byte
            // marks the length and takes the top bits, and each later byte takes six: U+03A9
            // becomes CE A9.
            bytes += static_cast<char>(0xC0 | c >> 6);
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: the en dash U+2013 in the Russian header becomes
            // E2 80 93.
            bytes += static_cast<char>(0xE0 | c >> 12);
            bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Only code points above U+FFFF come here, which in UTF-16 means those joined from a
            // pair above. U+1F600 would become F0 9F 98 80.
            bytes += static_cast<char>(0xF0 | c >> 18);
            bytes += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            bytes += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

std::wstring LayoutFileTooLarge(Language language) {
    // The cap is counted in bytes and shown in KB. The division drops any remainder, so a cap that
    // is no multiple of 1024 would be shown too low.
    return Fill(TextsFor(language).LayoutTooLarge, kLayoutFileName, Number(kLayoutFileCap / 1024));
}

std::wstring LayoutFileNotUtf8(Language language, int line) {
    return Fill(TextsFor(language).LayoutNotUtf8, kLayoutFileName, Number(line));
}

std::wstring LayoutFileUnreadable(Language language) {
    return Fill(TextsFor(language).LayoutUnreadable, kLayoutFileName);
}

// The folder is shown exactly as passed, and the pattern adds its full stop straight after it.
std::wstring SettingsNotSavedWarning(Language language, const std::wstring& folder) {
    return Fill(TextsFor(language).SettingsNotSaved, folder);
}

std::wstring LayoutFileNotCreatedText(Language language, const std::wstring& path, const std::wstring& why) {
    // Windows' messages end in a full stop and a line break; the box keeps one full stop.
    std::wstring reason = why;
    // The test for an empty string must come first, because back() on one is undefined; a reason
    // made only of blanks and line breaks is stripped to nothing.
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' '))
        reason.pop_back();
    // "Access denied.\r\n" and "Access denied" both end up as "Access denied."; an empty reason
    // becomes a lone full stop.
    if (reason.empty() || reason.back() != L'.') reason += L'.';
    return Fill(TextsFor(language).LayoutFileNotCreated, path, reason);
}

// An update page fetched over plain HTTP could be rewritten on its way.
std::string HomePageAddress(const std::string& siteAddress) {
    return HoldsScheme(siteAddress) ? siteAddress : "https://" + siteAddress;
}

// Goes through HomePageAddress, so both pages follow the same scheme rule. The path is simply
// appended, which requires a site address without a slash at its end.
std::string NewsPageAddress(const std::string& siteAddress) { return HomePageAddress(siteAddress) + "/news"; }

}  // namespace marksmith::texts
