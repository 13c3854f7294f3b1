#include "CharacterNames.h"

#include <array>
#include <cstdint>

namespace marksmith {

namespace {

struct TypographicNames {
    char32_t Character;
    std::string_view English;
    std::string_view Russian;
};

// Unicode's names in sentence case where they are what a typographer says;
// the trade's own words where Unicode's are obscure (guillemets, fractions,
// ellipsis, eszett, florin). Russian: the terms of Russian typesetting.
constexpr TypographicNames kNames[] = {
    {0x00A0, "No-break space", "Неразрывный пробел"},
    {0x00A2, "Cent sign", "Знак цента"},
    {0x00A3, "Pound sign", "Знак фунта стерлингов"},
    {0x00A4, "Currency sign", "Знак валюты"},
    {0x00A5, "Yen sign", "Знак иены"},
    {0x00A7, "Section sign", "Знак параграфа"},
    {0x00A9, "Copyright sign", "Знак авторского права"},
    {0x00AB, "Left guillemet", "Открывающая кавычка-ёлочка"},
    {0x00AE, "Registered sign", "Знак охраны товарного знака"},
    {0x00B0, "Degree sign", "Градус"},
    {0x00B1, "Plus-minus sign", "Плюс-минус"},
    {0x00B2, "Superscript two", "Надстрочная двойка"},
    {0x00B3, "Superscript three", "Надстрочная тройка"},
    {0x00B4, "Acute accent", "Акут"},
    {0x00B5, "Micro sign", "Знак микро"},
    {0x00B9, "Superscript one", "Надстрочная единица"},
    {0x00BB, "Right guillemet", "Закрывающая кавычка-ёлочка"},
    {0x00BC, "Fraction one quarter", "Дробь одна четвёртая"},
    {0x00BD, "Fraction one half", "Дробь одна вторая"},
    {0x00BE, "Fraction three quarters", "Дробь три четвёртых"},
    {0x00BF, "Inverted question mark", "Перевёрнутый вопросительный знак"},
    {0x00D7, "Multiplication sign", "Знак умножения"},
    {0x00DF, "Eszett (sharp s)", "Эсцет"},
    {0x00F7, "Division sign", "Знак деления"},
    {0x0192, "Florin sign", "Знак флорина"},
    {0x0300, "Combining grave accent", "Комбинируемый гравис"},
    {0x0301, "Combining acute accent", "Комбинируемый акут"},
    {0x0302, "Combining circumflex accent", "Комбинируемый циркумфлекс"},
    {0x0303, "Combining tilde", "Комбинируемая тильда"},
    {0x0304, "Combining macron", "Комбинируемый макрон"},
    {0x0305, "Combining overline", "Комбинируемая черта сверху"},
    {0x0306, "Combining breve", "Комбинируемая кратка"},
    {0x0307, "Combining dot above", "Комбинируемая точка сверху"},
    {0x0308, "Combining diaeresis", "Комбинируемая трема"},
    {0x030A, "Combining ring above", "Комбинируемый кружок сверху"},
    {0x030B, "Combining double acute accent", "Комбинируемый двойной акут"},
    {0x030C, "Combining caron", "Комбинируемый гачек"},
    {0x2013, "En dash", "Короткое тире"},
    {0x2014, "Em dash", "Длинное тире"},
    {0x2018, "Left single quotation mark", "Открывающая одиночная кавычка"},
    {0x2019, "Right single quotation mark", "Закрывающая одиночная кавычка, апостроф"},
    {0x201C, "Left double quotation mark", "Открывающая английская кавычка"},
    {0x201D, "Right double quotation mark", "Закрывающая английская кавычка"},
    {0x2022, "Bullet", "Маркер списка"},
    {0x2026, "Ellipsis", "Многоточие"},
    {0x2030, "Per mille sign", "Промилле"},
    {0x2032, "Prime", "Штрих"},
    {0x2033, "Double prime", "Двойной штрих"},
    {0x20A9, "Won sign", "Знак воны"},
    {0x20AA, "New sheqel sign", "Знак нового шекеля"},
    {0x20AC, "Euro sign", "Знак евро"},
    {0x20B1, "Peso sign", "Знак песо"},
    {0x2116, "Numero sign", "Знак номера"},
    {0x2122, "Trade mark sign", "Товарный знак"},
    {0x2248, "Almost equal to", "Приблизительно равно"},
    {0x2260, "Not equal to", "Не равно"},
    {0x2264, "Less-than or equal to", "Меньше или равно"},
    {0x2265, "Greater-than or equal to", "Больше или равно"},
};

// The table as the programs carry it, made at compile time: every name in one text, each followed
// by a zero byte, the characters in a row of their own, and per character the places of its two
// names in the text. No pointers, so no relocations: some 2 KB less in each program than the rows
// of string views above, which none carries.
constexpr std::size_t PackedTextSize() {
    std::size_t size = 0;
    for (const TypographicNames& names : kNames) size += names.English.size() + 1 + names.Russian.size() + 1;
    return size;
}

struct PackedNames {
    std::array<char, PackedTextSize()> Text{};
    std::array<char32_t, std::size(kNames)> Characters{};
    std::array<std::uint16_t, 2 * std::size(kNames)> Places{};  // English, then Russian
};
static_assert(PackedTextSize() <= 0xFFFF, "the places must fit in 16 bits");

constexpr PackedNames Pack() {
    PackedNames packed;
    std::size_t at = 0;
    const auto put = [&](std::string_view name) {
        const auto start = static_cast<std::uint16_t>(at);
        for (char c : name) packed.Text[at++] = c;
        packed.Text[at++] = '\0';
        return start;
    };
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        packed.Characters[i] = kNames[i].Character;
        packed.Places[2 * i] = put(kNames[i].English);
        packed.Places[2 * i + 1] = put(kNames[i].Russian);
    }
    return packed;
}

constexpr PackedNames kPacked = Pack();

}  // namespace

std::string_view TypographicName(char32_t character, Language language) {
    for (std::size_t i = 0; i < kPacked.Characters.size(); ++i)
        if (kPacked.Characters[i] == character)
            return kPacked.Text.data() + kPacked.Places[2 * i + (language == Language::Russian ? 1 : 0)];
    return {};
}

std::span<const char32_t> TypographicNameCharacters() {
    return kPacked.Characters;
}

}  // namespace marksmith
