// The keyboard picture the hint window shows: geometry, key looks, colours and
// legends of the main block of a US English keyboard. The looks of the main
// keys are derived from the character tables, so picture and tables agree.
#pragma once

#include "CharacterText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace marksmith {

struct Rgb {
    std::uint8_t R, G, B;
    bool operator==(const Rgb&) const = default;
};

namespace colours {
inline constexpr Rgb kFrame{0x62, 0x62, 0x62};      // frame, character and plain key borders, legends
inline constexpr Rgb kWhite{0xFF, 0xFF, 0xFF};      // background, gaps, key corners
inline constexpr Rgb kFlatFace{0xCC, 0xC9, 0xBF};   // flat face; bottom row of the gradient
inline constexpr Rgb kGradientTop{0xB6, 0xB1, 0xAA};
inline constexpr Rgb kMuted{0x88, 0x87, 0x84};      // quiet legends and borders
inline constexpr Rgb kBlue{0x1C, 0x45, 0x92};       // characters, modifier keys
inline constexpr Rgb kGreen{0x19, 0x89, 0x0A};      // combining marks
}  // namespace colours

inline constexpr int kPictureWidth = 593;
inline constexpr int kPictureHeight = 208;
inline constexpr int kRowHeight = 40;
inline constexpr int kRowTop[5] = {2, 43, 84, 125, 166};

enum class KeyLook : std::uint8_t { Character, Plain, NeutralSpecial, Modifier };
enum class KeySymbol : std::uint8_t { None, Windows, Menu };

struct PictureKey {
    int Row;    // 0 to 4
    int Left;   // border to border, inclusive
    int Right;
    char Name;  // the one-character key name, ' ' for the space bar, 0 for other named keys
    const char* TopLegend;     // UTF-8, may be empty
    const char* BottomLegend;  // UTF-8, may be empty
    KeySymbol Symbol;          // drawn at the bottom left
    KeyLook Look;

    int Top() const { return kRowTop[Row]; }
    int Bottom() const { return kRowTop[Row] + kRowHeight - 1; }
};

// The characters a key shows: with Shift at its top right, without at its
// bottom right; 0 for none. Any Unicode scalar value; anything else is none.
// A character the keyboard layout keeps for itself (its own AltGr character,
// which Marksmith leaves to it) is drawn in grey.
struct KeyCharacters {
    char Key;  // the key's one-character name, as in the character tables
    char32_t Shift;
    char32_t Plain;
    bool ShiftKept = false;
    bool PlainKept = false;
    bool operator==(const KeyCharacters&) const = default;
};

// What the picture shows besides its fixed legends.
struct KeyboardContent {
    // Keys not listed show no characters; of two entries for one key the first counts.
    std::vector<KeyCharacters> Characters;
    std::u32string SpaceLegend;
    bool operator==(const KeyboardContent&) const = default;
};

// The character tables and "Non-breaking space": what the hint shows.
KeyboardContent DefaultKeyboardContent();

// The characters a key shows; none for a key the content does not list.
KeyCharacters CharactersOf(const KeyboardContent& content, char key);

// A scalar value drawn as a bare combining mark (green, centred in its
// corner): DrawsAsMark, core/CharacterText.h.

// Every key of the picture, row by row, left to right. A key that shows a
// character has the character look.
std::vector<PictureKey> PictureKeys(const KeyboardContent& content);
std::vector<PictureKey> PictureKeys();

Rgb BorderColour(KeyLook look);
Rgb LegendColour(KeyLook look);
bool HasGradientFace(KeyLook look);

// The face colour of a key of this look at picture row y.
Rgb FaceColour(const PictureKey& key, int y);

// The gradient face's colour at row y of the rows first to last.
Rgb GradientColour(int y, int first, int last);

}  // namespace marksmith
