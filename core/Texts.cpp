#include "Texts.h"

namespace marksmith::texts {

namespace {

constexpr Table kEnglish{
    kAbout,
    kExit,
    kOptions,
    kHomePage,
    kCheckForUpdates,
    kHelp,
    kOptionsCaption,
    kOk,
    kEnablingHotKey,
    kControlKey,
    kRestartApps,
    kAboutCaption,
    kProgramVersion,
    kCopyright,
    kMadeIn,
    kThanks,
    kFirstStart,
    kAlreadyRunning,
    kRunningOutOfReach,
    kDllNotFound,
    kDllFunctionsMissing,
    kFileNotCreated,
    kUnknownError,
    L"Enable  \u201C%1\u201D",
    L"Enable \u00AB%1\u00BB",
    L"Keyboard Hint  \u201C%1+F1\u201D",
    L"%1 is already used by Windows or another program. Choose another letter in Options.",
    L"%1 is used by Windows. Marksmith uses %2 instead.",
};

constexpr Table kRussian{
    L"О программе",
    L"Выход",
    L"Настройки...",
    L"Домашняя страница",
    L"Проверить обновления",
    L"Справка",
    L"Настройки - Marksmith",
    L"ОК",
    L" Клавиша включения ",
    L" Управляющая клавиша ",
    L"Чтобы настройки подействовали в программах, в которых вы сейчас печатаете, перезапустите эти "
    L"программы.",
    L"О программе Marksmith",
    L"версия 1.5  [6 августа 2008 г.]",
    L"\u00A9 2008 авторы Marksmith",
    L"Сделано в Linux для Windows.",
    L"Спасибо всем, кто присылал идеи и исправления.",
    L"Программа запущена впервые. Её возможности и настройки откроются, если щёлкнуть правой кнопкой мыши "
    L"по значку программы под этим сообщением.",
    L"Программа уже запущена.",
    L"Marksmith уже запущен с другими правами (например, от имени администратора), и этот запуск не может "
    L"до него достучаться. Чтобы закрыть его, выберите \u00ABВыход\u00BB в его меню в области уведомлений.",
    L"Библиотека DLL не найдена",
    L"В библиотеке DLL нет нужных функций",
    L"Ошибка при создании файла",
    L"Неизвестная ошибка",
    L"Включить  \u201C%1\u201D",
    L"Включить \u00AB%1\u00BB",
    L"Подсказка по раскладке  \u201C%1+F1\u201D",
    L"Сочетание %1 уже занято Windows или другой программой. Выберите другую букву в настройках.",
    L"Сочетание %1 занято Windows, поэтому Marksmith использует %2.",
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
