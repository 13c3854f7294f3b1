// The character map: a key name in, its typographic character in the layout
// in force typed into the focused window of the foreground application.
#pragma once

#include "common/Typing.h"

namespace marksmith {

// key: the key's one-character US English name, or ' ' for the space bar;
// shiftReported: the hook saw Shift held with the key.
void SendTypographicChar(char key, bool shiftReported = false);

}  // namespace marksmith
