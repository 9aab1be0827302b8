// Which slot of the table a monitor uses. A slot that the editor stored
// stays with its monitor (MonitorIdentity.h), wherever the system lists
// that monitor now and also while it is disconnected; a monitor without a
// stored slot of its own uses the slot of its position in the list, as
// long as that slot is not another monitor's. With no slot stored for a
// monitor (a file written before this was kept) every monitor uses the
// slot of its position.
#pragma once

#include "platform/Screen.h"
#include "platform/Ui.h"
#include "slots/SlotTable.h"

namespace pelnora::slots {

struct MonitorSlot {
    enum class Kind {
        Own,       // stored for this monitor
        Position,  // the slot of its position, which is no other monitor's
        Taken,     // the slot of its position is another monitor's: none
        None,      // a position beyond the table, or an empty slot
    };
    Kind kind = Kind::None;
    int slot = -1;            // Own, Position: the table's index
    platform::Bounds bounds;  // Own, Position: the rectangle to use
};

// The slot of the monitor at `index` of the screen's list (0 when the
// caller's lookup found none). A stored slot whose monitor has moved on
// the desktop moves with it, so its rectangle stays on that monitor.
MonitorSlot SlotOfMonitor(const SlotTable& table, platform::Screen& screen, int index);

// The slot the editor stores its bounds into for the monitor at `index`:
// its own; else the slot of its position unless that is another monitor's;
// else the first one no present monitor uses and no monitor owns, else the
// first one of a monitor that is not present. -1: none (a position beyond
// the table, without a slot of its own).
int SlotToStore(const SlotTable& table, platform::Screen& screen, int index);

// Stores the bounds into that slot for the monitor at `index`: fixed from
// now on, and that monitor's.
void StoreSlot(SlotTable& table, platform::Screen& screen, int slot, int index,
               const platform::Bounds& bounds);

}  // namespace pelnora::slots
