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

#include "platform/Ui.h"
#include "watch/MonitorIdentity.h"

namespace pelnora::watch {

struct SlotTable {
    static constexpr int kSlotCount = 10;

    // The slot of a monitor index, or false for an index without a slot
    // (below 0, or 10 and above) and for a slot with no width or height:
    // those monitors get no custom size.
    bool Slot(int monitorIndex, platform::Bounds& out) const;
    static bool HasSlot(int monitorIndex) { return monitorIndex >= 0 && monitorIndex < kSlotCount; }

    std::array<std::int32_t, kSlotCount> MTop{};
    std::array<std::int32_t, kSlotCount> MLeft{};
    std::array<std::int32_t, kSlotCount> MWidth{};
    std::array<std::int32_t, kSlotCount> MHeight{};
    // True while a slot follows its monitor's work area.
    std::array<bool, kSlotCount> FInit{};
    // The monitor the editor stored each slot for; none for a slot that
    // goes by its position (never stored, or stored before pelnora kept
    // this).
    std::array<std::optional<MonitorIdentity>, kSlotCount> MIdentity{};

    bool HasIdentities() const {
        return std::ranges::any_of(MIdentity, [](const auto& id) { return id.has_value(); });
    }
};

}  // namespace pelnora::watch
