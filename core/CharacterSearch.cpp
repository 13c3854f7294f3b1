#include "CharacterSearch.h"

#include <algorithm>
#include <optional>

#include "CharacterNames.h"
#include "Utf8.h"

namespace marksmith {

namespace {

// How well a character matches, best first. A query is also tried as typed
// on the other keyboard layout; those matches come after the query's own.
enum Tier : std::uint8_t {
    kExact,            // code point, entity name, the character itself
    kWordsInOrder,     // every query word starts a word of a name, in the query's order
    kWordsInAnyOrder,  // the same in another order
    kLettersAsCode,    // "face" as U+FACE, "a" as the letter a: after every name
    kOtherLayout,      // the same four for the query on the other layout
};

constexpr char32_t kReplacement = 0xFFFD;

// Common typographic characters beyond the layout, ranking first among equals
// in this order: dashes, quotation marks, spaces, signs, arrows, mathematics,
// currency, the Greek letters of formulas; all in the basic plane, so two
// bytes each.
constexpr char16_t kCommonCharacters[] = {
    0x2014, 0x2013, 0x2011, 0x2010, 0x2212, 0x00AD, 0x2012, 0x2015,  // dashes and hyphens
    0x00AB, 0x00BB, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2039, 0x203A, 0x0022,
    0x0027, 0x00A0, 0x202F, 0x2009, 0x200A, 0x2002, 0x2003, 0x2007, 0x200B, 0x2060,  // spaces
    0x2026, 0x2022, 0x00B7, 0x00A7, 0x00B6, 0x2116, 0x00A9, 0x00AE, 0x2122, 0x2020, 0x2021,
    0x00B0, 0x2032, 0x2033, 0x2030,                          // signs
    0x2190, 0x2192, 0x2191, 0x2193, 0x2194, 0x21D2, 0x21D4,  // arrows
    0x00D7, 0x00F7, 0x00B1, 0x2260, 0x2248, 0x2264, 0x2265, 0x221E, 0x221A, 0x2211, 0x2202,
    0x2205, 0x2208, 0x2229, 0x222A, 0x2227, 0x2228, 0x00AC, 0x2261,          // mathematics
    0x20BD, 0x20AC, 0x0024, 0x00A3, 0x00A5, 0x00A2, 0x20B4, 0x20B8, 0x20B9,  // currency
    0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03BB, 0x03BC, 0x03C0, 0x03C3, 0x03C6, 0x03C9,
    0x0394, 0x03A3, 0x03A9,                                          // Greek
    0x00BD, 0x00BC, 0x00BE, 0x2153, 0x2154, 0x00B9, 0x00B2, 0x00B3,  // fractions and powers
};

// --- UTF-8 and folding ---

// Texts of code points as vectors, whose code the program has anyway, rather than std::u32string.
using Text32 = std::vector<char32_t>;

std::u32string_view View(const Text32& text) {
    return {text.data(), text.size()};
}

// The text's code points, each byte that starts no sound sequence as U+FFFD.
Text32 DecodeUtf8(std::string_view text) {
    Text32 out;
    for (std::size_t at = 0; at < text.size();) {
        const Utf8Sequence sequence = DecodeUtf8Sequence(text.substr(at));
        const char32_t ch = sequence.Length ? sequence.Character : kReplacement;
        out.push_back(ch);
        at += sequence.Length ? sequence.Length : 1;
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

// Appends the folded words of a text, split where `separates` says (a space always does), each
// followed by a space ("EM DASH "); gives how many.
template <class Separates>
std::uint32_t AppendFoldedWords(std::string& out, std::u32string_view text, Separates&& separates) {
    std::uint32_t count = 0;
    bool inWord = false;
    for (char32_t ch : text) {
        if (separates(ch)) {
            if (inWord) out += ' ';
            inWord = false;
        } else {
            if (!inWord) ++count;
            AppendUtf8(out, Fold(ch));
            inWord = true;
        }
    }
    if (inWord) out += ' ';
    return count;
}

// Calls onWord(word) for each word of AppendFoldedWords' text, in order, until it returns false.
template <class OnWord>
void EachWord(std::string_view words, OnWord&& onWord) {
    for (std::size_t at = 0; at < words.size();) {
        const std::size_t end = words.find(' ', at);
        if (!onWord(words.substr(at, end - at))) return;
        at = end + 1;
    }
}

// What is trimmed from a query's ends: a no-break space pasted alone is a character looked for.
bool IsSpace(char32_t ch) {
    return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}

// A query's words part at spaces and hyphens, and at the punctuation of a name pasted whole
// ("Закрывающая одиночная кавычка, апостроф", "Eszett (sharp s)").
bool SeparatesQueryWords(char32_t ch) {
    return IsSpace(ch) || ch == 0xA0 || ch == 0x3000 || ch == '-' || ch == ',' || ch == '(' || ch == ')';
}

// The variation selectors that ask for a text or an emoji look ("❤️" pasted is ❤ and one of them).
bool IsVariationSelector(char32_t ch) {
    return ch == 0xFE0E || ch == 0xFE0F;
}

// Our own names and keywords part at anything but a letter or digit, so
// "Eszett (sharp s)" and "кавычка-ёлочка" give their words.
bool SeparatesOwnWords(char32_t ch) {
    return !(IsLatinLetter(ch) || IsCyrillicLetter(ch) || IsDigit(ch));
}

bool StartsWith(std::string_view word, std::string_view start) {
    // The first letter decides most words at once, without a call.
    return word.size() >= start.size() && (start.empty() || word[0] == start[0]) &&
           word.compare(0, start.size(), start) == 0;
}

// The tier of a name's words for the query's words, if they match at all.
std::optional<Tier> MatchWords(const std::vector<std::string_view>& query,
                               std::span<const std::string_view> name) {
    std::size_t next = 0;
    for (std::string_view word : name)
        if (StartsWith(word, query[next]) && ++next == query.size()) return kWordsInOrder;
    // Those found in order are there; the next one starts no word after them, maybe one before (when
    // it is the first, no word at all: most names end here, after one walk).
    if (next == 0) return std::nullopt;
    for (std::size_t q = next; q < query.size(); ++q)
        if (std::none_of(name.begin(), name.end(),
                         [&](std::string_view word) { return StartsWith(word, query[q]); }))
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
Text32 OnOtherLayout(std::u32string_view query) {
    Text32 out;
    for (char32_t ch : query) {
        char32_t lower = ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch;
        if (lower >= 0x410 && lower <= 0x42F) lower += 0x20;
        if (lower == 0x401) lower = 0x451;
        const std::size_t us = lower < 0x80 ? kUsKeys.find(static_cast<char>(lower)) : std::string_view::npos;
        if (us != std::string_view::npos) {
            out.push_back(kRussianKeys[us]);
            continue;
        }
        const auto russian = std::find(std::begin(kRussianKeys), std::end(kRussianKeys) - 1, lower);
        // Named before it goes in, as every character of these vectors: one kind of push_back.
        const char32_t key = russian != std::end(kRussianKeys) - 1
                                 ? static_cast<char32_t>(kUsKeys[russian - kRussianKeys])
                                 : ch;
        out.push_back(key);
    }
    return out;
}

// --- code points ---

std::optional<char32_t> ParseHex(std::u32string_view digits) {
    if (digits.empty() || digits.size() > 6) return std::nullopt;
    char32_t value = 0;
    for (char32_t ch : digits) {
        int digit;
        if (IsDigit(ch))
            digit = static_cast<int>(ch - '0');
        else if (ch >= 'a' && ch <= 'f')
            digit = static_cast<int>(ch - 'a' + 10);
        else if (ch >= 'A' && ch <= 'F')
            digit = static_cast<int>(ch - 'A' + 10);
        else
            return std::nullopt;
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

// The characters this program knows to be assigned without the names file: Latin-1 and the
// built-in tables', which the typographer's names name.
bool IsBuiltIn(char32_t ch) {
    if ((ch >= 0x20 && ch < 0x7F) || (ch >= 0xA0 && ch <= 0xFF)) return true;
    return !TypographicName(ch, Language::English).empty();
}

using Hits = std::vector<std::uint64_t>;

// Every match goes in through here, as an lvalue: one kind of push_back in the program for them all.
void AddHit(Hits& hits, char32_t ch, std::uint8_t tier) {
    const std::uint64_t hit = std::uint64_t{ch} << 8 | tier;
    hits.push_back(hit);
}
char32_t HitCharacter(std::uint64_t hit) {
    return static_cast<char32_t>(hit >> 8);
}

// The best tier of each character once, ascending by code point, from lists
// of each character once, ascending by code point.
Hits MergeBest(const Hits& a, const Hits& b) {
    Hits out;
    out.reserve(a.size() + b.size());
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size()) {
        if (j == b.size() || (i < a.size() && HitCharacter(a[i]) < HitCharacter(b[j]))) {
            out.push_back(a[i++]);
        } else if (i == a.size() || HitCharacter(b[j]) < HitCharacter(a[i])) {
            out.push_back(b[j++]);
        } else {
            out.push_back(std::min(a[i], b[j]));
            ++i;
            ++j;
        }
    }
    return out;
}

// Whether the query word starts the word or a part of it after a hyphen.
bool StartsAPart(std::string_view word, std::string_view start) {
    for (std::size_t at = 0;; ++at) {
        if (StartsWith(word.substr(at), start)) return true;
        at = word.find('-', at);
        if (at == std::string_view::npos) return false;
    }
}

// At most this many query words are matched against names: each is a bit.
constexpr std::size_t kMaxQueryWords = 32;

// The place among equals of a character neither of the layout nor common: after them all.
constexpr std::uint32_t kNoPlace = 0xFFFFFF;

}  // namespace

bool IsOfferedCharacter(char32_t ch, const UnicodeNames* names) {
    if (ch < 0x20 || (ch >= 0x7F && ch <= 0x9F) || ch > 0x10FFFF) return false;
    if ((ch >= 0xD800 && ch <= 0xDFFF) || IsNoncharacter(ch)) return false;
    // Most characters asked about have a name in the file: one binary search.
    if (names && names->HasName(ch)) return true;
    if (IsBuiltIn(ch)) return true;
    if (!names) return false;
    const std::optional<GeneratedRange> range = names->GeneratedRangeOf(ch);
    return range && range->Kind != GeneratedRangeKind::Surrogate;
}

CharacterSearch::CharacterSearch(const UnicodeNames* names, Language language, std::vector<char32_t> layout,
                                 std::vector<char32_t> recent)
    : names_(names), language_(language), layout_(std::move(layout)), recent_(std::move(recent)) {
    // Our own names: their folded words one after another in one text, viewed once it is whole.
    const auto addOwnName = [&](char32_t ch, std::string_view text) {
        if (const std::uint32_t count =
                AppendFoldedWords(ownText_, View(DecodeUtf8(text)), SeparatesOwnWords))
            ownNames_.push_back({ch, 0, count});
    };
    for (char32_t ch : TypographicNameCharacters())
        for (Language each : kLanguages) addOwnName(ch, TypographicName(ch, each));
    if (names_) {
        // The Russian names and keywords; whatever the file says, nothing that is never offered.
        names_->ForEachRussian([&](char32_t ch, std::string_view name, std::string_view keywords) {
            if (!IsOfferedCharacter(ch, names_)) return;
            addOwnName(ch, name);
            addOwnName(ch, keywords);
        });
        words_.reserve(names_->WordCount());
        hyphenated_.reserve(names_->WordCount());
        names_->ForEachWord([&](std::uint32_t, std::string_view word) {
            words_.push_back(word);
            hyphenated_.push_back(word.find('-') != std::string_view::npos);
        });
    }

    std::uint32_t first = 0;
    for (OwnName& name : ownNames_) {
        name.First = first;
        first += name.Count;
    }
    ownWords_.reserve(first);
    EachWord(ownText_, [&](std::string_view word) {
        ownWords_.push_back(word);
        return true;
    });

    // A character's first place counts: the layout's, else the common list's.
    std::uint32_t place = 0;
    const auto addPlace = [&](char32_t ch) {  // as AddHit, an lvalue pushed
        const std::uint64_t priority = std::uint64_t{ch} << 32 | place++;
        priorities_.push_back(priority);
    };
    for (char32_t ch : layout_) addPlace(ch);
    for (char16_t ch : kCommonCharacters) addPlace(ch);
    // By code point, then place: the first of a character's places comes first. A heap sort, as
    // partial_sort of the whole list: the code the matches' sort needs anyway, where std::sort would
    // bring a second algorithm into the program for a list of a few hundred.
    std::partial_sort(priorities_.begin(), priorities_.end(), priorities_.end());
    priorities_.erase(std::unique(priorities_.begin(), priorities_.end(),
                                  [](std::uint64_t a, std::uint64_t b) { return a >> 32 == b >> 32; }),
                      priorities_.end());
}

void CharacterSearch::MatchNames(std::u32string_view query, std::uint8_t firstTier, Hits& own,
                                 Hits& file) const {
    std::string folded;
    AppendFoldedWords(folded, query, SeparatesQueryWords);
    std::vector<std::string_view> words;
    EachWord(folded, [&](std::string_view word) {
        words.push_back(word);
        return true;
    });
    if (words.empty()) return;
    const auto inOrder = static_cast<std::uint8_t>(firstTier + kWordsInOrder);
    const auto anyOrder = static_cast<std::uint8_t>(firstTier + kWordsInAnyOrder);

    // Our own names and keywords: a few hundred, matched word by word.
    for (const OwnName& name : ownNames_) {
        if (const auto tier = MatchWords(words, std::span(ownWords_).subspan(name.First, name.Count)))
            AddHit(own, name.Character, *tier == kWordsInOrder ? inOrder : anyOrder);
    }

    // The names file: each query word matched against the word list once, then the names
    // walked as their words' numbers. Its words are of capitals, digits and hyphens only.
    if (!names_ || words.size() > kMaxQueryWords) return;
    const auto isFileWord = [](std::string_view word) {
        return std::all_of(word.begin(), word.end(),
                           [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
    };
    if (!std::all_of(words.begin(), words.end(), isFileWord)) return;
    std::vector<std::uint32_t> masks(words_.size());
    for (std::size_t q = 0; q < words.size(); ++q) {
        bool found = false;
        for (std::size_t w = 0; w < words_.size(); ++w) {
            const std::string_view word = words_[w];
            if (hyphenated_[w] ? StartsAPart(word, words[q]) : StartsWith(word, words[q])) {
                masks[w] |= std::uint32_t{1} << q;
                found = true;
            }
        }
        if (!found) return;  // no name can hold every word
    }
    const std::uint32_t all =
        words.size() == kMaxQueryWords ? ~std::uint32_t{0} : (std::uint32_t{1} << words.size()) - 1;
    names_->ForEachNameWords([&](char32_t ch, std::span<const std::uint32_t> name) {
        std::uint32_t seen = 0;
        for (std::uint32_t word : name) seen |= masks[word];
        if (seen != all) return;
        if (words.size() == 1) {
            AddHit(file, ch, inOrder);
            return;
        }
        // In order: each name word takes the next query word it starts (a word with hyphens, one
        // for each of its parts in turn); taking the earliest possible never misses an order.
        std::size_t next = 0;
        for (std::uint32_t word : name) {
            if (next == words.size()) break;
            if (!(masks[word] >> next & 1) && !hyphenated_[word]) continue;
            if (!hyphenated_[word]) {
                ++next;
                continue;
            }
            const std::string_view text = words_[word];
            for (std::size_t at = 0; next < words.size();) {
                const std::size_t hyphen = std::min(text.find('-', at), text.size());
                if (StartsWith(text.substr(at, hyphen - at), words[next])) ++next;
                if (hyphen == text.size()) break;
                at = hyphen + 1;
            }
        }
        AddHit(file, ch, next == words.size() ? inOrder : anyOrder);
    });
}

SearchResults CharacterSearch::Find(std::string_view query, std::size_t limit) const {
    Text32 typed = DecodeUtf8(query);
    if (!std::all_of(typed.begin(), typed.end(), IsVariationSelector))
        typed.erase(std::remove_if(typed.begin(), typed.end(), IsVariationSelector), typed.end());
    std::size_t begin = 0, end = typed.size();
    while (begin < end && IsSpace(typed[begin])) ++begin;
    while (end > begin && IsSpace(typed[end - 1])) --end;
    const std::u32string_view trimmed = View(typed).substr(begin, end - begin);

    SearchResults results;
    if (trimmed.empty()) {
        for (const std::vector<char32_t>* list : {&recent_, &layout_})
            for (char32_t ch : *list) {
                const auto& shown = results.Characters;
                if (IsOfferedCharacter(ch, names_) &&
                    std::find(shown.begin(), shown.end(), ch) == shown.end())
                    results.Characters.push_back(ch);
            }
        results.Total = results.Characters.size();
        if (results.Characters.size() > limit) results.Characters.resize(limit);
        return results;
    }

    // Each source gives its matches in code point order or few; merged, each character keeps its best tier.
    Hits best;
    const Text32 other = OnOtherLayout(trimmed);
    const std::u32string_view variants[] = {trimmed, View(other)};
    for (int v = 0; v < (variants[1] == trimmed ? 1 : 2); ++v) {
        const std::u32string_view text = variants[v];
        const auto base = static_cast<std::uint8_t>(v * kOtherLayout);
        // The few matches besides the file's names: code points, entities, our own names.
        Hits few;
        const auto offer = [&](char32_t ch, int tier) {
            if (IsOfferedCharacter(ch, names_)) AddHit(few, ch, static_cast<std::uint8_t>(base + tier));
        };
        // Code points: U+2014, 0x2014, &#x2014; &#8212; and bare hexadecimal.
        const bool hasDigit = std::any_of(text.begin(), text.end(), IsDigit);
        if (text.size() > 2 && (text[0] == 'u' || text[0] == 'U') && text[1] == '+') {
            if (const auto ch = ParseHex(text.substr(2))) offer(*ch, kExact);
        } else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            if (const auto ch = ParseHex(text.substr(2))) offer(*ch, kExact);
        } else if (text.size() > 3 && text.substr(0, 2) == U"&#") {
            std::u32string_view digits = text.substr(2);
            if (digits.back() == ';') digits.remove_suffix(1);
            const bool hex = !digits.empty() && (digits[0] == 'x' || digits[0] == 'X');
            if (const auto ch = hex ? ParseHex(digits.substr(1)) : ParseDecimal(digits)) offer(*ch, kExact);
        } else if (const auto ch = ParseHex(text)) {
            offer(*ch, hasDigit ? kExact : kLettersAsCode);
        }
        // The character itself; a letter or digit of the query's alphabets is rather a word being typed.
        if (text.size() == 1) {
            const char32_t ch = text[0];
            const bool typedLetter = IsLatinLetter(ch) || IsCyrillicLetter(ch) || IsDigit(ch);
            offer(ch, typedLetter ? kLettersAsCode : kExact);
        }
        // An HTML entity name: as written, else in any letter case.
        if (names_) {
            std::u32string_view entity = text;
            if (!entity.empty() && entity.front() == '&') entity.remove_prefix(1);
            if (!entity.empty() && entity.back() == ';') entity.remove_suffix(1);
            if (!entity.empty() && entity.size() <= kMaxEntityNameLength &&
                std::all_of(entity.begin(), entity.end(),
                            [](char32_t c) { return IsLatinLetter(c) || IsDigit(c); })) {
                const std::string name(entity.begin(), entity.end());
                if (const auto ch = names_->EntityCharacter(name)) {
                    offer(*ch, kExact);
                } else {
                    names_->ForEachEntity([&](std::string_view each, char32_t ch) {
                        if (each.size() == name.size() &&
                            std::equal(each.begin(), each.end(), name.begin(), [](char a, char b) {
                                return Fold(static_cast<unsigned char>(a)) ==
                                       Fold(static_cast<unsigned char>(b));
                            }))
                            offer(ch, kExact);
                    });
                }
            }
        }
        Hits file;
        MatchNames(text, base, few, file);
        // The few each once at its best (sorted by code point, then tier); the file's come once each, in
        // order.
        std::partial_sort(few.begin(), few.end(), few.end());  // a heap sort, as the priorities
        few.erase(
            std::unique(few.begin(), few.end(),
                        [](std::uint64_t a, std::uint64_t b) { return HitCharacter(a) == HitCharacter(b); }),
            few.end());
        best = MergeBest(best, MergeBest(few, file));
    }

    // Best first: tier, then the layout's and the common characters' places, then code point, each
    // match turned into one number that sorts so. Both lists ascend by code point: one walk finds
    // each match's place.
    std::vector<std::uint64_t>& keys = best;
    auto priority = priorities_.begin();
    for (std::uint64_t& key : keys) {
        const char32_t ch = HitCharacter(key);
        while (priority != priorities_.end() && *priority >> 32 < ch) ++priority;
        const std::uint64_t place =
            priority != priorities_.end() && *priority >> 32 == ch ? *priority & 0xFFFFFFFF : kNoPlace;
        key = (key & 0xFF) << 48 | place << 24 | ch;
    }
    results.Total = keys.size();
    const std::size_t shown = std::min(limit, keys.size());
    std::partial_sort(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(shown), keys.end());
    for (std::size_t i = 0; i < shown; ++i) {
        const auto ch = static_cast<char32_t>(keys[i] & 0xFFFFFF);
        results.Characters.push_back(ch);
    }
    return results;
}

std::string CharacterSearch::NameOf(char32_t ch) const {
    const std::string_view typographic = TypographicName(ch, language_);
    if (!typographic.empty()) return std::string(typographic);
    if (!names_) return {};
    if (language_ == Language::Russian) {
        if (const std::string_view russian = names_->RussianName(ch); !russian.empty())
            return std::string(russian);
    }
    if (std::string name = names_->Find(ch); !name.empty()) return name;
    const std::optional<GeneratedRange> range = names_->GeneratedRangeOf(ch);
    return range ? GeneratedName(range->Kind, ch) : std::string();
}

}  // namespace marksmith
