// Finding a character by what the user types: its name in English or
// Russian, its HTML entity name, its code point or the character itself.
// Platform-free: the palette window owns one CharacterSearch while it is
// open, built from the names file's bytes and the layout in force.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Language.h"
#include "UnicodeNames.h"

namespace marksmith {

// Whether the palette may ever offer the character: not a control character (C0, C1, DEL),
// a surrogate, a noncharacter, or a code point Unicode has not assigned (as far as the names
// file knows; without the file, only Latin-1 and the layout's characters count as assigned).
bool IsOfferedCharacter(char32_t ch, const UnicodeNames* names);

struct SearchResults {
    std::vector<char32_t> Characters;  // best first, at most the limit asked for
    std::size_t Total = 0;             // every match, also those past the limit
};

class CharacterSearch {
public:
    // names: the names file, or null when it is missing or damaged (then the layout's
    // characters' names in both languages and code points still find characters).
    // layout: the layout in force's characters, in the order they rank among themselves
    // (the palette passes the characters without Shift, then with Shift, key by key).
    // recent: the characters picked lately, newest first.
    // The names must outlive the search.
    CharacterSearch(const UnicodeNames* names, Language language, std::vector<char32_t> layout,
                    std::vector<char32_t> recent);

    // The query as the user typed it (UTF-8). Empty (or only spaces): the recent characters,
    // then the layout's. Otherwise, best first: a code point ("2014", "U+2014", "u+1f600"),
    // the character itself or an HTML entity name ("mdash", "&mdash;"); names holding the
    // query's words as word starts in its order, then in any order (Unicode's names, the
    // typographer's names and the Russian keywords alike); the query as typed on the other
    // keyboard layout (US <-> Russian ЙЦУКЕН) after the query as it stands.
    SearchResults Find(std::string_view query, std::size_t limit) const;

    // The name to show for the character (UTF-8): the typographer's name in the interface's
    // language where one exists (in Russian also the names file's Russian name), else
    // Unicode's name (from the file, or generated for CJK ideographs, Hangul syllables and
    // the like), else empty.
    std::string NameOf(char32_t ch) const;

private:
    // A name of a character searched word by word rather than as the file's names are: the
    // typographer's names and the file's Russian names and keywords, folded as a query is. Its
    // words are ownWords_[First, First + Count).
    struct OwnName {
        char32_t Character;
        std::uint32_t First;
        std::uint32_t Count;
    };
    // Characters found, each with how well it matches (best 0): the code point above the tier's
    // eight bits, so that they sort by code point, then tier.
    using Hits = std::vector<std::uint64_t>;

    // The names holding the query's words, ours and the file's apart (the file's in code point
    // order, each once), the tiers counted from firstTier.
    void MatchNames(std::u32string_view query, std::uint8_t firstTier, Hits& own, Hits& file) const;

    const UnicodeNames* names_;
    Language language_;
    std::vector<char32_t> layout_;
    std::vector<char32_t> recent_;
    std::vector<OwnName> ownNames_;
    // Every own name's folded words one after another, each followed by a space, and each word's view.
    std::string ownText_;
    std::vector<std::string_view> ownWords_;
    // The names file's word list, and which of its words hold a hyphen (so more than one word start).
    std::vector<std::string_view> words_;
    std::vector<std::uint8_t> hyphenated_;
    // The layout's characters, then the common ones, each with its place among equals (the code
    // point above the place's 32 bits); by code point.
    std::vector<std::uint64_t> priorities_;
};

}  // namespace marksmith
