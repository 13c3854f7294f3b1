// The hint's keyboard picture as a windowless control: the picture, and the
// key a click holds drawn pressed over it.
#pragma once

#include "toolkit/Controls.h"

#include <optional>

namespace marksmith::crib {

class KeyboardImage : public tk::Image {
public:
    using tk::Image::Image;

    // The key (its one-character name) drawn pressed; none: the picture as it
    // is. Only that key's area is painted anew.
    void SetPressedKey(std::optional<char> key);
    std::optional<char> PressedKey() const { return pressed_; }

    void Paint(HDC dc) override;

private:
    // The key's area of the parent's client area; empty for a key the picture lacks.
    RECT KeyArea(char key) const;

    std::optional<char> pressed_;
};

}  // namespace marksmith::crib
