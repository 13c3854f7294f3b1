// The names file: the one the build writes, checked against UnicodeData.txt
// for every code point; the readers against damaged files; what the writer
// takes from UnicodeData.txt and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/Error.h"
#include "core/UnicodeNames.h"
#include "core/UnicodeNamesWriter.h"

namespace marksmith {
namespace {

using Bytes = std::vector<std::uint8_t>;
using NameList = std::vector<std::pair<char32_t, std::string>>;

std::string ReadText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// UnicodeData.txt read here on its own: every listed name but "<control>",
// the ends of ranges (whose members are not listed) and the names Unicode
// derives from the code point by its rule NR2.
std::map<char32_t, std::string> NamesOfUnicodeData(const std::string& text) {
    static const std::string kDerived[] = {"CJK UNIFIED IDEOGRAPH-", "CJK COMPATIBILITY IDEOGRAPH-",
                                           "TANGUT IDEOGRAPH-", "KHITAN SMALL SCRIPT CHARACTER-",
                                           "NUSHU CHARACTER-"};
    std::map<char32_t, std::string> names;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find(';');
        const std::string code = line.substr(0, first);
        const std::string name = line.substr(first + 1, line.find(';', first + 1) - first - 1);
        const bool derived = std::any_of(std::begin(kDerived), std::end(kDerived),
                                         [&](const std::string& prefix) { return name == prefix + code; });
        if (name.front() != '<' && !derived)
            names[static_cast<char32_t>(std::stoul(code, nullptr, 16))] = name;
    }
    return names;
}

// Everything the collector gives for `wanted` when the file comes in pieces of `piece` bytes.
NameList Collect(const Bytes& file, std::span<const char32_t> wanted, std::size_t piece) {
    UnicodeNamesCollector collector(wanted);
    for (std::size_t at = 0; at < file.size(); at += piece)
        if (!collector.Add(std::span(file).subspan(at, std::min(piece, file.size() - at)))) break;
    return collector.Finish();
}

TEST(UnicodeNamesFile, HoldsEveryNameOfUnicodeDataAndNoOther) {
    const std::map<char32_t, std::string> expected = NamesOfUnicodeData(ReadText(MARKSMITH_UNICODE_DATA));
    ASSERT_GT(expected.size(), 30000u);
    ASSERT_EQ(expected.at(0x2014), "EM DASH");
    const std::string text = ReadText(MARKSMITH_UNICODE_NAMES);
    const Bytes file(text.begin(), text.end());
    const std::optional<UnicodeNames> names = UnicodeNames::Open(file);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->Count(), expected.size());
    int wrong = 0;
    for (char32_t ch = 0; ch <= 0x110000 && wrong < 20; ++ch) {
        const auto name = expected.find(ch);
        const std::string want = name == expected.end() ? "" : name->second;
        if (names->Find(ch) != want) {
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(ch) << ": \"" << names->Find(ch)
                          << "\", not \"" << want << "\"";
            ++wrong;
        }
    }
    EXPECT_EQ(names->Find(0xFFFFFFFF), "");
    // The walk a search goes through: every name once, in code point order.
    NameList walked;
    names->ForEach([&](char32_t ch, std::string_view name) { walked.emplace_back(ch, name); });
    EXPECT_TRUE(walked == NameList(expected.begin(), expected.end()));
}

TEST(UnicodeNamesFile, PiecesGiveTheNamesTheWholeFileGives) {
    const std::string text = ReadText(MARKSMITH_UNICODE_NAMES);
    const Bytes file(text.begin(), text.end());
    const std::optional<UnicodeNames> names = UnicodeNames::Open(file);
    ASSERT_TRUE(names);
    // Named and unnamed characters of every plane, some twice, not in order.
    std::vector<char32_t> wanted;
    for (char32_t ch = 0x10FFFF; ch < 0x110000; ch -= 61) wanted.push_back(ch);
    std::size_t walked = 0;
    names->ForEach([&](char32_t ch, std::string_view) {
        if (walked++ % 5 == 0) wanted.push_back(ch);
    });
    wanted.insert(wanted.end(), {0x2014, 0x41, 0x2014, 0x110000});
    NameList expected;
    for (char32_t ch : wanted)
        if (!names->Find(ch).empty()) expected.emplace_back(ch, names->Find(ch));
    ASSERT_GT(expected.size(), 6000u);
    for (std::size_t piece : {std::size_t{1}, std::size_t{16384}, file.size()})
        EXPECT_TRUE(Collect(file, wanted, piece) == expected) << piece;
}

// A small file of every feature: words of one and two bytes, four name
// blocks and four word groups, three runs, one above the basic plane.
NameList FixtureNames() {
    NameList names;
    for (int i = 0; i < 200; ++i) {
        const char32_t ch = i < 70 ? 0x41 + i : i < 150 ? 0x2000 + i : 0x1F000 + i;
        names.emplace_back(ch, "SIGN W" + std::to_string(i) + (i % 3 ? " WITH DOT" : ""));
    }
    return names;
}

std::vector<char32_t> CodePointsOf(const NameList& names) {
    std::vector<char32_t> points;
    for (const auto& entry : names) points.push_back(entry.first);
    return points;
}

std::uint32_t U32(const Bytes& file, std::size_t at) {
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<std::uint32_t>(file[at + 3]) << 24;
}

void SetU32(Bytes& file, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void FixChecksum(Bytes& file) {
    Crc32 crc;
    crc.Add(std::span(file).subspan(20));
    SetU32(file, 16, crc.Value());
}

TEST(UnicodeNamesFile, ReadersGiveEveryNameOfASoundFile) {
    const NameList names = FixtureNames();
    const Bytes file = EncodeUnicodeNames(names);
    const std::optional<UnicodeNames> read = UnicodeNames::Open(file);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Count(), names.size());
    for (const auto& [ch, name] : names) EXPECT_EQ(read->Find(ch), name);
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
    for (std::size_t piece : {1, 7, 64, 65, 100000})
        EXPECT_TRUE(Collect(file, wanted, piece) == expected) << piece;
    EXPECT_TRUE(Collect(file, {}, 64).empty());
}

// Where the first index of two bytes is in the names section.
std::size_t FirstTwoByteIndex(const Bytes& file, const UnicodeNamesHeader& header) {
    for (std::size_t at = header.NamesOffset; at < header.GroupsOffset;) {
        const std::size_t end = at + 1 + file[at];
        for (std::size_t token = at + 1; token < end; ++token)
            if (file[token] >= kOneByteWords) return token;
        at = end;
    }
    return 0;
}

struct Fault {
    const char* What;
    std::function<void(Bytes&, const UnicodeNamesHeader&)> Damage;
    bool KeepChecksum;  // else the checksum is made right again, so the later checks must find the fault
};

TEST(UnicodeNamesFile, ReadersRefuseADamagedFileWhole) {
    const NameList names = FixtureNames();
    const Bytes sound = EncodeUnicodeNames(names);
    const UnicodeNamesHeader h = *ParseUnicodeNamesHeader(sound);
    const std::size_t runs = h.RunsOffset, blocks = h.BlocksOffset, text = h.TextOffset;
    ASSERT_EQ(h.RunCount, 3u);
    ASSERT_EQ(h.BlockCount(), 4u);
    ASSERT_EQ(h.GroupCount(), 4u);
    ASSERT_NE(FirstTwoByteIndex(sound, h), 0u);
    const auto set = [](std::size_t at, std::uint32_t value) {
        return [=](Bytes& file, const UnicodeNamesHeader&) { SetU32(file, at, value); };
    };
    const auto add = [](std::size_t at, std::uint32_t value) {
        return [=](Bytes& file, const UnicodeNamesHeader&) { SetU32(file, at, U32(file, at) + value); };
    };
    const Fault faults[] = {
        {"another magic number", [](Bytes& f, auto&) { f[0] = 'X'; }, false},
        {"the next format version", set(8, kUnicodeNamesVersion + 1), false},
        {"a checksum one off", add(16, 1), true},
        {"a name's byte changed under the checksum", [&](Bytes& f, auto&) { f[h.NamesOffset + 1] ^= 1; },
         true},
        {"a word's letter changed under the checksum", [&](Bytes& f, auto&) { f[text] ^= 2; }, true},
        {"a byte more than the header says", [](Bytes& f, auto&) { f.push_back('A'); }, true},
        {"a letter more in the last word",
         [](Bytes& f, auto&) {
             f.push_back('A');
             SetU32(f, 12, U32(f, 12) + 1);
         },
         false},
        {"the file size one more", add(12, 1), false},
        {"the file size one less", add(12, 0xFFFFFFFF), false},
        {"a file size above the cap", set(12, kMaxUnicodeNamesFileSize + 1), false},
        {"reserved bytes not zero", set(60, 1), false},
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
             f.insert(f.begin() + h.NamesOffset + U32(f, blocks + 4), 0);
             for (std::size_t field : {blocks + 4, blocks + 8, blocks + 12, std::size_t{12}, std::size_t{44},
                                       std::size_t{48}, std::size_t{52}})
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
        {"a word group past the text", set(h.GroupsOffset + 12, h.FileSize - h.TextOffset), false},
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
        if (!fault.KeepChecksum) FixChecksum(damaged);
        ASSERT_NE(damaged, sound);
        EXPECT_FALSE(UnicodeNames::Open(damaged));
        EXPECT_TRUE(Collect(damaged, wanted, 7).empty());
    }
}

TEST(UnicodeNamesFile, ReadersRefuseAFileCutShort) {
    const NameList names = FixtureNames();
    const Bytes sound = EncodeUnicodeNames(names);
    const UnicodeNamesHeader h = *ParseUnicodeNamesHeader(sound);
    std::vector<std::size_t> cuts = {0, 1, 8, 16, 20, 63, sound.size() - 1};
    for (std::size_t boundary :
         {h.RunsOffset, h.BlocksOffset, h.NamesOffset, h.GroupsOffset, h.LengthsOffset, h.TextOffset})
        cuts.insert(cuts.end(), {boundary - 1, boundary, boundary + 1});
    const std::vector<char32_t> wanted = CodePointsOf(names);
    for (std::size_t cut : cuts) {
        SCOPED_TRACE(cut);
        Bytes shorter(sound.begin(), sound.begin() + cut);
        EXPECT_FALSE(UnicodeNames::Open(shorter));
        EXPECT_TRUE(Collect(shorter, wanted, 5).empty());
        if (cut < kUnicodeNamesHeaderSize) continue;
        // The same with a header that owns to the length, under a checksum made right.
        SetU32(shorter, 12, static_cast<std::uint32_t>(cut));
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
    const NameList expected = {{0x41, "LATIN CAPITAL LETTER A"},
                               {0xA0, "NO-BREAK SPACE"},
                               {0x18800, "TANGUT COMPONENT-001"},
                               {0x1F210, "SQUARED CJK UNIFIED IDEOGRAPH-624B"}};
    EXPECT_TRUE(NamesFromUnicodeData(text) == expected);
}

TEST(UnicodeNamesWriter, RefusesWhatItCannotRead) {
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
    for (const NameList& list : lists) EXPECT_THROW(EncodeUnicodeNames(list), InvalidArgument);
    // The longest name the format takes still goes.
    const NameList longest = {{0x41, std::string(kMaxNameLength, 'A')}};
    EXPECT_EQ(UnicodeNames::Open(EncodeUnicodeNames(longest))->Find(0x41), longest[0].second);
}

}  // namespace
}  // namespace marksmith
