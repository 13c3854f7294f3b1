// The palette's search per keystroke: the real names file, one CharacterSearch
// built as the palette builds it when it opens, and queries typed one
// character at a time, each prefix searched as the palette searches while the
// user types. Builds natively and for Windows (bench.py runs it under Wine).
//
//   search_speed NAMES_FILE [ROUNDS]
//
// Prints "construct MS" per round for the constructor and "keystroke MS" for
// every prefix of every query in every round; the slowest prefix is named on
// the standard error at the end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/CharTable.h"
#include "core/CharacterSearch.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Each query's prefixes, one keystroke after another (a UTF-8 character at a time).
std::vector<std::string> Prefixes(const std::string& query) {
    std::vector<std::string> prefixes;
    for (std::size_t at = 1; at <= query.size(); ++at)
        if (at == query.size() || (static_cast<unsigned char>(query[at]) & 0xC0) != 0x80)
            prefixes.push_back(query.substr(0, at));
    return prefixes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: search_speed NAMES_FILE [ROUNDS]\n");
        return 64;
    }
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    const std::optional<marksmith::UnicodeNames> names = marksmith::UnicodeNames::Open(bytes);
    if (!names) {
        std::fprintf(stderr, "search_speed: %s is no sound names file\n", argv[1]);
        return 1;
    }
    std::vector<char32_t> layout;
    for (bool shift : {false, true})
        for (const marksmith::CharRow& row : marksmith::CharTableFor(shift))
            layout.push_back(marksmith::RowCharacter(row));

    // "a" matches some ten thousand names: the most a keystroke gives.
    const std::string queries[] = {"em dash", "laquo", "u+2116", "тире", "a"};
    // As many rows as the palette asks for: a screenful and some.
    const std::size_t limit = 200;
    double worst = 0;
    std::string worstPrefix;
    std::size_t matches = 0;
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point built = Clock::now();
        const marksmith::CharacterSearch search(&*names, marksmith::Language::English, layout, {});
        std::printf("construct %.4f\n", MillisecondsSince(built));
        for (const std::string& query : queries)
            for (const std::string& prefix : Prefixes(query)) {
                const Clock::time_point start = Clock::now();
                const marksmith::SearchResults results = search.Find(prefix, limit);
                const double elapsed = MillisecondsSince(start);
                matches += results.Total;
                std::printf("keystroke %.4f\n", elapsed);
                if (elapsed > worst) {
                    worst = elapsed;
                    worstPrefix = prefix;
                }
            }
    }
    std::fprintf(stderr, "worst keystroke %.3f ms at \"%s\"; %zu matches in all\n", worst,
                 worstPrefix.c_str(), matches);
    return 0;
}
