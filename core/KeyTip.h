// The words of the tip shown while the pointer rests on a key of the hint's
// picture: one line per character the key shows, the one without Shift
// first, each the character, its name, its code point and how to type it,
// two spaces apart:
//
//   —  Em dash  U+2014  AltGr+-
//   –  En dash  U+2013  AltGr+Shift+-
//
// Platform-free; the hint window only shows the text.
#pragma once

#include "CharacterText.h"
#include "KeyboardPicture.h"
#include "Language.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace marksmith {

// Unicode's names of some characters, as the names file gives them.
using UnicodeNameList = std::vector<std::pair<char32_t, std::string>>;

// A character's name for people (UTF-8): the typographer's name of a
// character of the built-in tables in the language, else Unicode's (English
// in every language) if the list holds it, else none.
std::string CharacterNameFor(char32_t ch, Language language, std::span<const std::pair<char32_t, std::string>> unicodeNames);

// The characters the picture shows that have no typographer's name: the
// ones to look up in the names file, each once.
std::vector<char32_t> CharactersToLookUp(const KeyboardContent& content);

// What the tip tells besides the key's characters.
struct KeyTipContext {
    Language Interface = Language::English;
    std::uint8_t ControlKey = 165;       // a virtual key; one of the five names it, any other leaves the way to type out
    bool HigherRightsInFront = false;    // then a click types nothing, and the tip says why
};

// The tip's text, its lines ended by CR LF but the last; empty for a key that
// shows no character. A character the keyboard layout keeps for itself (grey
// in the picture) is named and said to be the layout's, typed with AltGr.
// A combining mark is shown on a dotted circle; a space between brackets;
// a character that shows nothing (a control or format character) as empty
// brackets, so the line still reads.
std::wstring KeyTipText(const KeyCharacters& shown, const KeyTipContext& context,
                        std::span<const std::pair<char32_t, std::string>> unicodeNames);

}  // namespace marksmith
