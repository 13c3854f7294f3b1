#include "Texts.h"

namespace marksmith::texts {

namespace {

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
    .EnableAtStart = L"Enable  \u201C%1\u201D",
    .EnableFromOptions = L"Enable \u00AB%1\u00BB",
    .KeyboardHint = L"Keyboard Hint  \u201C%1+F1\u201D",
    .HotKeyTaken = L"%1 is already used by Windows or another program. Choose another letter in Options.",
    .HotKeyFallback = L"%1 is used by Windows. Marksmith uses %2 instead.",
};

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
    .EnableAtStart = L"Включить  \u201C%1\u201D",
    .EnableFromOptions = L"Включить \u00AB%1\u00BB",
    .KeyboardHint = L"Подсказка по раскладке  \u201C%1+F1\u201D",
    .HotKeyTaken =
        L"Сочетание %1 уже занято Windows или другой программой. Выберите другую букву в настройках.",
    .HotKeyFallback = L"Сочетание %1 занято Windows, поэтому Marksmith использует %2.",
};

// The pattern with %1 and %2 replaced; any other character as it is.
std::wstring Fill(const wchar_t* pattern, const std::wstring& first, const std::wstring& second = {}) {
    std::wstring result;
    for (const wchar_t* p = pattern; *p; ++p) {
        if (p[0] == L'%' && (p[1] == L'1' || p[1] == L'2')) {
            result += *++p == L'1' ? first : second;
        } else {
            result += *p;
        }
    }
    return result;
}

std::wstring Combination(std::uint16_t hotKeyLetter, bool ctrl) {
    return (ctrl ? L"Ctrl+Win+" : L"Win+") + std::wstring(1, LetterOf(hotKeyLetter));
}

bool HoldsScheme(const std::string& address) {
    return address.find("http://") != std::string::npos || address.find("https://") != std::string::npos;
}

}  // namespace

const Table& TextsFor(Language language) {
    return language == Language::Russian ? kRussian : kEnglish;
}

std::wstring EnableCaptionAtStart(Language language, std::uint16_t hotKeyLetter, bool ctrl) {
    return Fill(TextsFor(language).EnableAtStart, Combination(hotKeyLetter, ctrl));
}

std::wstring EnableCaptionFromOptions(Language language, std::uint16_t hotKeyLetter, bool ctrl) {
    return Fill(TextsFor(language).EnableFromOptions, Combination(hotKeyLetter, ctrl));
}

std::wstring KeyboardHintCaption(Language language, const std::wstring& controlKeyName) {
    return Fill(TextsFor(language).KeyboardHint, controlKeyName);
}

std::wstring HotKeyTakenWarning(Language language, std::uint16_t hotKeyLetter) {
    return Fill(TextsFor(language).HotKeyTaken, Combination(hotKeyLetter, false));
}

std::wstring HotKeyFallbackNote(Language language, std::uint16_t hotKeyLetter) {
    return Fill(TextsFor(language).HotKeyFallback, Combination(hotKeyLetter, false),
                Combination(hotKeyLetter, true));
}

// An update page fetched over plain HTTP could be rewritten on its way.
std::string HomePageAddress(const std::string& siteAddress) {
    return HoldsScheme(siteAddress) ? siteAddress : "https://" + siteAddress;
}

std::string NewsPageAddress(const std::string& siteAddress) { return HomePageAddress(siteAddress) + "/news"; }

}  // namespace marksmith::texts
