// The main form's popup menu PPMenu, built in code. The check marks of its
// items are the program's switches: nothing else stores them.
#pragma once

#include <windows.h>

#include <array>

#include "platform/Ui.h"
#include "platform/win32/Handles.h"

namespace pelnora::win32 {

// One item of a menu, found by its command id. Check mark and enabled state
// are read from and written to the menu itself.
class Win32MenuItem final : public platform::MenuItem {
public:
    Win32MenuItem(HMENU menu, unsigned id) : menu_(menu), id_(id) {}

    bool Checked() const override;
    void SetChecked(bool checked) override;
    bool Enabled() const override;
    void SetEnabled(bool enabled) override;
    unsigned Id() const { return id_; }

private:
    HMENU menu_;
    unsigned id_;
};

class PopupMenu {
public:
    // Builds the seven items; throws std::runtime_error when the system
    // refuses the menu.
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
    Win32MenuItem& PPConfig() { return items_[3]; }
    Win32MenuItem& PPClose() { return items_[4]; }

private:
    UniqueMenu menu_;
    std::array<Win32MenuItem, 5> items_;
};

}  // namespace pelnora::win32
