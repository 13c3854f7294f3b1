// libFuzzer target: the names file's readers on hostile bytes. Neither may
// read outside the input or loop without end (the sanitizers and the
// fuzzer's own limits watch that); a file the whole-file reader takes must
// walk and find alike, through names, word numbers, ranges, entities and
// Russian words, and the reader of pieces must give exactly its names.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/UnicodeNames.h"

namespace {

using namespace marksmith;

void Require(bool condition) {
    if (!condition) std::abort();
}

bool IsName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name.front() == ' ' || name.back() == ' ')
        return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ' ')) return false;
    return name.find("  ") == std::string_view::npos;
}

// UTF-8 as the standard has it, without control characters: decoded here on its own.
bool IsCleanText(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        std::size_t extra = 0;
        char32_t ch = lead;
        if (lead >= 0xF0) {
            extra = 3;
            ch = lead & 0x07;
        } else if (lead >= 0xE0) {
            extra = 2;
            ch = lead & 0x0F;
        } else if (lead >= 0xC0) {
            extra = 1;
            ch = lead & 0x1F;
        } else if (lead >= 0x80) {
            return false;
        }
        if (lead >= 0xF8 || text.size() - at <= extra) return false;
        for (std::size_t i = 1; i <= extra; ++i) {
            const auto next = static_cast<unsigned char>(text[at + i]);
            if (next >> 6 != 2) return false;
            ch = ch << 6 | (next & 0x3F);
        }
        const char32_t least = extra == 0 ? 0 : extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
        if (ch < least || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF) || ch < 0x20 ||
            (ch >= 0x7F && ch <= 0x9F))
            return false;
        at += extra + 1;
    }
    return true;
}

void Check(const std::vector<std::uint8_t>& bytes, std::size_t piece) {
    const std::optional<UnicodeNames> names = UnicodeNames::Open(bytes);
    std::vector<char32_t> wanted = {0x0, 0x41, 0x2014, 0x1F600, 0x10FFFF, 0x110000, 0xFFFFFFFF};
    if (names) {
        std::size_t count = 0;
        char32_t previous = 0;
        names->ForEach([&](char32_t ch, std::string_view name) {
            Require(IsName(name) && (count == 0 || ch > previous) && names->Find(ch) == name);
            if (count % 7 == 0) wanted.push_back(ch);
            previous = ch;
            ++count;
        });
        Require(count == names->Count());

        std::vector<std::string> words;
        names->ForEachWord([&](std::uint32_t number, std::string_view word) {
            Require(number == words.size() && !word.empty() && IsName(word) && word.find(' ') == word.npos);
            words.emplace_back(word);
        });
        Require(words.size() == names->WordCount());
        std::vector<std::pair<char32_t, std::string>> spelled;
        names->ForEachNameWords([&](char32_t ch, std::span<const std::uint32_t> numbers) {
            std::string name;
            for (std::uint32_t number : numbers) {
                Require(number < words.size());
                name += (name.empty() ? "" : " ") + words[number];
            }
            spelled.emplace_back(ch, std::move(name));
        });
        std::size_t walked = 0;
        names->ForEach([&](char32_t ch, std::string_view name) {
            Require(walked < spelled.size() && spelled[walked].first == ch && spelled[walked].second == name);
            ++walked;
        });
        Require(spelled.size() == names->Count());

        for (std::size_t r = 0; r < names->GeneratedRangeCount(); ++r) {
            const GeneratedRange range = names->GeneratedRangeAt(r);
            Require(range.First <= range.Last && range.Last <= 0x10FFFF);
            Require(r == 0 || names->GeneratedRangeAt(r - 1).Last < range.First);
            for (char32_t ch : {range.First, range.Last}) {
                Require(names->GeneratedRangeOf(ch) == range && !names->HasName(ch));
                const std::string generated = GeneratedName(range.Kind, ch);
                Require(generated.empty() || IsName(generated));
                wanted.push_back(ch);
            }
        }
        std::string previousEntity;
        std::size_t entities = 0;
        names->ForEachEntity([&](std::string_view name, char32_t ch) {
            Require((entities == 0 || previousEntity < name) && name.size() <= kMaxEntityNameLength &&
                    ch <= 0x10FFFF);
            Require(names->EntityCharacter(name) == ch);
            previousEntity = name;
            ++entities;
        });
        std::size_t russian = 0;
        char32_t previousRussian = 0;
        names->ForEachRussian([&](char32_t ch, std::string_view name, std::string_view keywords) {
            Require((russian == 0 || ch > previousRussian) && ch <= 0x10FFFF);
            Require(IsCleanText(name) && IsCleanText(keywords) && !keywords.empty());
            Require(name.size() <= kMaxRussianTextLength && keywords.size() <= kMaxRussianTextLength);
            Require(names->RussianName(ch) == name);
            previousRussian = ch;
            ++russian;
        });
        Require(russian == names->RussianCount());
    }
    UnicodeNamesCollector collector(wanted);
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        if (!collector.Add(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)))) break;
    const std::vector<std::pair<char32_t, std::string>> collected = collector.Finish();
    if (names) {
        std::vector<std::pair<char32_t, std::string>> expected;
        for (char32_t ch : wanted)
            if (std::string name = names->Find(ch); !name.empty()) expected.emplace_back(ch, std::move(name));
        Require(collected == expected);
    } else {
        // Damage outside what the pieces' reader needs may pass it, yet what it gives are names.
        for (const auto& [ch, name] : collected) Require(IsName(name) && ch <= 0x10FFFF);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    const std::size_t piece = 1 + size % 997;
    Check(bytes, piece);
    // A checksum or a file size that fails stops both readers at once; made
    // right, the mutations reach every later check.
    if (bytes.size() >= 20) {
        for (int i = 0; i < 4; ++i) bytes[12 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        Crc32 crc;
        crc.Add(std::span(bytes).subspan(20));
        for (int i = 0; i < 4; ++i) bytes[16 + i] = static_cast<std::uint8_t>(crc.Value() >> (8 * i));
        Check(bytes, piece);
    }
    return 0;
}
