// One row of the tray menu's table (kTrayMenu, beside the main form whose
// handlers it names): each item is one row and one handler. The Win32 menu
// is built from the table and drawn from the switches each time it opens;
// the form's Choose acts on a row.
#pragma once

#include <array>
#include <cstddef>

#include "watch/Switches.h"

namespace pelnora::ui {

class TmainForm;

struct TrayMenuItem {
    // nullptr: a separator.
    const wchar_t* caption = nullptr;
    // The switch the check mark shows; nullptr: none.
    bool watch::Switches::*check = nullptr;
    // Choosing the item flips its switch before the handler runs.
    bool autoCheck = false;
    // Shown in bold; a double-click on the tray icon chooses it.
    bool isDefault = false;
    // The switch that must be on for the item to be enabled; nullptr: always.
    bool watch::Switches::*enabledBy = nullptr;
    // nullptr: the item only flips its switch (the timer reads it).
    void (TmainForm::*handler)() = nullptr;

    bool Enabled(const watch::Switches& state) const {
        return caption != nullptr && (enabledBy == nullptr || state.*enabledBy);
    }
    bool Checked(const watch::Switches& state) const { return check != nullptr && state.*check; }
};

}  // namespace pelnora::ui
