#include "watch/SlotTable.h"

namespace pelnora::watch {

bool SlotTable::Slot(int monitorIndex, platform::Bounds& out) const {
    if (!HasSlot(monitorIndex)) return false;
    const auto i = static_cast<std::size_t>(monitorIndex);
    // An empty rectangle is what a failed load leaves behind (entries not
    // read stay 0); moving windows to it would shrink them to nothing.
    if (MWidth[i] <= 0 || MHeight[i] <= 0) return false;
    out = {MLeft[i], MTop[i], MWidth[i], MHeight[i]};
    return true;
}

}  // namespace pelnora::watch
