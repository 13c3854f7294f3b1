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

bool PopupMenu::Popup(HWND owner, POINT at, bool fromKeyboard) const {
    UniqueMenu menu = Build();
    SetForegroundWindow(owner);
    // The menu's own loop takes this key first and selects the first item,
    // as a menu opened from the keyboard shows it.
    if (fromKeyboard) PostMessageW(owner, WM_KEYDOWN, VK_DOWN, 0);
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                         at.x, at.y, 0, owner, nullptr));
    // Lets the menu close properly when it was dismissed by a click elsewhere.
    PostMessageW(owner, WM_NULL, 0, 0);
    if (chosen < 1 || chosen > Items.size() || !Items[chosen - 1].Command) return false;
    Items[chosen - 1].Command->Execute();
    return true;
}

}  // namespace tk
