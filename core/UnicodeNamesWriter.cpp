/*
 * Parses the source texts into plain lists and encodes those lists as the bytes of one names file.
 * ReadUnicodeData sends each character it keeps either to the names or to the ranges, and the two
 * public functions over it hand back one half each. EncodeUnicodeNames takes the gathered
 * contents, checks them again on its own, builds each section in a separate buffer and then joins
 * them behind a fixed-size header. Nothing is kept between calls, and bad input ends in
 * InvalidArgument rather than a partial result. The layout must stay in step with the walkers of
 * UnicodeNamesFormat.h, which refuse what breaks the same rules.
 */
#include "UnicodeNamesWriter.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

#include "Error.h"
#include "UnicodeNames.h"
#include "UnicodeNamesFormat.h"

namespace marksmith {

namespace {

// At least four digits, more when needed: U+41 gives "0041", U+20000 gives "20000".
// ReadUnicodeData compares this text with the end of a name, so the padding and the capitals
// matter beyond the error messages.
std::string Hex(char32_t ch) {
    char text[12];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(ch));
    return text;
}

// Overwrites four bytes that must already exist, lowest byte first, as namesfile::U32 reads them:
// 0x010E becomes 0E 01 00 00.
void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.resize(out.size() + 4);
    PutU32(out, out.size() - 4, value);
}

// Splits at every single space and keeps empty pieces: "A  B" gives "A", "" and "B", and an empty
// name gives one empty word. IsWord then refuses the empty ones, which is how doubled, leading and
// trailing spaces are caught. The views point into the caller's name and live no longer than it
// does.
std::vector<std::string_view> WordsOf(std::string_view name) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0;;) {
        const std::size_t space = name.find(' ', at);
        words.push_back(
            name.substr(at, space == std::string_view::npos ? std::string_view::npos : space - at));
        if (space == std::string_view::npos) return words;
        at = space + 1;
    }
}

bool IsWord(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// Unicode's rule NR2: names made of these prefixes and the code point.
constexpr std::pair<std::string_view, GeneratedRangeKind> kDerivedPrefixes[] = {
    {"CJK UNIFIED IDEOGRAPH-", GeneratedRangeKind::CjkUnifiedIdeograph},
    {"CJK COMPATIBILITY IDEOGRAPH-", GeneratedRangeKind::CjkCompatibilityIdeograph},
    {"TANGUT IDEOGRAPH-", GeneratedRangeKind::TangutIdeograph},
    {"KHITAN SMALL SCRIPT CHARACTER-", GeneratedRangeKind::KhitanSmallScriptCharacter},
    {"NUSHU CHARACTER-", GeneratedRangeKind::NushuCharacter},
};

// The kind of a "<…, First>" range by its label.
std::optional<GeneratedRangeKind> RangeKindOf(std::string_view label) {
    // A prefix test, so that labels with a suffix, such as "CJK Ideograph Extension A", count as
    // the same kind.
    if (label.starts_with("CJK Ideograph")) return GeneratedRangeKind::CjkUnifiedIdeograph;
    if (label.starts_with("Tangut Ideograph")) return GeneratedRangeKind::TangutIdeograph;
    if (label == "Hangul Syllable") return GeneratedRangeKind::HangulSyllable;
    // Only the end of the label decides: "Private Use High Surrogate" is a surrogate, while "Plane
    // 15 Private Use" falls to the next test.
    if (label.ends_with("Surrogate")) return GeneratedRangeKind::Surrogate;
    if (label.ends_with("Private Use")) return GeneratedRangeKind::PrivateUse;
    return std::nullopt;
}

// Reads UnicodeData.txt into its listed names and its ranges.
void ReadUnicodeData(std::string_view text, CharacterNameList& names, std::vector<GeneratedRange>& ranges) {
    // Starts below zero so that U+0000 passes the test for ascending code points.
    long long previous = -1;
    std::optional<std::pair<char32_t, std::string>> open;  // a "<…, First>" waiting for its "Last"
    // Extends the last range when the new one has the same kind and begins right after it.
    // Characters with derived names arrive one at a time, so F900, F901 and F902 end up as the
    // single range F900 to F902; neighbouring First/Last pairs of one kind merge likewise.
    const auto addRange = [&](char32_t first, char32_t last, GeneratedRangeKind kind) {
        if (!ranges.empty() && ranges.back().Kind == kind && ranges.back().Last + 1 == first)
            ranges.back().Last = last;
        else
            ranges.push_back({first, last, kind});
    };
    for (std::size_t lineNumber = 1; !text.empty(); ++lineNumber) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // A last line without a newline is read as well: the whole rest is then removed, which
        // ends the loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const std::string where = "UnicodeData.txt, line " + std::to_string(lineNumber);
        const std::size_t codeEnd = line.find(';');
        // A missing first semicolon carries over as npos, so the one test of nameEnd below covers
        // both semicolons.
        const std::size_t nameEnd = codeEnd == std::string_view::npos ? codeEnd : line.find(';', codeEnd + 1);
        const std::string_view code = line.substr(0, codeEnd);
        const bool hex = code.size() >= 4 && code.size() <= 6 &&
                         std::all_of(code.begin(), code.end(),
                                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
        if (nameEnd == std::string_view::npos || !hex)
            throw InvalidArgument(where + ": no code point and name");
        // Four to six hexadecimal digits were checked above, so the conversion can neither fail
        // nor overflow.
        const long long value = std::stoll(std::string(code), nullptr, 16);
        if (value > 0x10FFFF || value <= previous)
            throw InvalidArgument(where + ": code point out of order or out of range");
        previous = value;
        const std::string_view name = line.substr(codeEnd + 1, nameEnd - codeEnd - 1);
        const char32_t ch = static_cast<char32_t>(value);
        // With a range open, the next line that is not blank has to be its "Last" under the same
        // label; no other entry may come between. As code points ascend strictly, the range's end
        // is above its start.
        if (open) {
            if (name != "<" + open->second + ", Last>")
                throw InvalidArgument(where + ": a range's end missing");
            const std::optional<GeneratedRangeKind> kind = RangeKindOf(open->second);
            if (!kind) throw InvalidArgument(where + ": a range of unknown kind, " + open->second);
            addRange(open->first, ch, *kind);
            open.reset();
            continue;
        }
        if (name.starts_with('<') && name.ends_with(", First>")) {
            // Cuts the "<" and the eight characters of ", First>": from the 24 of "<Hangul
            // Syllable, First>" the 15 of "Hangul Syllable" remain.
            open.emplace(ch, std::string(name.substr(1, name.size() - 1 - 8)));
            continue;
        }
        if (name.ends_with(", Last>")) throw InvalidArgument(where + ": a range's start missing");
        // Drops "<control>" and other bracketed labels, which are not names. It has to follow the
        // tests for "First" and "Last", since those begin with the same bracket.
        if (name.empty() || name.front() == '<') continue;
        // A name made of a prefix and the code point, as Unicode generates it.
        const std::string digits = Hex(ch);
        const auto derived =
            std::find_if(std::begin(kDerivedPrefixes), std::end(kDerivedPrefixes), [&](const auto& prefix) {
                // The exact length together with both ends leaves room for nothing between prefix
                // and digits. For U+F900 the name must be "CJK COMPATIBILITY IDEOGRAPH-F900"; the
                // same prefix with another character's digits stays an ordinary name.
                return name.size() == prefix.first.size() + digits.size() && name.starts_with(prefix.first) &&
                       name.ends_with(digits);
            });
        if (derived != std::end(kDerivedPrefixes)) {
            addRange(ch, ch, derived->second);
            continue;
        }
        names.emplace_back(ch, std::string(name));
    }
    if (open) throw InvalidArgument("UnicodeData.txt: the last range's end missing");
}

bool IsEntityName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxEntityNameLength &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}

}  // namespace

// Reads the ranges too and drops them, so a fault in a range's lines throws here as well. A
// character that went into a range is not in this list, which EncodeUnicodeNames insists on when
// given both.
CharacterNameList NamesFromUnicodeData(std::string_view text) {
    CharacterNameList names;
    std::vector<GeneratedRange> ranges;
    ReadUnicodeData(text, names, ranges);
    return names;
}

std::vector<GeneratedRange> GeneratedRangesFromUnicodeData(std::string_view text) {
    CharacterNameList names;
    std::vector<GeneratedRange> ranges;
    ReadUnicodeData(text, names, ranges);
    return ranges;
}

// Keeps the order of the lines; sorting is left to EncodeUnicodeNames. Names differing only in
// case, such as "Aacute" and "aacute", are different entities.
EntityList EntitiesFromText(std::string_view text) {
    EntityList entities;
    std::map<std::string, char32_t> seen;
    for (std::size_t lineNumber = 1; !text.empty(); ++lineNumber) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const std::string where = "entities, line " + std::to_string(lineNumber);
        const std::size_t tab = line.find('\t');
        const std::string_view name = line.substr(0, tab);
        // Without a tab the code is empty, fails the digit test and is reported like any other
        // malformed line.
        const std::string_view code =
            tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
        const bool hex = !code.empty() && code.size() <= 6 &&
                         std::all_of(code.begin(), code.end(),
                                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
        if (!IsEntityName(name) || !hex) throw InvalidArgument(where + ": no entity name and code point");
        const auto ch = static_cast<char32_t>(std::stoul(std::string(code), nullptr, 16));
        if (ch > 0x10FFFF) throw InvalidArgument(where + ": code point out of range");
        if (!seen.emplace(std::string(name), ch).second)
            throw InvalidArgument(where + ": " + std::string(name) + " twice");
        entities.emplace_back(std::string(name), ch);
    }
    return entities;
}

UnicodeVersion ParseUnicodeVersion(std::string_view text) {
    std::vector<unsigned> parts;
    // The bound includes text.size() so that a trailing dot, as in "15.", yields an empty last
    // part and is refused; so is an empty text. After a last part without a dot, `at` passes the
    // size and the loop ends.
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t dot = std::min(text.find('.', at), text.size());
        const std::string_view part = text.substr(at, dot - at);
        const bool digits =
            !part.empty() && part.size() <= 3 &&
            std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits) throw InvalidArgument("\"" + std::string(text) + "\" is no Unicode version");
        parts.push_back(static_cast<unsigned>(std::stoul(std::string(part))));
        at = dot + 1;
    }
    // Three digits still allow 999, but each part has to fit the byte it is stored in.
    if (parts.size() < 2 || parts.size() > 3 || parts[0] == 0 ||
        std::any_of(parts.begin(), parts.end(), [](unsigned part) { return part > 255; }))
        throw InvalidArgument("\"" + std::string(text) + "\" is no Unicode version");
    // Fills a missing update with zero: "15.0" becomes 15, 0, 0.
    parts.resize(3);
    return {static_cast<std::uint8_t>(parts[0]), static_cast<std::uint8_t>(parts[1]),
            static_cast<std::uint8_t>(parts[2])};
}

// Works in passes: count the words, number them by frequency, encode the names with those numbers,
// then add the other sections and the header. The word maps hold views into contents.Names, so
// those strings must stay unchanged until the return.
std::vector<std::uint8_t> EncodeUnicodeNames(const UnicodeNamesContents& contents) {
    const CharacterNameList& names = contents.Names;
    if (contents.Version.Major == 0) throw InvalidArgument("no Unicode version");
    if (names.empty()) throw InvalidArgument("no names to write");
    std::map<std::string_view, std::size_t> counts;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto& [ch, name] = names[i];
        if (ch > 0x10FFFF || (i > 0 && ch <= names[i - 1].first))
            throw InvalidArgument("U+" + Hex(ch) + ": code points must ascend");
        if (name.size() > kMaxNameLength) throw InvalidArgument("U+" + Hex(ch) + ": the name is too long");
        for (std::string_view word : WordsOf(name)) {
            if (!IsWord(word))
                throw InvalidArgument("U+" + Hex(ch) + ": \"" + name + "\" is no Unicode name");
            ++counts[word];
        }
    }
    // The commonest words first, so they take one byte; ties by spelling, so the file never varies.
    std::vector<std::pair<std::string_view, std::size_t>> words(counts.begin(), counts.end());
    // The map gave the words in order of spelling, and only a stable sort keeps that order among
    // equal counts.
    std::stable_sort(words.begin(), words.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (words.size() > kMaxWords) throw InvalidArgument("too many words for the format");
    std::map<std::string_view, std::uint32_t> numbers;
    for (std::size_t w = 0; w < words.size(); ++w) numbers[words[w].first] = static_cast<std::uint32_t>(w);

    std::vector<std::uint8_t> runs, blocks, encoded;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A run starts wherever a code point does not directly follow the one before. Names at
        // U+20, U+21 and U+30 give the runs (20, 0) and (30, 2), each a first code point and the
        // index of its name, so the indices have no gaps.
        if (i == 0 || names[i].first != names[i - 1].first + 1) {
            AppendU32(runs, names[i].first);
            AppendU32(runs, static_cast<std::uint32_t>(i));
        }
        // Taken before the name's own bytes are added, so it is the offset within the names
        // section at which the block begins.
        if (i % kNamesPerBlock == 0) AppendU32(blocks, static_cast<std::uint32_t>(encoded.size()));
        std::vector<std::uint8_t> encoding;
        for (std::string_view word : WordsOf(names[i].second)) {
            const std::uint32_t number = numbers[word];
            if (number < kOneByteWords) {
                encoding.push_back(static_cast<std::uint8_t>(number));
            } else {
                // The first byte says which group of 256 words, the second which word in it.
                // Number kOneByteWords + 300 becomes the bytes kOneByteWords + 1 and 44, which
                // ForEachWordIndex turns back into kOneByteWords + 256 + 44.
                encoding.push_back(static_cast<std::uint8_t>(kOneByteWords + (number - kOneByteWords) / 256));
                encoding.push_back(static_cast<std::uint8_t>((number - kOneByteWords) % 256));
            }
        }
        // The length has to fit the one byte before the encoding. It cannot be zero, which
        // ScanBlock would refuse, because each name has at least one word.
        if (encoding.size() > 255) throw InvalidArgument("U+" + Hex(names[i].first) + ": too many words");
        encoded.push_back(static_cast<std::uint8_t>(encoding.size()));
        encoded.insert(encoded.end(), encoding.begin(), encoding.end());
    }
    std::vector<std::uint8_t> groups, lengths, text;
    for (std::size_t w = 0; w < words.size(); ++w) {
        // The words are stored end to end without separators. A reader finds one by starting at
        // its group's offset and adding up the lengths before it.
        if (w % kWordsPerGroup == 0) AppendU32(groups, static_cast<std::uint32_t>(text.size()));
        lengths.push_back(static_cast<std::uint8_t>(words[w].first.size()));
        text.insert(text.end(), words[w].first.begin(), words[w].first.end());
    }

    if (contents.Ranges.size() > kMaxGeneratedRanges) throw InvalidArgument("too many ranges for the format");
    std::vector<std::uint8_t> ranges;
    // Moves only forward, which works because names and ranges both ascend, so a single walk over
    // the names serves all ranges.
    std::size_t named = 0;  // the first name not below the range
    for (std::size_t r = 0; r < contents.Ranges.size(); ++r) {
        const GeneratedRange& range = contents.Ranges[r];
        const auto kind = static_cast<std::uint32_t>(range.Kind);
        if (range.Last < range.First || range.Last > 0x10FFFF ||
            (r > 0 && range.First <= contents.Ranges[r - 1].Last))
            throw InvalidArgument("U+" + Hex(range.First) + ": ranges must ascend apart");
        if (kind == 0 || kind > kLastGeneratedRangeKind)
            throw InvalidArgument("U+" + Hex(range.First) + ": no kind of range");
        while (named < names.size() && names[named].first < range.First) ++named;
        // The name reached is the first at or above the range's start, so if it lies past the end,
        // no name is inside. With names at U+40 and U+50, the range 41 to 4F passes and 41 to 50
        // is refused.
        if (named < names.size() && names[named].first <= range.Last)
            throw InvalidArgument("U+" + Hex(names[named].first) + ": named, yet inside a range");
        AppendU32(ranges, range.First);
        AppendU32(ranges, range.Last);
        AppendU32(ranges, kind);
    }

    if (contents.Entities.size() > kMaxEntities) throw InvalidArgument("too many entities for the format");
    std::vector<std::pair<std::string_view, char32_t>> sorted(contents.Entities.begin(),
                                                              contents.Entities.end());
    // ScanEntities requires names in strictly ascending order. Sorting also puts equal names side
    // by side, so comparing with the one before finds every duplicate. The copy holds views, and
    // the caller's list keeps its order.
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::uint8_t> entities;
    for (std::size_t e = 0; e < sorted.size(); ++e) {
        const auto& [name, ch] = sorted[e];
        if (!IsEntityName(name)) throw InvalidArgument("\"" + std::string(name) + "\" is no entity name");
        if (e > 0 && name == sorted[e - 1].first) throw InvalidArgument(std::string(name) + ": given twice");
        if (ch > 0x10FFFF) throw InvalidArgument(std::string(name) + ": beyond U+10FFFF");
        entities.push_back(static_cast<std::uint8_t>(name.size()));
        entities.insert(entities.end(), name.begin(), name.end());
        // Three bytes, lowest first, are enough for any code point up to 10FFFF.
        for (int i = 0; i < 3; ++i) entities.push_back(static_cast<std::uint8_t>(ch >> (8 * i)));
    }

    if (contents.Russian.size() > kMaxRussianCharacters)
        throw InvalidArgument("too many characters with Russian words for the format");
    std::vector<std::uint8_t> russian;
    for (std::size_t r = 0; r < contents.Russian.size(); ++r) {
        const RussianKeywords& row = contents.Russian[r];
        const std::string where = "U+" + Hex(row.Character) + ", Russian words: ";
        // Unlike the entities, these rows are not sorted here: the caller has to supply them in
        // order, without repeats.
        if (row.Character > 0x10FFFF || (r > 0 && row.Character <= contents.Russian[r - 1].Character))
            throw InvalidArgument(where + "code points must ascend");
        if (row.Keywords.empty()) throw InvalidArgument(where + "no keywords");
        for (int i = 0; i < 3; ++i) russian.push_back(static_cast<std::uint8_t>(row.Character >> (8 * i)));
        // The name comes first, then the keywords, as ScanRussian reads them. An empty name still
        // writes its length byte, a zero; without it the keywords would be taken for the name.
        for (std::string_view text : {row.Name, row.Keywords}) {
            const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                      text.size());
            if (text.size() > kMaxRussianTextLength) throw InvalidArgument(where + "too long");
            if (!namesfile::IsCleanUtf8(bytes))
                throw InvalidArgument(where + "not UTF-8 without control characters");
            russian.push_back(static_cast<std::uint8_t>(text.size()));
            russian.insert(russian.end(), bytes.begin(), bytes.end());
        }
    }

    // Reserves the header as zeros, so that sections can be appended behind it while their offsets
    // are put into place.
    std::vector<std::uint8_t> file(kUnicodeNamesHeaderSize);
    std::copy(std::begin(kUnicodeNamesMagic), std::end(kUnicodeNamesMagic), file.begin());
    PutU32(file, 8, kUnicodeNamesVersion);
    PutU32(file, 20, static_cast<std::uint32_t>(names.size()));
    PutU32(file, 24, static_cast<std::uint32_t>(runs.size() / 8));
    PutU32(file, 28, static_cast<std::uint32_t>(words.size()));
    // One byte for each part, the major version highest: 15.1.0 is stored as 0x000F0100.
    PutU32(file, 56,
           static_cast<std::uint32_t>(contents.Version.Major << 16 | contents.Version.Minor << 8 |
                                      contents.Version.Update));
    PutU32(file, 60, static_cast<std::uint32_t>(contents.Ranges.size()));
    PutU32(file, 64, static_cast<std::uint32_t>(sorted.size()));
    PutU32(file, 76, static_cast<std::uint32_t>(contents.Russian.size()));
    // The two lists go in pairs: fields[s] is the header position that receives the offset of
    // sections[s]. Their order is also the order in the file, and readers depend on it, as
    // NamesSize takes the start of the groups for the end of the names, and TextSize the start of
    // the ranges for the end of the text.
    const std::size_t fields[] = {32, 36, 40, 44, 48, 52, 68, 72, 80};
    const std::vector<std::uint8_t>* const sections[] = {&runs, &blocks, &encoded,  &groups, &lengths,
                                                         &text, &ranges, &entities, &russian};
    for (std::size_t s = 0; s < std::size(sections); ++s) {
        // The file's present size is where the next section begins, so the offset has to be
        // written before the section is appended.
        PutU32(file, fields[s], static_cast<std::uint32_t>(file.size()));
        file.insert(file.end(), sections[s]->begin(), sections[s]->end());
    }
    if (file.size() > kMaxUnicodeNamesFileSize)
        throw InvalidArgument("the names take more than the file may hold");
    PutU32(file, 12, static_cast<std::uint32_t>(file.size()));
    Crc32 crc;
    // The checksum covers everything from byte 20 on, so all counts, offsets and sections must be
    // final by now. The file size at 12 and the checksum itself at 16 lie before that stretch.
    crc.Add(std::span<const std::uint8_t>(file).subspan(20));
    PutU32(file, 16, crc.Value());
    return file;
}

}  // namespace marksmith
