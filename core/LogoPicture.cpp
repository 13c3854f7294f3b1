#include "LogoPicture.h"

#include "TrayPicture.h"

#include <algorithm>
#include <initializer_list>

namespace marksmith {
namespace {

// Few keys, so that each sign is large enough to read at 1:1.
constexpr int kKeyWidth = 12, kKeyHeight = 14, kGap = 2;
constexpr int kKeysLeft = 1, kKeysTop = 1;
constexpr int kColumns = 7, kSignRows = 2;
constexpr int kBodyRadius = 4;

constexpr const char* kSigns[kSignRows][kColumns] = {
    {"“", "”", "«", "»", "©", "®", "™"},
    {"×", "±", "≠", "≈", "€", "£", "→"},
};

Rgb Mix(Rgb under, Rgb over, int alpha) {
    auto mix = [&](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>((a * (255 - alpha) + b * alpha + 127) / 255);
    };
    return {mix(under.R, over.R), mix(under.G, over.G), mix(under.B, over.B)};
}

}  // namespace

std::vector<LogoKey> LogoKeys() {
    std::vector<LogoKey> keys;
    for (int row = 0; row < kSignRows; ++row) {
        const int top = kKeysTop + row * (kKeyHeight + kGap);
        for (int column = 0; column < kColumns; ++column) {
            const int left = kKeysLeft + column * (kKeyWidth + kGap);
            keys.push_back(
                {left, top, left + kKeyWidth - 1, top + kKeyHeight - 1, kSigns[row][column], false});
        }
    }
    // Ctrl, the space bar and Ctrl span the rows above; each Ctrl is two keys wide.
    const int top = kKeysTop + kSignRows * (kKeyHeight + kGap), bottom = top + kKeyHeight - 1;
    const int ctrlWidth = 2 * kKeyWidth + kGap;
    const int right = kKeysLeft + kColumns * (kKeyWidth + kGap) - kGap - 1;
    keys.push_back({kKeysLeft, top, kKeysLeft + ctrlWidth - 1, bottom, "Ctrl", true});
    keys.push_back({kKeysLeft + ctrlWidth + kGap, top, right - ctrlWidth - kGap, bottom, "", false});
    keys.push_back({right - ctrlWidth + 1, top, right, bottom, "Ctrl", true});
    return keys;
}

Canvas DrawLogoKeyboard() {
    using namespace logo_colours;
    Canvas canvas(kLogoWidth, kLogoHeight, kWhite);
    // The body's corners are rounded and blended into the white.
    const RoundedBox body{0, 0, kLogoWidth, kLogoHeight, kBodyRadius};
    constexpr int kSamples = 8;
    for (int y = 0; y < kLogoHeight; ++y)
        for (int x = 0; x < kLogoWidth; ++x) {
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    covered += body.Contains(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
            canvas.Blend(x, y, kBody, covered * 255 / (kSamples * kSamples));
        }
    for (const LogoKey& key : LogoKeys()) {
        const Rgb face = key.Modifier ? kModifierFace : kFace, shade = key.Modifier ? kModifierShade : kShade;
        for (int y = key.Top; y <= key.Bottom; ++y)
            for (int x = key.Left; x <= key.Right; ++x) {
                const bool corner = (x == key.Left || x == key.Right) && (y == key.Top || y == key.Bottom);
                if (!corner) canvas.At(x, y) = y == key.Bottom ? shade : face;
            }
    }
    return canvas;
}

std::vector<Rgb> LogoPalette() {
    using namespace logo_colours;
    std::vector<Rgb> palette;
    auto add = [&](Rgb colour) {
        if (std::find(palette.begin(), palette.end(), colour) == palette.end()) palette.push_back(colour);
    };
    for (Rgb colour : {kWhite, kBody, kFace, kShade, kInk, kModifierFace, kModifierShade, kModifierInk})
        add(colour);
    for (int alpha : {51, 102, 153, 204}) add(Mix(kFace, kInk, alpha));
    for (int alpha : {85, 170}) add(Mix(kModifierFace, kModifierInk, alpha));
    add(Mix(kWhite, kBody, 128));
    return palette;
}

}  // namespace marksmith
