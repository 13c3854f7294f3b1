// A pop-up menu whose items take caption, check mark and command from their
// actions. The menu is built afresh at each showing, so it always shows the
// actions as they are now.
#pragma once

#include "Action.h"
#include "Handle.h"

#include <vector>

namespace tk {

class PopupMenu {
public:
    struct Item {
        const wchar_t* Name;
        Action* Command;  // null: a separator
    };
    std::vector<Item> Items;

    // The menu as it would show now; item ids are 1-based indices into Items
    // (0 is what TrackPopupMenu returns when nothing was chosen).
    UniqueMenu Build() const;

    // Shows the menu at a screen point for the owner window, which must be in
    // the foreground for the menu to close when the user clicks elsewhere;
    // then executes the chosen action. Opened from the keyboard, the menu
    // shows its first item selected. False when nothing was chosen.
    bool Popup(HWND owner, POINT at, bool fromKeyboard = false) const;
};

}  // namespace tk
