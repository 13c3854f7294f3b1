// The user's layout file, layout.txt: the keys whose characters differ from
// the built-in layout, one key a line. Read by the main program only.
//
//   # a comment: a line whose first field begins with #
//   q   Ω   U+1F600      key, its character, its character with Shift
//   -   none             removes AltGr+minus's character
//
// UTF-8 with or without a byte-order mark, CRLF or LF; fields separated by
// spaces or tabs. A key is named as printed on a US English keyboard (letters
// in either case, "space" for the space bar); a character is written as
// itself or as U+ and 4 to 6 hex digits; "none" removes it. A line that
// cannot be read is skipped and the rest applies; of two lines for the same
// key and Shift state the later wins.
#pragma once

#include "KeySnare.h"
#include "LayoutTable.h"

#include <cstddef>
#include <string_view>

namespace marksmith {

// Larger files are not read: no layout needs so much, and the main program
// reads it on its user-interface thread.
inline constexpr std::size_t kLayoutFileCap = 64 * 1024;

enum class LayoutProblem : std::uint8_t {
    None,
    UnknownKey,        // the first field names no key of the layout
    NoCharacter,       // a key alone on its line
    BadCodePoint,      // U+ without 4 to 6 hex digits
    Surrogate,         // U+D800 to U+DFFF: half of a pair, no character
    BeyondUnicode,     // above U+10FFFF
    NullCharacter,     // U+0000
    SeveralCharacters, // a field of more than one character
    TooManyFields,     // more than key, character and Shift character
};

enum class LayoutFileStatus : std::uint8_t {
    Read,      // the layout is the built-in one changed by the file's good lines
    TooLarge,  // over kLayoutFileCap: the layout in force stays
    NotUtf8,   // not UTF-8: the layout in force stays
};

struct LayoutFileResult {
    LayoutFileStatus Status = LayoutFileStatus::Read;
    LayoutTable Layout;  // meaningful when Read
    // The keys and Shift states the file's good lines name: the user's
    // explicit wish, which the keyboard layout's own AltGr characters never
    // override.
    LayoutKeys Named;
    int SkippedLines = 0;
    int FirstBadLine = 0;  // 1-based; 0: none (for NotUtf8, the line of the first bad byte)
    LayoutProblem FirstProblem = LayoutProblem::None;
};

// The layout a file's bytes give over the built-in one.
LayoutFileResult ReadLayoutFile(std::string_view bytes);

// What one line says, for the tests and the reader alike: a blank or
// comment line sets nothing and has no problem.
struct LayoutLine {
    LayoutProblem Problem = LayoutProblem::None;
    char Key = 0;  // 0: the line sets nothing
    int Fields = 0;  // characters given: 0, 1 or 2
    char32_t Plain = 0, Shift = 0;
};
LayoutLine ParseLayoutLine(std::string_view line);

// A UTF-8 text's scalar values; false when the text is not well-formed UTF-8
// (overlong forms, surrogates, values above U+10FFFF, cut sequences).
bool IsUtf8(std::string_view text);

}  // namespace marksmith
