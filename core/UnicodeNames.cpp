#include "UnicodeNames.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace marksmith {

namespace {

using Bytes = std::span<const std::uint8_t>;

constexpr std::size_t kChecksumEnd = 20;  // the checksum covers what follows it
constexpr std::uint64_t kCodeSpaceEnd = 0x110000;

constexpr std::array<std::uint32_t, 16> MakeCrcNibbles() {
    std::array<std::uint32_t, 16> table{};
    for (std::uint32_t i = 0; i < 16; ++i) {
        std::uint32_t crc = i;
        for (int bit = 0; bit < 4; ++bit) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
        table[i] = crc;
    }
    return table;
}
// Half a byte at a time: a 64-byte table instead of the usual 1 KB, fast enough for one small file.
constexpr std::array<std::uint32_t, 16> kCrcNibbles = MakeCrcNibbles();

// The little-endian number at `at`; 0 past the end (callers check first, this only keeps a slip inside).
std::uint32_t U32(Bytes bytes, std::uint64_t at) {
    if (at > bytes.size() || bytes.size() - at < 4) return 0;
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) {
    return (a + b - 1) / b;
}

// The word indices of a name's encoding, each below wordCount; false when a
// two-byte index is cut short or names no word.
template <class OnWord>
bool ForEachWordIndex(Bytes encoding, std::uint32_t wordCount, OnWord&& onWord) {
    for (std::size_t at = 0; at < encoding.size();) {
        std::uint32_t word = encoding[at++];
        if (word >= kOneByteWords) {
            if (at == encoding.size()) return false;
            word = static_cast<std::uint32_t>(kOneByteWords + (word - kOneByteWords) * 256 + encoding[at++]);
        }
        if (word >= wordCount) return false;
        onWord(word);
    }
    return true;
}

// Walks the `count` names of a block: each lies inside the block and names
// only words of the list, and the block ends with its last name. Calls
// onName(i, encoding) for each; false when any of that fails or onName says so.
template <class OnName>
bool ScanBlock(Bytes block, std::size_t count, std::uint32_t wordCount, OnName&& onName) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (at >= block.size()) return false;
        const std::size_t length = block[at++];
        if (length == 0 || length > block.size() - at) return false;
        const Bytes encoding = block.subspan(at, length);
        if (!ForEachWordIndex(encoding, wordCount, [](std::uint32_t) {})) return false;
        if (!onName(i, encoding)) return false;
        at += length;
    }
    return at == block.size();
}

struct Run {
    std::uint32_t First;
    std::uint32_t Index;
};

Run RunAt(Bytes runs, std::size_t i) {
    return {U32(runs, i * 8), U32(runs, i * 8 + 4)};
}

std::uint32_t RunEnd(Bytes runs, const UnicodeNamesHeader& header, std::size_t i) {
    return i + 1 < header.RunCount ? RunAt(runs, i + 1).Index : header.NameCount;
}

// The runs ascend without overlapping, inside the code space, and number the
// names from 0 to the last without a gap.
bool RunsAreValid(Bytes runs, const UnicodeNamesHeader& header) {
    if (runs.size() != std::uint64_t{header.RunCount} * 8) return false;
    std::uint64_t nextFree = 0;
    for (std::size_t i = 0; i < header.RunCount; ++i) {
        const Run run = RunAt(runs, i);
        const std::uint32_t end = RunEnd(runs, header, i);
        if (i == 0 && run.Index != 0) return false;
        if (end <= run.Index || run.First < nextFree) return false;
        nextFree = std::uint64_t{run.First} + (end - run.Index);
        if (nextFree > kCodeSpaceEnd) return false;
    }
    return true;
}

// The index of the character's name, through the valid runs.
std::optional<std::uint32_t> NameIndexOf(Bytes runs, const UnicodeNamesHeader& header, char32_t ch) {
    std::size_t low = 0, high = header.RunCount;  // the run is below `high`, at or above `low`
    while (high - low > 1) {
        const std::size_t middle = low + (high - low) / 2;
        if (RunAt(runs, middle).First <= ch) {
            low = middle;
        } else {
            high = middle;
        }
    }
    const Run run = RunAt(runs, low);
    if (ch < run.First || ch - run.First >= RunEnd(runs, header, low) - run.Index) return std::nullopt;
    return run.Index + (ch - run.First);
}

std::uint32_t NamesSize(const UnicodeNamesHeader& header) {
    return header.GroupsOffset - header.NamesOffset;
}
std::uint32_t TextSize(const UnicodeNamesHeader& header) {
    return header.RangesOffset - header.TextOffset;
}

// Offsets ascending strictly from 0, each inside a section of `size` bytes.
bool OffsetsAreValid(Bytes offsets, std::uint32_t count, std::uint32_t size) {
    if (offsets.size() != std::uint64_t{count} * 4) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t offset = U32(offsets, std::uint64_t{i} * 4);
        if (i == 0 ? offset != 0 : offset <= U32(offsets, std::uint64_t{i - 1} * 4)) return false;
        if (offset >= size) return false;
    }
    return true;
}

// Where entry i of valid offsets ends: where the next begins, or the section's end.
std::uint32_t OffsetEnd(Bytes offsets, std::uint32_t count, std::uint32_t i, std::uint32_t size) {
    return i + 1 < count ? U32(offsets, std::uint64_t{i + 1} * 4) : size;
}

std::size_t NamesInBlock(const UnicodeNamesHeader& header, std::uint32_t block) {
    return std::min<std::size_t>(kNamesPerBlock, header.NameCount - std::size_t{block} * kNamesPerBlock);
}

std::size_t WordsInGroup(const UnicodeNamesHeader& header, std::uint32_t group) {
    return std::min<std::size_t>(kWordsPerGroup, header.WordCount - std::size_t{group} * kWordsPerGroup);
}

// A word group's lengths: none zero, and together exactly its stretch of text.
bool GroupLengthsMatch(Bytes lengths, std::uint32_t textBytes) {
    std::uint64_t sum = 0;
    for (std::uint8_t length : lengths) {
        if (length == 0) return false;
        sum += length;
    }
    return sum == textBytes;
}

// Unicode's names use capital letters, digits, hyphens and spaces only.
bool IsWordText(Bytes text) {
    return std::all_of(text.begin(), text.end(), [](std::uint8_t c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

Bytes Section(Bytes file, std::uint32_t begin, std::uint32_t end) {
    return file.subspan(begin, end - begin);
}

GeneratedRange RangeAt(Bytes ranges, std::size_t i) {
    return {static_cast<char32_t>(U32(ranges, i * kGeneratedRangeSize)),
            static_cast<char32_t>(U32(ranges, i * kGeneratedRangeSize + 4)),
            static_cast<GeneratedRangeKind>(U32(ranges, i * kGeneratedRangeSize + 8))};
}

// The ranges ascend apart inside the code space, each of a known kind and
// holding no character the runs name.
bool RangesAreValid(Bytes ranges, std::uint32_t count, Bytes runs, const UnicodeNamesHeader& header) {
    if (ranges.size() != std::uint64_t{count} * kGeneratedRangeSize) return false;
    std::uint64_t nextFree = 0;
    std::size_t run = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const GeneratedRange range = RangeAt(ranges, i);
        const auto kind = static_cast<std::uint32_t>(range.Kind);
        if (range.First < nextFree || range.Last < range.First || range.Last >= kCodeSpaceEnd || kind == 0 ||
            kind > kLastGeneratedRangeKind)
            return false;
        nextFree = std::uint64_t{range.Last} + 1;
        // The runs ascend too: one pass over both finds any overlap.
        for (; run < header.RunCount; ++run) {
            const Run at = RunAt(runs, run);
            const std::uint64_t end = std::uint64_t{at.First} + (RunEnd(runs, header, run) - at.Index);
            if (end <= range.First) continue;
            if (at.First <= range.Last) return false;
            break;
        }
    }
    return true;
}

// Walks the entity records: each a name of letters and digits, strictly after
// the one before, and a code point; exactly `count` of them fill the section.
// Calls onEntity(name, code point) for each; false when any of that fails.
// Once a file is found sound, its names' letters need no second look.
template <bool kCheckNames = true, class OnEntity>
bool ScanEntities(Bytes entities, std::uint32_t count, OnEntity&& onEntity) {
    std::string_view previous;
    std::size_t at = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at >= entities.size()) return false;
        const std::size_t length = entities[at++];
        if (length == 0 || length > kMaxEntityNameLength || entities.size() - at < length + 3) return false;
        const std::string_view name(reinterpret_cast<const char*>(entities.data()) + at, length);
        if (kCheckNames) {
            if (!std::all_of(name.begin(), name.end(), [](char c) {
                    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
                }))
                return false;
            if (i > 0 && !(previous < name)) return false;
        }
        at += length;
        const char32_t ch =
            static_cast<char32_t>(entities[at] | entities[at + 1] << 8 | entities[at + 2] << 16);
        at += 3;
        if (ch >= kCodeSpaceEnd) return false;
        onEntity(name, ch);
        previous = name;
    }
    return at == entities.size();
}

constexpr std::string_view kHangulLeads[] = {"G",  "GG", "N", "D",  "DD", "R", "M", "B", "BB", "S",
                                             "SS", "",   "J", "JJ", "C",  "K", "T", "P", "H"};
constexpr std::string_view kHangulVowels[] = {"A",   "AE", "YA", "YAE", "EO", "E",  "YEO",
                                              "YE",  "O",  "WA", "WAE", "OE", "YO", "U",
                                              "WEO", "WE", "WI", "YU",  "EU", "YI", "I"};
constexpr std::string_view kHangulTails[] = {"",   "G",  "GG", "GS", "N",  "NJ", "NH", "D", "L",  "LG",
                                             "LM", "LB", "LS", "LT", "LP", "LH", "M",  "B", "BS", "S",
                                             "SS", "NG", "J",  "C",  "K",  "T",  "P",  "H"};
constexpr char32_t kHangulFirst = 0xAC00;
constexpr char32_t kHangulCount =
    std::size(kHangulLeads) * std::size(kHangulVowels) * std::size(kHangulTails);

}  // namespace

void Crc32::Add(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = state_;
    for (std::uint8_t byte : bytes) {
        crc ^= byte;
        crc = (crc >> 4) ^ kCrcNibbles[crc & 15];
        crc = (crc >> 4) ^ kCrcNibbles[crc & 15];
    }
    state_ = crc;
}

std::uint32_t UnicodeNamesHeader::BlockCount() const {
    return static_cast<std::uint32_t>(CeilDiv(NameCount, kNamesPerBlock));
}

std::uint32_t UnicodeNamesHeader::GroupCount() const {
    return static_cast<std::uint32_t>(CeilDiv(WordCount, kWordsPerGroup));
}

std::optional<UnicodeNamesHeader> ParseUnicodeNamesHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kUnicodeNamesHeaderSize) return std::nullopt;
    if (std::memcmp(bytes.data(), kUnicodeNamesMagic, sizeof kUnicodeNamesMagic) != 0) return std::nullopt;
    if (U32(bytes, 8) != kUnicodeNamesVersion) return std::nullopt;
    for (std::size_t reserved = 76; reserved < kUnicodeNamesHeaderSize; reserved += 4)
        if (U32(bytes, reserved) != 0) return std::nullopt;
    UnicodeNamesHeader header;
    header.FileSize = U32(bytes, 12);
    header.Checksum = U32(bytes, 16);
    header.NameCount = U32(bytes, 20);
    header.RunCount = U32(bytes, 24);
    header.WordCount = U32(bytes, 28);
    header.RunsOffset = U32(bytes, 32);
    header.BlocksOffset = U32(bytes, 36);
    header.NamesOffset = U32(bytes, 40);
    header.GroupsOffset = U32(bytes, 44);
    header.LengthsOffset = U32(bytes, 48);
    header.TextOffset = U32(bytes, 52);
    const std::uint32_t version = U32(bytes, 56);
    header.Version = {static_cast<std::uint8_t>(version >> 16), static_cast<std::uint8_t>(version >> 8),
                      static_cast<std::uint8_t>(version)};
    header.RangeCount = U32(bytes, 60);
    header.EntityCount = U32(bytes, 64);
    header.RangesOffset = U32(bytes, 68);
    header.EntitiesOffset = U32(bytes, 72);
    if (version >> 24 != 0 || header.Version.Major == 0) return std::nullopt;
    if (header.RangeCount > kMaxGeneratedRanges || header.EntityCount > kMaxEntities) return std::nullopt;
    if (header.FileSize > kMaxUnicodeNamesFileSize) return std::nullopt;
    if (header.NameCount == 0 || header.NameCount > kCodeSpaceEnd) return std::nullopt;
    if (header.RunCount == 0 || header.RunCount > header.NameCount) return std::nullopt;
    if (header.WordCount == 0 || header.WordCount > kMaxWords) return std::nullopt;
    // Every figure is below 2^32 and the sums below 2^35: no sum can wrap.
    const std::uint64_t runsEnd = std::uint64_t{kUnicodeNamesHeaderSize} + std::uint64_t{header.RunCount} * 8;
    const std::uint64_t blocksEnd = runsEnd + std::uint64_t{header.BlockCount()} * 4;
    // Each name takes at least its length and one word.
    const std::uint64_t namesEnd = std::uint64_t{header.GroupsOffset};
    const std::uint64_t groupsEnd = namesEnd + std::uint64_t{header.GroupCount()} * 4;
    const std::uint64_t lengthsEnd = groupsEnd + header.WordCount;
    // Each word has a letter at least.
    const std::uint64_t textEnd = header.RangesOffset;
    const std::uint64_t rangesEnd = textEnd + std::uint64_t{header.RangeCount} * kGeneratedRangeSize;
    // Each entity takes its length, a letter and its code point.
    if (header.RunsOffset != kUnicodeNamesHeaderSize || header.BlocksOffset != runsEnd ||
        header.NamesOffset != blocksEnd || namesEnd < blocksEnd + std::uint64_t{header.NameCount} * 2 ||
        header.LengthsOffset != groupsEnd || header.TextOffset != lengthsEnd ||
        textEnd < lengthsEnd + header.WordCount || header.EntitiesOffset != rangesEnd ||
        header.FileSize < rangesEnd + std::uint64_t{header.EntityCount} * 5)
        return std::nullopt;
    return header;
}

std::optional<UnicodeNames> UnicodeNames::Open(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kUnicodeNamesHeaderSize || bytes.size() > kMaxUnicodeNamesFileSize)
        return std::nullopt;
    const std::optional<UnicodeNamesHeader> parsed = ParseUnicodeNamesHeader(bytes);
    if (!parsed || parsed->FileSize != bytes.size()) return std::nullopt;
    const UnicodeNamesHeader& header = *parsed;
    Crc32 crc;
    crc.Add(bytes.subspan(kChecksumEnd));
    if (crc.Value() != header.Checksum) return std::nullopt;

    const Bytes runs = Section(bytes, header.RunsOffset, header.BlocksOffset);
    const Bytes blocks = Section(bytes, header.BlocksOffset, header.NamesOffset);
    const Bytes names = Section(bytes, header.NamesOffset, header.GroupsOffset);
    const Bytes groups = Section(bytes, header.GroupsOffset, header.LengthsOffset);
    const Bytes lengths = Section(bytes, header.LengthsOffset, header.TextOffset);
    const Bytes text = Section(bytes, header.TextOffset, header.RangesOffset);
    const Bytes ranges = Section(bytes, header.RangesOffset, header.EntitiesOffset);
    const Bytes entities = bytes.subspan(header.EntitiesOffset);
    if (!RunsAreValid(runs, header) || !OffsetsAreValid(blocks, header.BlockCount(), NamesSize(header)) ||
        !OffsetsAreValid(groups, header.GroupCount(), TextSize(header)) || !IsWordText(text) ||
        !RangesAreValid(ranges, header.RangeCount, runs, header) ||
        !ScanEntities(entities, header.EntityCount, [](std::string_view, char32_t) {}))
        return std::nullopt;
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
        const bool sound = ScanBlock(Section(names, begin, end), NamesInBlock(header, b), header.WordCount,
                                     [&](std::size_t, Bytes encoding) {
                                         std::size_t length = 0;
                                         ForEachWordIndex(
                                             encoding, header.WordCount,
                                             [&](std::uint32_t word) { length += lengths[word] + 1; });
                                         return length - 1 <= kMaxNameLength;
                                     });
        if (!sound) return std::nullopt;
    }
    return UnicodeNames(bytes, header);
}

std::string UnicodeNames::Find(char32_t ch) const {
    const std::optional<std::uint32_t> index =
        NameIndexOf(Section(bytes_, header_.RunsOffset, header_.BlocksOffset), header_, ch);
    return index ? NameAt(*index) : std::string();
}

bool UnicodeNames::HasName(char32_t ch) const {
    return NameIndexOf(Section(bytes_, header_.RunsOffset, header_.BlocksOffset), header_, ch).has_value();
}

GeneratedRange UnicodeNames::GeneratedRangeAt(std::size_t i) const {
    return RangeAt(Section(bytes_, header_.RangesOffset, header_.EntitiesOffset), i);
}

std::optional<GeneratedRange> UnicodeNames::GeneratedRangeOf(char32_t ch) const {
    std::size_t low = 0,
                high = header_.RangeCount;  // ranges below `low` end before ch, from `high` on start after
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        const GeneratedRange range = GeneratedRangeAt(middle);
        if (range.Last < ch) {
            low = middle + 1;
        } else if (range.First > ch) {
            high = middle;
        } else {
            return range;
        }
    }
    return std::nullopt;
}

std::optional<char32_t> UnicodeNames::EntityCharacter(std::string_view name) const {
    std::optional<char32_t> found;
    ScanEntities<false>(bytes_.subspan(header_.EntitiesOffset), header_.EntityCount,
                        [&](std::string_view each, char32_t ch) {
                            if (each == name) found = ch;
                        });
    return found;
}

void UnicodeNames::WalkEntities(void (*visit)(void*, std::string_view, char32_t), void* context) const {
    ScanEntities<false>(bytes_.subspan(header_.EntitiesOffset), header_.EntityCount,
                        [&](std::string_view name, char32_t ch) { visit(context, name, ch); });
}

void UnicodeNames::WalkWords(void (*visit)(void*, std::uint32_t, std::string_view), void* context) const {
    const Bytes lengths = Section(bytes_, header_.LengthsOffset, header_.TextOffset);
    const auto* text = reinterpret_cast<const char*>(bytes_.data()) + header_.TextOffset;
    // The lengths of a sound file add up to the text: the words lie one after another.
    std::size_t at = 0;
    for (std::uint32_t word = 0; word < header_.WordCount; ++word) {
        visit(context, word, std::string_view(text + at, lengths[word]));
        at += lengths[word];
    }
}

std::string GeneratedName(GeneratedRangeKind kind, char32_t ch) {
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
            if (ch < kHangulFirst || ch - kHangulFirst >= kHangulCount) return {};
            const std::size_t index = ch - kHangulFirst;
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
        std::size_t at = U32(groups, group * 4);
        for (std::size_t w = group * kWordsPerGroup; w < word; ++w) at += lengths[w];
        if (!out.empty()) out += ' ';
        out.append(reinterpret_cast<const char*>(text.data()) + at, lengths[word]);
    });
}

}  // namespace

std::string UnicodeNames::NameAt(std::uint32_t index) const {
    const Bytes blocks = Section(bytes_, header_.BlocksOffset, header_.NamesOffset);
    const std::uint32_t block = index / kNamesPerBlock;
    const std::uint32_t begin = U32(blocks, std::uint64_t{block} * 4);
    const std::uint32_t end = OffsetEnd(blocks, header_.BlockCount(), block, NamesSize(header_));
    std::string name;
    ScanBlock(Section(bytes_.subspan(header_.NamesOffset), begin, end), NamesInBlock(header_, block),
              header_.WordCount, [&](std::size_t i, Bytes encoding) {
                  if (i != index % kNamesPerBlock) return true;
                  AppendName(name, bytes_, header_, encoding);
                  return false;
              });
    return name;
}

void UnicodeNames::Walk(void (*visit)(void*, char32_t, std::string_view), void* context) const {
    const Bytes runs = Section(bytes_, header_.RunsOffset, header_.BlocksOffset);
    const Bytes blocks = Section(bytes_, header_.BlocksOffset, header_.NamesOffset);
    const Bytes names = Section(bytes_, header_.NamesOffset, header_.GroupsOffset);
    std::size_t run = 0;
    std::uint32_t index = 0;
    std::string name;
    for (std::uint32_t b = 0; b < header_.BlockCount(); ++b) {
        const std::uint32_t begin = U32(blocks, std::uint64_t{b} * 4);
        const std::uint32_t end = OffsetEnd(blocks, header_.BlockCount(), b, NamesSize(header_));
        ScanBlock(Section(names, begin, end), NamesInBlock(header_, b), header_.WordCount,
                  [&](std::size_t, Bytes encoding) {
                      while (run + 1 < header_.RunCount && RunAt(runs, run + 1).Index <= index) ++run;
                      const Run at = RunAt(runs, run);
                      name.clear();
                      AppendName(name, bytes_, header_, encoding);
                      visit(context, static_cast<char32_t>(at.First + (index - at.Index)), name);
                      ++index;
                      return true;
                  });
    }
}

void UnicodeNames::WalkNameWords(void (*visit)(void*, char32_t, std::span<const std::uint32_t>),
                                 void* context) const {
    const Bytes runs = Section(bytes_, header_.RunsOffset, header_.BlocksOffset);
    const std::uint8_t* names = bytes_.data() + header_.NamesOffset;
    const std::uint8_t* const end = bytes_.data() + header_.GroupsOffset;
    // A name of at most 255 bytes holds at most 255 words.
    std::uint32_t words[255];
    std::size_t run = 0;
    char32_t ch = 0;
    std::uint32_t runEnd = 0;
    // A sound file's names follow one another from the section's start, the blocks only index them.
    for (std::uint32_t index = 0; index < header_.NameCount && names < end; ++index) {
        if (index == runEnd) {
            if (index > 0) ++run;
            ch = static_cast<char32_t>(RunAt(runs, run).First);
            runEnd = RunEnd(runs, header_, run);
        }
        const std::size_t length = *names++;
        std::size_t count = 0;
        for (const std::uint8_t* const nameEnd = names + length; names < nameEnd;) {
            std::uint32_t word = *names++;
            if (word >= kOneByteWords)
                word = static_cast<std::uint32_t>(kOneByteWords + (word - kOneByteWords) * 256 + *names++);
            words[count++] = word;
        }
        visit(context, ch++, std::span<const std::uint32_t>(words, count));
    }
}

UnicodeNamesCollector::UnicodeNamesCollector(std::span<const char32_t> wanted)
    : wanted_(wanted.begin(), wanted.end()) {
    Keep(0, kUnicodeNamesHeaderSize, 0);
}

void UnicodeNamesCollector::Keep(std::uint32_t offset, std::uint32_t size, std::uint32_t id) {
    kept_.push_back({offset, id, std::vector<std::uint8_t>(size)});
}

bool UnicodeNamesCollector::Add(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty() && stage_ != Stage::Failed) {
        if (stage_ == Stage::Done) {
            stage_ = Stage::Failed;  // longer than its header says
            break;
        }
        const std::size_t size =
            static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), stageEnd_ - position_));
        Take(bytes.first(size));
        bytes = bytes.subspan(size);
        // Each stage ends further on, so this ends after the last at most.
        while (position_ == stageEnd_ && stage_ != Stage::Done && stage_ != Stage::Failed) EndStage();
    }
    return stage_ != Stage::Failed;
}

void UnicodeNamesCollector::Take(std::span<const std::uint8_t> bytes) {
    const std::uint64_t begin = position_, end = position_ + bytes.size();
    if (end > kChecksumEnd)
        crc_.Add(
            bytes.subspan(static_cast<std::size_t>(std::max(begin, std::uint64_t{kChecksumEnd}) - begin)));
    // The stretches kept lie in the order of the file, apart: those behind are done with.
    for (; nextKept_ < kept_.size(); ++nextKept_) {
        Kept& kept = kept_[nextKept_];
        const std::uint64_t keptEnd = std::uint64_t{kept.Offset} + kept.Bytes.size();
        const std::uint64_t from = std::max<std::uint64_t>(begin, kept.Offset);
        const std::uint64_t to = std::min<std::uint64_t>(end, keptEnd);
        if (from < to)
            std::memcpy(kept.Bytes.data() + (from - kept.Offset), bytes.data() + (from - begin),
                        static_cast<std::size_t>(to - from));
        if (keptEnd > end) break;
    }
    position_ = end;
}

void UnicodeNamesCollector::EndStage() {
    bool sound = false;
    switch (stage_) {
        case Stage::Header: {
            const std::optional<UnicodeNamesHeader> header = ParseUnicodeNamesHeader(kept_.front().Bytes);
            if ((sound = header.has_value())) {
                header_ = *header;
                kept_.clear();
                Keep(header_.RunsOffset, header_.NamesOffset - header_.RunsOffset, 0);
                stage_ = Stage::Tables;
                stageEnd_ = header_.NamesOffset;
            }
            break;
        }
        case Stage::Tables:
            sound = StartNames();
            stage_ = Stage::Names;
            stageEnd_ = header_.GroupsOffset;
            break;
        case Stage::Names:
            sound = StartGroups();
            stage_ = Stage::Groups;
            stageEnd_ = header_.LengthsOffset;
            break;
        case Stage::Groups:
            sound = StartLengths();
            stage_ = Stage::Lengths;
            stageEnd_ = header_.TextOffset;
            break;
        case Stage::Lengths:
            sound = StartText();
            stage_ = Stage::Text;
            stageEnd_ = header_.RangesOffset;
            break;
        case Stage::Text:
            sound = StartRest();
            stage_ = Stage::Rest;
            stageEnd_ = header_.FileSize;
            break;
        case Stage::Rest:
            sound = Complete();
            stage_ = Stage::Done;
            break;
        case Stage::Done:
        case Stage::Failed:
            return;
    }
    nextKept_ = 0;
    if (!sound) {
        stage_ = Stage::Failed;
        kept_.clear();
    }
}

bool UnicodeNamesCollector::StartNames() {
    const Bytes tables = kept_.front().Bytes;
    const Bytes runs = tables.first(header_.BlocksOffset - header_.RunsOffset);
    const Bytes blocks = tables.subspan(runs.size());
    if (!RunsAreValid(runs, header_) || !OffsetsAreValid(blocks, header_.BlockCount(), NamesSize(header_)))
        return false;
    runs_.assign(runs.begin(), runs.end());
    std::vector<std::uint32_t> needed;
    for (char32_t ch : wanted_) {
        indices_.push_back(NameIndexOf(runs, header_, ch));
        if (indices_.back()) needed.push_back(*indices_.back() / kNamesPerBlock);
    }
    std::sort(needed.begin(), needed.end());
    needed.erase(std::unique(needed.begin(), needed.end()), needed.end());
    std::vector<Kept> blocksKept;
    for (std::uint32_t block : needed) {
        const std::uint32_t begin = U32(blocks, std::uint64_t{block} * 4);
        const std::uint32_t end = OffsetEnd(blocks, header_.BlockCount(), block, NamesSize(header_));
        blocksKept.push_back({header_.NamesOffset + begin, block, std::vector<std::uint8_t>(end - begin)});
    }
    kept_ = std::move(blocksKept);
    return true;
}

bool UnicodeNamesCollector::StartGroups() {
    encodings_.assign(wanted_.size(), {});
    // The wanted characters by their names' indices, so each name finds its askers at once.
    std::vector<std::pair<std::uint32_t, std::size_t>> askers;
    for (std::size_t w = 0; w < wanted_.size(); ++w)
        if (indices_[w]) askers.emplace_back(*indices_[w], w);
    std::sort(askers.begin(), askers.end());
    for (const Kept& block : kept_) {
        const bool sound =
            ScanBlock(block.Bytes, NamesInBlock(header_, block.Id), header_.WordCount,
                      [&](std::size_t i, Bytes encoding) {
                          const auto index = static_cast<std::uint32_t>(block.Id * kNamesPerBlock + i);
                          auto asker = std::lower_bound(askers.begin(), askers.end(),
                                                        std::pair<std::uint32_t, std::size_t>(index, 0));
                          for (; asker != askers.end() && asker->first == index; ++asker)
                              encodings_[asker->second].assign(encoding.begin(), encoding.end());
                          return true;
                      });
        if (!sound) return false;
    }
    for (const std::vector<std::uint8_t>& encoding : encodings_)
        ForEachWordIndex(encoding, header_.WordCount, [&](std::uint32_t word) { words_.push_back(word); });
    std::sort(words_.begin(), words_.end());
    words_.erase(std::unique(words_.begin(), words_.end()), words_.end());
    kept_.clear();
    Keep(header_.GroupsOffset, header_.LengthsOffset - header_.GroupsOffset, 0);
    return true;
}

bool UnicodeNamesCollector::StartLengths() {
    groups_ = std::move(kept_.front().Bytes);
    kept_.clear();
    if (!OffsetsAreValid(groups_, header_.GroupCount(), TextSize(header_))) return false;
    for (std::uint32_t word : words_) {
        const std::uint32_t group = static_cast<std::uint32_t>(word / kWordsPerGroup);
        if (kept_.empty() || kept_.back().Id != group)
            Keep(static_cast<std::uint32_t>(header_.LengthsOffset + std::size_t{group} * kWordsPerGroup),
                 static_cast<std::uint32_t>(WordsInGroup(header_, group)), group);
    }
    return true;
}

bool UnicodeNamesCollector::StartText() {
    std::vector<Kept> lengths = std::move(kept_);
    kept_.clear();
    for (const Kept& group : lengths) {
        const std::uint32_t begin = U32(groups_, std::uint64_t{group.Id} * 4);
        if (!GroupLengthsMatch(group.Bytes,
                               OffsetEnd(groups_, header_.GroupCount(), group.Id, TextSize(header_)) - begin))
            return false;
    }
    // words_ ascend, so their groups come in the order kept.
    std::size_t g = 0;
    for (std::uint32_t word : words_) {
        while (lengths[g].Id != word / kWordsPerGroup) ++g;
        const std::vector<std::uint8_t>& groupLengths = lengths[g].Bytes;
        std::uint32_t at = header_.TextOffset + U32(groups_, std::uint64_t{lengths[g].Id} * 4);
        for (std::size_t w = 0; w < word % kWordsPerGroup; ++w) at += groupLengths[w];
        Keep(at, groupLengths[word % kWordsPerGroup], word);
    }
    return true;
}

bool UnicodeNamesCollector::StartRest() {
    for (const Kept& word : kept_)
        if (!IsWordText(word.Bytes)) return false;
    for (Kept& word : kept_) wordText_.push_back(std::move(word.Bytes));
    kept_.clear();
    Keep(header_.RangesOffset, header_.FileSize - header_.RangesOffset, 0);
    return true;
}

bool UnicodeNamesCollector::Complete() {
    const Bytes rest = kept_.front().Bytes;
    const std::uint32_t rangesSize = header_.EntitiesOffset - header_.RangesOffset;
    if (!RangesAreValid(rest.first(rangesSize), header_.RangeCount, runs_, header_) ||
        !ScanEntities(rest.subspan(rangesSize), header_.EntityCount, [](std::string_view, char32_t) {}))
        return false;
    for (std::size_t w = 0; w < wanted_.size(); ++w) {
        if (encodings_[w].empty()) continue;
        std::string name;
        ForEachWordIndex(encodings_[w], header_.WordCount, [&](std::uint32_t word) {
            // wordText_ holds the words in the order of words_.
            const auto at = std::lower_bound(words_.begin(), words_.end(), word) - words_.begin();
            if (!name.empty()) name += ' ';
            name.append(wordText_[at].begin(), wordText_[at].end());
        });
        if (name.size() > kMaxNameLength) return false;
        names_.emplace_back(wanted_[w], std::move(name));
    }
    kept_.clear();
    return true;
}

std::vector<std::pair<char32_t, std::string>> UnicodeNamesCollector::Finish() const {
    if (stage_ != Stage::Done || crc_.Value() != header_.Checksum) return {};
    return names_;
}

}  // namespace marksmith
