// The names file's checks both readers make, its header and its checksum.
#include "UnicodeNamesFormat.h"

#include <array>
#include <cstring>

#include "Utf8.h"

namespace marksmith {

namespace {

using namespace namesfile;

// Each entry is what four steps of the bitwise CRC make of a half byte, with the reflected CRC-32
// polynomial. For 8, three shifts bring the set bit to the bottom and the fourth step leaves
// 0xEDB88320; for 1 the polynomial comes in first and is shifted three times, giving 0x1DB71064.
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

// Rounds up, so a part-filled last block counts: 65 names in blocks of 64 make 2. In 64 bits the
// sum cannot wrap for the 32-bit counts passed in.
std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) {
    return (a + b - 1) / b;
}

}  // namespace

namespace namesfile {

// A run does not store its length; it follows from where the next run's names begin. Starting at
// index 0 with no run empty, the runs account for every name once. Runs at U+0020 with index 0 and
// U+00A0 with index 95 make the first one end before U+007F.
bool RunsAreValid(Bytes runs, const UnicodeNamesHeader& header) {
    if (runs.size() != std::uint64_t{header.RunCount} * 8) return false;
    // The first code point not yet taken. It is 64 bits wide because an unchecked First near 2^32
    // plus a length would wrap and pass as small.
    std::uint64_t nextFree = 0;
    for (std::size_t i = 0; i < header.RunCount; ++i) {
        const Run run = RunAt(runs, i);
        const std::uint32_t end = RunEnd(runs, header, i);
        if (i == 0 && run.Index != 0) return false;
        if (end <= run.Index || run.First < nextFree) return false;
        nextFree = std::uint64_t{run.First} + (end - run.Index);
        // Equality is allowed: nextFree is one past the run, which may include the last code
        // point.
        if (nextFree > kCodeSpaceEnd) return false;
    }
    return true;
}

// Binary search for the last run that starts at or before the character. It needs runs that passed
// RunsAreValid and at least one of them, which the header check ensures. If run 1 starts at U+00A0
// with index 95, U+00A3 has index 98.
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
    // A character before the first run leaves `low` at 0 and is refused by the first test, which
    // also keeps the subtraction after it from wrapping. The second test refuses characters in the
    // gap behind a run.
    if (ch < run.First || ch - run.First >= RunEnd(runs, header, low) - run.Index) return std::nullopt;
    return run.Index + (ch - run.First);
}

// Offsets start at 0, rise strictly and stay below the section's size, so no block or group is
// empty, the last included, and the distance from one to the next is always positive.
bool OffsetsAreValid(Bytes offsets, std::uint32_t count, std::uint32_t size) {
    if (offsets.size() != std::uint64_t{count} * 4) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t offset = U32(offsets, std::uint64_t{i} * 4);
        if (i == 0 ? offset != 0 : offset <= U32(offsets, std::uint64_t{i - 1} * 4)) return false;
        if (offset >= size) return false;
    }
    return true;
}

// A word of length 0 is refused even where the sum is right, since a name would then get two
// spaces in a row or one at an end.
bool GroupLengthsMatch(Bytes lengths, std::uint32_t textBytes) {
    std::uint64_t sum = 0;
    for (std::uint8_t length : lengths) {
        if (length == 0) return false;
        sum += length;
    }
    return sum == textBytes;
}

// An empty text passes; it is GroupLengthsMatch that rules out empty words.
bool IsWordText(Bytes text) {
    return std::all_of(text.begin(), text.end(), [](std::uint8_t c) {
        return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// Needs runs that RunsAreValid has accepted, as it walks them in step with the ranges.
bool RangesAreValid(Bytes ranges, std::uint32_t count, Bytes runs, const UnicodeNamesHeader& header) {
    if (ranges.size() != std::uint64_t{count} * kGeneratedRangeSize) return false;
    std::uint64_t nextFree = 0;
    std::size_t run = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const GeneratedRange range = RangeAt(ranges, i);
        const auto kind = static_cast<std::uint32_t>(range.Kind);
        // The kind is still a bare number from the file here, so it must be shown to be one of the
        // enumerators, which start at 1.
        if (range.First < nextFree || range.Last < range.First || range.Last >= kCodeSpaceEnd || kind == 0 ||
            kind > kLastGeneratedRangeKind)
            return false;
        nextFree = std::uint64_t{range.Last} + 1;
        // The runs ascend too: one pass over both finds any overlap.
        for (; run < header.RunCount; ++run) {
            const Run at = RunAt(runs, run);
            const std::uint64_t end = std::uint64_t{at.First} + (RunEnd(runs, header, run) - at.Index);
            // A run wholly before this range is before all later ones too, so it is passed for
            // good. A run that begins after the range stops the loop without being passed, because
            // the next range may still overlap it.
            if (end <= range.First) continue;
            if (at.First <= range.Last) return false;
            break;
        }
    }
    return true;
}

// Refuses the control characters below U+0020 and from U+007F to U+009F, as well as anything that
// does not decode. A length of 0 has to end the loop, since `at` would otherwise stand still.
// Empty text passes.
bool IsCleanUtf8(Bytes text) {
    const std::string_view chars(reinterpret_cast<const char*>(text.data()), text.size());
    for (std::size_t at = 0; at < chars.size();) {
        const Utf8Sequence sequence = DecodeUtf8Sequence(chars.substr(at));
        const char32_t ch = sequence.Character;
        if (sequence.Length == 0 || ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)) return false;
        at += sequence.Length;
    }
    return true;
}

}  // namespace namesfile

// The state is carried over uninverted and only Value inverts it, so the result does not depend on
// where the pieces are cut. Each byte goes in as two half bytes, the low one first.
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

// Checks the figures against one another only; the checksum is passed on for the reader to compare
// once it has seen the whole file. The collector sizes its buffers by differences of these
// offsets, so their order must hold from here on.
std::optional<UnicodeNamesHeader> ParseUnicodeNamesHeader(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kUnicodeNamesHeaderSize) return std::nullopt;
    if (std::memcmp(bytes.data(), kUnicodeNamesMagic, sizeof kUnicodeNamesMagic) != 0) return std::nullopt;
    // The header's numbers, read once: field[i] is the one at byte 4 * i.
    std::uint32_t field[kUnicodeNamesHeaderSize / 4];
    for (std::size_t i = 0; i < std::size(field); ++i) field[i] = U32(bytes, i * 4);
    // The magic fills the first two fields.
    if (field[2] != kUnicodeNamesVersion) return std::nullopt;
    for (std::size_t reserved = 21; reserved < std::size(field); ++reserved)
        if (field[reserved] != 0) return std::nullopt;
    UnicodeNamesHeader header;
    header.FileSize = field[3];
    header.Checksum = field[4];
    header.NameCount = field[5];
    header.RunCount = field[6];
    header.WordCount = field[7];
    header.RunsOffset = field[8];
    header.BlocksOffset = field[9];
    header.NamesOffset = field[10];
    header.GroupsOffset = field[11];
    header.LengthsOffset = field[12];
    header.TextOffset = field[13];
    const std::uint32_t version = field[14];
    // The casts drop the top byte, so it is tested separately below. 0x00100000 gives version
    // 16.0.0.
    header.Version = {static_cast<std::uint8_t>(version >> 16), static_cast<std::uint8_t>(version >> 8),
                      static_cast<std::uint8_t>(version)};
    header.RangeCount = field[15];
    header.EntityCount = field[16];
    header.RangesOffset = field[17];
    header.EntitiesOffset = field[18];
    header.RussianCount = field[19];
    header.RussianOffset = field[20];
    if (version >> 24 != 0 || header.Version.Major == 0) return std::nullopt;
    if (header.RangeCount > kMaxGeneratedRanges || header.EntityCount > kMaxEntities ||
        header.RussianCount > kMaxRussianCharacters)
        return std::nullopt;
    // This also bounds the memory a reader can be made to take, as every section has to fit within
    // the file size.
    if (header.FileSize > kMaxUnicodeNamesFileSize) return std::nullopt;
    if (header.NameCount == 0 || header.NameCount > kCodeSpaceEnd) return std::nullopt;
    // Each run holds at least one name, so there cannot be more runs than names.
    if (header.RunCount == 0 || header.RunCount > header.NameCount) return std::nullopt;
    if (header.WordCount == 0 || header.WordCount > kMaxWords) return std::nullopt;
    // Every figure is below 2^32 and the sums below 2^35: no sum can wrap.
    const std::uint64_t runsEnd = std::uint64_t{kUnicodeNamesHeaderSize} + std::uint64_t{header.RunCount} * 8;
    // With 700 runs the blocks start at 96 + 5600 = 5696; 35000 names make 547 blocks, so the
    // names start at 7884.
    const std::uint64_t blocksEnd = runsEnd + std::uint64_t{header.BlockCount()} * 4;
    // Each name takes at least its length and one word.
    const std::uint64_t namesEnd = std::uint64_t{header.GroupsOffset};
    const std::uint64_t groupsEnd = namesEnd + std::uint64_t{header.GroupCount()} * 4;
    const std::uint64_t lengthsEnd = groupsEnd + header.WordCount;
    // Each word has a letter at least.
    const std::uint64_t textEnd = header.RangesOffset;
    const std::uint64_t rangesEnd = textEnd + std::uint64_t{header.RangeCount} * kGeneratedRangeSize;
    // Each entity takes its length, a letter and its code point; each Russian
    // record its code point, two lengths and a keyword's letter.
    const std::uint64_t entitiesEnd = header.RussianOffset;
    // Sections whose size follows from a count must end exactly there. The names, the text, the
    // entities and the Russian words vary in size, so for them the least their count allows is
    // required, and the scans of their contents do the rest.
    if (header.RunsOffset != kUnicodeNamesHeaderSize || header.BlocksOffset != runsEnd ||
        header.NamesOffset != blocksEnd || namesEnd < blocksEnd + std::uint64_t{header.NameCount} * 2 ||
        header.LengthsOffset != groupsEnd || header.TextOffset != lengthsEnd ||
        textEnd < lengthsEnd + header.WordCount || header.EntitiesOffset != rangesEnd ||
        entitiesEnd < rangesEnd + std::uint64_t{header.EntityCount} * 5 ||
        header.FileSize < entitiesEnd + std::uint64_t{header.RussianCount} * 6)
        return std::nullopt;
    return header;
}

}  // namespace marksmith
