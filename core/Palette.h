// The character palette's platform-free decisions: where it opens, the
// layout's characters and the keys that type them, the list of characters
// picked lately, how a character is shown and what a row says. Rectangles
// are plain numbers here, in the physical pixels of the screen.
#pragma once

#include "HintWindow.h"
#include "Language.h"
#include "LayoutTable.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace marksmith {

// What the palette opened beside.
enum class PaletteAnchor { Caret, Focus, Monitor };

struct PalettePlaceInput {
    // The caret and the focus window of the program in use, on screen; none
    // when unknown. A rectangle without height counts as none.
    std::optional<ScreenRect> Caret;
    std::optional<ScreenRect> Focus;
    // The work area of the monitor the anchor is on, and the palette's
    // window size at that monitor's DPI.
    ScreenRect WorkArea;
    std::int32_t Width = 0, Height = 0;
    // Pixels between the anchor and the palette.
    std::int32_t Gap = 0;
};

struct PalettePlace {
    ScreenPoint TopLeft;
    PaletteAnchor Anchor = PaletteAnchor::Monitor;
    bool operator==(const PalettePlace&) const = default;
};

// Below the caret, its left edge at the caret's, or above it where there is
// no room below, or else on the side with more room; without a caret the
// same beside the focus window, or over its middle when neither side has
// room; without either, in the middle of the work area. Always inside the
// work area, its top left corner first where the palette is larger.
PalettePlace PlacePalette(const PalettePlaceInput& input);

// The caret a program reports (GetGUIThreadInfo), in its window's client
// coordinates at the DPI the program works in, on screen: the client area's
// top left corner there (physical pixels) and the monitor's DPI. A program
// that is not aware of the monitor's DPI is scaled by Windows, and so is its caret.
ScreenRect CaretOnScreen(const ScreenRect& caretInClient, ScreenPoint clientOrigin, std::int32_t programDpi,
                         std::int32_t monitorDpi);

// Windows of these classes are never the program the palette types into,
// though they come in front: the taskbar and the notification area (a click
// on our icon puts them there) and the hint's windows.
inline constexpr std::string_view kNotProgramsInUse[] = {
    "Shell_TrayWnd", "Shell_SecondaryTrayWnd", "NotifyIconOverflowWindow", "TopLevelWindowForOverflowXamlIsland",
    "TfrmCrib",      "MarksmithKeyTip",
    // The palette itself, a window of another process of ours.
    "MarksmithPalette",
    // Wine's notification area outside a virtual desktop.
    "__winex11_standalone_tray",
};
// Matched without regard to case, as Windows matches classes.
bool IsProgramInUseClass(std::string_view windowClass);

// The keys in keyboard order, row by row, the space bar last.
inline constexpr char kKeyboardOrder[] = "`1234567890-=QWERTYUIOP[]\\ASDFGHJKL;'ZXCVBNM,./ ";

// The layout's characters as the search ranks them among themselves: each
// key's character without Shift, key by key, then each with Shift; every
// character once.
std::vector<char32_t> LayoutCharacters(const LayoutTable& layout);

// The key that types the character with the control key, and whether with
// Shift: the first in keyboard order, a key's character without Shift before
// any with Shift, passing over the keys left to the keyboard layout's own
// AltGr characters (a key and Shift state `leftToLayout` gives a character).
// None when the layout lacks the character.
struct LayoutKeyStroke {
    char Key;
    bool Shift;
    bool operator==(const LayoutKeyStroke&) const = default;
};
std::optional<LayoutKeyStroke> KeyStrokeFor(const LayoutTable& layout, char32_t ch,
                                            const LayoutTable& leftToLayout = {});

// The characters picked lately, newest first.
inline constexpr std::size_t kMaxRecentCharacters = 24;
// Puts the character first (an earlier place of it goes) and keeps the first
// 24; whether the list changed. A character the list may not hold changes nothing.
bool PushRecent(std::vector<char32_t>& recent, char32_t ch);
// Whether the list may hold the character: a Unicode scalar value that is
// neither a control character nor a noncharacter.
constexpr bool IsRecentCandidate(char32_t ch) {
    const bool noncharacter = (ch >= 0xFDD0 && ch <= 0xFDEF) || (ch & 0xFFFE) == 0xFFFE;
    return IsScalar(ch) && !IsControlCharacter(ch) && !noncharacter;
}

// How a row shows its character: as it is; a space as a dotted box as wide
// as the space, labelled; a character that shows nothing (a format or
// control character) as a dotted box with its label; a combining mark on a
// dotted circle.
enum class GlyphLook { Plain, Space, Invisible, Mark };
GlyphLook LookOf(char32_t ch);
// The box's label: the short name typesetters use ("NBSP", "ZWJ"), else the
// code point's hexadecimal digits.
std::string BoxLabel(char32_t ch);

// What a row tells of its character, besides the character itself.
struct PaletteRowFacts {
    char32_t Character = 0;
    std::string Name;  // UTF-8; may be empty
    std::optional<LayoutKeyStroke> Stroke;  // in the layout in force
    std::uint8_t ControlKey = 165;  // one of the five names it; any other leaves the way out
    Language Interface = Language::English;
};

// The way to type it as the row shows it: "AltGr+Shift+-"; empty when the
// layout lacks it.
std::wstring RowWayToType(const PaletteRowFacts& facts);
// What a screen reader says of the row: "Em dash, U+2014, AltGr+minus", the
// key in words; the name left out when there is none.
std::wstring RowSpokenText(const PaletteRowFacts& facts);

}  // namespace marksmith
