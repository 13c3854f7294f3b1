// Writes the names file (unicode-names.bin) from the Unicode Character
// Database's UnicodeData.txt, and reads it back to be sure every name comes
// out as it went in.
//
//   unicode-names UNICODE_DATA OUTPUT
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

void CheckReadBack(std::span<const std::uint8_t> file, const CharacterNameList& names) {
    const std::optional<UnicodeNames> read = UnicodeNames::Open(file);
    if (!read || read->Count() != names.size()) throw MessageError("the file written does not read back");
    std::size_t i = 0;
    bool same = true;
    read->ForEach([&](char32_t ch, std::string_view name) {
        same = same && i < names.size() && names[i].first == ch && names[i].second == name;
        ++i;
    });
    for (const auto& [ch, name] : names) same = same && read->Find(ch) == name;
    if (!same) throw MessageError("the file written reads back other names");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: unicode-names UNICODE_DATA OUTPUT\n";
        return 64;
    }
    // A failed run leaves no file behind, so that no stale file passes for a new one.
    std::remove(argv[2]);
    try {
        const CharacterNameList names = NamesFromUnicodeData(ReadFile(argv[1]));
        const std::vector<std::uint8_t> file = EncodeUnicodeNames(names);
        CheckReadBack(file, names);
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out.flush()) throw MessageError(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& error) {
        std::cerr << "unicode-names: " << error.what() << "\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
