#include "HintWindow.h"

#include <algorithm>
#include <limits>

namespace marksmith {

std::int32_t WheelStep(std::int32_t wheelDelta) {
    std::int32_t quotient = wheelDelta / 10;
    const std::int32_t remainder = wheelDelta % 10;  // takes the sign of wheelDelta
    const std::int32_t half = remainder < 0 ? -remainder : remainder;
    if (half > 5 || (half == 5 && quotient % 2 != 0)) quotient += wheelDelta < 0 ? -1 : 1;
    return quotient;
}

std::uint8_t OpacityAfterWheel(std::uint8_t opacity, std::int32_t wheelDelta, std::int32_t minAlpha) {
    const std::int64_t sum = std::int64_t{opacity} + WheelStep(wheelDelta);
    if (wheelDelta < 0 && sum <= minAlpha) return static_cast<std::uint8_t>(minAlpha);
    if (wheelDelta > 0 && sum >= 255) return 255;
    return static_cast<std::uint8_t>(sum);
}

namespace {

// One axis of the window, [start, end), in 64 bits: a stored place near the
// end of the 32-bit range plus the window's size does not overflow.
struct Span {
    std::int64_t Start, End;
};

// The gap between two spans; 0 where they overlap.
std::int64_t Gap(Span a, Span b) {
    if (a.End <= b.Start) return b.Start - a.End;
    if (b.End <= a.Start) return a.Start - b.End;
    return 0;
}

// The start that puts the window's span within the area's, or at the area's
// start when the window is the larger.
std::int32_t Clamp(Span window, Span area) {
    const std::int64_t length = window.End - window.Start;
    const std::int64_t start = std::max(std::min(window.Start, area.End - length), area.Start);
    return static_cast<std::int32_t>(start);
}

}  // namespace

ScreenPoint PlaceOnScreen(ScreenPoint stored, std::int32_t width, std::int32_t height,
                          std::span<const ScreenRect> workAreas) {
    const Span x{stored.X, std::int64_t{stored.X} + width}, y{stored.Y, std::int64_t{stored.Y} + height};
    const ScreenRect* nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const ScreenRect& area : workAreas) {
        const Span areaX{area.Left, area.Right}, areaY{area.Top, area.Bottom};
        const std::int64_t dx = Gap(x, areaX), dy = Gap(y, areaY);
        const bool overlapX = x.Start < areaX.End && areaX.Start < x.End;
        const bool overlapY = y.Start < areaY.End && areaY.Start < y.End;
        if (overlapX && overlapY) return stored;
        // Squares of gaps of up to 2^33 do not fit into 64 bits; a double is
        // exact for any real screen and orders even absurd places correctly.
        const double distance = double(dx) * double(dx) + double(dy) * double(dy);
        if (distance < nearestDistance) {
            nearest = &area;
            nearestDistance = distance;
        }
    }
    if (!nearest) return stored;
    return {Clamp(x, {nearest->Left, nearest->Right}), Clamp(y, {nearest->Top, nearest->Bottom})};
}

bool PassedDragDistance(ScreenPoint press, ScreenPoint now, std::int32_t dragWidth, std::int32_t dragHeight) {
    const std::int64_t dx = std::int64_t{now.X} - press.X, dy = std::int64_t{now.Y} - press.Y;
    return (dx < 0 ? -dx : dx) > dragWidth || (dy < 0 ? -dy : dy) > dragHeight;
}

char32_t ClickedCharacter(const KeyCharacters& shown, bool upperHalf, bool shiftHeld) {
    const bool wantShift = shiftHeld || upperHalf;
    char32_t ch = wantShift ? shown.Shift : shown.Plain;
    if (ch == 0) ch = wantShift ? shown.Plain : shown.Shift;
    return IsControlCharacter(ch) ? 0 : ch;
}

ScreenPoint PlaceKeyTip(ScreenPoint pointer, std::int32_t width, std::int32_t height, std::int32_t gap,
                        const ScreenRect& workArea) {
    std::int64_t x = pointer.X, y = std::int64_t{pointer.Y} + gap;
    if (y + height > workArea.Bottom) y = std::int64_t{pointer.Y} - gap - height;
    x = std::min<std::int64_t>(x, std::int64_t{workArea.Right} - width);
    x = std::max<std::int64_t>(x, workArea.Left);
    y = std::min<std::int64_t>(y, std::int64_t{workArea.Bottom} - height);
    y = std::max<std::int64_t>(y, workArea.Top);
    return {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
}

}  // namespace marksmith
