// The names file's reading that both readers share: the small reads of its
// sections and the checks of everything both take in (UnicodeNames.cpp reads
// a whole file, UnicodeNamesCollector.cpp one going by in pieces). Internal
// to those files: kept apart so that a program linking one reader links
// nothing of the other, since a 64-bit object file pulled in keeps all its
// functions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "UnicodeNames.h"

namespace marksmith::namesfile {

using Bytes = std::span<const std::uint8_t>;

inline constexpr std::size_t kChecksumEnd = 20;  // the checksum covers what follows it
inline constexpr std::uint64_t kCodeSpaceEnd = 0x110000;

// The little-endian number at `at`; 0 past the end (callers check first, this only keeps a slip inside).
inline std::uint32_t U32(Bytes bytes, std::uint64_t at) {
    if (at > bytes.size() || bytes.size() - at < 4) return 0;
    return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

inline Bytes Section(Bytes file, std::uint32_t begin, std::uint32_t end) {
    return file.subspan(begin, end - begin);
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

inline Run RunAt(Bytes runs, std::size_t i) {
    return {U32(runs, i * 8), U32(runs, i * 8 + 4)};
}

inline std::uint32_t RunEnd(Bytes runs, const UnicodeNamesHeader& header, std::size_t i) {
    return i + 1 < header.RunCount ? RunAt(runs, i + 1).Index : header.NameCount;
}

// The runs ascend without overlapping, inside the code space, and number the
// names from 0 to the last without a gap.
bool RunsAreValid(Bytes runs, const UnicodeNamesHeader& header);

// The index of the character's name, through the valid runs.
std::optional<std::uint32_t> NameIndexOf(Bytes runs, const UnicodeNamesHeader& header, char32_t ch);

inline std::uint32_t NamesSize(const UnicodeNamesHeader& header) {
    return header.GroupsOffset - header.NamesOffset;
}
inline std::uint32_t TextSize(const UnicodeNamesHeader& header) {
    return header.RangesOffset - header.TextOffset;
}

// Offsets ascending strictly from 0, each inside a section of `size` bytes.
bool OffsetsAreValid(Bytes offsets, std::uint32_t count, std::uint32_t size);

// Where entry i of valid offsets ends: where the next begins, or the section's end.
inline std::uint32_t OffsetEnd(Bytes offsets, std::uint32_t count, std::uint32_t i, std::uint32_t size) {
    return i + 1 < count ? U32(offsets, std::uint64_t{i + 1} * 4) : size;
}

inline std::size_t NamesInBlock(const UnicodeNamesHeader& header, std::uint32_t block) {
    return std::min<std::size_t>(kNamesPerBlock, header.NameCount - std::size_t{block} * kNamesPerBlock);
}

inline std::size_t WordsInGroup(const UnicodeNamesHeader& header, std::uint32_t group) {
    return std::min<std::size_t>(kWordsPerGroup, header.WordCount - std::size_t{group} * kWordsPerGroup);
}

// A word group's lengths: none zero, and together exactly its stretch of text.
bool GroupLengthsMatch(Bytes lengths, std::uint32_t textBytes);

// Unicode's names use capital letters, digits, hyphens and spaces only.
bool IsWordText(Bytes text);

inline GeneratedRange RangeAt(Bytes ranges, std::size_t i) {
    return {static_cast<char32_t>(U32(ranges, i * kGeneratedRangeSize)),
            static_cast<char32_t>(U32(ranges, i * kGeneratedRangeSize + 4)),
            static_cast<GeneratedRangeKind>(U32(ranges, i * kGeneratedRangeSize + 8))};
}

// The ranges ascend apart inside the code space, each of a known kind and
// holding no character the runs name.
bool RangesAreValid(Bytes ranges, std::uint32_t count, Bytes runs, const UnicodeNamesHeader& header);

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

// UTF-8 as the standard has it (no overlong forms, no surrogates, nothing
// past U+10FFFF), without control characters (C0, DEL, C1).
bool IsCleanUtf8(Bytes text);

// Walks the Russian records: each a code point after the one before, a name
// (maybe empty) and keywords (not empty), both clean UTF-8; exactly `count`
// of them fill the section. Calls onEntry(code point, name, keywords) for
// each until it returns false; false when the section fails. Once a file is
// found sound, it needs no second look.
template <bool kCheck = true, class OnEntry>
bool ScanRussian(Bytes section, std::uint32_t count, OnEntry&& onEntry) {
    std::size_t at = 0;
    std::uint64_t nextFree = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (section.size() - at < 3) return false;
        const auto ch = static_cast<char32_t>(section[at] | section[at + 1] << 8 | section[at + 2] << 16);
        at += 3;
        std::string_view texts[2];
        for (std::string_view& text : texts) {
            if (at == section.size()) return false;
            const std::size_t length = section[at++];
            if (length > section.size() - at) return false;
            if (kCheck && !IsCleanUtf8(section.subspan(at, length))) return false;
            text = {reinterpret_cast<const char*>(section.data()) + at, length};
            at += length;
        }
        if (kCheck && (ch < nextFree || ch >= kCodeSpaceEnd || texts[1].empty())) return false;
        nextFree = std::uint64_t{ch} + 1;
        if (!onEntry(ch, texts[0], texts[1])) return true;
    }
    return at == section.size();
}

}  // namespace marksmith::namesfile
