#include "Menu.h"

namespace tk {

UniqueMenu PopupMenu::Build() const {
    UniqueMenu menu(CreatePopupMenu());
    UINT id = 0;
    for (const Item& item : Items) {
        ++id;
        if (!item.Command) {
            AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const UINT flags = MF_STRING | (item.Command->Checked ? MF_CHECKED : MF_UNCHECKED);
        AppendMenuW(menu.Get(), flags, id, item.Command->Caption.c_str());
    }
    return menu;
}

void PopupMenu::Popup(HWND owner, POINT at) const {
    UniqueMenu menu = Build();
    SetForegroundWindow(owner);
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                         at.x, at.y, 0, owner, nullptr));
    // Lets the menu close properly when it was dismissed by a click elsewhere.
    PostMessageW(owner, WM_NULL, 0, 0);
    if (chosen >= 1 && chosen <= Items.size() && Items[chosen - 1].Command) Items[chosen - 1].Command->Execute();
}

}  // namespace tk
