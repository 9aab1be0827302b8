/*
 * Each getter reads the item's flags from the menu by command id, and each setter writes them
 * there.
 */
#include "ui/win32/Win32MenuItem.h"

namespace pelnora::win32 {

bool Win32MenuItem::Checked() const {
    const UINT state = ::GetMenuState(menu_, id_, MF_BYCOMMAND);
    // For an id the menu lacks, GetMenuState gives -1, all bits set, which would otherwise read as
    // checked.
    return state != static_cast<UINT>(-1) && (state & MF_CHECKED) != 0;
}

void Win32MenuItem::SetChecked(bool checked) {
    ::CheckMenuItem(menu_, id_, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool Win32MenuItem::Enabled() const {
    const UINT state = ::GetMenuState(menu_, id_, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && (state & (MF_DISABLED | MF_GRAYED)) == 0;
}

void Win32MenuItem::SetEnabled(bool enabled) {
    ::EnableMenuItem(menu_, id_, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

}  // namespace pelnora::win32
