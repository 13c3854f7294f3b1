// The reader of a whole names file in memory (UnicodeNames) and the
// generated names; the reader of pieces is in UnicodeNamesCollector.cpp.
#include "UnicodeNames.h"

#include <algorithm>

#include "UnicodeNamesFormat.h"

namespace marksmith {

namespace {

using namespace namesfile;

// The jamo's short names, each in a fixed width padded with zeros: no pointers, so no
// relocations, and a quarter of the bytes of string views.
constexpr char kHangulLeads[][3] = {"G",  "GG", "N", "D",  "DD", "R", "M", "B", "BB", "S",
                                    "SS", "",   "J", "JJ", "C",  "K", "T", "P", "H"};
// Four bytes hold the three-letter vowels and their ending zero. In all three tables the position
// is the jamo's number in the syllable's code point, so entries must not be sorted or removed.
constexpr char kHangulVowels[][4] = {"A",  "AE", "YA", "YAE", "EO", "E",  "YEO", "YE", "O",  "WA", "WAE",
                                     "OE", "YO", "U",  "WEO", "WE", "WI", "YU",  "EU", "YI", "I"};
// The empty first entry stands for a syllable without a final consonant.
constexpr char kHangulTails[][3] = {"",   "G",  "GG", "GS", "N",  "NJ", "NH", "D", "L",  "LG",
                                    "LM", "LB", "LS", "LT", "LP", "LH", "M",  "B", "BS", "S",
                                    "SS", "NG", "J",  "C",  "K",  "T",  "P",  "H"};
constexpr char32_t kHangulFirst = 0xAC00;
// 19 leads, 21 vowels and 28 tails make 11172 syllables, U+AC00 to U+D7A3.
constexpr char32_t kHangulCount =
    std::size(kHangulLeads) * std::size(kHangulVowels) * std::size(kHangulTails);

}  // namespace

// Checks the whole file once, so that the methods can read it later without checking again;
// whatever fails gives nullopt. The object keeps a span, not a copy, so the bytes must outlive it
// and stay unchanged.
std::optional<UnicodeNames> UnicodeNames::Open(std::span<const std::uint8_t> bytes) {
    // The size comes first because the header is parsed and the checksum's start is cut from these
    // bytes.
    if (bytes.size() < kUnicodeNamesHeaderSize || bytes.size() > kMaxUnicodeNamesFileSize)
        return std::nullopt;
    const std::optional<UnicodeNamesHeader> parsed = ParseUnicodeNamesHeader(bytes);
    if (!parsed || parsed->FileSize != bytes.size()) return std::nullopt;
    const UnicodeNamesHeader& header = *parsed;
    Crc32 crc;
    // The sum covers everything behind the checksum field, which cannot include itself.
    crc.Add(bytes.subspan(kChecksumEnd));
    if (crc.Value() != header.Checksum) return std::nullopt;

    // Each section ends where the next begins, so only start offsets are needed; the Russian names
    // run to the end of the file.
    const Bytes runs = Section(bytes, header.RunsOffset, header.BlocksOffset);
    const Bytes blocks = Section(bytes, header.BlocksOffset, header.NamesOffset);
    const Bytes names = Section(bytes, header.NamesOffset, header.GroupsOffset);
    const Bytes groups = Section(bytes, header.GroupsOffset, header.LengthsOffset);
    const Bytes lengths = Section(bytes, header.LengthsOffset, header.TextOffset);
    const Bytes text = Section(bytes, header.TextOffset, header.RangesOffset);
    const Bytes ranges = Section(bytes, header.RangesOffset, header.EntitiesOffset);
    const Bytes entities = Section(bytes, header.EntitiesOffset, header.RussianOffset);
    const Bytes russian = bytes.subspan(header.RussianOffset);
    if (!RunsAreValid(runs, header) || !OffsetsAreValid(blocks, header.BlockCount(), NamesSize(header)) ||
        !OffsetsAreValid(groups, header.GroupCount(), TextSize(header)) || !IsWordText(text) ||
        !RangesAreValid(ranges, header.RangeCount, runs, header) ||
        !ScanEntities(entities, header.EntityCount, [](std::string_view, char32_t) {}) ||
        !ScanRussian(russian, header.RussianCount,
                     [](char32_t, std::string_view, std::string_view) { return true; }))
        return std::nullopt;
    // A word is found by adding lengths to its group's offset, so the lengths of each group have
    // to agree with the distance to the next offset. Otherwise AppendName and WalkWords would cut
    // words at different places.
    for (std::uint32_t g = 0; g < header.GroupCount(); ++g) {
        const std::uint32_t begin = U32(groups, std::uint64_t{g} * 4);
        const std::uint32_t end = OffsetEnd(groups, header.GroupCount(), g, TextSize(header));
        if (!GroupLengthsMatch(lengths.subspan(std::size_t{g} * kWordsPerGroup, WordsInGroup(header, g)),
                               end - begin))
            return std::nullopt;
    }
    for (std::uint32_t b = 0; b < header.BlockCount(); ++b) {
        const std::uint32_t begin = U32(blocks, std::uint64_t{b} * 4);
        const std::uint32_t end = OffsetEnd(blocks, header.BlockCount(), b, NamesSize(header));
        const bool sound =
            ScanBlock(Section(names, begin, end), NamesInBlock(header, b), header.WordCount,
                      [&](std::size_t, Bytes encoding) {
                          // Each word counts one more for a space, and the last space is taken off
                          // again: words of 5, 5 and 1 letters give 6 + 6 + 2 - 1 = 13. With no
                          // words at all, length - 1 wraps round to the largest value and the name
                          // is refused.
                          std::size_t length = 0;
                          ForEachWordIndex(encoding, header.WordCount,
                                           [&](std::uint32_t word) { length += lengths[word] + 1; });
                          return length - 1 <= kMaxNameLength;
                      });
        if (!sound) return std::nullopt;
    }
    return UnicodeNames(bytes, header);
}

std::string UnicodeNames::Find(char32_t ch) const {
    // Only the stored names are searched, so an empty string may still mean a character whose name
    // is built from its range, through GeneratedRangeOf and GeneratedName.
    const std::optional<std::uint32_t> index =
        NameIndexOf(Section(bytes_, header_.RunsOffset, header_.BlocksOffset), header_, ch);
    return index ? NameAt(*index) : std::string();
}

bool UnicodeNames::HasName(char32_t ch) const {
    // The same lookup as in Find, but without decoding the words or building a string.
    return NameIndexOf(Section(bytes_, header_.RunsOffset, header_.BlocksOffset), header_, ch).has_value();
}

GeneratedRange UnicodeNames::GeneratedRangeAt(std::size_t i) const {
    // i is passed on without a check here; it has to be below the header's RangeCount.
    return RangeAt(Section(bytes_, header_.RangesOffset, header_.EntitiesOffset), i);
}

std::optional<GeneratedRange> UnicodeNames::GeneratedRangeOf(char32_t ch) const {
    // This binary search needs ranges in ascending order that do not overlap. With 5 ranges it
    // looks at 2 first; if that one ends before ch, low becomes 3 and the next look is at 4.
    std::size_t low = 0,
                high = header_.RangeCount;  // ranges below `low` end before ch, from `high` on start after
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const GeneratedRange range = GeneratedRangeAt(middle);
        if (range.Last < ch) {
            low = middle + 1;
        } else if (range.First > ch) {
            // high is exclusive, so it becomes middle itself; middle - 1 would wrap round at 0.
            high = middle;
        } else {
            return range;
        }
    }
    return std::nullopt;
}

std::optional<char32_t> UnicodeNames::EntityCharacter(std::string_view name) const {
    std::optional<char32_t> found;
    // The scan is not cut short at a match, so the last of several equal names would win. The
    // comparison is exact, upper and lower case included.
    ScanEntities<false>(Section(bytes_, header_.EntitiesOffset, header_.RussianOffset), header_.EntityCount,
                        [&](std::string_view each, char32_t ch) {
                            if (each == name) found = ch;
                        });
    return found;
}

void UnicodeNames::WalkEntities(void (*visit)(void*, std::string_view, char32_t), void* context) const {
    // The context is handed back untouched, which lets a plain function pointer carry the caller's
    // state. The visitor returns nothing and so cannot end the walk early.
    ScanEntities<false>(Section(bytes_, header_.EntitiesOffset, header_.RussianOffset), header_.EntityCount,
                        [&](std::string_view name, char32_t ch) { visit(context, name, ch); });
}

void UnicodeNames::WalkRussian(void (*visit)(void*, char32_t, std::string_view, std::string_view),
                               void* context) const {
    ScanRussian<false>(bytes_.subspan(header_.RussianOffset), header_.RussianCount,
                       [&](char32_t ch, std::string_view name, std::string_view keywords) {
                           visit(context, ch, name, keywords);
                           // True asks for the next entry, so the visitor sees them all.
                           return true;
                       });
}

std::string_view UnicodeNames::RussianName(char32_t ch) const {
    std::string_view found;
    ScanRussian<false>(bytes_.subspan(header_.RussianOffset), header_.RussianCount,
                       [&](char32_t each, std::string_view name, std::string_view) {
                           if (each == ch) found = name;
                           // The scan ends at the first entry not below ch, which relies on
                           // ascending characters. Looking for U+0025 among U+0021, U+0024 and
                           // U+0026 ends at the last with found still empty. The result is a view,
                           // not a copy.
                           return each < ch;
                       });
    return found;
}

void UnicodeNames::WalkWords(void (*visit)(void*, std::uint32_t, std::string_view), void* context) const {
    const Bytes lengths = Section(bytes_, header_.LengthsOffset, header_.TextOffset);
    const auto* text = reinterpret_cast<const char*>(bytes_.data()) + header_.TextOffset;
    // The lengths of a sound file add up to the text: the words lie one after another.
    std::size_t at = 0;
    // Lengths 5, 5 and 1 put the words at 0, 5 and 10, so one running position replaces the group
    // offsets. The views point into the file's bytes and have no ending zero.
    for (std::uint32_t word = 0; word < header_.WordCount; ++word) {
        visit(context, word, std::string_view(text + at, lengths[word]));
        at += lengths[word];
    }
}

std::string GeneratedName(GeneratedRangeKind kind, char32_t ch) {
    // Stays null for a kind without a prefix, including a value outside the enumeration, and then
    // the name is empty.
    const char* prefix = nullptr;
    switch (kind) {
        case GeneratedRangeKind::CjkUnifiedIdeograph:
            prefix = "CJK UNIFIED IDEOGRAPH-";
            break;
        case GeneratedRangeKind::CjkCompatibilityIdeograph:
            prefix = "CJK COMPATIBILITY IDEOGRAPH-";
            break;
        case GeneratedRangeKind::TangutIdeograph:
            prefix = "TANGUT IDEOGRAPH-";
            break;
        case GeneratedRangeKind::KhitanSmallScriptCharacter:
            prefix = "KHITAN SMALL SCRIPT CHARACTER-";
            break;
        case GeneratedRangeKind::NushuCharacter:
            prefix = "NUSHU CHARACTER-";
            break;
        case GeneratedRangeKind::HangulSyllable: {
            // Beyond the syllables the divisions below would index past the tables.
            if (ch < kHangulFirst || ch - kHangulFirst >= kHangulCount) return {};
            const std::size_t index = ch - kHangulFirst;
            // The index counts tails fastest, then vowels, then leads, with 21 * 28 = 588
            // syllables to a lead. U+D55C has index 10588: 10588 / 588 is 18, H; the remainder 4 /
            // 28 is 0, A; 10588 % 28 is 4, N. The name ends in HAN.
            const std::size_t perLead = std::size(kHangulVowels) * std::size(kHangulTails);
            std::string name = "HANGUL SYLLABLE ";
            name += kHangulLeads[index / perLead];
            name += kHangulVowels[index % perLead / std::size(kHangulTails)];
            name += kHangulTails[index % std::size(kHangulTails)];
            return name;
        }
        case GeneratedRangeKind::Surrogate:
        case GeneratedRangeKind::PrivateUse:
            return {};
    }
    if (!prefix) return {};
    // Four hexadecimal digits at least, as Unicode writes code points; no printf machinery in the programs.
    std::string name = prefix;
    // The shift starts at the highest digit to be written: 12 for four digits, 16 for five, 20 for
    // six. U+4E00 gives 4E00 and U+20000 gives 20000.
    int shift = ch > 0xFFFFF ? 20 : ch > 0xFFFF ? 16 : 12;
    for (; shift >= 0; shift -= 4) name += "0123456789ABCDEF"[ch >> shift & 0xF];
    return name;
}

namespace {

// The name an encoding stands for, in a file Open found sound.
void AppendName(std::string& out, Bytes file, const UnicodeNamesHeader& header, Bytes encoding) {
    const Bytes groups = Section(file, header.GroupsOffset, header.LengthsOffset);
    const Bytes lengths = Section(file, header.LengthsOffset, header.TextOffset);
    const Bytes text = file.subspan(header.TextOffset);
    ForEachWordIndex(encoding, header.WordCount, [&](std::uint32_t word) {
        const std::size_t group = word / kWordsPerGroup;
        // Only the first word of each group has a stored offset, four bytes long; the lengths of
        // the words before this one in the group are added to it. The third word after lengths 5
        // and 5 starts 10 bytes into the group.
        std::size_t at = U32(groups, group * 4);
        for (std::size_t w = group * kWordsPerGroup; w < word; ++w) at += lengths[w];
        // The space depends on out having text already, so the caller has to pass an empty string
        // for a name, as NameAt does.
        if (!out.empty()) out += ' ';
        out.append(reinterpret_cast<const char*>(text.data()) + at, lengths[word]);
    });
}

}  // namespace

std::string UnicodeNames::NameAt(std::uint32_t index) const {
    const Bytes blocks = Section(bytes_, header_.BlocksOffset, header_.NamesOffset);
    // Names vary in length and only blocks have offsets, so the block is scanned from its start up
    // to the wanted position. The index must be one that NameIndexOf gave, below the number of
    // names.
    const std::uint32_t block = index / kNamesPerBlock;
    const std::uint32_t begin = U32(blocks, std::uint64_t{block} * 4);
    const std::uint32_t end = OffsetEnd(blocks, header_.BlockCount(), block, NamesSize(header_));
    std::string name;
    ScanBlock(Section(bytes_.subspan(header_.NamesOffset), begin, end), NamesInBlock(header_, block),
              header_.WordCount, [&](std::size_t i, Bytes encoding) {
                  if (i != index % kNamesPerBlock) return true;
                  AppendName(name, bytes_, header_, encoding);
                  // False ends the scan once the name is decoded; the rest of the block is not
                  // needed.
                  return false;
              });
    return name;
}

void UnicodeNames::WalkNameWords(void (*visit)(void*, char32_t, std::span<const std::uint32_t>),
                                 void* context) const {
    const Bytes runs = Section(bytes_, header_.RunsOffset, header_.BlocksOffset);
    const std::uint8_t* names = bytes_.data() + header_.NamesOffset;
    const std::uint8_t* const end = bytes_.data() + header_.GroupsOffset;
    // A name of at most 255 bytes holds at most 255 words.
    std::uint32_t words[255];
    // run, ch and runEnd move together: ch is the character of the next name, and runEnd the index
    // of the first name behind the current run.
    std::size_t run = 0;
    char32_t ch = 0;
    std::uint32_t runEnd = 0;
    // A sound file's names follow one another from the section's start, the blocks only index them.
    for (std::uint32_t index = 0; index < header_.NameCount && names < end; ++index) {
        // runEnd starts at 0, so the first pass comes in here and loads run 0; the test on index
        // keeps it from being skipped. Later passes move to the next run, where the characters
        // jump to a new start.
        if (index == runEnd) {
            if (index > 0) ++run;
            ch = static_cast<char32_t>(RunAt(runs, run).First);
            runEnd = RunEnd(runs, header_, run);
        }
        // This byte counts the encoded bytes that follow, not the words, as a word takes one or
        // two.
        const std::size_t length = *names++;
        std::size_t count = 0;
        for (const std::uint8_t* const nameEnd = names + length; names < nameEnd;) {
            std::uint32_t word = *names++;
            // Small indexes take one byte. From kOneByteWords on, the first byte's excess counts
            // blocks of 256 and the second adds to them: an excess of 1 followed by 5 means
            // kOneByteWords + 261. The second byte is read without comparing it to nameEnd, which
            // relies on Open having accepted the encoding.
            if (word >= kOneByteWords)
                word = static_cast<std::uint32_t>(kOneByteWords + (word - kOneByteWords) * 256 + *names++);
            words[count++] = word;
        }
        // The span points into the local array, which the next name overwrites, so a visitor that
        // keeps the words has to copy them.
        visit(context, ch++, std::span<const std::uint32_t>(words, count));
    }
}

}  // namespace marksmith
