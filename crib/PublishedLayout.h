// The layout the main program publishes, as the hint picture shows it. The
// hint program never reads layout.txt: only the main program's copy of the
// layout in force, which it treats as untrusted input.
#pragma once

#include "core/KeyboardPicture.h"

namespace marksmith::crib {

// What the picture shows: DefaultKeyboardContent() when no layout is
// published or it is the built-in one (so that KbdImg is shown at 96 DPI),
// otherwise the published layout's characters.
KeyboardContent KeyboardContentToDraw();

}  // namespace marksmith::crib
