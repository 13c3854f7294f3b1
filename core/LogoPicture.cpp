/*
 * Builds the picture of a small keyboard and fits it to a display. LogoKeys turns the 100 %
 * figures into key rectangles for one scale, and DrawLogoKeyboard paints the body first and then
 * those keys over it. For a display, LogoSizeFor gives the wanted size, LogoScaleFor picks the
 * drawn scale to start from, and FitLogo brings the drawn image to that size. LogoPalette gathers
 * the colours. No state is kept between calls.
 */
#include "LogoPicture.h"

#include "Error.h"
#include "TrayPicture.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

namespace marksmith {
namespace {

// Few keys, so that each sign is large enough to read at 1:1.
constexpr int kKeyWidth = 12, kKeyHeight = 14, kGap = 2;
// Seven keys and six gaps take 7 × 12 + 6 × 2 = 96 of the 98 pixels across, three rows 3 × 14 + 2
// × 2 = 46 of the 48 down. An eighth column would give LogoKeys a negative left edge.
constexpr int kColumns = 7, kSignRows = 2;
constexpr int kBodyRadius = 4;
constexpr int kMaxDpi = 480;

constexpr const char* kSigns[kSignRows][kColumns] = {
    {"“", "”", "«", "»", "©", "®", "™"},
    {"×", "±", "≠", "≈", "€", "£", "→"},
};

// Adding 127 rounds to the nearest value; alpha 0 gives under and 255 gives over. Red 236 under
// red 20 at alpha 51 is (48144 + 1020 + 127) / 255 = 193.
Rgb Mix(Rgb under, Rgb over, int alpha) {
    auto mix = [&](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>((a * (255 - alpha) + b * alpha + 127) / 255);
    };
    return {mix(under.R, over.R), mix(under.G, over.G), mix(under.B, over.B)};
}

}  // namespace

std::vector<LogoKey> LogoKeys(int scale) {
    const int keyWidth = LogoScaled(kKeyWidth, scale), keyHeight = LogoScaled(kKeyHeight, scale),
              gap = LogoScaled(kGap, scale);
    // The keyboard in the middle; an odd pixel to spare goes right and below.
    const int keysLeft = (LogoScaled(kLogoWidth, scale) - kColumns * (keyWidth + gap) + gap) / 2;
    // The gap added back is the one counted after the last row. At 150 % this is (72 - 3 × 24 + 3)
    // / 2 = 1, leaving one free row above and two below.
    const int keysTop = (LogoScaled(kLogoHeight, scale) - (kSignRows + 1) * (keyHeight + gap) + gap) / 2;
    std::vector<LogoKey> keys;
    for (int row = 0; row < kSignRows; ++row) {
        const int top = keysTop + row * (keyHeight + gap);
        for (int column = 0; column < kColumns; ++column) {
            const int left = keysLeft + column * (keyWidth + gap);
            keys.push_back({left, top, left + keyWidth - 1, top + keyHeight - 1, kSigns[row][column], false});
        }
    }
    // Ctrl, the space bar and Ctrl span the rows above; each Ctrl is two keys wide.
    const int top = keysTop + kSignRows * (keyHeight + gap), bottom = top + keyHeight - 1;
    // The width takes in the gap between the two columns it spans, so the edges line up with the
    // rows above. At 100 % the left Ctrl covers 1 to 26, the space bar 29 to 68 and the right Ctrl
    // 71 to 96.
    const int ctrlWidth = 2 * keyWidth + gap;
    const int right = keysLeft + kColumns * (keyWidth + gap) - gap - 1;
    keys.push_back({keysLeft, top, keysLeft + ctrlWidth - 1, bottom, "Ctrl", true});
    keys.push_back({keysLeft + ctrlWidth + gap, top, right - ctrlWidth - gap, bottom, "", false});
    keys.push_back({right - ctrlWidth + 1, top, right, bottom, "Ctrl", true});
    return keys;
}

int LogoKeySide(int scale) { return LogoScaled(1, scale); }

Canvas DrawLogoKeyboard(int scale) {
    using namespace logo_colours;
    const int width = LogoScaled(kLogoWidth, scale), height = LogoScaled(kLogoHeight, scale);
    Canvas canvas(width, height, kWhite);
    // The body's corners are rounded and blended into the white.
    const RoundedBox body{0, 0, double(width), double(height), double(LogoScaled(kBodyRadius, scale))};
    constexpr int kSamples = 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Counts sample points inside the body: all 64 give alpha 255, 32 give 127, none gives
            // 0.
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    covered += body.Contains(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
            canvas.Blend(x, y, kBody, covered * 255 / (kSamples * kSamples));
        }
    const int side = LogoKeySide(scale);
    for (const LogoKey& key : LogoKeys(scale)) {
        const Rgb face = key.Modifier ? kModifierFace : kFace, shade = key.Modifier ? kModifierShade : kShade;
        for (int y = key.Top; y <= key.Bottom; ++y)
            for (int x = key.Left; x <= key.Right; ++x) {
                const int dx = std::min(x - key.Left, key.Right - x);
                const int dy = std::min(y - key.Top, key.Bottom - y);
                // A side of 1 skips just the corner pixel, a side of 2 skips three pixels at each
                // corner. Skipped pixels keep the body's colour, so the body must be painted
                // before the keys.
                if (dx + dy >= side) canvas.At(x, y) = y > key.Bottom - side ? shade : face;
            }
    }
    return canvas;
}

LogoSize LogoSizeFor(int dpi) {
    if (dpi < 1) dpi = 96;
    dpi = std::min(dpi, kMaxDpi);
    // Adding 48 rounds to the nearest pixel: 120 dpi gives (11760 + 48) / 96 = 123 wide and 60
    // high.
    return {(kLogoWidth * dpi + 48) / 96, (kLogoHeight * dpi + 48) / 96};
}

// Takes the first scale large enough both ways, so kLogoScales must stay in ascending order. At
// 120 dpi 98 × 48 is too small for 123 × 60, and 150 % is chosen.
int LogoScaleFor(int dpi) {
    const LogoSize size = LogoSizeFor(dpi);
    for (int scale : kLogoScales)
        if (LogoScaled(kLogoWidth, scale) >= size.Width && LogoScaled(kLogoHeight, scale) >= size.Height)
            return scale;
    return kLogoScales[std::size(kLogoScales) - 1];
}

RgbaImage FitLogo(const RgbaImage& logo, LogoSize size) {
    if (size.Width < 1 || size.Height < 1) throw InvalidArgument("a logo of no pixels");
    if (size.Width <= logo.Width && size.Height <= logo.Height)
        return ScaleDown(logo, size.Width, size.Height);
    RgbaImage placed(size.Width, size.Height);
    for (Rgba& pixel : placed.Pixels)
        pixel = {logo_colours::kWhite.R, logo_colours::kWhite.G, logo_colours::kWhite.B, 255};
    // An offset is negative when the logo is larger in that direction, and the bounds test below
    // then crops it. A 98 × 48 logo in 100 × 40 gets top -4 and keeps its rows 4 to 43.
    const int left = (size.Width - logo.Width) / 2, top = (size.Height - logo.Height) / 2;
    for (int y = 0; y < logo.Height; ++y)
        for (int x = 0; x < logo.Width; ++x)
            if (x + left >= 0 && x + left < size.Width && y + top >= 0 && y + top < size.Height)
                placed.At(x + left, y + top) = logo.At(x, y);
    return placed;
}

std::vector<Rgb> LogoPalette() {
    using namespace logo_colours;
    std::vector<Rgb> palette;
    auto add = [&](Rgb colour) {
        if (std::find(palette.begin(), palette.end(), colour) == palette.end()) palette.push_back(colour);
    };
    // kWhite and kModifierInk are equal, so these eight names add seven colours. The seven blends
    // below bring the total to 14, within the 16 allowed.
    for (Rgb colour : {kWhite, kBody, kFace, kShade, kInk, kModifierFace, kModifierShade, kModifierInk})
        add(colour);
    for (int alpha : {51, 102, 153, 204}) add(Mix(kFace, kInk, alpha));
    for (int alpha : {85, 170}) add(Mix(kModifierFace, kModifierInk, alpha));
    add(Mix(kWhite, kBody, 128));
    return palette;
}

}  // namespace marksmith
