// Writes the visible texts of the three forms, once, before the message loop.
#pragma once

namespace marksmith {

void ApplyInterfaceTexts();

}  // namespace marksmith
