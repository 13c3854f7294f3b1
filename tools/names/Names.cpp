// Writes the names file (unicode-names.bin) from the Unicode Character
// Database's UnicodeData.txt and the HTML entity names entities.py lists, and
// reads it back to be sure everything comes out as it went in.
//
//   unicode-names UNICODE_DATA ENTITIES UNICODE_VERSION OUTPUT
//
// UNICODE_VERSION is the version of UnicodeData.txt ("15.0.0"), stated by
// the build, which finds it in the database's ReadMe.txt.
//
// A build-time tool: it runs on the build machine, also for the Windows tree.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "core/Error.h"
#include "core/UnicodeNames.h"
#include "core/UnicodeNamesWriter.h"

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
    if (!same || entities != contents.Entities.size())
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
