// The hint window's arithmetic: the opacity the mouse wheel gives, where a
// stored place puts the window on today's screens, to which window the
// foreground is handed back, when a press becomes a drag and what a click on
// a key types. Platform-free: rectangles and window handles are plain
// numbers here.
#pragma once

#include "KeyboardPicture.h"

#include <cstdint>
#include <span>

namespace marksmith {

// One wheel event's change of opacity: the wheel distance divided by 10,
// rounded to the nearest integer, halves to the even neighbour (125 gives 12,
// 135 gives 14, anything from -5 to 5 gives 0).
std::int32_t WheelStep(std::int32_t wheelDelta);

// The opacity after one wheel event. A turn towards the user stops at
// minAlpha's low byte, a turn away at 255; the sum is taken in 64 bits, so no
// delta overflows it.
std::uint8_t OpacityAfterWheel(std::uint8_t opacity, std::int32_t wheelDelta, std::int32_t minAlpha);

// A screen rectangle, right and bottom exclusive.
struct ScreenRect {
    std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct ScreenPoint {
    std::int32_t X = 0, Y = 0;
    bool operator==(const ScreenPoint&) const = default;
};

// Where the top left corner of a window of this size, stored at `stored`,
// goes: where it was stored if the window shares at least one pixel with a
// monitor's work area; otherwise (an unplugged monitor, an edited file) moved
// the least distance into the work area nearest to it, ties going to the
// earlier one in the list. No work areas at all: as stored. Any stored
// 32-bit place is taken, however far off.
ScreenPoint PlaceOnScreen(ScreenPoint stored, std::int32_t width, std::int32_t height,
                          std::span<const ScreenRect> workAreas);

// Whether the pointer, pressed at `press` and now at `now` (screen pixels),
// has gone farther than the system's drag distance (SM_CXDRAG, SM_CYDRAG:
// the pixels it may move to either side) along either axis: the press is
// then a drag, and no click.
bool PassedDragDistance(ScreenPoint press, ScreenPoint now, std::int32_t dragWidth, std::int32_t dragHeight);

// C0 (U+0000 to U+001F), DEL and C1 (U+0080 to U+009F): never typed by a click.
constexpr bool IsControlCharacter(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); }

// What a click on a key of the picture types: on its upper half the
// character the key shows with Shift, on its lower half the one without;
// with Shift held the Shift character wherever it is clicked. A key that
// shows one of the two types that one wherever it is clicked. 0 for none, and
// for a control character.
char32_t ClickedCharacter(const KeyCharacters& shown, bool upperHalf, bool shiftHeld);

// Where a key tip of this size goes for the pointer at `pointer`: `gap`
// pixels below it, its left edge at the pointer's, kept inside the work
// area of the pointer's monitor (above the pointer where there is no room
// below, at the area's top left where it is too large).
ScreenPoint PlaceKeyTip(ScreenPoint pointer, std::int32_t width, std::int32_t height, std::int32_t gap,
                        const ScreenRect& workArea);

// Follows the foreground window so the hint window can give the foreground
// back to the program the user worked in last: starts with the window that
// was in front when the program started, and takes up every later foreground
// window that belongs to another process.
class ForegroundHandBack {
public:
    explicit ForegroundHandBack(std::uintptr_t atStart) : target_(atStart) {}
    void ForegroundChanged(std::uintptr_t window, bool ours) {
        if (window != 0 && !ours) target_ = window;
    }
    std::uintptr_t Target() const { return target_; }

private:
    std::uintptr_t target_;
};

}  // namespace marksmith
