// How the interface writes characters and keys, shared by the hint's key
// tips and the palette: a code point, a key combination, a name read as
// UTF-8, and what a character shows when drawn.
#pragma once

#include "Language.h"

#include <string>
#include <string_view>

namespace marksmith {

// The ways a tip (and the palette) writes a key combination: "AltGr+Shift+-",
// the control key's name, Shift when held, then the key as the caller names
// it; the key as printed on it, the space bar by its name in the language.
std::wstring WayToType(const char* controlKey, bool shift, std::wstring_view keyName);
std::wstring PrintedKeyName(char key, Language language);

// "U+2014": four hexadecimal digits at least, upper case.
std::wstring CodePointText(char32_t ch);
// UTF-8 text as our names hold it, for the interface; a byte that begins no
// sequence of its kind stands for U+FFFD.
std::wstring WidenUtf8(std::string_view utf8);

// Spaces (U+0020, the no-break and the typographic ones), and the characters
// that show nothing at all: controls, format characters, fillers, selectors.
bool IsSpaceCharacter(char32_t ch);
bool ShowsNothing(char32_t ch);

// A bare combining mark, drawn on its own: the blocks of combining diacritical marks.
bool DrawsAsMark(char32_t ch);

// The character in the interface's strings: UTF-16, a pair above U+FFFF.
void AppendCharacter(std::wstring& text, char32_t ch);

}  // namespace marksmith
