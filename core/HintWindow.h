// The hint window's arithmetic: the opacity the mouse wheel gives, where a
// stored place puts the window on today's screens, and to which window the
// foreground is handed back. Platform-free: rectangles and window handles are
// plain numbers here.
#pragma once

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
