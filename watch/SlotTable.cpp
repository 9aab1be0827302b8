#include "watch/SlotTable.h"

#include <algorithm>

namespace pelnora::watch {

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

bool SlotTable::Slot(platform::Screen& screen, int monitorIndex, platform::Bounds& out) const {
    if (!HasSlot(monitorIndex)) return false;
    const auto i = static_cast<std::size_t>(monitorIndex);
    // An empty rectangle is what a failed load leaves behind (entries not
    // read stay 0); moving windows to it would shrink them to nothing.
    if (MWidth[i] <= 0 || MHeight[i] <= 0) return false;
    const platform::Bounds slot{MLeft[i], MTop[i], MWidth[i], MHeight[i]};
    // A rectangle from a hand-edited or damaged file may lie anywhere.
    if (!CreationBounds[i] && !Overlaps(slot, screen.Monitor(monitorIndex).workArea)) return false;
    out = slot;
    return true;
}

}  // namespace pelnora::watch
