/*
 * Builds a fixed picture of a keyboard and chooses its colours. PictureKeys adds the keys row by
 * row; a key with a one-character name gets its look from LookOf, which asks CharactersOf whether
 * the content gives it a usable character, while the other keys state their look outright. That
 * look then decides the border, legend and face colours. No state is kept between calls.
 */
#include "KeyboardPicture.h"

#include "CharTable.h"

#include <string_view>
#include <utility>

namespace marksmith {
namespace {

constexpr int kOrdinaryWidth = 40;
constexpr int kPitch = 39;  // neighbouring ordinary keys share their border column

struct OrdinaryKey {
    char Name;
    const char* Top;
    const char* Bottom;
};

// 0 passes this test, so callers that take 0 as none must check for it themselves.
bool IsScalarValue(char32_t ch) { return ch < 0xD800 || (ch > 0xDFFF && ch <= 0x10FFFF); }

// Going through CharactersOf makes a value that is no scalar value count as none, so the look
// agrees with the characters returned there.
KeyLook LookOf(const KeyboardContent& content, char name) {
    const KeyCharacters shown = CharactersOf(content, name);
    return shown.Shift || shown.Plain ? KeyLook::Character : KeyLook::Plain;
}

// In row 0 the keys cover columns 2 to 41, 41 to 80 and so on, up to 470 to 509 for the
// thirteenth. Backspace starts at 511, so one column stays free; adding a key or changing the
// pitch means moving the neighbours by hand.
void AddOrdinaryRow(std::vector<PictureKey>& keys, const KeyboardContent& content, int row, int left,
                    std::initializer_list<OrdinaryKey> names) {
    for (const OrdinaryKey& key : names) {
        keys.push_back({row, left, left + kOrdinaryWidth - 1, key.Name, key.Top, key.Bottom, KeySymbol::None,
                        LookOf(content, key.Name)});
        left += kPitch;
    }
}

PictureKey Named(int row, int left, int right, const char* top, const char* bottom, KeyLook look,
                 KeySymbol symbol = KeySymbol::None) {
    return {row, left, right, 0, top, bottom, symbol, look};
}

}  // namespace

KeyboardContent DefaultKeyboardContent() {
    KeyboardContent content;
    for (const CharRow& plain : PlainTable) {
        const CharRow* shift = FindCharRow(plain.Key, true);
        content.Characters.push_back({plain.Key, shift ? RowCharacter(*shift) : char32_t{0}, RowCharacter(plain)});
    }
    content.SpaceLegend = U"Non-breaking space";
    return content;
}

KeyCharacters CharactersOf(const KeyboardContent& content, char key) {
    for (const KeyCharacters& entry : content.Characters) {
        if (entry.Key != key) continue;
        // Each character is judged on its own: a Plain of 0xD800 becomes 0 while a valid Shift
        // stays. A kept flag is dropped along with its character.
        const bool shift = IsScalarValue(entry.Shift) && entry.Shift, plain = IsScalarValue(entry.Plain) && entry.Plain;
        return {key, shift ? entry.Shift : 0, plain ? entry.Plain : 0, shift && entry.ShiftKept,
                plain && entry.PlainKept};
    }
    return {key, 0, 0};
}

std::vector<PictureKey> PictureKeys() { return PictureKeys(DefaultKeyboardContent()); }

std::vector<PictureKey> PictureKeys(const KeyboardContent& content) {
    using enum KeyLook;
    std::vector<PictureKey> keys;
    AddOrdinaryRow(keys, content, 0, 2,
                   {{'`', "~", "`"}, {'1', "", "1"}, {'2', "", "2"}, {'3', "", "3"}, {'4', "", "4"},
                    {'5', "", "5"}, {'6', "", "6"}, {'7', "", "7"}, {'8', "", "8"}, {'9', "", "9"},
                    {'0', "", "0"}, {'-', "", "-"}, {'=', "", "="}});
    keys.push_back(Named(0, 511, 590, "", "Backspace", NeutralSpecial));

    keys.push_back(Named(1, 2, 60, "", "Tab", NeutralSpecial));
    AddOrdinaryRow(keys, content, 1, 62,
                   {{'Q', "Q", ""}, {'W', "W", ""}, {'E', "E", ""}, {'R', "R", ""}, {'T', "T", ""},
                    {'Y', "Y", ""}, {'U', "U", ""}, {'I', "I", ""}, {'O', "O", ""}, {'P', "P", ""},
                    {'[', "{", "["}, {']', "}", "]"}});
    // Wider than an ordinary key (59 columns), so it is added by itself, but its look still
    // follows the content.
    keys.push_back({1, 532, 590, '\\', "|", "\\", KeySymbol::None, LookOf(content, '\\')});

    keys.push_back(Named(2, 2, 72, "", "Caps Lock", NeutralSpecial));
    AddOrdinaryRow(keys, content, 2, 74,
                   {{'A', "A", ""}, {'S', "S", ""}, {'D', "D", ""}, {'F', "F", ""}, {'G', "G", ""},
                    {'H', "H", ""}, {'J', "J", ""}, {'K', "K", ""}, {'L', "L", ""}, {';', ":", ";"},
                    {'\'', "\"", "'"}});
    keys.push_back(Named(2, 505, 590, "Enter", "", Plain));

    keys.push_back(Named(3, 2, 92, "", "Shift", Modifier));
    AddOrdinaryRow(keys, content, 3, 94,
                   {{'Z', "Z", ""}, {'X', "X", ""}, {'C', "C", ""}, {'V', "V", ""}, {'B', "B", ""},
                    {'N', "N", ""}, {'M', "M", ""}, {',', "<", ","}, {'.', ">", "."}, {'/', "?", "/"}});
    keys.push_back(Named(3, 486, 590, "", "Shift", Modifier));

    keys.push_back(Named(4, 2, 60, "", "Ctrl", Modifier));
    keys.push_back(Named(4, 62, 120, "", "", Modifier, KeySymbol::Windows));
    keys.push_back(Named(4, 122, 180, "", "Alt", NeutralSpecial));
    // Unlike the other wide keys of this row, the space bar has a name, so its look follows the
    // content.
    keys.push_back({4, 182, 426, ' ', "", "", KeySymbol::None, LookOf(content, ' ')});
    keys.push_back(Named(4, 428, 467, "", "Alt Gr", Modifier));
    keys.push_back(Named(4, 469, 508, "", "", Modifier, KeySymbol::Windows));
    keys.push_back(Named(4, 510, 549, "", "", NeutralSpecial, KeySymbol::Menu));
    keys.push_back(Named(4, 551, 590, "", "Ctrl", Modifier));
    return keys;
}

Rgb BorderColour(KeyLook look) {
    switch (look) {
        case KeyLook::NeutralSpecial: return colours::kMuted;
        case KeyLook::Modifier: return colours::kBlue;
        default: return colours::kFrame;
    }
}

// Unlike the border, the legend tells Character from Plain: a Plain key is muted here, like
// NeutralSpecial.
Rgb LegendColour(KeyLook look) {
    switch (look) {
        case KeyLook::Character: return colours::kFrame;
        case KeyLook::Modifier: return colours::kBlue;
        default: return colours::kMuted;
    }
}

bool HasGradientFace(KeyLook look) { return look == KeyLook::Character; }

Rgb FaceColour(const PictureKey& key, int y) {
    if (!HasGradientFace(key.Look)) return colours::kFlatFace;
    // The face spans the rows between the top and bottom borders.
    return GradientColour(y, key.Top() + 1, key.Bottom() - 1);
}

// Rows outside the range take the colour of the nearer end. A range of one row or none is flat,
// which also keeps the divisor below above zero.
Rgb GradientColour(int y, int first, int last) {
    if (last <= first || y >= last) return colours::kFlatFace;
    if (y <= first) return colours::kGradientTop;
    auto mix = [&](std::uint8_t from, std::uint8_t to) {
        // Adding half the divisor rounds to the nearest value; this works because no channel falls
        // from top to bottom. With first 3, last 40 and y 21, red is 182 + (22 * 18 * 2 + 37) / 74
        // = 193.
        return static_cast<std::uint8_t>(from + ((to - from) * (y - first) * 2 + (last - first)) / (2 * (last - first)));
    };
    const Rgb& a = colours::kGradientTop;
    const Rgb& b = colours::kFlatFace;
    return {mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B)};
}

}  // namespace marksmith
