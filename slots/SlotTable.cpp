#include "slots/SlotTable.h"

#include <algorithm>

namespace pelnora::slots {

namespace {

// Whether the rectangle shares at least one pixel with the area; wide
// arithmetic, so that extreme values cannot wrap around.
bool Overlaps(const platform::Bounds& b, const platform::Rect& area) {
    const std::int64_t right = std::int64_t{b.left} + b.width;
    const std::int64_t bottom = std::int64_t{b.top} + b.height;
    return std::max<std::int64_t>(b.left, area.left) < std::min<std::int64_t>(right, area.right) &&
           std::max<std::int64_t>(b.top, area.top) < std::min<std::int64_t>(bottom, area.bottom);
}

}  // namespace

bool SlotTable::Slot(int slot, platform::Bounds& out) const {
    if (!HasSlot(slot)) return false;
    const auto i = static_cast<std::size_t>(slot);
    // An empty rectangle is what a failed load leaves behind (entries not
    // read stay 0); moving windows to it would shrink them to nothing.
    if (MWidth[i] <= 0 || MHeight[i] <= 0) return false;
    out = {MLeft[i], MTop[i], MWidth[i], MHeight[i]};
    return true;
}

bool SlotTable::Reaches(platform::Screen& screen, int monitorIndex, int slot,
                        const platform::Bounds& bounds) const {
    if (HasSlot(slot) && CreationBounds[static_cast<std::size_t>(slot)]) return true;
    // A rectangle from a hand-edited or damaged file may lie anywhere.
    return Overlaps(bounds, screen.Monitor(monitorIndex).workArea);
}

}  // namespace pelnora::slots
