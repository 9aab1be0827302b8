// The per-monitor maximized-size table: one slot per monitor index 0 to 9.
// The editor form loads, fills and saves it; the watcher reads it. Start-up
// makes it before both forms, so each gets it through its constructor.
#pragma once

#include <array>
#include <cstdint>

#include "platform/Screen.h"
#include "platform/Ui.h"

namespace pelnora::watch {

struct SlotTable {
    static constexpr int kSlotCount = 10;

    // The slot of a monitor index, or false for an index without a slot
    // (below 0, or 10 and above) and for a slot that counts as not set: one
    // with no width or height, and one that lies off the work area of its
    // monitor in the screen's list (a window moved there could not be
    // reached), unless it still holds the editor's creation-time bounds.
    // Those monitors get no custom size.
    bool Slot(platform::Screen& screen, int monitorIndex, platform::Bounds& out) const;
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
};

}  // namespace pelnora::watch
