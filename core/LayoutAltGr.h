// The keyboard layout's own AltGr characters: which keys the user's Windows
// layout gives a character with AltGr, and whether Marksmith leaves such a
// key to it. Platform-free and allocation-free, so that the hook library
// uses it as it is: the layout's answers come through one seam that stands
// for ToUnicodeEx, and the layouts this machine cannot load are tested
// through their published tables.
#pragma once

#include "KeyNames.h"
#include "KeySnare.h"
#include "LayoutTable.h"

#include <cstdint>

namespace marksmith {

inline constexpr std::uint32_t kSpaceScanCode = 0x39;

// What the layout gives one key with AltGr (Ctrl and Alt down), as
// ToUnicodeEx answers: Result negative for a dead key (Units then holds its
// spacing form), 0 for nothing, else the number of UTF-16 units written.
struct AltGrAnswer {
    int Result = 0;
    char16_t Units[4] = {};
};

// The first character of an answer; 0 when it gives none. A dead key always
// counts (it takes the key in the layout): shown as its spacing form, or as
// a dotted circle when it has none to show.
constexpr char32_t AltGrCharacter(const AltGrAnswer& answer) {
    const int count = answer.Result < 0 ? 1 : answer.Result > 4 ? 4 : answer.Result;
    if (count == 0) return 0;
    char32_t ch = answer.Units[0];
    if (ch >= 0xD800 && ch <= 0xDBFF) {
        const char32_t low = count > 1 || answer.Result < 0 ? answer.Units[1] : 0;
        ch = low >= 0xDC00 && low <= 0xDFFF ? 0x10000 + ((ch - 0xD800) << 10) + (low - 0xDC00) : 0;
    } else if (ch >= 0xDC00 && ch <= 0xDFFF) {
        ch = 0;
    }
    if (answer.Result < 0) return ch >= 0x20 ? ch : U'\u25CC';
    // Control characters (Ctrl+[ gives Escape on many layouts) are no characters of the layout.
    return ch >= 0x20 ? ch : 0;
}

// The keys a layout gives a character with AltGr, without and with Shift,
// each on its own: by scan code for the hook, which meets the keys by scan
// code (an ISO keyboard's extra key shares its name with the backslash key),
// and by key name for the picture, whose keys are those of the US English
// keyboard in their places.
struct LayoutAltGr {
    std::uint64_t ByScanCode[2][2] = {};  // [shift][scan code / 64], scan codes below 128
    LayoutTable Characters;              // by key name, the ISO key left out

    constexpr bool Takes(std::uint32_t scanCode, bool shift) const {
        return scanCode < 128 && ((ByScanCode[shift][scanCode / 64] >> (scanCode % 64)) & 1) != 0;
    }
    constexpr bool operator==(const LayoutAltGr&) const = default;
};

// The ISO keyboard's key between Left Shift and Z.
inline constexpr std::uint32_t kIsoKeyScanCode = 0x56;

// Asks the layout about every key of the main block and the space bar:
// translate(scanCode, shift) answers for the key of that scan code.
// clearDeadKeys: the seam leaves a dead key pending (Windows before the
// flag that keeps the keyboard state as it was), so it is asked again until
// the key is no longer pending, or the next key would be composed with it.
template <typename Translate>
constexpr LayoutAltGr ProbeAltGr(Translate&& translate, bool clearDeadKeys) {
    LayoutAltGr layout;
    for (std::uint32_t scan = 0; scan <= sizeof kUsKeyNames; ++scan) {
        const char name = scan == sizeof kUsKeyNames ? ' ' : kUsKeyNames[scan];
        if (name == 0) continue;
        const std::uint32_t scanCode = name == ' ' ? kSpaceScanCode : scan;
        for (bool shift : {false, true}) {
            const AltGrAnswer answer = translate(scanCode, shift);
            if (answer.Result < 0 && clearDeadKeys)
                for (int again = 0; again < 4 && translate(scanCode, shift).Result < 0; ++again) {
                }
            const char32_t ch = AltGrCharacter(answer);
            if (ch == 0) continue;
            layout.ByScanCode[shift][scanCode / 64] |= std::uint64_t{1} << (scanCode % 64);
            if (scanCode != kIsoKeyScanCode) layout.Characters.Set(name, shift, ch);
        }
    }
    return layout;
}

// The layout's characters on the keys Marksmith leaves to it (LeavesToLayout), as the hint
// picture shows them in place of Marksmith's; none when it leaves none.
constexpr LayoutTable LeftToLayout(bool keepLayoutAltGr, std::uint8_t controlKey, const LayoutAltGr& layout,
                                   const LayoutKeys& named) {
    LayoutTable left;
    for (int i = 0; i < kLayoutKeyCount; ++i) {
        const char key = static_cast<char>(kFirstLayoutKey + i);
        for (bool shift : {false, true}) {
            const char32_t ch = layout.Characters.Character(key, shift);
            if (LeavesToLayout(keepLayoutAltGr, controlKey, ch != 0, named.Has(key, shift))) left.Set(key, shift, ch);
        }
    }
    return left;
}

}  // namespace marksmith
