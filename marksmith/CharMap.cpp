#include "CharMap.h"

#include "LayoutFile.h"
#include "Settings.h"

namespace marksmith {

void SendTypographicChar(char key, bool shiftReported) {
    // The hook's view first: this thread gets no keyboard input of its own,
    // and by now the key, and Shift with it, may have been let go.
    const bool shift = shiftReported || GetKeyState(VK_SHIFT) < 0;
    TypeCharacter(LayoutInForce().Character(key, shift), DeliveryFromSetting(Settings.Delivery));
}

}  // namespace marksmith
