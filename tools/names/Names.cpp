// Writes the names file (unicode-names.bin) from the Unicode Character
// Database's UnicodeData.txt, the HTML entity names entities.py lists and the
// Russian keyword table (RussianKeywords.cpp), and reads it back to be sure
// everything comes out as it went in.
//
//   unicode-names UNICODE_DATA ENTITIES UNICODE_VERSION OUTPUT
//
// UNICODE_VERSION is the version of UnicodeData.txt ("15.0.0"), stated by
// the build, which finds it in the database's ReadMe.txt.
//
// A build-time tool: it runs on the build machine, also for the Windows tree.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "core/Error.h"
#include "core/UnicodeNames.h"
#include "core/UnicodeNamesWriter.h"
#include "tools/names/RussianKeywords.h"

namespace {

using namespace marksmith;

std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw MessageError(std::string("cannot read ") + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void CheckReadBack(std::span<const std::uint8_t> file, const UnicodeNamesContents& contents) {
    const std::optional<UnicodeNames> read = UnicodeNames::Open(file);
    if (!read || read->Count() != contents.Names.size())
        throw MessageError("the file written does not read back");
    std::size_t i = 0;
    bool same = read->Version() == contents.Version;
    read->ForEach([&](char32_t ch, std::string_view name) {
        same = same && i < contents.Names.size() && contents.Names[i].first == ch &&
               contents.Names[i].second == name;
        ++i;
    });
    for (const auto& [ch, name] : contents.Names) same = same && read->Find(ch) == name;
    same = same && read->GeneratedRangeCount() == contents.Ranges.size();
    for (std::size_t r = 0; same && r < contents.Ranges.size(); ++r)
        same = read->GeneratedRangeAt(r) == contents.Ranges[r];
    for (const auto& [name, ch] : contents.Entities) same = same && read->EntityCharacter(name) == ch;
    std::size_t entities = 0;
    read->ForEachEntity([&](std::string_view, char32_t) { ++entities; });
    std::size_t russian = 0;
    read->ForEachRussian([&](char32_t ch, std::string_view name, std::string_view keywords) {
        same = same && russian < contents.Russian.size() && contents.Russian[russian].Character == ch &&
               contents.Russian[russian].Name == name && contents.Russian[russian].Keywords == keywords &&
               read->RussianName(ch) == name;
        ++russian;
    });
    if (!same || entities != contents.Entities.size() || russian != contents.Russian.size())
        throw MessageError("the file written reads back otherwise");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: unicode-names UNICODE_DATA ENTITIES UNICODE_VERSION OUTPUT\n";
        return 64;
    }
    const char* output = argv[4];
    // A failed run leaves no file behind, so that no stale file passes for a new one.
    std::remove(output);
    try {
        const std::string unicodeData = ReadFile(argv[1]);
        UnicodeNamesContents contents;
        contents.Version = ParseUnicodeVersion(argv[3]);
        contents.Names = NamesFromUnicodeData(unicodeData);
        contents.Ranges = GeneratedRangesFromUnicodeData(unicodeData);
        contents.Entities = EntitiesFromText(ReadFile(argv[2]));
        // The Russian words of the characters this database names (the table's test
        // finds every row in the file the build writes).
        for (const RussianKeywords& row : RussianKeywordTable()) {
            const auto named = std::lower_bound(
                contents.Names.begin(), contents.Names.end(), row.Character,
                [](const std::pair<char32_t, std::string>& name, char32_t ch) { return name.first < ch; });
            if (named != contents.Names.end() && named->first == row.Character)
                contents.Russian.push_back(row);
        }
        const std::vector<std::uint8_t> file = EncodeUnicodeNames(contents);
        CheckReadBack(file, contents);
        std::ofstream out(output, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out.flush()) throw MessageError(std::string("cannot write ") + output);
    } catch (const std::exception& error) {
        std::cerr << "unicode-names: " << error.what() << "\n";
        std::remove(output);
        return 1;
    }
    return 0;
}
