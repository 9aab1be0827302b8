// The main form's popup menu PPMenu, built in code. The check marks of its
// items are the program's switches: nothing else stores them.
#pragma once

#include <windows.h>

#include <array>

#include "platform/win32/Handles.h"
#include "ui/win32/Win32MenuItem.h"

namespace pelnora::win32 {

class PopupMenu {
public:
    // Builds the five items and the two separators between them; throws
    // std::runtime_error when the system refuses the menu.
    PopupMenu();

    HMENU Handle() const { return menu_.get(); }

    // The item of a command id, or nullptr when the menu has none.
    Win32MenuItem* Item(unsigned id);
    // Whether choosing the item flips its check mark before its handler runs.
    static bool IsAutoCheck(unsigned id);
    // The command id of the default item (the first with the flag), 0 if none.
    unsigned DefaultItem() const;

    // Opens the menu at a point of the screen for the right mouse button;
    // the choice arrives as WM_COMMAND at the owner window.
    void Track(HWND owner, POINT at) const;

    Win32MenuItem& PPStop() { return items_[0]; }
    Win32MenuItem& PPChange() { return items_[1]; }
    Win32MenuItem& PPAlways() { return items_[2]; }

private:
    UniqueMenu menu_;
    std::array<Win32MenuItem, 5> items_;
};

}  // namespace pelnora::win32
