// The main form's popup menu PPMenu, built from the menu's table
// (ui/TrayMenu.h): item i has the command id kFirstMenuCommand + i. It is a
// view of the switches, drawn from them each time it opens.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>

#include "platform/win32/Handles.h"
#include "watch/Switches.h"

namespace pelnora::win32 {

class PopupMenu {
public:
    // Builds the items in the table's order; throws std::runtime_error when
    // the system refuses the menu.
    PopupMenu();

    HMENU Handle() const { return menu_.get(); }

    // The table's position of a command id, or nothing.
    static std::optional<std::size_t> ItemOf(unsigned id);

    // Opens the menu at a point of the screen for the right mouse button,
    // with check marks and enabled items as the switches stand; the choice
    // arrives as WM_COMMAND at the owner window.
    void Track(HWND owner, POINT at, const watch::Switches& state) const;

private:
    void Draw(const watch::Switches& state) const;

    UniqueMenu menu_;
};

}  // namespace pelnora::win32
