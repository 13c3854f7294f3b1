// The names file's format and its readers. The file holds Unicode's name of
// every named character outside the ranges whose names are generated, those
// ranges themselves, the HTML entity names that stand for one character, the
// Russian names and keywords of the characters a Russian user looks for, and
// the Unicode version it was made from; it is untrusted input, so every
// count, offset and index is checked before use.
//
// All numbers little-endian. A 96-byte header, then nine sections in this
// order, each starting where the one before ends:
//
//   header   magic "MSUNAMES", format version, file size, CRC-32 of every
//            byte after the checksum field, the name, run and word counts,
//            the six offsets of the name sections, the Unicode version
//            (major << 16 | minor << 8 | update), the range and entity
//            counts, the offsets of the ranges and the entities, the count
//            and offset of the Russian words, 12 zero bytes
//   runs     per run of consecutive named code points: its first code point
//            (u32) and the index of its first name (u32); the runs ascend
//   blocks   per 64 names: the offset of the block's first name in `names`
//   names    per name, in code point order: the length of its encoding (one
//            byte), then its words as indices into the word list: one byte
//            below 192, else two (192 + 256 * (first - 192) + second)
//   groups   per 64 words: the offset of the group's first word in `text`
//   lengths  per word: its length in bytes (one byte)
//   text     the words, A-Z, 0-9 and '-', one after another
//   ranges   per range of code points whose names Unicode generates or that
//            have none (surrogates, private use): its first and last code
//            point and its kind (u32 each); ascending, apart, holding no
//            named character
//   entities per HTML entity name, in byte order of the names: its length
//            (one byte), its letters and digits, its code point (three bytes)
//   russian  per character with Russian words, in code point order: its code
//            point (three bytes), the length of its Russian name (one byte,
//            0 where the typographer's names give it) and the name, the
//            length of its keywords (one byte, not 0) and the keywords,
//            space-separated; both UTF-8 without control characters
//
// A name is its words joined by single spaces. The words are numbered by
// how often they occur, so the common ones take one byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace marksmith {

inline constexpr char kUnicodeNamesMagic[8] = {'M', 'S', 'U', 'N', 'A', 'M', 'E', 'S'};
inline constexpr std::uint32_t kUnicodeNamesVersion = 3;
inline constexpr std::size_t kUnicodeNamesHeaderSize = 96;
// A larger file is no names file of ours; readers refuse it unread.
inline constexpr std::size_t kMaxUnicodeNamesFileSize = 500 * 1024;
inline constexpr std::size_t kNamesPerBlock = 64;
inline constexpr std::size_t kWordsPerGroup = 64;
inline constexpr std::size_t kOneByteWords = 192;
inline constexpr std::size_t kMaxWords = kOneByteWords + 64 * 256;
// Unicode's longest name has 88 characters.
inline constexpr std::size_t kMaxNameLength = 255;
inline constexpr std::size_t kGeneratedRangeSize = 12;
// HTML's longest entity name has 31 letters.
inline constexpr std::size_t kMaxEntityNameLength = 48;
inline constexpr std::size_t kMaxEntities = 8192;
inline constexpr std::size_t kMaxGeneratedRanges = 1024;
// Each text of the Russian words has a length byte.
inline constexpr std::size_t kMaxRussianTextLength = 255;
inline constexpr std::size_t kMaxRussianCharacters = 4096;

// How the characters of a range are named: after a prefix and the code point
// in hexadecimal, by the Hangul syllable algorithm, or not at all.
enum class GeneratedRangeKind : std::uint32_t {
    CjkUnifiedIdeograph = 1,
    CjkCompatibilityIdeograph,
    TangutIdeograph,
    KhitanSmallScriptCharacter,
    NushuCharacter,
    HangulSyllable,
    Surrogate,   // no characters of their own: never offered
    PrivateUse,  // assigned, without names
};
inline constexpr std::uint32_t kLastGeneratedRangeKind =
    static_cast<std::uint32_t>(GeneratedRangeKind::PrivateUse);

struct GeneratedRange {
    char32_t First;
    char32_t Last;
    GeneratedRangeKind Kind;
    bool operator==(const GeneratedRange&) const = default;
};

// Unicode's name of a character of a range of the kind ("CJK UNIFIED
// IDEOGRAPH-4E00", "HANGUL SYLLABLE GA"); empty for the kinds without names.
std::string GeneratedName(GeneratedRangeKind kind, char32_t ch);

struct UnicodeVersion {
    std::uint8_t Major = 0;
    std::uint8_t Minor = 0;
    std::uint8_t Update = 0;
    bool operator==(const UnicodeVersion&) const = default;
};

// CRC-32 (the one of zip and PNG), fed piece by piece.
class Crc32 {
public:
    void Add(std::span<const std::uint8_t> bytes);
    std::uint32_t Value() const { return ~state_; }

private:
    std::uint32_t state_ = 0xFFFFFFFF;
};

// The header's figures, each already checked against the others and the
// file size: the sections lie one after another, exactly as the counts say.
struct UnicodeNamesHeader {
    std::uint32_t FileSize = 0;
    std::uint32_t Checksum = 0;
    std::uint32_t NameCount = 0;
    std::uint32_t RunCount = 0;
    std::uint32_t WordCount = 0;
    std::uint32_t RunsOffset = 0;
    std::uint32_t BlocksOffset = 0;
    std::uint32_t NamesOffset = 0;
    std::uint32_t GroupsOffset = 0;
    std::uint32_t LengthsOffset = 0;
    std::uint32_t TextOffset = 0;
    UnicodeVersion Version;
    std::uint32_t RangeCount = 0;
    std::uint32_t EntityCount = 0;
    std::uint32_t RangesOffset = 0;
    std::uint32_t EntitiesOffset = 0;
    std::uint32_t RussianCount = 0;
    std::uint32_t RussianOffset = 0;

    std::uint32_t BlockCount() const;
    std::uint32_t GroupCount() const;
};

// The header in the file's first kUnicodeNamesHeaderSize bytes, or nothing
// when it is not one this version reads or its figures disagree.
std::optional<UnicodeNamesHeader> ParseUnicodeNamesHeader(std::span<const std::uint8_t> bytes);

// A whole names file in memory, checked from end to end when opened.
class UnicodeNames {
public:
    // Nothing when the bytes are not a sound names file. The bytes must
    // outlive the result.
    static std::optional<UnicodeNames> Open(std::span<const std::uint8_t> bytes);

    std::size_t Count() const { return header_.NameCount; }
    UnicodeVersion Version() const { return header_.Version; }

    // The character's name as the file lists it ("EM DASH"), empty when the
    // file lists none (generated names included: see GeneratedRangeOf).
    std::string Find(char32_t ch) const;
    // Whether the file lists a name for the character.
    bool HasName(char32_t ch) const;

    // Calls visit(code point, name) for every name, in code point order. Spelled here from the
    // word list, so that only the tools and tests that walk the names spelled out carry it.
    template <class Visit>
    void ForEach(Visit&& visit) const {
        std::vector<std::string_view> words;
        words.reserve(WordCount());
        ForEachWord([&](std::uint32_t, std::string_view word) { words.push_back(word); });
        std::string name;
        ForEachNameWords([&](char32_t ch, std::span<const std::uint32_t> numbers) {
            name.clear();
            for (std::uint32_t number : numbers) {
                if (!name.empty()) name += ' ';
                name += words[number];
            }
            visit(ch, std::string_view(name));
        });
    }

    // The word list: WordCount() words, numbered from 0, each of A-Z, 0-9
    // and '-'. Calls visit(number, word) for each, in number order.
    std::uint32_t WordCount() const { return header_.WordCount; }
    template <class Visit>
    void ForEachWord(Visit&& visit) const {
        WalkWords([](void* context, std::uint32_t number,
                     std::string_view word) { (*static_cast<Visit*>(context))(number, word); },
                  &visit);
    }

    // Calls visit(code point, words) for every name, in code point order,
    // its words as their numbers in the word list: the names as the file
    // holds them, nothing spelled out.
    template <class Visit>
    void ForEachNameWords(Visit&& visit) const {
        WalkNameWords(
            [](void* context, char32_t ch, std::span<const std::uint32_t> words) {
                (*static_cast<Visit*>(context))(ch, words);
            },
            &visit);
    }

    // The range of generated names (or of no names) that holds the character.
    std::optional<GeneratedRange> GeneratedRangeOf(char32_t ch) const;
    std::size_t GeneratedRangeCount() const { return header_.RangeCount; }
    GeneratedRange GeneratedRangeAt(std::size_t i) const;

    // The character an HTML entity name stands for ("mdash", no '&' or ';'),
    // letter case as written; nothing for a name HTML does not have or that
    // stands for more than one character.
    std::optional<char32_t> EntityCharacter(std::string_view name) const;
    // Calls visit(name, code point) for every entity, in byte order of the names.
    template <class Visit>
    void ForEachEntity(Visit&& visit) const {
        WalkEntities([](void* context, std::string_view name,
                        char32_t ch) { (*static_cast<Visit*>(context))(name, ch); },
                     &visit);
    }

    // Russian words: calls visit(code point, name, keywords) for every character that has
    // them, in code point order (UTF-8; the name empty where the typographer's names give one).
    std::size_t RussianCount() const { return header_.RussianCount; }
    template <class Visit>
    void ForEachRussian(Visit&& visit) const {
        WalkRussian([](void* context, char32_t ch, std::string_view name,
                       std::string_view keywords) { (*static_cast<Visit*>(context))(ch, name, keywords); },
                    &visit);
    }
    // The character's Russian name, empty when the file gives none.
    std::string_view RussianName(char32_t ch) const;

private:
    explicit UnicodeNames(std::span<const std::uint8_t> bytes, const UnicodeNamesHeader& header)
        : bytes_(bytes), header_(header) {}
    void WalkWords(void (*visit)(void*, std::uint32_t, std::string_view), void* context) const;
    void WalkNameWords(void (*visit)(void*, char32_t, std::span<const std::uint32_t>), void* context) const;
    void WalkEntities(void (*visit)(void*, std::string_view, char32_t), void* context) const;
    void WalkRussian(void (*visit)(void*, char32_t, std::string_view, std::string_view), void* context) const;
    std::string NameAt(std::uint32_t index) const;

    std::span<const std::uint8_t> bytes_;
    UnicodeNamesHeader header_;
};

// Reads the names of a few characters while the file goes by in pieces of
// any size, keeping only the bytes those names need (and the small ranges,
// entities and Russian sections, to check them as the whole-file reader does), so
// the file is never whole in memory. The checksum covers every byte, so the
// names come only once the whole file has passed. The names are the ones the
// file lists, as UnicodeNames::Find gives them.
class UnicodeNamesCollector {
public:
    explicit UnicodeNamesCollector(std::span<const char32_t> wanted);

    // The file's next bytes. False once the file is known to be bad: the
    // rest need not be read.
    bool Add(std::span<const std::uint8_t> bytes);

    // The names of those of `wanted` the file names, in the order of
    // `wanted`; none unless the whole file came and is sound.
    std::vector<std::pair<char32_t, std::string>> Finish() const;

private:
    enum class Stage { Header, Tables, Names, Groups, Lengths, Text, Rest, Done, Failed };
    // A stretch of the file kept for the stage under way.
    struct Kept {
        std::uint32_t Offset;
        std::uint32_t Id;  // the block, word group or word it holds
        std::vector<std::uint8_t> Bytes;
    };

    void Take(std::span<const std::uint8_t> bytes);
    void EndStage();
    bool StartNames();
    bool StartGroups();
    bool StartLengths();
    bool StartText();
    bool StartRest();
    bool Complete();
    void Keep(std::uint32_t offset, std::uint32_t size, std::uint32_t id);

    std::vector<char32_t> wanted_;
    Stage stage_ = Stage::Header;
    std::uint64_t position_ = 0;
    std::uint64_t stageEnd_ = kUnicodeNamesHeaderSize;
    Crc32 crc_;
    UnicodeNamesHeader header_;
    std::vector<Kept> kept_;  // in the order of the file, apart
    std::size_t nextKept_ = 0;
    // Per wanted character: its name's index, then its name's encoding.
    std::vector<std::optional<std::uint32_t>> indices_;
    std::vector<std::vector<std::uint8_t>> encodings_;
    // The words the wanted names use, ascending, and the word groups' offsets.
    std::vector<std::uint32_t> words_;
    std::vector<std::uint8_t> groups_;
    // The runs, to check that no range holds a named character; the wanted words' text.
    std::vector<std::uint8_t> runs_;
    std::vector<std::vector<std::uint8_t>> wordText_;
    std::vector<std::pair<char32_t, std::string>> names_;
};

}  // namespace marksmith
