#include "UnicodeNamesWriter.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "Error.h"
#include "UnicodeNames.h"

namespace marksmith {

namespace {

std::string Hex(char32_t ch) {
    char text[12];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(ch));
    return text;
}

void PutU32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void AppendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    out.resize(out.size() + 4);
    PutU32(out, out.size() - 4, value);
}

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

}  // namespace

CharacterNameList NamesFromUnicodeData(std::string_view text) {
    CharacterNameList names;
    long long previous = -1;
    for (std::size_t lineNumber = 1; !text.empty(); ++lineNumber) {
        const std::size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        const std::size_t codeEnd = line.find(';');
        const std::size_t nameEnd = codeEnd == std::string_view::npos ? codeEnd : line.find(';', codeEnd + 1);
        const std::string_view code = line.substr(0, codeEnd);
        const bool hex = code.size() >= 4 && code.size() <= 6 &&
                         std::all_of(code.begin(), code.end(),
                                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
        if (nameEnd == std::string_view::npos || !hex)
            throw InvalidArgument("UnicodeData.txt, line " + std::to_string(lineNumber) +
                                  ": no code point and name");
        const long long value = std::stoll(std::string(code), nullptr, 16);
        if (value > 0x10FFFF || value <= previous)
            throw InvalidArgument("UnicodeData.txt, line " + std::to_string(lineNumber) +
                                  ": code point out of order or out of range");
        previous = value;
        const std::string_view name = line.substr(codeEnd + 1, nameEnd - codeEnd - 1);
        const char32_t ch = static_cast<char32_t>(value);
        if (name.empty() || name.front() == '<') continue;
        // A name made of a prefix and the code point, as Unicode generates it.
        const std::string digits = Hex(ch);
        if (name.size() > digits.size() + 1 && name.ends_with(digits) && name[name.size() - digits.size() - 1] == '-')
            continue;
        names.emplace_back(ch, std::string(name));
    }
    return names;
}

std::vector<std::uint8_t> EncodeUnicodeNames(std::span<const std::pair<char32_t, std::string>> names) {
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
    std::stable_sort(words.begin(), words.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    if (words.size() > kMaxWords) throw InvalidArgument("too many words for the format");
    std::map<std::string_view, std::uint32_t> numbers;
    for (std::size_t w = 0; w < words.size(); ++w) numbers[words[w].first] = static_cast<std::uint32_t>(w);

    std::vector<std::uint8_t> runs, blocks, encoded;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i == 0 || names[i].first != names[i - 1].first + 1) {
            AppendU32(runs, names[i].first);
            AppendU32(runs, static_cast<std::uint32_t>(i));
        }
        if (i % kNamesPerBlock == 0) AppendU32(blocks, static_cast<std::uint32_t>(encoded.size()));
        std::vector<std::uint8_t> encoding;
        for (std::string_view word : WordsOf(names[i].second)) {
            const std::uint32_t number = numbers[word];
            if (number < kOneByteWords) {
                encoding.push_back(static_cast<std::uint8_t>(number));
            } else {
                encoding.push_back(static_cast<std::uint8_t>(kOneByteWords + (number - kOneByteWords) / 256));
                encoding.push_back(static_cast<std::uint8_t>((number - kOneByteWords) % 256));
            }
        }
        if (encoding.size() > 255) throw InvalidArgument("U+" + Hex(names[i].first) + ": too many words");
        encoded.push_back(static_cast<std::uint8_t>(encoding.size()));
        encoded.insert(encoded.end(), encoding.begin(), encoding.end());
    }
    std::vector<std::uint8_t> groups, lengths, text;
    for (std::size_t w = 0; w < words.size(); ++w) {
        if (w % kWordsPerGroup == 0) AppendU32(groups, static_cast<std::uint32_t>(text.size()));
        lengths.push_back(static_cast<std::uint8_t>(words[w].first.size()));
        text.insert(text.end(), words[w].first.begin(), words[w].first.end());
    }

    std::vector<std::uint8_t> file(kUnicodeNamesHeaderSize);
    std::copy(std::begin(kUnicodeNamesMagic), std::end(kUnicodeNamesMagic), file.begin());
    PutU32(file, 8, kUnicodeNamesVersion);
    PutU32(file, 20, static_cast<std::uint32_t>(names.size()));
    PutU32(file, 24, static_cast<std::uint32_t>(runs.size() / 8));
    PutU32(file, 28, static_cast<std::uint32_t>(words.size()));
    std::size_t field = 32;
    for (const std::vector<std::uint8_t>* section : {&runs, &blocks, &encoded, &groups, &lengths, &text}) {
        PutU32(file, field, static_cast<std::uint32_t>(file.size()));
        field += 4;
        file.insert(file.end(), section->begin(), section->end());
    }
    if (file.size() > kMaxUnicodeNamesFileSize)
        throw InvalidArgument("the names take more than the file may hold");
    PutU32(file, 12, static_cast<std::uint32_t>(file.size()));
    Crc32 crc;
    crc.Add(std::span<const std::uint8_t>(file).subspan(20));
    PutU32(file, 16, crc.Value());
    return file;
}

}  // namespace marksmith
