#include "slots/MonitorSlots.h"

#include <cstddef>
#include <cstdint>
#include <utility>

namespace pelnora::slots {

using platform::Bounds;

namespace {

constexpr std::size_t At(int slot) { return static_cast<std::size_t>(slot); }

MonitorSlot PositionSlot(const SlotTable& table, platform::Screen& screen, int index) {
    MonitorSlot result;
    if (table.Slot(screen, index, result.bounds)) {
        result.kind = MonitorSlot::Kind::Position;
        result.slot = index;
    }
    return result;
}

bool InList(const std::vector<platform::MonitorInfo>& monitors, int index) {
    return index >= 0 && At(index) < monitors.size();
}

// The slot stored for the monitor at `index`, whatever it holds; -1: none.
int OwnSlot(const SlotTable& table, const std::vector<platform::MonitorInfo>& monitors, int index) {
    if (!table.HasIdentities() || !InList(monitors, index)) return -1;
    return MatchIdentities(monitors, table.MIdentity)[At(index)];
}

}  // namespace

MonitorSlot SlotOfMonitor(const SlotTable& table, platform::Screen& screen, int index) {
    // A table without stored monitors goes by position alone, at no cost.
    if (!table.HasIdentities()) return PositionSlot(table, screen, index);
    const auto& monitors = screen.Monitors();
    if (const int own = OwnSlot(table, monitors, index); own >= 0) {
        MonitorSlot result;
        if (!table.Slot(own, result.bounds)) return result;
        // Stored where its monitor stood then: moved as far as it has, in
        // wide sums, as a hand-edited file may hold any coordinates.
        const platform::Rect& then = table.MIdentity[At(own)]->bounds;
        const platform::Rect& now = monitors[At(index)].bounds;
        const std::int64_t left = std::int64_t{result.bounds.left} + now.left - then.left;
        const std::int64_t top = std::int64_t{result.bounds.top} + now.top - then.top;
        if (!std::in_range<std::int32_t>(left) || !std::in_range<std::int32_t>(top)) return {};
        result.bounds.left = static_cast<std::int32_t>(left);
        result.bounds.top = static_cast<std::int32_t>(top);
        // A rectangle edited by hand off its monitor is not set, as by position.
        if (!table.Reaches(screen, index, own, result.bounds)) return {};
        result.kind = MonitorSlot::Kind::Own;
        result.slot = own;
        return result;
    }
    if (SlotTable::HasSlot(index) && table.MIdentity[At(index)]) {
        return {MonitorSlot::Kind::Taken, -1, {}};
    }
    return PositionSlot(table, screen, index);
}

int SlotToStore(const SlotTable& table, platform::Screen& screen, int index) {
    const auto& monitors = screen.Monitors();
    // Its own, even where what it holds counts as not set: OK mends that.
    if (const int own = OwnSlot(table, monitors, index); own >= 0) return own;
    if (!SlotTable::HasSlot(index)) return -1;
    if (!table.MIdentity[At(index)]) return index;

    // The slot of its position is another monitor's: one that nobody uses.
    const std::vector<int> owners = MatchIdentities(monitors, table.MIdentity);
    std::array<bool, SlotTable::kSlotCount> used{};
    std::array<bool, SlotTable::kSlotCount> ownerPresent{};
    for (std::size_t m = 0; m < monitors.size(); ++m) {
        if (owners[m] >= 0) {
            used[At(owners[m])] = true;
            ownerPresent[At(owners[m])] = true;
        } else if (SlotTable::HasSlot(static_cast<int>(m)) && !table.MIdentity[m]) {
            used[m] = true;
        }
    }
    // Best a slot that follows the work area: nothing the user set is lost.
    for (const bool followingOnly : {true, false}) {
        for (int slot = 0; slot < SlotTable::kSlotCount; ++slot) {
            const std::size_t i = At(slot);
            if (!table.MIdentity[i] && !used[i] && (table.FInit[i] || !followingOnly)) return slot;
        }
    }
    // The table is full: the slot of a monitor that is not here gives way.
    for (int slot = 0; slot < SlotTable::kSlotCount; ++slot) {
        if (table.MIdentity[At(slot)] && !ownerPresent[At(slot)]) return slot;
    }
    return -1;
}

void StoreSlot(SlotTable& table, platform::Screen& screen, int slot, int index,
               const Bounds& bounds) {
    if (!SlotTable::HasSlot(slot)) return;
    const std::size_t i = At(slot);
    table.FInit[i] = false;
    table.SetBounds(slot, bounds);
    const auto& monitors = screen.Monitors();
    if (!InList(monitors, index)) {
        table.MIdentity[i].reset();
        return;
    }
    const MonitorIdentity identity = IdentityOf(monitors[At(index)]);
    // Other slots stored for this very monitor (left over from a time when
    // it could not be told apart) go by their position again.
    for (auto& other : table.MIdentity) {
        if (other == identity) other.reset();
    }
    table.MIdentity[i] = identity;
}

}  // namespace pelnora::slots
