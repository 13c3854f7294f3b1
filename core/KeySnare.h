// What the keyboard hook does with each key event: report it to the main
// program, swallow it, or let it pass. Platform-free so that whole event
// sequences, including ones Wine never produces, can be tested.
#pragma once

#include "CharTable.h"

#include <cstdint>

namespace marksmith {

inline constexpr std::uint32_t kVkShift = 0x10, kVkSpace = 0x20, kVkF1 = 0x70, kVkF2 = 0x71;
inline constexpr std::uint32_t kVkLShift = 0xA0, kVkRShift = 0xA1, kVkLControl = 0xA2;
inline constexpr std::uint32_t kVkLWin = 0x5B, kVkRWin = 0x5C, kVkLMenu = 0xA4, kVkRMenu = 0xA5;

// An unassigned virtual key, pressed and released before a lone Alt or Win
// release so that it opens no menu.
inline constexpr std::uint32_t kVkMask = 0xE8;

// A report's lParam is WM_KEYDOWN's; this bit, reserved there, says that
// Shift was held with the key, as the hook saw it. The main program takes
// the character for the same Shift state the hook decided on, even when the
// key came and went before the report is handled.
inline constexpr std::uint32_t kReportShiftBit = 1u << 28;
// Another reserved bit: the key was left to the keyboard layout's own AltGr
// character, so the main program types nothing for it.
inline constexpr std::uint32_t kReportLeftToLayoutBit = 1u << 27;

// dwExtraInfo of the events Marksmith injects itself: the hook lets them pass.
inline constexpr std::uintptr_t kOurInputMark = 0x4B534E52;  // "KSNR"
// dwExtraInfo of the keys the hook held behind the palette's key and
// replays (core/KeyHold): the user's keys, which go through the hook's
// decisions as any; the mark only tells the hook that one came back.
inline constexpr std::uintptr_t kReplayedInputMark = 0x4B534E48;  // "KSNH"

// The window class of the main program's search palette. While a window of
// that class of the process that installed the hook is in front, the hook
// leaves every key but control key + F2 alone, so that the palette's box
// gets Ctrl+C and the like whatever the control key is.
inline constexpr wchar_t kPaletteWindowClass[] = L"MarksmithPalette";

// On layouts with AltGr, Windows sends this Left Ctrl just before Right Alt.
inline constexpr std::uint32_t kFakeAltGrCtrlScan = 0x21D;

struct KeyEvent {
    std::uint32_t Vk;
    std::uint32_t ScanCode;
    bool Extended;
    bool Up;
    bool Ours;  // injected by the hook itself
};

struct KeyDecision {
    bool Report = false;          // post the press to the main program
    bool Swallow = false;         // keep it from the application
    bool MaskThenRelease = false;  // swallow, then inject the mask key and this release
    bool ReleaseAgain = false;     // let it pass, then inject this key's release
    bool LeftToLayout = false;     // reported, passed: the keyboard layout's own AltGr character
};

// Which keys carry a character, for each Shift state: one bit per key name
// (' ' for the space bar, upper-case letters), names 32 to 127.
struct LayoutKeys {
    std::uint64_t Bits[2][2] = {};  // [shift][name / 64 - 32 / 64]

    constexpr bool Has(char key, bool shift) const {
        const unsigned index = static_cast<unsigned char>(key) - 32u;
        return index < 96 && ((Bits[shift][index / 64] >> (index % 64)) & 1) != 0;
    }
    constexpr void Add(char key, bool shift) {
        const unsigned index = static_cast<unsigned char>(key) - 32u;
        if (index < 96) Bits[shift][index / 64] |= std::uint64_t{1} << (index % 64);
    }
    constexpr bool operator==(const LayoutKeys&) const = default;
};

// The keys of the built-in layout, the character tables.
constexpr LayoutKeys BuiltInLayoutKeys() {
    LayoutKeys keys;
    for (bool shift : {false, true})
        for (const CharRow& row : CharTableFor(shift)) keys.Add(row.Key, shift);
    return keys;
}

// The key's name as the tables and the layout know it: ' ' for the space
// bar, the US English name by scan code, 0 for a key without one.
char LayoutKeyName(std::uint32_t vk, std::uint32_t scanCode, bool extended);

// Whether the main program acts on this press: a key with a character for the
// current Shift state, F1 (the keyboard hint) or F2 (the search palette).
bool ActsOnKey(std::uint32_t vk, std::uint32_t scanCode, bool extended, bool shift);
bool ActsOnKey(std::uint32_t vk, std::uint32_t scanCode, bool extended, bool shift, const LayoutKeys& keys);

// Whether Marksmith leaves a press of the key to the keyboard layout: the
// setting is on, the control key is AltGr (other control keys are no
// layout's AltGr), the layout gives the key a character with AltGr in this
// Shift state, and layout.txt does not name it there.
constexpr bool LeavesToLayout(bool keepLayoutAltGr, std::uint8_t controlKey, bool layoutGives, bool fileNames) {
    return keepLayoutAltGr && controlKey == kVkRMenu && layoutGives && !fileNames;
}

constexpr bool IsAltOrWin(std::uint32_t vk) {
    return vk == kVkLMenu || vk == kVkRMenu || vk == kVkLWin || vk == kVkRWin;
}

// What the hook asks of the system, each only when the answer matters:
//   bool ReceptorAlive()       the main program's window exists: for a press
//                              that would be reported
//   bool ControlKeyDown()      the control key is physically down: for a
//                              press while it is believed held
//   bool ForegroundExcluded()  the foreground program is one in which the
//                              control key keeps its ordinary meaning
// and, if it can tell (else it is never in front):
//   bool PaletteInFront()      the foreground window is the main program's
//                              search palette (kPaletteWindowClass)
// and, if it has one (else the built-in layout counts):
//   bool CarriesCharacter(char name, bool shift)
//                              the layout in force gives the key a character
//                              for this Shift state
// and, if it keeps the keyboard layout's own AltGr characters (else none is kept):
//   bool KeepLayoutAltGr()     the setting is on
//   bool FileNames(char name, bool shift)
//                              layout.txt names the key in this Shift state
//   bool LayoutTakes(std::uint32_t scanCode, bool shift)
//                              the keyboard layout in use where the user
//                              types gives the key a character with AltGr
class KeySnareLogic {
public:
    template <typename Environment>
    KeyDecision OnEvent(const KeyEvent& event, bool on, std::uint8_t controlKey, Environment&& environment) {
        const std::uint32_t altSide = event.Vk == kVkRMenu ? 1 : event.Vk == kVkLMenu ? 0 : 2;
        if (event.Ours) {
            // The main program presses Alt again after typing through the input
            // stream; if the user let go of it meanwhile, it must not stay down.
            KeyDecision decision;
            decision.ReleaseAgain = altSide < 2 && !event.Up && !altDown_[altSide];
            return decision;
        }
        if (altSide < 2) altDown_[altSide] = !event.Up;
        if (IsFakeAltGrCtrl(event)) return {};
        if (controlKey != controlKey_) {
            controlKey_ = controlKey;
            controlHeld_ = false;
            swallowedSinceControlDown_ = false;
        }
        const std::uint32_t vk = event.Vk & 0xFF;
        // A press right behind a press of the same key is its auto-repeat.
        const bool repeat = !event.Up && lastPressed_ == vk;
        lastPressed_ = event.Up ? 0 : vk;
        if (vk == kVkLShift || vk == kVkRShift || vk == kVkShift) shift_[vk == kVkRShift] = !event.Up;
        if (vk == controlKey_) return OnControlKey(event.Up);
        if (event.Up) {
            if (!swallowed_[vk]) return {};
            swallowed_[vk] = false;
            return {false, true, false};
        }

        // The search palette's key is Marksmith's whether typing is on or
        // off and whatever program is in front: asking for the palette is
        // meant, as a click on the hint is.
        const bool palette = vk == kVkF2;
        if (controlHeld_ && (on || palette) && !environment.ControlKeyDown()) {
            // Its release never reached us (it went up on the secure desktop
            // or the lock screen, or while the hook was away): believing it
            // held would turn the user's keys into characters.
            controlHeld_ = false;
            swallowedSinceControlDown_ = false;
        }
        KeyDecision decision;
        if (controlHeld_ && palette) {
            if (environment.ReceptorAlive()) {
                // One report a hold: the key opens and closes the palette,
                // which must not flicker while it repeats.
                decision.Report = !repeat;
                swallowed_[vk] = true;
                swallowedSinceControlDown_ = true;
            }
        } else if (controlHeld_ && on && !environment.ForegroundExcluded() && !PaletteInFront(environment) &&
                   environment.ReceptorAlive()) {
            decision.Report = true;
            const bool shift = shift_[0] || shift_[1];
            if (Acts(vk, event, shift, environment)) {
                if (LeftToLayout(vk, event, shift, environment)) {
                    decision.LeftToLayout = true;
                } else {
                    swallowed_[vk] = true;
                    swallowedSinceControlDown_ = true;
                }
            }
        }
        // A key swallowed on its press stays swallowed until its release, even
        // when the control key goes up first: no stuck keys in the application.
        decision.Swallow = swallowed_[vk];
        return decision;
    }

    bool ControlHeld() const { return controlHeld_; }
    bool ShiftHeld() const { return shift_[0] || shift_[1]; }

private:
    template <typename Environment>
    static bool PaletteInFront(Environment& environment) {
        if constexpr (requires { environment.PaletteInFront(); }) {
            return environment.PaletteInFront();
        } else {
            return false;
        }
    }

    template <typename Environment>
    static bool Acts(std::uint32_t vk, const KeyEvent& event, bool shift, Environment& environment) {
        if constexpr (requires { environment.CarriesCharacter(char{}, bool{}); }) {
            if (vk == kVkF1 || vk == kVkF2) return true;
            const char name = LayoutKeyName(vk, event.ScanCode, event.Extended);
            return name != 0 && environment.CarriesCharacter(name, shift);
        } else {
            return ActsOnKey(vk, event.ScanCode, event.Extended, shift);
        }
    }

    // Asked only for a key Marksmith would take, the costliest question last.
    template <typename Environment>
    bool LeftToLayout(std::uint32_t vk, const KeyEvent& event, bool shift, Environment& environment) const {
        if constexpr (requires {
                          environment.KeepLayoutAltGr();
                          environment.FileNames(char{}, bool{});
                          environment.LayoutTakes(std::uint32_t{}, bool{});
                      }) {
            // LeavesToLayout, each question asked only when the answer matters.
            const char name = LayoutKeyName(vk, event.ScanCode, event.Extended);
            if (name == 0 || controlKey_ != kVkRMenu || !environment.KeepLayoutAltGr()) return false;
            return !environment.FileNames(name, shift) && environment.LayoutTakes(event.ScanCode, shift);
        } else {
            return false;
        }
    }

    static bool IsFakeAltGrCtrl(const KeyEvent& event) {
        return event.Vk == kVkLControl && event.ScanCode == kFakeAltGrCtrlScan;
    }

    KeyDecision OnControlKey(bool up) {
        if (!up) {
            if (!controlHeld_) swallowedSinceControlDown_ = false;
            controlHeld_ = true;
            return {};
        }
        controlHeld_ = false;
        const bool mask = swallowedSinceControlDown_ && IsAltOrWin(controlKey_);
        swallowedSinceControlDown_ = false;
        return {false, mask, mask};
    }

    std::uint8_t controlKey_ = 0;
    bool controlHeld_ = false;
    bool swallowedSinceControlDown_ = false;
    bool shift_[2] = {false, false};
    bool altDown_[2] = {false, false};  // left, right: as the user holds them
    std::uint32_t lastPressed_ = 0;      // the key of the last event, if a press
    // Indexed without a range check that could throw: the hook library is
    // built without exceptions. Every index is a byte.
    bool swallowed_[256] = {};
};

}  // namespace marksmith
