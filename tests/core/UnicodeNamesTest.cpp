// The names file: the one the build writes, checked against UnicodeData.txt
// for every code point and against Python's HTML entities; the readers
// against damaged files; what the writer takes from UnicodeData.txt and the
// entity list, and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/Error.h"
#include "core/UnicodeNames.h"
#include "core/UnicodeNamesWriter.h"

namespace marksmith {
namespace {

using Bytes = std::vector<std::uint8_t>;
using NameList = std::vector<std::pair<char32_t, std::string>>;

std::string ReadText(const char* path) {
    // Binary mode matters twice: the names file is not text, and line ends reach the parsers as
    // they are stored.
    std::ifstream in(path, std::ios::binary);
    // A fatal ASSERT cannot be used in a function that returns a value, so a missing file is
    // reported here and the test goes on with what was read. The size checks in the callers then
    // stop it.
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// UnicodeData.txt read here on its own.
struct UnicodeDataNames {
    // Every listed name but "<control>", the ends of ranges (whose members
    // are not listed) and the names Unicode derives from the code point by
    // its rule NR2.
    std::map<char32_t, std::string> Listed;
    // The names derived from the code point, as listed.
    std::map<char32_t, std::string> Derived;
    // The members of "<…, First>"/"<…, Last>" ranges, by the ranges' labels.
    std::vector<std::tuple<char32_t, char32_t, std::string>> Ranges;
};

// Sorts each line into one of three groups by its first two fields. It is written apart from
// NamesFromUnicodeData, so that a mistake in the writer's parser cannot hide by being made in the
// expected values too.
UnicodeDataNames NamesOfUnicodeData(const std::string& text) {
    // A prefix alone does not make a name derived: the rest must be the line's own code. NUSHU
    // CHARACTER-1B170 at 1B170 is derived, SQUARED CJK UNIFIED IDEOGRAPH-624B at 1F210 is an
    // ordinary listed name.
    static const std::string kDerived[] = {"CJK UNIFIED IDEOGRAPH-", "CJK COMPATIBILITY IDEOGRAPH-",
                                           "TANGUT IDEOGRAPH-", "KHITAN SMALL SCRIPT CHARACTER-",
                                           "NUSHU CHARACTER-"};
    UnicodeDataNames names;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find(';');
        const std::string code = line.substr(0, first);
        // For "0041;LATIN CAPITAL LETTER A;Lu" the semicolons are at 4 and 27, so the name starts
        // at 5 and has 27 - 4 - 1 = 22 characters.
        const std::string name = line.substr(first + 1, line.find(';', first + 1) - first - 1);
        // Throws on a line that does not start with a hexadecimal number, a blank one included, so
        // the text must have no blank lines.
        const auto ch = static_cast<char32_t>(std::stoul(code, nullptr, 16));
        const bool derived = std::any_of(std::begin(kDerived), std::end(kDerived),
                                         [&](const std::string& prefix) { return name == prefix + code; });
        // The label loses its '<' and the eight characters of ", First>", nine in all. The range
        // starts as one code point, and the "Last" line, which must come right after, sets its
        // end. These two checks come before the one for '<', which would drop both lines.
        if (name.ends_with(", First>"))
            names.Ranges.emplace_back(ch, ch, name.substr(1, name.size() - 9));
        else if (name.ends_with(", Last>"))
            std::get<1>(names.Ranges.back()) = ch;
        else if (derived)
            names.Derived[ch] = name;
        else if (name.front() != '<')
            names.Listed[ch] = name;
    }
    return names;
}

// The file for names, ranges, entities and Russian words, made from Unicode 15.0.
Bytes Encode(const NameList& names, std::vector<GeneratedRange> ranges = {}, EntityList entities = {},
             std::vector<RussianKeywords> russian = {}) {
    // The braces fill the writer's input by position: version, names, ranges, entities, Russian
    // words. Nothing is sorted or checked here, so the tests of refused input reach the writer
    // with their lists as they stand.
    return EncodeUnicodeNames(
        {{15, 0, 0}, names, std::move(ranges), std::move(entities), std::move(russian)});
}

// Everything the collector gives for `wanted` when the file comes in pieces of `piece` bytes.
NameList Collect(const Bytes& file, std::span<const char32_t> wanted, std::size_t piece) {
    // The last piece is whatever is left, and feeding stops as soon as Add says it wants no more.
    // Finish is called in either case, so a refusal has to show as an empty result.
    UnicodeNamesCollector collector(wanted);
    for (std::size_t at = 0; at < file.size(); at += piece)
        if (!collector.Add(std::span(file).subspan(at, std::min(piece, file.size() - at)))) break;
    return collector.Finish();
}

TEST(UnicodeNamesFile, HoldsEveryNameOfUnicodeDataAndNoOther) {
    const UnicodeDataNames unicodeData = NamesOfUnicodeData(ReadText(MARKSMITH_UNICODE_DATA));
    const std::map<char32_t, std::string>& expected = unicodeData.Listed;
    // Without a floor on the size, an empty or misread UnicodeData.txt would be compared with
    // little or nothing and could pass.
    ASSERT_GT(expected.size(), 30000u);
    ASSERT_EQ(expected.at(0x2014), "EM DASH");
    const std::string text = ReadText(MARKSMITH_UNICODE_NAMES);
    const Bytes file(text.begin(), text.end());
    const std::optional<UnicodeNames> names = UnicodeNames::Open(file);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->Count(), expected.size());
    int wrong = 0;
    // Runs one past U+10FFFF, so the first value that is no code point is looked up too. It stops
    // after 20 wrong names, which keeps a badly broken file from flooding the log.
    for (char32_t ch = 0; ch <= 0x110000 && wrong < 20; ++ch) {
        const auto name = expected.find(ch);
        const std::string want = name == expected.end() ? "" : name->second;
        if (names->Find(ch) != want) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(ch) << ": \"" << names->Find(ch)
                          << "\", not \"" << want << "\"";
            ++wrong;
        }
    }
    // The largest value a char32_t holds must simply have no name.
    EXPECT_EQ(names->Find(0xFFFFFFFF), "");
    // The walk a search goes through: every name once, in code point order.
    NameList walked;
    names->ForEach([&](char32_t ch, std::string_view name) { walked.emplace_back(ch, name); });
    // The expected names come from a std::map, which is sorted by code point with no repeats, so
    // equality covers order and uniqueness as well.
    EXPECT_TRUE(walked == NameList(expected.begin(), expected.end()));
    // The same through the word list and the names' word numbers.
    std::vector<std::string> words;
    names->ForEachWord([&](std::uint32_t number, std::string_view word) {
        // Word numbers must count up from 0 without a gap, since the next step uses them as
        // indexes into this list.
        EXPECT_EQ(number, words.size());
        words.emplace_back(word);
    });
    EXPECT_EQ(words.size(), names->WordCount());
    NameList spelled;
    // Rebuilds each name by joining its words with single spaces. words.at throws on a number past
    // the list instead of reading beyond it.
    names->ForEachNameWords([&](char32_t ch, std::span<const std::uint32_t> numbers) {
        std::string name;
        for (std::uint32_t number : numbers) name += (name.empty() ? "" : " ") + words.at(number);
        spelled.emplace_back(ch, name);
    });
    EXPECT_TRUE(spelled == walked);

    // Every member of a range and every derived name in a range of its kind; nothing else in one.
    const auto kindOf = [](const std::string& label) {
        // The prefix also takes in the extensions, such as "CJK Ideograph Extension A". All those
        // blocks are named by the same rule and so share a kind.
        if (label.starts_with("CJK Ideograph")) return GeneratedRangeKind::CjkUnifiedIdeograph;
        if (label.starts_with("Tangut Ideograph")) return GeneratedRangeKind::TangutIdeograph;
        if (label == "Hangul Syllable") return GeneratedRangeKind::HangulSyllable;
        // Three kinds of surrogate range end this way, "Private Use High Surrogate" among them.
        // Its label only begins with "Private Use", so it does not pass for the private use kind.
        if (label.ends_with("Surrogate")) return GeneratedRangeKind::Surrogate;
        // A label of no known kind is reported here and then goes on as private use, because the
        // lambda must return something.
        EXPECT_TRUE(label.ends_with("Private Use")) << label;
        return GeneratedRangeKind::PrivateUse;
    };
    // Ranges are spread out into single code points, so the check below does not depend on how the
    // file joins or splits them.
    std::map<char32_t, GeneratedRangeKind> inRanges;
    for (const auto& [first, last, label] : unicodeData.Ranges)
        for (char32_t ch = first; ch <= last; ++ch) inRanges[ch] = kindOf(label);
    for (const auto& [ch, name] : unicodeData.Derived) {
        // The derived names have lines of their own in UnicodeData.txt, but the file must hold
        // them as ranges. The range's kind together with the code point has to give back the
        // listed name.
        const std::optional<GeneratedRange> range = names->GeneratedRangeOf(ch);
        ASSERT_TRUE(range) << name;
        EXPECT_EQ(GeneratedName(range->Kind, ch), name);
        inRanges[ch] = range->Kind;
    }
    ASSERT_GT(unicodeData.Derived.size(), 1000u);
    ASSERT_GT(inRanges.size(), 200000u);
    wrong = 0;
    for (char32_t ch = 0; ch <= 0x110000 && wrong < 20; ++ch) {
        const std::optional<GeneratedRange> range = names->GeneratedRangeOf(ch);
        const auto kind = inRanges.find(ch);
        // First both sides must agree on whether the code point is in a range, then on the kind.
        // The order matters: kind->second is only read once it is known that kind is not the end
        // of the map.
        if (range.has_value() != (kind != inRanges.end()) || (range && range->Kind != kind->second)) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(ch)
                          << " in a range: " << range.has_value();
            ++wrong;
        }
    }
    // The version of the database it was made from.
    const UnicodeVersion version = ParseUnicodeVersion(MARKSMITH_UNICODE_VERSION);
    EXPECT_EQ(names->Version(), version);
    EXPECT_GE(version.Major, 15);
}

TEST(UnicodeNamesFile, NamesTheGeneratedRangesAsUnicodeDoes) {
    // A syllable's place after AC00 gives its parts: 588 syllables to each leading consonant, 28
    // to each vowel. BDC1 is number 4545 = 7 * 588 + 15 * 28 + 9, which gives B, WE and LG. C544
    // is number 6468 = 11 * 588, whose leading consonant is silent and adds nothing to the name.
    const std::pair<char32_t, const char*> hangul[] = {
        {0xAC00, "HANGUL SYLLABLE GA"},    {0xAC01, "HANGUL SYLLABLE GAG"},  {0xB098, "HANGUL SYLLABLE NA"},
        {0xC544, "HANGUL SYLLABLE A"},     {0xC5FF, "HANGUL SYLLABLE YEOS"}, {0xC6D4, "HANGUL SYLLABLE WEOL"},
        {0xBDC1, "HANGUL SYLLABLE BWELG"}, {0xD7A3, "HANGUL SYLLABLE HIH"},
    };
    for (const auto& [ch, name] : hangul)
        EXPECT_EQ(GeneratedName(GeneratedRangeKind::HangulSyllable, ch), name);
    // D7A3 is the last syllable, so the next code point gets an empty name even when asked for as
    // Hangul.
    EXPECT_EQ(GeneratedName(GeneratedRangeKind::HangulSyllable, 0xD7A4), "");
    EXPECT_EQ(GeneratedName(GeneratedRangeKind::CjkUnifiedIdeograph, 0x4E00), "CJK UNIFIED IDEOGRAPH-4E00");
    // The code in the name has as many digits as it needs, five here against four for 4E00.
    EXPECT_EQ(GeneratedName(GeneratedRangeKind::CjkUnifiedIdeograph, 0x20000), "CJK UNIFIED IDEOGRAPH-20000");
    EXPECT_EQ(GeneratedName(GeneratedRangeKind::TangutIdeograph, 0x17000), "TANGUT IDEOGRAPH-17000");
    // Private use and surrogate code points have ranges but no names, so the kind is known while
    // the name stays empty.
    EXPECT_EQ(GeneratedName(GeneratedRangeKind::PrivateUse, 0xE000), "");
    EXPECT_EQ(GeneratedName(GeneratedRangeKind::Surrogate, 0xD800), "");
}

// Lines "name<TAB>code points" of Python's html.entities.html5, as it stands.
std::map<std::string, std::vector<char32_t>> PythonsEntities() {
    std::map<std::string, std::vector<char32_t>> entities;
    std::istringstream lines(ReadText(MARKSMITH_HTML5_ENTITIES));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t tab = line.find('\t');
        std::istringstream codes(line.substr(tab + 1));
        // The reference makes the entry before its codes are read. An entity can stand for several
        // characters, which is why the value is a list.
        std::vector<char32_t>& value = entities[line.substr(0, tab)];
        for (std::string code; codes >> code;)
            value.push_back(static_cast<char32_t>(std::stoul(code, nullptr, 16)));
    }
    return entities;
}

TEST(UnicodeNamesFile, HoldsHtmlsEntitiesOfOneCharacterEachOnce) {
    const std::map<std::string, std::vector<char32_t>> python = PythonsEntities();
    ASSERT_GT(python.size(), 2000u);
    ASSERT_EQ(python.at("mdash;"), std::vector<char32_t>{0x2014});
    const std::string text = ReadText(MARKSMITH_UNICODE_NAMES);
    const Bytes file(text.begin(), text.end());
    const std::optional<UnicodeNames> names = UnicodeNames::Open(file);
    ASSERT_TRUE(names);
    // The names without their ';', once each; only those of one character.
    std::map<std::string, char32_t> expected;
    std::set<std::string> several;
    for (const auto& [written, value] : python) {
        // HTML lists some entities both with and without the semicolon, such as "amp;" and "amp".
        // Both fold into one name here, as the file holds it once.
        const std::string name = written.ends_with(';') ? written.substr(0, written.size() - 1) : written;
        if (value.size() == 1)
            expected[name] = value[0];
        else
            several.insert(name);
    }
    std::map<std::string, char32_t> held;
    // emplace refuses a name that is already there, so a second copy in the file fails here
    // instead of quietly replacing the first.
    names->ForEachEntity(
        [&](std::string_view name, char32_t ch) { EXPECT_TRUE(held.emplace(name, ch).second) << name; });
    EXPECT_TRUE(held == expected) << held.size() << " entities, not " << expected.size();
    for (const auto& [name, ch] : expected) EXPECT_EQ(names->EntityCharacter(name), ch) << name;
    // Entities of more than one character must be absent altogether, not held with their first
    // character only.
    for (const std::string& name : several) EXPECT_FALSE(names->EntityCharacter(name)) << name;
    // Shows that the loop above had something to check.
    EXPECT_GT(several.size(), 50u);
    // Letter case as HTML has it; nothing with '&' or ';' or of no letters.
    EXPECT_EQ(names->EntityCharacter("laquo"), 0xABu);
    // These two names differ only in their first letter and mean different characters, so a lookup
    // that ignored letter case would give a wrong answer.
    EXPECT_EQ(names->EntityCharacter("Dagger"), 0x2021u);
    EXPECT_EQ(names->EntityCharacter("dagger"), 0x2020u);
    // "acE" is a real entity but stands for two characters; the rest differ in letter case, carry
    // '&' or ';', are empty or do not exist.
    for (const char* absent : {"Mdash", "MDASH", "mdash;", "&mdash;", "", "acE", "nosuchentity"})
        EXPECT_FALSE(names->EntityCharacter(absent)) << absent;
}

TEST(UnicodeNamesFile, PiecesGiveTheNamesTheWholeFileGives) {
    const std::string text = ReadText(MARKSMITH_UNICODE_NAMES);
    const Bytes file(text.begin(), text.end());
    const std::optional<UnicodeNames> names = UnicodeNames::Open(file);
    ASSERT_TRUE(names);
    // Named and unnamed characters of every plane, some twice, not in order.
    std::vector<char32_t> wanted;
    // Counts down in steps of 61 and ends by unsigned wrap-around: the last value is 7, and 7 - 61
    // becomes 0xFFFFFFCA, which fails the test against 0x110000. With a signed type the loop would
    // run on below zero.
    for (char32_t ch = 0x10FFFF; ch < 0x110000; ch -= 61) wanted.push_back(ch);
    std::size_t walked = 0;
    names->ForEach([&](char32_t ch, std::string_view) {
        // Adds every fifth named character, since the steps of 61 fall on many code points without
        // a name. A character hit by both loops is wanted twice.
        if (walked++ % 5 == 0) wanted.push_back(ch);
    });
    wanted.insert(wanted.end(), {0x2014, 0x41, 0x2014, 0x110000});
    NameList expected;
    // Keeps the order and the repeats of the request and leaves out characters without a name,
    // which is what the collector has to give.
    for (char32_t ch : wanted)
        if (!names->Find(ch).empty()) expected.emplace_back(ch, names->Find(ch));
    // Every fifth of more than 30000 names alone makes over 6000 entries.
    ASSERT_GT(expected.size(), 6000u);
    // With pieces of one byte every field of more than one byte arrives split, while the whole
    // file at once splits nothing.
    for (std::size_t piece : {std::size_t{1}, std::size_t{16384}, file.size()})
        EXPECT_TRUE(Collect(file, wanted, piece) == expected) << piece;
}

// A small file of every feature: words of one and two bytes, four name
// blocks and four word groups, three runs, one above the basic plane; five
// ranges between and above them; entity names in both letter cases; Russian
// words of UTF-8 sequences of two, three and four bytes, a name left empty.
NameList FixtureNames() {
    NameList names;
    for (int i = 0; i < 200; ++i) {
        // Gives three runs of neighbouring code points: 0x41 to 0x86, 0x2046 to 0x2095 and 0x1F096
        // to 0x1F0C7. The gaps between them make the run boundaries that the tests below look up
        // and damage.
        const char32_t ch = i < 70 ? 0x41 + i : i < 150 ? 0x2000 + i : 0x1F000 + i;
        // Names whose number divides by three stay short: number 0 is "SIGN W0", number 1 "SIGN W1
        // WITH DOT". Each number adds a word of its own, which makes the word list long enough to
        // need two-byte indexes.
        names.emplace_back(ch, "SIGN W" + std::to_string(i) + (i % 3 ? " WITH DOT" : ""));
    }
    return names;
}

// Sorted, without overlap and clear of all fixture names: the last name is at 0x1F0C7, just below
// the last range. The damage test writes into the second and the fifth range by position, so a
// change here must be carried over there.
const std::vector<GeneratedRange> kFixtureRanges = {
    {0x3400, 0x4DBF, GeneratedRangeKind::CjkUnifiedIdeograph},
    {0xAC00, 0xD7A3, GeneratedRangeKind::HangulSyllable},
    {0xD800, 0xDFFF, GeneratedRangeKind::Surrogate},
    {0xF900, 0xF902, GeneratedRangeKind::CjkCompatibilityIdeograph},
    {0x1F100, 0x10FFFF, GeneratedRangeKind::PrivateUse},
};

// Listed out of order, which the writer accepts for entities. The file holds them in byte order,
// where capitals come before small letters: AElig, Dagger, Tab, amp, dagger, mdash.
const EntityList kFixtureEntities = {
    {"mdash", 0x2014}, {"AElig", 0xC6}, {"amp", 0x26}, {"dagger", 0x2020}, {"Dagger", 0x2021}, {"Tab", 0x09},
};

// Unlike the entities these must go in by rising code point, or the writer refuses them. The
// damage test also depends on the exact texts, because it finds its bytes by their lengths.
const std::vector<RussianKeywords> kFixtureRussian = {
    {0x41, "Знак W0", "знак буква"},
    {0x2000 + 100, "", "ёлочка €"},
    {0x1F000 + 199, "Знак 😀", "смайлик"},
};

Bytes FixtureFile() {
    return Encode(FixtureNames(), kFixtureRanges, kFixtureEntities, kFixtureRussian);
}

// Where the Russian section's record i starts.
std::size_t RussianRecord(const Bytes& file, const UnicodeNamesHeader& header, std::size_t i) {
    // A record is three bytes of code point, then a length byte and the name, then a length byte
    // and the keywords. The first fixture record takes 3 + 1 + 11 + 1 + 19 = 35 bytes, so record 1
    // starts 35 bytes into the section.
    std::size_t at = header.RussianOffset;
    for (; i > 0; --i) {
        at += 3;
        at += 1 + file[at];
        at += 1 + file[at];
    }
    return at;
}

std::vector<char32_t> CodePointsOf(const NameList& names) {
    std::vector<char32_t> points;
    for (const auto& entry : names) points.push_back(entry.first);
    return points;
}

std::uint32_t U32(const Bytes& file, std::size_t at) {
    // Least significant byte first. The top byte is made unsigned before the shift, because a byte
    // of 0x80 or more moved up by 24 does not fit a signed int.
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<std::uint32_t>(file[at + 3]) << 24;
}

void SetU32(Bytes& file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void FixChecksum(Bytes& file) {
    Crc32 crc;
    // The checksum is at bytes 16 to 19 and covers all that follows it. The magic number, format
    // version and file size come before it and are not covered, so each of these needs a check of
    // its own in the readers.
    crc.Add(std::span(file).subspan(20));
    SetU32(file, 16, crc.Value());
}

TEST(UnicodeNamesFile, ReadersGiveEveryNameOfASoundFile) {
    const NameList names = FixtureNames();
    const Bytes file = FixtureFile();
    const std::optional<UnicodeNames> read = UnicodeNames::Open(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Count(), names.size());
    EXPECT_EQ(read->Version(), (UnicodeVersion{15, 0, 0}));
    EXPECT_TRUE(read->HasName(0x41));
    EXPECT_FALSE(read->HasName(0x40));
    // Ranges: each found from its first to its last code point, nothing around them.
    ASSERT_EQ(read->GeneratedRangeCount(), kFixtureRanges.size());
    for (std::size_t r = 0; r < kFixtureRanges.size(); ++r) {
        const GeneratedRange& range = kFixtureRanges[r];
        // A range must come back with both ends and its kind as written, in the order of the list.
        EXPECT_EQ(read->GeneratedRangeAt(r), range);
        for (char32_t ch :
             {range.First, static_cast<char32_t>(range.First + (range.Last - range.First) / 2), range.Last})
            EXPECT_EQ(read->GeneratedRangeOf(ch), range);
        // Compared with this range rather than with nothing, so the check would still hold if
        // another range ended right before this one.
        EXPECT_NE(read->GeneratedRangeOf(range.First - 1), range);
    }
    for (char32_t outside : {0x0u, 0x41u, 0x33FFu, 0xD7A4u, 0xF903u, 0x1F0FFu, 0x110000u, 0xFFFFFFFFu})
        EXPECT_FALSE(read->GeneratedRangeOf(outside)) << std::hex << static_cast<unsigned>(outside);
    // Entities: exactly as written, in byte order of the names.
    EntityList entities;
    read->ForEachEntity([&](std::string_view name, char32_t ch) { entities.emplace_back(name, ch); });
    EntityList sorted = kFixtureEntities;
    // Pairs sort by name first, and std::string compares its characters as unsigned bytes, which
    // is the order the file must keep.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(entities == sorted);
    for (const auto& [name, ch] : kFixtureEntities) EXPECT_EQ(read->EntityCharacter(name), ch);
    // Russian words: exactly as written.
    std::vector<std::tuple<char32_t, std::string, std::string>> russian;
    read->ForEachRussian([&](char32_t ch, std::string_view name, std::string_view keywords) {
        russian.emplace_back(ch, name, keywords);
    });
    ASSERT_EQ(russian.size(), kFixtureRussian.size());
    EXPECT_EQ(read->RussianCount(), kFixtureRussian.size());
    for (std::size_t r = 0; r < russian.size(); ++r) {
        const RussianKeywords& row = kFixtureRussian[r];
        EXPECT_EQ(russian[r],
                  std::make_tuple(row.Character, std::string(row.Name), std::string(row.Keywords)));
        // The second record has keywords but an empty name, so its lookup gives the same empty
        // text as a character with no record.
        EXPECT_EQ(read->RussianName(row.Character), row.Name);
    }
    // 0x42 and 0x2000 + 99 have names and stand right beside characters with Russian words, so a
    // lookup that settles for the nearest record would show here.
    for (char32_t without : {0x0u, 0x40u, 0x42u, 0x2000u + 99, 0x1F000u + 200, 0x110000u})
        EXPECT_EQ(read->RussianName(without), "") << std::hex << static_cast<unsigned>(without);
    // Neither another letter case nor the start of a name, nor a name with something after it, may
    // count as a match.
    EXPECT_FALSE(read->EntityCharacter("DAGGER"));
    EXPECT_FALSE(read->EntityCharacter("mdas"));
    EXPECT_FALSE(read->EntityCharacter("mdashx"));
    for (const auto& [ch, name] : names) EXPECT_EQ(read->Find(ch), name);
    // The code points next to the runs: 0x40 before and 0x87 after the first, 0x2045 before the
    // second, 0x1F095 before the third and 0x1F0C8 after it. A run's length taken one too long or
    // too short would show at one of them or in the loop above.
    for (char32_t unnamed : {0x40, 0x41 + 70, 0x2000 + 69, 0x1F000 + 150 - 1, 0x1F000 + 200})
        EXPECT_EQ(read->Find(unnamed), "") << static_cast<unsigned>(unnamed);
    NameList walked;
    read->ForEach([&](char32_t ch, std::string_view name) { walked.emplace_back(ch, name); });
    EXPECT_TRUE(walked == names);

    // In the order asked, each as often as asked, unknown ones left out.
    const char32_t wanted[] = {0x1F000 + 199, 0x20, 0x41, 0x2000 + 100, 0x41, 0x110000};
    const NameList expected = {{0x1F000 + 199, "SIGN W199 WITH DOT"},
                               {0x41, "SIGN W0"},
                               {0x2000 + 100, "SIGN W100 WITH DOT"},
                               {0x41, "SIGN W0"}};
    // From single bytes to a piece larger than the whole file, so fields are split at many
    // different places. The result must not depend on where.
    for (std::size_t piece : {1, 7, 64, 65, 100000})
        EXPECT_TRUE(Collect(file, wanted, piece) == expected) << piece;
    EXPECT_TRUE(Collect(file, {}, 64).empty());
}

// Where the first index of two bytes is in the names section.
std::size_t FirstTwoByteIndex(const Bytes& file, const UnicodeNamesHeader& header) {
    // Each name is a length byte followed by that many bytes of word indexes, and the names stand
    // one after another up to the groups.
    for (std::size_t at = header.NamesOffset; at < header.GroupsOffset;) {
        const std::size_t end = at + 1 + file[at];
        // Stepping one byte at a time is enough, because the walk returns at the first lead byte
        // of a two-byte index and so never reaches a second byte.
        for (std::size_t token = at + 1; token < end; ++token)
            if (file[token] >= kOneByteWords) return token;
        at = end;
    }
    // Offset 0 lies in the header and can never be an index, so it can mean that none was found.
    return 0;
}

struct Fault {
    const char* What;
    // Changes a copy of the sound file in place. The header it is given is that of the sound file,
    // so its offsets hold only until the change moves something.
    std::function<void(Bytes&, const UnicodeNamesHeader&)> Damage;
    bool KeepChecksum;  // else the checksum is made right again, so the later checks must find the fault
};

// Each entry breaks one rule of the format, and both readers must then give nothing at all. The
// places are worked out from the fixture's layout, which is why that layout is asserted first: a
// wrong offset would damage something other than what the entry names.
TEST(UnicodeNamesFile, ReadersRefuseADamagedFileWhole) {
    const NameList names = FixtureNames();
    const Bytes sound = FixtureFile();
    const UnicodeNamesHeader h = *ParseUnicodeNamesHeader(sound);
    // A run takes eight bytes, its first code point and then the index of its first name, so runs
    // + 8 is the second run. A block entry is a single four-byte offset into the names section.
    const std::size_t runs = h.RunsOffset, blocks = h.BlocksOffset, text = h.TextOffset;
    // A range takes twelve bytes: first, last and kind, so ranges + 4 * 12 is the fifth one. An
    // entity is a length byte, the name and three bytes of code point.
    const std::size_t ranges = h.RangesOffset, entities = h.EntitiesOffset;
    // The Russian records, as kFixtureRussian: "Знак W0" and "знак буква"; "" and "ёлочка €"; "Знак 😀" and
    // "смайлик".
    ASSERT_EQ(h.RussianCount, 3u);
    const std::size_t first = RussianRecord(sound, h, 0), second = RussianRecord(sound, h, 1),
                      third = RussianRecord(sound, h, 2);
    // The name's length is at byte 3 of the record and its text starts at 4. The keywords follow
    // after a length byte of their own, here at first + 4 + 11 + 1.
    const std::size_t firstName = first + 4, firstKeywords = firstName + sound[first + 3] + 1;
    // Both places are counted back from the end of a text: the euro sign is the last three bytes
    // of the second record's keywords, the smiley the last four of the third record's name. In the
    // second record the name is empty, so its keywords start at byte 5.
    const std::size_t euro = second + 5 + sound[second + 4] - 3, smile = third + 4 + sound[third + 3] - 4;
    // The four Cyrillic letters take eight bytes and the space one, which puts the W at byte 9. A
    // single-byte letter is needed here, so that one byte can be replaced without breaking a
    // sequence.
    ASSERT_EQ(sound[firstName + 9], 'W');
    ASSERT_EQ(sound[firstKeywords], 0xD0);
    ASSERT_EQ(sound[euro], 0xE2);
    ASSERT_EQ(sound[smile], 0xF0);
    // The last record must end exactly where the file does; the entries that cut or lengthen the
    // end count on it.
    ASSERT_EQ(sound.size(), third + 4 + sound[third + 3] + 1 + sound[third + 4 + sound[third + 3]]);
    const auto bytesAt = [](std::size_t at, std::vector<std::uint8_t> bytes) {
        // The inner lambda copies what it needs, since it is stored in the table and runs after
        // this helper has returned.
        return
            [=](Bytes& file, const UnicodeNamesHeader&) { std::copy(bytes.begin(), bytes.end(), &file[at]); };
    };
    ASSERT_EQ(h.RangeCount, 5u);
    ASSERT_EQ(h.EntityCount, 6u);
    // The entities in byte order: "AElig" first, then "Dagger" (5 + 1 + 3 bytes after it), "Tab", "amp"…
    ASSERT_EQ(sound[entities], 5);
    // "AElig" takes 1 + 5 + 3 = 9 bytes and "Dagger" 1 + 6 + 3 = 10, so "Tab" starts 19 bytes into
    // the section.
    const std::size_t dagger = entities + 9, tab = dagger + 10;
    ASSERT_EQ(h.RunCount, 3u);
    ASSERT_EQ(h.BlockCount(), 4u);
    ASSERT_EQ(h.GroupCount(), 4u);
    // Makes sure the fixture has enough words for a two-byte index; with none, the entry that
    // damages one would write into the header instead.
    ASSERT_NE(FirstTwoByteIndex(sound, h), 0u);
    const auto set = [](std::size_t at, std::uint32_t value) {
        return [=](Bytes& file, const UnicodeNamesHeader&) { SetU32(file, at, value); };
    };
    const auto add = [](std::size_t at, std::uint32_t value) {
        // The sum wraps at 32 bits, so adding 0xFFFFFFFF takes one away.
        return [=](Bytes& file, const UnicodeNamesHeader&) { SetU32(file, at, U32(file, at) + value); };
    };
    // Header fields are reached by byte offset: 8 format version, 12 file size, 16 checksum, 20,
    // 24 and 28 the counts of names, runs and words, 32 to 52 the offsets of runs, blocks, names,
    // groups, lengths and text, 56 the Unicode version, 60 and 64 the counts of ranges and
    // entities, 68 and 72 their offsets, 76 and 80 the Russian count and offset. A change to the
    // header's layout must be followed here.
    const Fault faults[] = {
        {"another magic number", [](Bytes& f, auto&) { f[0] = 'X'; }, false},
        {"the next format version", set(8, kUnicodeNamesVersion + 1), false},
        {"the format before", set(8, kUnicodeNamesVersion - 1), false},
        {"a checksum one off", add(16, 1), true},
        {"a name's byte changed under the checksum", [&](Bytes& f, auto&) { f[h.NamesOffset + 1] ^= 1; },
         true},
        {"a word's letter changed under the checksum", [&](Bytes& f, auto&) { f[text] ^= 2; }, true},
        {"a byte more than the header says", [](Bytes& f, auto&) { f.push_back('A'); }, true},
        {"a byte more after the last Russian record",
         [](Bytes& f, auto&) {
             // The header's size grows with the file, so the size check is met and only the check
             // that the records fill their section can find the extra byte.
             f.push_back('A');
             SetU32(f, 12, U32(f, 12) + 1);
         },
         false},
        {"a byte more after the last entity",
         [&](Bytes& f, auto&) {
             // The byte goes in right before the Russian section. Raising the file size and the
             // Russian offset keeps everything after it in place, which leaves one byte too many
             // at the end of the entities.
             f.insert(f.begin() + first, 'A');
             SetU32(f, 12, U32(f, 12) + 1);
             SetU32(f, 80, U32(f, 80) + 1);
         },
         false},
        {"the file size one more", add(12, 1), false},
        {"the file size one less", add(12, 0xFFFFFFFF), false},
        {"a file size above the cap", set(12, kMaxUnicodeNamesFileSize + 1), false},
        {"reserved bytes not zero", set(92, 1), false},
        {"reserved bytes just after the fields not zero", set(84, 1), false},
        {"no Unicode version", set(56, 0), false},
        {"a Unicode version past its three bytes", add(56, 1u << 24), false},
        {"one range more than written", add(60, 1), false},
        {"one range less than written", add(60, 0xFFFFFFFF), false},
        {"more ranges than the format takes", set(60, kMaxGeneratedRanges + 1), false},
        {"one entity more than written", add(64, 1), false},
        {"one entity less than written", add(64, 0xFFFFFFFF), false},
        {"more entities than the format takes", set(64, kMaxEntities + 1), false},
        {"the ranges' offset one more", add(68, 1), false},
        {"the entities' offset one more", add(72, 1), false},
        {"the entities' offset one less", add(72, 0xFFFFFFFF), false},
        {"the ranges outside the file", set(68, 0xFFFFFF00), false},
        {"the entities outside the file", set(72, 0xFFFFFF00), false},
        {"one Russian record more than written", add(76, 1), false},
        {"one Russian record less than written", add(76, 0xFFFFFFFF), false},
        {"more Russian records than the format takes", set(76, kMaxRussianCharacters + 1), false},
        {"the Russian words' offset one more", add(80, 1), false},
        {"the Russian words' offset one less", add(80, 0xFFFFFFFF), false},
        {"the Russian words outside the file", set(80, 0xFFFFFF00), false},
        {"Russian words out of order", bytesAt(second, {0x40, 0, 0}), false},
        {"Russian words twice for a character", bytesAt(second, {0x41, 0, 0}), false},
        {"Russian words past U+10FFFF", bytesAt(third, {0, 0, 0x11}), false},
        {"a Russian name running past the section", [&](Bytes& f, auto&) { f[third + 3] = 255; }, false},
        {"Russian keywords running past the section",
         [&](Bytes& f, auto&) { f[third + 4 + f[third + 3]] = 255; }, false},
        {"Russian keywords left empty",
         [&](Bytes& f, auto&) {
             // Cuts the file right after the last record's keyword length and sets that to 0. The
             // file size is brought into line, so the empty keywords are the only thing left to
             // object to.
             const std::size_t length = third + 4 + f[third + 3];
             f.resize(length + 1);
             f[length] = 0;
             SetU32(f, 12, static_cast<std::uint32_t>(f.size()));
         },
         false},
        {"a control character in a Russian name", bytesAt(firstName + 9, {0x07}), false},
        {"DEL in a Russian name", bytesAt(firstName + 9, {0x7F}), false},
        {"a C1 control in Russian keywords", bytesAt(firstKeywords, {0xC2, 0x85}), false},
        {"a lone UTF-8 continuation byte", bytesAt(firstName + 9, {0x80}), false},
        {"an overlong UTF-8 form", bytesAt(firstKeywords, {0xC1, 0x81}), false},
        {"a surrogate in UTF-8", bytesAt(euro, {0xED, 0xA0, 0x80}), false},
        {"UTF-8 past U+10FFFF", bytesAt(smile, {0xF4, 0x90, 0x80, 0x80}), false},
        {"a UTF-8 sequence cut by its text's end",
         [&](Bytes& f, auto&) {
             // The last letter takes two bytes. They become a plain 'x' and a lead byte with
             // nothing after it, so the text before stays well formed and the sequence breaks only
             // at the very end.
             f[f.size() - 2] = 'x';
             f[f.size() - 1] = 0xD0;
         },
         false},
        {"Russian words changed under the checksum", [&](Bytes& f, auto&) { f[firstKeywords + 1] ^= 1; },
         true},
        {"a range ending before it starts", set(ranges + 4, 0x33FF), false},
        {"a range past U+10FFFF", set(ranges + 4 * 12 + 4, 0x110000), false},
        {"a range inside the one before", set(ranges + 12, 0x4DBF), false},
        {"ranges out of order", set(ranges + 12, 0x3000), false},
        {"a range of no kind", set(ranges + 8, 0), false},
        {"a range of an unknown kind", set(ranges + 8, kLastGeneratedRangeKind + 1), false},
        {"a range holding a named character", set(ranges, 0x40), false},
        {"a range holding the last named character", set(ranges + 4 * 12, 0x1F000 + 199), false},
        {"an entity name of no letters", [&](Bytes& f, auto&) { f[entities] = 0; }, false},
        {"an entity name running past the section", [&](Bytes& f, auto&) { f[tab] = 40; }, false},
        {"an entity name longer than the format takes",
         [&](Bytes& f, auto&) { f[tab] = kMaxEntityNameLength + 1; }, false},
        {"an entity name with a space", [&](Bytes& f, auto&) { f[entities + 2] = ' '; }, false},
        {"an entity name with '&'", [&](Bytes& f, auto&) { f[entities + 1] = '&'; }, false},
        {"an entity name with ';'", [&](Bytes& f, auto&) { f[entities + 5] = ';'; }, false},
        {"entity names out of order", [&](Bytes& f, auto&) { f[dagger + 1] = 'z'; }, false},
        {"an entity name twice", [&](Bytes& f, auto&) { std::copy_n("Tab", 3, &f[tab + 8]); }, false},
        {"an entity past U+10FFFF", [&](Bytes& f, auto&) { f[dagger + 1 + 6 + 2] = 0x11; }, false},
        {"an entity section changed under the checksum", [&](Bytes& f, auto&) { f[dagger + 7] ^= 1; }, true},
        {"a range changed under the checksum", [&](Bytes& f, auto&) { f[ranges + 1] ^= 1; }, true},
        {"no names", set(20, 0), false},
        {"one name more than written", add(20, 1), false},
        {"more names than code points", set(20, 0x110001), false},
        {"a name count far beyond the file", set(20, 0xFFFFFFFF), false},
        {"no runs", set(24, 0), false},
        {"one run more than written", add(24, 1), false},
        {"more runs than names", set(24, 201), false},
        {"no words", set(28, 0), false},
        {"one word more than written", add(28, 1), false},
        {"more words than the format numbers", set(28, kMaxWords + 1), false},
        {"the runs' offset one more", add(32, 1), false},
        {"the blocks' offset one more", add(36, 1), false},
        {"the names' offset one more", add(40, 1), false},
        {"the groups' offset one more", add(44, 1), false},
        {"the lengths' offset one more", add(48, 1), false},
        {"the text's offset one more", add(52, 1), false},
        {"the runs outside the file", set(32, 0xFFFFFF00), false},
        {"the names outside the file", set(40, 0xFFFFFF00), false},
        {"the groups outside the file", set(44, 0xFFFFFF00), false},
        {"the text outside the file", set(52, 0xFFFFFF00), false},
        {"the first run not at the first name", set(runs + 4, 1), false},
        {"a run's names before the run before", set(runs + 12, 0), false},
        {"a run inside the run before", set(runs + 8, 0x41 + 69), false},
        {"a run past U+10FFFF", set(runs + 16, 0x10FFF0), false},
        {"the first block not at the start", set(blocks, 1), false},
        {"a block at the one before", [&](Bytes& f, auto&) { SetU32(f, blocks + 8, U32(f, blocks + 4)); },
         false},
        {"a block before the one before",
         [&](Bytes& f, auto&) { SetU32(f, blocks + 8, U32(f, blocks + 4) - 1); }, false},
        {"a block past the names", set(blocks + 12, h.GroupsOffset - h.NamesOffset), false},
        {"a block starting inside a name", add(blocks + 4, 1), false},
        {"a stray byte between two blocks",
         [&](Bytes& f, auto&) {
             // The zero goes in where the second block starts, and the first block then ends with
             // a byte that belongs to no name.
             f.insert(f.begin() + h.NamesOffset + U32(f, blocks + 4), 0);
             // Everything behind the inserted byte has moved by one: the starts of the last three
             // blocks, the file size and the offsets of groups, lengths, text, ranges, entities
             // and Russian words. The runs, the blocks and the start of the names stay where they
             // were.
             for (std::size_t field :
                  {blocks + 4, blocks + 8, blocks + 12, std::size_t{12}, std::size_t{44}, std::size_t{48},
                   std::size_t{52}, std::size_t{68}, std::size_t{72}, std::size_t{80}})
                 SetU32(f, field, U32(f, field) + 1);
         },
         false},
        {"a name of no words", [&](Bytes& f, auto&) { f[h.NamesOffset] = 0; }, false},
        {"a name running past its block", [&](Bytes& f, auto&) { f[h.NamesOffset] = 255; }, false},
        {"a word index past the list", [&](Bytes& f, auto& hh) { f[FirstTwoByteIndex(f, hh) + 1] = 255; },
         false},
        {"a two-byte index cut by the name's end", [&](Bytes& f, auto&) { f[h.NamesOffset + 2] = 0xC0; },
         false},
        {"the first word group not at the start", set(h.GroupsOffset, 1), false},
        {"a word group before the one before", set(h.GroupsOffset + 8, 1), false},
        {"a word group past the text", set(h.GroupsOffset + 12, h.RangesOffset - h.TextOffset), false},
        {"a word of no letters", [&](Bytes& f, auto&) { f[h.LengthsOffset] = 0; }, false},
        {"word lengths that disagree with the groups", [&](Bytes& f, auto&) { ++f[h.LengthsOffset]; }, false},
        {"a small letter in a word", [&](Bytes& f, auto&) { f[text] = 's'; }, false},
        {"a space in a word", [&](Bytes& f, auto&) { f[text + 1] = ' '; }, false},
        {"a byte outside ASCII in a word", [&](Bytes& f, auto&) { f[text] = 0xC3; }, false},
    };
    const std::vector<char32_t> wanted = CodePointsOf(names);
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.What);
        Bytes damaged = sound;
        fault.Damage(damaged, h);
        // With the checksum right again, the check for the rule itself has to refuse the file.
        // Entries that keep the old checksum test the opposite case, where the checksum or the
        // file size is what gives the damage away.
        if (!fault.KeepChecksum) FixChecksum(damaged);
        // An entry that changes no byte would test nothing, so it stops the test here under its
        // own name.
        ASSERT_NE(damaged, sound);
        EXPECT_FALSE(UnicodeNames::Open(damaged));
        // Most of the names can arrive intact before the damaged bytes do, for instance when only
        // the Russian words at the end are bad. The collector must still give none of them.
        EXPECT_TRUE(Collect(damaged, wanted, 7).empty());
    }
}

TEST(UnicodeNamesFile, ReadersRefuseAFileCutShort) {
    const NameList names = FixtureNames();
    const Bytes sound = FixtureFile();
    const UnicodeNamesHeader h = *ParseUnicodeNamesHeader(sound);
    std::vector<std::size_t> cuts = {0, 1, 8, 16, 20, 63, 64, 95, sound.size() - 1};
    // Cuts at each section's start and one byte to either side, so a section is lost whole, kept
    // to its first byte, or the one before lacks its last byte.
    for (std::size_t boundary : {h.RunsOffset, h.BlocksOffset, h.NamesOffset, h.GroupsOffset, h.LengthsOffset,
                                 h.TextOffset, h.RangesOffset, h.EntitiesOffset, h.RussianOffset})
        cuts.insert(cuts.end(), {boundary - 1, boundary, boundary + 1});
    const std::vector<char32_t> wanted = CodePointsOf(names);
    for (std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        Bytes shorter(sound.begin(), sound.begin() + cut);
        EXPECT_FALSE(UnicodeNames::Open(shorter));
        EXPECT_TRUE(Collect(shorter, wanted, 5).empty());
        // A shorter piece has no complete header whose size and checksum could be put right.
        if (cut < kUnicodeNamesHeaderSize) continue;
        // The same with a header that owns to the length, under a checksum made right.
        SetU32(shorter, 12, static_cast<std::uint32_t>(cut));
        // This must come after the size is set, as the order in Fault's loop has it too: the
        // checksum is the last thing written. Now neither size nor checksum differs, and the
        // readers have to notice that the sections do not fit the file.
        FixChecksum(shorter);
        EXPECT_FALSE(UnicodeNames::Open(shorter));
        EXPECT_TRUE(Collect(shorter, wanted, 5).empty());
    }
}

TEST(UnicodeNamesWriter, TakesTheNamesUnicodeDoesNotGenerate) {
    const std::string text =
        "0000;<control>;Cc;0;BN;;;;;N;NULL;;;;\n"
        "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\r\n"
        "00A0;NO-BREAK SPACE;Zs;0;CS;<noBreak> 0020;;;;N;NON-BREAKING SPACE;;;;\n"
        "\n"
        "3400;<CJK Ideograph Extension A, First>;Lo;0;L;;;;;N;;;;;\n"
        "4DBF;<CJK Ideograph Extension A, Last>;Lo;0;L;;;;;N;;;;;\n"
        "F900;CJK COMPATIBILITY IDEOGRAPH-F900;Lo;0;L;8C48;;;;N;;;;;\n"
        "18800;TANGUT COMPONENT-001;Lo;0;L;;;;;N;;;;;\n"
        "1B170;NUSHU CHARACTER-1B170;Lo;0;L;;;;;N;;;;;\n"
        "1F210;SQUARED CJK UNIFIED IDEOGRAPH-624B;So;0;L;<square> 624B;;;;N;;;;;\n";
    // Left out are the control character, both ends of the range, and F900 and 1B170, whose names
    // end in their own code. TANGUT COMPONENT-001 stays because 001 is not its code point. The
    // carriage return after the letter A and the blank line must leave no trace.
    const NameList expected = {{0x41, "LATIN CAPITAL LETTER A"},
                               {0xA0, "NO-BREAK SPACE"},
                               {0x18800, "TANGUT COMPONENT-001"},
                               {0x1F210, "SQUARED CJK UNIFIED IDEOGRAPH-624B"}};
    EXPECT_TRUE(NamesFromUnicodeData(text) == expected);
}

TEST(UnicodeNamesWriter, TakesTheRangesOfGeneratedNamesAndOfNone) {
    const std::string text =
        "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n"
        "3400;<CJK Ideograph Extension A, First>;Lo;0;L;;;;;N;;;;;\n"
        "4DBF;<CJK Ideograph Extension A, Last>;Lo;0;L;;;;;N;;;;;\n"
        "4E00;<CJK Ideograph, First>;Lo;0;L;;;;;N;;;;;\n"
        "9FFF;<CJK Ideograph, Last>;Lo;0;L;;;;;N;;;;;\n"
        "AC00;<Hangul Syllable, First>;Lo;0;L;;;;;N;;;;;\n"
        "D7A3;<Hangul Syllable, Last>;Lo;0;L;;;;;N;;;;;\n"
        "D800;<Non Private Use High Surrogate, First>;Cs;0;L;;;;;N;;;;;\n"
        "DB7F;<Non Private Use High Surrogate, Last>;Cs;0;L;;;;;N;;;;;\n"
        "DB80;<Private Use High Surrogate, First>;Cs;0;L;;;;;N;;;;;\n"
        "DBFF;<Private Use High Surrogate, Last>;Cs;0;L;;;;;N;;;;;\n"
        "E000;<Private Use, First>;Co;0;L;;;;;N;;;;;\n"
        "F8FF;<Private Use, Last>;Co;0;L;;;;;N;;;;;\n"
        "F900;CJK COMPATIBILITY IDEOGRAPH-F900;Lo;0;L;8C48;;;;N;;;;;\n"
        "F901;CJK COMPATIBILITY IDEOGRAPH-F901;Lo;0;L;66F4;;;;N;;;;;\n"
        "F903;CJK COMPATIBILITY IDEOGRAPH-F903;Lo;0;L;8CC8;;;;N;;;;;\n"
        "17000;<Tangut Ideograph, First>;Lo;0;L;;;;;N;;;;;\n"
        "187F7;<Tangut Ideograph, Last>;Lo;0;L;;;;;N;;;;;\n"
        "18B00;KHITAN SMALL SCRIPT CHARACTER-18B00;Lo;0;L;;;;;N;;;;;\n"
        "1B170;NUSHU CHARACTER-1B170;Lo;0;L;;;;;N;;;;;\n"
        "1B171;NUSHU CHARACTER-1B171;Lo;0;L;;;;;N;;;;;\n"
        "1F210;SQUARED CJK UNIFIED IDEOGRAPH-624B;So;0;L;<square> 624B;;;;N;;;;;\n"
        "F0000;<Plane 15 Private Use, First>;Co;0;L;;;;;N;;;;;\n"
        "FFFFD;<Plane 15 Private Use, Last>;Co;0;L;;;;;N;;;;;\n";
    using K = GeneratedRangeKind;
    // Ranges next to one another of one kind are one; a gap parts them.
    const std::vector<GeneratedRange> expected = {
        {0x3400, 0x4DBF, K::CjkUnifiedIdeograph},
        {0x4E00, 0x9FFF, K::CjkUnifiedIdeograph},
        {0xAC00, 0xD7A3, K::HangulSyllable},
        {0xD800, 0xDBFF, K::Surrogate},
        {0xE000, 0xF8FF, K::PrivateUse},
        {0xF900, 0xF901, K::CjkCompatibilityIdeograph},
        {0xF903, 0xF903, K::CjkCompatibilityIdeograph},
        {0x17000, 0x187F7, K::TangutIdeograph},
        {0x18B00, 0x18B00, K::KhitanSmallScriptCharacter},
        {0x1B170, 0x1B171, K::NushuCharacter},
        {0xF0000, 0xFFFFD, K::PrivateUse},
    };
    // The two surrogate ranges touch at DB7F and DB80 and are of one kind, so they become D800 to
    // DBFF. F8FF and F900 touch as well but differ in kind and stay apart, while the missing F902
    // splits the compatibility ideographs.
    EXPECT_EQ(GeneratedRangesFromUnicodeData(text), expected);
    // The same text read for names gives only the two that are neither in a range nor built from
    // their code, so no character ends up in both lists.
    EXPECT_TRUE(NamesFromUnicodeData(text) == (NameList{{0x41, "LATIN CAPITAL LETTER A"},
                                                        {0x1F210, "SQUARED CJK UNIFIED IDEOGRAPH-624B"}}));
    // A file of them reads back, with the names Unicode gives them.
    const Bytes file = Encode(NamesFromUnicodeData(text), expected);
    const std::optional<UnicodeNames> names = UnicodeNames::Open(file);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->GeneratedRangeOf(0xF901)->Kind, K::CjkCompatibilityIdeograph);
    // The gap must survive the file: F902 lies between two ranges of one kind and belongs to
    // neither.
    EXPECT_FALSE(names->GeneratedRangeOf(0xF902));
    EXPECT_EQ(GeneratedName(names->GeneratedRangeOf(0x1B171)->Kind, 0x1B171), "NUSHU CHARACTER-1B171");
}

TEST(UnicodeNamesWriter, RefusesRangesItDoesNotKnow) {
    // After the unknown label come a range left open at the end of the text, one followed by an
    // ordinary line, one closed under another label, and one closed without being opened.
    const char* const texts[] = {
        // A kind of range Unicode may add one day: its names' rule is not known here.
        "3400;<Some Ideograph, First>;Lo;0;L;;;;;N;;;;;\n4DBF;<Some Ideograph, Last>;Lo;0;L;;;;;N;;;;;\n",
        "3400;<CJK Ideograph Extension A, First>;Lo;0;L;;;;;N;;;;;\n",
        "3400;<CJK Ideograph Extension A, First>;Lo;0;L;;;;;N;;;;;\n4000;A;Lu\n",
        "3400;<CJK Ideograph Extension A, First>;Lo;0;L;;;;;N;;;;;\n4DBF;<Hangul Syllable, Last>;Lo\n",
        "4DBF;<CJK Ideograph Extension A, Last>;Lo;0;L;;;;;N;;;;;\n",
    };
    for (const char* text : texts)
        EXPECT_THROW(GeneratedRangesFromUnicodeData(text), InvalidArgument) << text;
}

TEST(UnicodeNamesWriter, ReadsTheEntityListAndTheVersion) {
    // Line ends of both kinds and blank lines are accepted, and the order is free: "fjlig" may
    // follow "mdash".
    EXPECT_TRUE(EntitiesFromText("AElig\t00C6\nmdash\t2014\r\n\nfjlig\t1F600\n") ==
                (EntityList{{"AElig", 0xC6}, {"mdash", 0x2014}, {"fjlig", 0x1F600}}));
    // Refused are a space instead of the tab, '&' or ';' in the name, a missing name or code, a
    // letter O among the digits, a code past U+10FFFF, a name given twice and an entity of two
    // characters.
    for (const char* text :
         {"mdash 2014\n", "mdash;\t2014\n", "&mdash\t2014\n", "mdash\t\n", "mdash\t2O14\n", "mdash\t110000\n",
          "\t2014\n", "mdash\t2014\nmdash\t2014\n", "mdash\t2014 2015\n"})
        EXPECT_THROW(EntitiesFromText(text), InvalidArgument) << text;
    EXPECT_EQ(ParseUnicodeVersion("15.0.0"), (UnicodeVersion{15, 0, 0}));
    // A missing third part counts as 0, but major and minor must both be there.
    EXPECT_EQ(ParseUnicodeVersion("15.1"), (UnicodeVersion{15, 1, 0}));
    EXPECT_EQ(ParseUnicodeVersion("255.255.255"), (UnicodeVersion{255, 255, 255}));
    // Each part has to fit one byte, so 255 is the largest and 256 is refused. A major version of
    // 0 is refused too, in keeping with the readers, which take a zero version field for none at
    // all.
    for (const char* text :
         {"", "15", "0.9.0", "15.0.0.1", "15..0", "15.0.", "v15.0.0", "15.0.0-1", "256.0.0", " 15.0"})
        EXPECT_THROW(ParseUnicodeVersion(text), InvalidArgument) << text;
}

TEST(UnicodeNamesWriter, RefusesWhatItCannotRead) {
    // In turn: no semicolon, a code of two digits, a digit that is not hexadecimal, codes going
    // down, a code given twice, one past U+10FFFF, and a name with no field after it.
    const char* const texts[] = {
        "0041 LATIN CAPITAL LETTER A\n",
        "41;LATIN CAPITAL LETTER A;Lu\n",
        "00G1;LATIN;Lu\n",
        "0042;B;Lu\n0041;A;Lu\n",
        "0041;A;Lu\n0041;A;Lu\n",
        "110000;BEYOND;Lu\n",
        "0041;A\n",
    };
    for (const char* text : texts) EXPECT_THROW(NamesFromUnicodeData(text), InvalidArgument) << text;
    // Here the lists go straight to the encoder, which must hold to the rules itself: at least one
    // name, rising code points up to U+10FFFF, capitals, and words parted by exactly one space
    // with none at either end.
    const NameList lists[] = {
        {},
        {{0x42, "B"}, {0x41, "A"}},
        {{0x41, "A"}, {0x41, "A"}},
        {{0x110000, "BEYOND"}},
        {{0x41, "Latin a"}},
        {{0x41, "LATIN  A"}},
        {{0x41, " A"}},
        {{0x41, "A "}},
        {{0x41, ""}},
        {{0x41, "A;B"}},
        {{0x41, std::string(kMaxNameLength + 1, 'A')}},
    };
    for (const NameList& list : lists) EXPECT_THROW(Encode(list), InvalidArgument);
    // The longest name the format takes still goes.
    const NameList longest = {{0x41, std::string(kMaxNameLength, 'A')}};
    // The encoded bytes are a temporary that lasts to the end of this statement, so the file is
    // opened, searched and compared within it.
    EXPECT_EQ(UnicodeNames::Open(Encode(longest))->Find(0x41), longest[0].second);

    using K = GeneratedRangeKind;
    const NameList a = {{0x41, "A"}};
    // With "A" at 0x41 as the only name, the first two ranges cover a named character. The others
    // end before they start, pass U+10FFFF, share 0x60, go backwards, or have a kind just below or
    // just above the known ones.
    const std::vector<GeneratedRange> rangeLists[] = {
        {{0x41, 0x41, K::PrivateUse}},
        {{0x30, 0x50, K::PrivateUse}},
        {{0x50, 0x40, K::PrivateUse}},
        {{0x50, 0x110000, K::PrivateUse}},
        {{0x50, 0x60, K::PrivateUse}, {0x60, 0x70, K::PrivateUse}},
        {{0x60, 0x70, K::PrivateUse}, {0x50, 0x55, K::PrivateUse}},
        {{0x50, 0x60, static_cast<K>(0)}},
        {{0x50, 0x60, static_cast<K>(kLastGeneratedRangeKind + 1)}},
    };
    for (const auto& ranges : rangeLists) EXPECT_THROW(Encode(a, ranges), InvalidArgument);
    // The encoder repeats the checks on entity names that the text reader makes, since a list can
    // reach it without having been read from text. A name given twice is refused even when the
    // characters differ.
    const EntityList entityLists[] = {
        {{"", 0x41}},
        {{"a;", 0x41}},
        {{"&a", 0x41}},
        {{"a b", 0x41}},
        {{std::string(kMaxEntityNameLength + 1, 'a'), 0x41}},
        {{"a", 0x41}, {"a", 0x42}},
        {{"a", 0x110000}},
    };
    for (const auto& entities : entityLists) EXPECT_THROW(Encode(a, {}, entities), InvalidArgument);
    const std::string tooLong(kMaxRussianTextLength + 1, 'a');
    // A name may be empty but keywords may not. The texts must also be whole UTF-8 without control
    // characters: \xD0 is a lead byte alone, \xC2\x85 the control U+0085, and \xED\xA0\x80 a
    // surrogate.
    const std::vector<RussianKeywords> russianLists[] = {
        {{0x42, "", "б"}, {0x41, "", "а"}},
        {{0x41, "", "а"}, {0x41, "", "б"}},
        {{0x110000, "", "а"}},
        {{0x41, "Имя", ""}},
        {{0x41, tooLong, "а"}},
        {{0x41, "", tooLong}},
        {{0x41, "\xD0", "а"}},
        {{0x41, "", "а\xD0"}},
        {{0x41, "", "а\tб"}},
        {{0x41, "", "\xC2\x85"}},
        {{0x41, "", "\xED\xA0\x80"}},
    };
    for (const auto& russian : russianLists) EXPECT_THROW(Encode(a, {}, {}, russian), InvalidArgument);
    const std::string longest255(kMaxRussianTextLength, 'a');
    // Name and keywords are both at the limit at once; each has a length byte of its own, so
    // neither takes room from the other.
    const Bytes longestRussian = Encode(a, {}, {}, {{0x41, longest255, longest255}});
    EXPECT_EQ(UnicodeNames::Open(longestRussian)->RussianName(0x41), longest255);
    // The empty braces leave the version at zero, which the encoder must refuse because the
    // readers would not open such a file.
    EXPECT_THROW(EncodeUnicodeNames({{}, a, {}, {}, {}}), InvalidArgument) << "no Unicode version";
    const EntityList longestEntity = {{std::string(kMaxEntityNameLength, 'a'), 0x41}};
    // The longest allowed name has to be found again through the lookup, not only accepted by the
    // encoder.
    EXPECT_EQ(UnicodeNames::Open(Encode(a, {}, longestEntity))->EntityCharacter(longestEntity[0].first),
              0x41u);
}

}  // namespace
}  // namespace marksmith
