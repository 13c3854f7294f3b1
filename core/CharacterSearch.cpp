#include "CharacterSearch.h"

#include <algorithm>
#include <optional>

#include "CharTable.h"
#include "CharacterNames.h"
#include "RussianKeywords.h"

namespace marksmith {

namespace {

// How well a character matches, best first. A query is also tried as typed
// on the other keyboard layout; those matches come after the query's own.
enum Tier : std::uint8_t {
    kExact,             // code point, entity name, the character itself
    kWordsInOrder,      // every query word starts a word of a name, in the query's order
    kWordsInAnyOrder,   // the same in another order
    kLettersAsCode,     // "face" as U+FACE, "a" as the letter a: after every name
    kOtherLayout,       // the same four for the query on the other layout
};

constexpr char32_t kReplacement = 0xFFFD;

// Common typographic characters beyond the layout, ranking first among equals
// in this order: dashes, quotation marks, spaces, signs, arrows, mathematics,
// currency, the Greek letters of formulas.
constexpr char32_t kCommonCharacters[] = {
    0x2014, 0x2013, 0x2011, 0x2010, 0x2212, 0x00AD, 0x2012, 0x2015,  // dashes and hyphens
    0x00AB, 0x00BB, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2039, 0x203A, 0x0022, 0x0027,
    0x00A0, 0x202F, 0x2009, 0x200A, 0x2002, 0x2003, 0x2007, 0x200B, 0x2060,  // spaces
    0x2026, 0x2022, 0x00B7, 0x00A7, 0x00B6, 0x2116, 0x00A9, 0x00AE, 0x2122, 0x2020, 0x2021, 0x00B0,
    0x2032, 0x2033, 0x2030,  // signs
    0x2190, 0x2192, 0x2191, 0x2193, 0x2194, 0x21D2, 0x21D4,  // arrows
    0x00D7, 0x00F7, 0x00B1, 0x2260, 0x2248, 0x2264, 0x2265, 0x221E, 0x221A, 0x2211, 0x2202, 0x2205,
    0x2208, 0x2229, 0x222A, 0x2227, 0x2228, 0x00AC, 0x2261,  // mathematics
    0x20BD, 0x20AC, 0x0024, 0x00A3, 0x00A5, 0x00A2, 0x20B4, 0x20B8, 0x20B9,  // currency
    0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03BB, 0x03BC, 0x03C0, 0x03C3, 0x03C6, 0x03C9, 0x0394,
    0x03A3, 0x03A9,  // Greek
    0x00BD, 0x00BC, 0x00BE, 0x2153, 0x2154, 0x00B9, 0x00B2, 0x00B3,  // fractions and powers
};

// --- UTF-8 and folding ---

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<std::uint8_t>(text[at]);
        const int extra = lead < 0x80 ? 0 : lead >= 0xF5 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
        if (extra < 0 || text.size() - at <= static_cast<std::size_t>(extra)) {
            out += kReplacement;
            ++at;
            continue;
        }
        char32_t ch = extra == 0 ? lead : lead & (0x3F >> extra);
        bool sound = true;
        for (int i = 1; i <= extra; ++i) {
            const auto next = static_cast<std::uint8_t>(text[at + i]);
            if ((next & 0xC0) != 0x80) {
                sound = false;
                break;
            }
            ch = ch << 6 | (next & 0x3F);
        }
        constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (!sound || ch < kLeast[extra] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
            out += kReplacement;
            ++at;
            continue;
        }
        out += ch;
        at += extra + 1;
    }
    return out;
}

void AppendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | ch >> 6);
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | ch >> 12);
        out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | ch >> 18);
        out += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

// Case ignored, as Unicode's names spell it for Latin (capitals) and as
// Russian is written for Cyrillic (small letters), with ё as е.
char32_t Fold(char32_t ch) {
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 'A';
    if (ch == 0x401 || ch == 0x451) return 0x435;
    if (ch >= 0x410 && ch <= 0x42F) return ch + 0x20;
    if (ch >= 0x400 && ch <= 0x40F) return ch + 0x50;
    return ch;
}

bool IsLatinLetter(char32_t ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}
bool IsCyrillicLetter(char32_t ch) {
    return ch >= 0x400 && ch <= 0x45F;
}
bool IsDigit(char32_t ch) {
    return ch >= '0' && ch <= '9';
}

// The folded words of a text, split where `separates` says.
template <class Separates>
std::vector<std::string> FoldedWords(std::u32string_view text, Separates&& separates) {
    std::vector<std::string> words;
    std::string word;
    for (char32_t ch : text) {
        if (separates(ch)) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            AppendUtf8(word, Fold(ch));
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// A query's words part at spaces and hyphens.
bool SeparatesQueryWords(char32_t ch) {
    return ch == ' ' || ch == '-' || ch == '\t' || ch == 0xA0;
}

// Our own names and keywords part at anything but a letter or digit, so
// "Eszett (sharp s)" and "кавычка-ёлочка" give their words.
bool SeparatesOwnWords(char32_t ch) {
    return !(IsLatinLetter(ch) || IsCyrillicLetter(ch) || IsDigit(ch));
}

bool StartsWith(std::string_view word, std::string_view start) {
    return word.size() >= start.size() && word.compare(0, start.size(), start) == 0;
}

// The tier of a name's words for the query's words, if they match at all.
std::optional<Tier> MatchWords(const std::vector<std::string>& query, const std::vector<std::string_view>& name) {
    std::size_t next = 0;
    for (std::string_view word : name)
        if (next < query.size() && StartsWith(word, query[next])) ++next;
    if (next == query.size()) return kWordsInOrder;
    for (const std::string& wanted : query)
        if (std::none_of(name.begin(), name.end(), [&](std::string_view word) { return StartsWith(word, wanted); }))
            return std::nullopt;
    return kWordsInAnyOrder;
}

// --- the other keyboard layout ---

// The US keys and what the Russian layout gives on each.
constexpr std::string_view kUsKeys = "`qwertyuiop[]asdfghjkl;'zxcvbnm,.";
constexpr char32_t kRussianKeys[] = U"ёйцукенгшщзхъфывапролджэячсмитьбю";
static_assert(std::size(kRussianKeys) == kUsKeys.size() + 1);

// The query as if typed with the other layout in force: Latin to Russian and
// Russian to Latin, key by key; the same query when no key changes.
std::u32string OnOtherLayout(std::u32string_view query) {
    std::u32string out;
    for (char32_t ch : query) {
        char32_t lower = ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch;
        if (lower >= 0x410 && lower <= 0x42F) lower += 0x20;
        if (lower == 0x401) lower = 0x451;
        const std::size_t us = lower < 0x80 ? kUsKeys.find(static_cast<char>(lower)) : std::string_view::npos;
        if (us != std::string_view::npos) {
            out += kRussianKeys[us];
            continue;
        }
        const auto russian = std::find(std::begin(kRussianKeys), std::end(kRussianKeys) - 1, lower);
        out += russian != std::end(kRussianKeys) - 1 ? static_cast<char32_t>(kUsKeys[russian - kRussianKeys]) : ch;
    }
    return out;
}

// --- code points ---

std::optional<char32_t> ParseHex(std::u32string_view digits) {
    if (digits.empty() || digits.size() > 6) return std::nullopt;
    char32_t value = 0;
    for (char32_t ch : digits) {
        int digit;
        if (IsDigit(ch)) digit = static_cast<int>(ch - '0');
        else if (ch >= 'a' && ch <= 'f') digit = static_cast<int>(ch - 'a' + 10);
        else if (ch >= 'A' && ch <= 'F') digit = static_cast<int>(ch - 'A' + 10);
        else return std::nullopt;
        value = value * 16 + static_cast<char32_t>(digit);
    }
    return value <= 0x10FFFF ? std::optional<char32_t>(value) : std::nullopt;
}

std::optional<char32_t> ParseDecimal(std::u32string_view digits) {
    if (digits.empty() || digits.size() > 7) return std::nullopt;
    char32_t value = 0;
    for (char32_t ch : digits) {
        if (!IsDigit(ch)) return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    return value <= 0x10FFFF ? std::optional<char32_t>(value) : std::nullopt;
}

bool IsNoncharacter(char32_t ch) {
    return (ch >= 0xFDD0 && ch <= 0xFDEF) || (ch & 0xFFFE) == 0xFFFE;
}

// The characters this program knows to be assigned without the names file.
bool IsBuiltIn(char32_t ch) {
    if ((ch >= 0x20 && ch < 0x7F) || (ch >= 0xA0 && ch <= 0xFF)) return true;
    for (bool shift : {false, true})
        for (const CharRow& row : CharTableFor(shift))
            if (RowCharacter(row) == ch) return true;
    const auto table = RussianKeywordTable();
    return std::any_of(table.begin(), table.end(), [&](const RussianKeywords& row) { return row.Character == ch; });
}

struct Match {
    char32_t Character;
    std::uint8_t Tier;
};

}  // namespace

bool IsOfferedCharacter(char32_t ch, const UnicodeNames* names) {
    if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || ch > 0x10FFFF) return false;
    if ((ch >= 0xD800 && ch <= 0xDFFF) || IsNoncharacter(ch)) return false;
    if (IsBuiltIn(ch)) return true;
    return names && !names->Find(ch).empty();
}

CharacterSearch::CharacterSearch(const UnicodeNames* names, Language language, std::vector<char32_t> layout,
                                 std::vector<char32_t> recent)
    : names_(names), language_(language), layout_(std::move(layout)), recent_(std::move(recent)) {
    for (bool shift : {false, true})
        for (const CharRow& row : CharTableFor(shift)) {
            const char32_t ch = RowCharacter(row);
            for (Language each : kLanguages)
                ownNames_.push_back({ch, FoldedWords(DecodeUtf8(TypographicName(ch, each)), SeparatesOwnWords)});
        }
    for (const RussianKeywords& row : RussianKeywordTable()) {
        for (std::string_view text : {row.Name, row.Keywords})
            if (!text.empty()) ownNames_.push_back({row.Character, FoldedWords(DecodeUtf8(text), SeparatesOwnWords)});
    }
}

SearchResults CharacterSearch::Find(std::string_view query, std::size_t limit) const {
    const std::u32string typed = DecodeUtf8(query);
    std::size_t begin = 0, end = typed.size();
    while (begin < end && SeparatesQueryWords(typed[begin])) ++begin;
    while (end > begin && SeparatesQueryWords(typed[end - 1])) --end;
    const std::u32string_view trimmed = std::u32string_view(typed).substr(begin, end - begin);

    std::vector<Match> matches;
    const auto offer = [&](char32_t ch, int tier) {
        if (IsOfferedCharacter(ch, names_)) matches.push_back({ch, static_cast<std::uint8_t>(tier)});
    };
    if (trimmed.empty()) {
        SearchResults results;
        for (const std::vector<char32_t>* list : {&recent_, &layout_})
            for (char32_t ch : *list) {
                const auto& shown = results.Characters;
                if (IsOfferedCharacter(ch, names_) && std::find(shown.begin(), shown.end(), ch) == shown.end())
                    results.Characters.push_back(ch);
            }
        results.Total = results.Characters.size();
        if (results.Characters.size() > limit) results.Characters.resize(limit);
        return results;
    }
    {
        std::u32string variants[2] = {std::u32string(trimmed), OnOtherLayout(trimmed)};
        const int variantCount = variants[1] == variants[0] ? 1 : 2;
        for (int v = 0; v < variantCount; ++v) {
            const std::u32string_view text = variants[v];
            const int base = v * kOtherLayout;
            // Code points.
            if (text.size() > 2 && (text[0] == 'u' || text[0] == 'U') && text[1] == '+') {
                if (const auto ch = ParseHex(text.substr(2))) offer(*ch, base + kExact);
            } else if (text.size() > 3 && text.substr(0, 2) == U"&#") {
                std::u32string_view digits = text.substr(2);
                if (digits.back() == ';') digits.remove_suffix(1);
                const bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
                if (const auto ch = hex ? ParseHex(digits.substr(1)) : ParseDecimal(digits)) offer(*ch, base + kExact);
            } else if (const auto ch = ParseHex(text)) {
                const bool lettersOnly = std::none_of(text.begin(), text.end(), IsDigit);
                offer(*ch, base + (lettersOnly ? kLettersAsCode : kExact));
            }
            // The character itself; a letter or digit of the query's alphabets is rather a word being typed.
            if (text.size() == 1) {
                const char32_t ch = text[0];
                const bool typedLetter = IsLatinLetter(ch) || IsCyrillicLetter(ch) || IsDigit(ch);
                offer(ch, base + (typedLetter ? kLettersAsCode : kExact));
            }
            // Names.
            const std::vector<std::string> words = FoldedWords(text, SeparatesQueryWords);
            if (words.empty()) continue;
            for (const OwnName& own : ownNames_) {
                const std::vector<std::string_view> name(own.Words.begin(), own.Words.end());
                if (const auto tier = MatchWords(words, name)) offer(own.Character, base + *tier);
            }
            if (names_) {
                names_->ForEach([&](char32_t ch, std::string_view unicodeName) {
                    std::vector<std::string_view> name;
                    std::size_t at = 0;
                    for (std::size_t i = 0; i <= unicodeName.size(); ++i)
                        if (i == unicodeName.size() || unicodeName[i] == ' ' || unicodeName[i] == '-') {
                            if (i > at) name.push_back(unicodeName.substr(at, i - at));
                            at = i + 1;
                        }
                    if (const auto tier = MatchWords(words, name)) offer(ch, base + *tier);
                });
            }
        }
    }

    // Each character once, at its best tier.
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        return a.Character != b.Character ? a.Character < b.Character : a.Tier < b.Tier;
    });
    matches.erase(std::unique(matches.begin(), matches.end(),
                              [](const Match& a, const Match& b) { return a.Character == b.Character; }),
                  matches.end());
    // Among equals: the layout's characters, then the common ones, then code point order.
    const auto rank = [&](char32_t ch) -> std::size_t {
        const auto inLayout = std::find(layout_.begin(), layout_.end(), ch);
        if (inLayout != layout_.end()) return static_cast<std::size_t>(inLayout - layout_.begin());
        const auto common = std::find(std::begin(kCommonCharacters), std::end(kCommonCharacters), ch);
        return layout_.size() + static_cast<std::size_t>(common - std::begin(kCommonCharacters));
    };
    std::stable_sort(matches.begin(), matches.end(), [&](const Match& a, const Match& b) {
        if (a.Tier != b.Tier) return a.Tier < b.Tier;
        return rank(a.Character) < rank(b.Character);
    });
    SearchResults results;
    results.Total = matches.size();
    for (std::size_t i = 0; i < matches.size() && i < limit; ++i) results.Characters.push_back(matches[i].Character);
    return results;
}

std::string CharacterSearch::NameOf(char32_t ch) const {
    const std::string_view typographic = TypographicName(ch, language_);
    if (!typographic.empty()) return std::string(typographic);
    if (language_ == Language::Russian) {
        for (const RussianKeywords& row : RussianKeywordTable())
            if (row.Character == ch && !row.Name.empty()) return std::string(row.Name);
    }
    return names_ ? names_->Find(ch) : std::string();
}

}  // namespace marksmith
