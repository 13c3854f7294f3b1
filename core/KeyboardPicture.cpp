#include "KeyboardPicture.h"

#include "CharTable.h"

#include <string_view>

namespace marksmith {
namespace {

constexpr int kOrdinaryWidth = 40;
constexpr int kPitch = 39;  // neighbouring ordinary keys share their border column

struct OrdinaryKey {
    char Name;
    const char* Top;
    const char* Bottom;
};

KeyLook LookOf(char name) {
    return FindCharRow(name, false) || FindCharRow(name, true) ? KeyLook::Character : KeyLook::Plain;
}

void AddOrdinaryRow(std::vector<PictureKey>& keys, int row, int left, std::initializer_list<OrdinaryKey> names) {
    for (const OrdinaryKey& key : names) {
        keys.push_back({row, left, left + kOrdinaryWidth - 1, key.Name, key.Top, key.Bottom, KeySymbol::None,
                        LookOf(key.Name)});
        left += kPitch;
    }
}

PictureKey Named(int row, int left, int right, const char* top, const char* bottom, KeyLook look,
                 KeySymbol symbol = KeySymbol::None) {
    return {row, left, right, 0, top, bottom, symbol, look};
}

}  // namespace

std::vector<PictureKey> PictureKeys() {
    using enum KeyLook;
    std::vector<PictureKey> keys;
    AddOrdinaryRow(keys, 0, 2,
                   {{'`', "~", "`"}, {'1', "", "1"}, {'2', "", "2"}, {'3', "", "3"}, {'4', "", "4"},
                    {'5', "", "5"}, {'6', "", "6"}, {'7', "", "7"}, {'8', "", "8"}, {'9', "", "9"},
                    {'0', "", "0"}, {'-', "", "-"}, {'=', "", "="}});
    keys.push_back(Named(0, 511, 590, "", "Backspace", NeutralSpecial));

    keys.push_back(Named(1, 2, 60, "", "Tab", NeutralSpecial));
    AddOrdinaryRow(keys, 1, 62,
                   {{'Q', "Q", ""}, {'W', "W", ""}, {'E', "E", ""}, {'R', "R", ""}, {'T', "T", ""},
                    {'Y', "Y", ""}, {'U', "U", ""}, {'I', "I", ""}, {'O', "O", ""}, {'P', "P", ""},
                    {'[', "{", "["}, {']', "}", "]"}});
    keys.push_back({1, 532, 590, '\\', "|", "\\", KeySymbol::None, LookOf('\\')});

    keys.push_back(Named(2, 2, 72, "", "Caps Lock", NeutralSpecial));
    AddOrdinaryRow(keys, 2, 74,
                   {{'A', "A", ""}, {'S', "S", ""}, {'D', "D", ""}, {'F', "F", ""}, {'G', "G", ""},
                    {'H', "H", ""}, {'J', "J", ""}, {'K', "K", ""}, {'L', "L", ""}, {';', ":", ";"},
                    {'\'', "\"", "'"}});
    keys.push_back(Named(2, 505, 590, "Enter", "", Plain));

    keys.push_back(Named(3, 2, 92, "", "Shift", Modifier));
    AddOrdinaryRow(keys, 3, 94,
                   {{'Z', "Z", ""}, {'X', "X", ""}, {'C', "C", ""}, {'V', "V", ""}, {'B', "B", ""},
                    {'N', "N", ""}, {'M', "M", ""}, {',', "<", ","}, {'.', ">", "."}, {'/', "?", "/"}});
    keys.push_back(Named(3, 486, 590, "", "Shift", Modifier));

    keys.push_back(Named(4, 2, 60, "", "Ctrl", Modifier));
    keys.push_back(Named(4, 62, 120, "", "", Modifier, KeySymbol::Windows));
    keys.push_back(Named(4, 122, 180, "", "Alt", NeutralSpecial));
    keys.push_back({4, 182, 426, ' ', "", "", KeySymbol::None, LookOf(' ')});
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
    const int first = key.Top() + 1, last = key.Bottom() - 1;
    auto mix = [&](std::uint8_t from, std::uint8_t to) {
        return static_cast<std::uint8_t>(from + ((to - from) * (y - first) * 2 + (last - first)) / (2 * (last - first)));
    };
    const Rgb& a = colours::kGradientTop;
    const Rgb& b = colours::kFlatFace;
    return {mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B)};
}

}  // namespace marksmith
