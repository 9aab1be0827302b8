// The per-monitor maximized-size table: one slot per monitor index 0 to 9.
// The editor form loads, fills and saves it; the watcher reads it. Start-up
// makes it before both forms, so each gets it through its constructor.
// Beside it, the monitor each stored slot belongs to (MonitorSlots.h says
// which slot a monitor uses).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

#include "platform/Screen.h"
#include "platform/Ui.h"
#include "slots/MonitorIdentity.h"

namespace pelnora::slots {

struct SlotTable {
    static constexpr int kSlotCount = 10;

    // The slot of a monitor index, or false for an index without a slot
    // (below 0, or 10 and above) and for a slot that counts as not set: one
    // with no width or height, and one that lies off the work area of its
    // monitor in the screen's list (a window moved there could not be
    // reached), unless it still holds the editor's creation-time bounds.
    // Those monitors get no custom size.
    bool Slot(platform::Screen& screen, int monitorIndex, platform::Bounds& out) const {
        return Slot(monitorIndex, out) && Reaches(screen, monitorIndex, monitorIndex, out);
    }
    // The rectangle of a slot; false for an index without a slot and for a
    // slot with no width or height.
    bool Slot(int slot, platform::Bounds& out) const;
    // Whether the rectangle of the slot can serve a window on the monitor at
    // monitorIndex: it lies on that monitor's work area, or the slot still
    // holds the editor's creation-time bounds.
    bool Reaches(platform::Screen& screen, int monitorIndex, int slot,
                 const platform::Bounds& bounds) const;
    static bool HasSlot(int monitorIndex) { return monitorIndex >= 0 && monitorIndex < kSlotCount; }

    std::array<std::int32_t, kSlotCount> MTop{};
    std::array<std::int32_t, kSlotCount> MLeft{};
    std::array<std::int32_t, kSlotCount> MWidth{};
    std::array<std::int32_t, kSlotCount> MHeight{};
    // True while a slot follows its monitor's work area.
    std::array<bool, kSlotCount> FInit{};
    // True while a slot holds the editor's bounds at its creation because
    // the settings file held none of its rectangle: these serve windows on
    // any monitor until the editor is first shown.
    std::array<bool, kSlotCount> CreationBounds{};
    // The monitor the editor stored each slot for; none for a slot that
    // goes by its position (never stored, or stored before pelnora kept
    // this).
    std::array<std::optional<MonitorIdentity>, kSlotCount> MIdentity{};

    // The one way a slot's rectangle is set: it no longer holds the
    // editor's creation-time bounds. Nothing for an index without a slot.
    void SetBounds(int slot, const platform::Bounds& bounds) {
        if (!HasSlot(slot)) return;
        const auto i = static_cast<std::size_t>(slot);
        MLeft[i] = bounds.left;
        MTop[i] = bounds.top;
        MWidth[i] = bounds.width;
        MHeight[i] = bounds.height;
        CreationBounds[i] = false;
    }

    bool HasIdentities() const {
        return std::ranges::any_of(MIdentity, [](const auto& id) { return id.has_value(); });
    }
};

}  // namespace pelnora::slots
