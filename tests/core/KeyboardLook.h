// What every picture of the small keyboard must show, whether read from a
// committed file or drawn at run time.
#pragma once

#include "core/Bitmap8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace marksmith::testing {

inline bool IsBlue(Rgb c) { return c.B >= c.R + 40 && c.B >= c.G; }

// A keyboard on its own design for size × size: a blue body about 16:9 across
// the picture, centred, with cut or rounded corners, crisp up to 32 pixels and
// anti-aliased above. Returns its number of rows of white marks.
inline int ExpectKeyboardDesignedFor(const RgbaImage& image, int size) {
    EXPECT_EQ(image.Width, size);
    EXPECT_EQ(image.Height, size);
    if (image.Width != size || image.Height != size) return 0;
    int left = size, right = -1, top = size, bottom = -1, partial = 0, blue = 0;
    std::vector<bool> markRow(static_cast<size_t>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const Rgba& p = image.At(x, y);
            if (p.A == 0) continue;
            partial += p.A != 255;
            left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
            bottom = std::max(bottom, y);
            if (p.R == 255 && p.G == 255 && p.B == 255) markRow[static_cast<size_t>(y)] = true;
            blue += IsBlue({p.R, p.G, p.B});
        }
    const int width = right - left + 1, height = bottom - top + 1;
    EXPECT_GE(width, size - 2) << "the body spans the picture";
    EXPECT_GE(height * 10, width * 5) << "about 16:9";
    EXPECT_LE(height * 10, width * 7);
    EXPECT_LE(std::abs(top - (size - 1 - bottom)), 1) << "centred";
    if (right < 0) return 0;
    EXPECT_LT(image.At(left, top).A, 255) << "rounded or cut corner";
    EXPECT_LT(image.At(right, bottom).A, 255);
    EXPECT_GT(blue, width * height / 3);
    // Crisp up to 32 pixels; rounded, anti-aliased corners above.
    if (size <= 32) {
        EXPECT_EQ(partial, 0);
    } else {
        EXPECT_GT(partial, 0);
    }
    int rows = 0;
    for (int y = 0; y < size; ++y)
        rows += markRow[static_cast<size_t>(y)] && (y == 0 || !markRow[static_cast<size_t>(y - 1)]);
    return rows;
}

}  // namespace marksmith::testing
