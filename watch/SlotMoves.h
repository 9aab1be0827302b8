// The windows shown maximized whose move to their monitor's slot waits
// until they show themselves maximized: the slot is that of the monitor of
// the maximized placement. Driven by the 50 ms slot timer, counted in its
// ticks: a window whose program answers may take kWaitTicks to show it; the
// wait ends after kWaitLimitTicks in all, also while its program hangs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Desktop.h"
#include "watch/FollowUp.h"

namespace pelnora::watch {

class SlotMoves final : public FollowUpList {
public:
    static constexpr unsigned kTimerIntervalMs = 50;
    static constexpr int kWaitTicks = 40;
    static constexpr int kWaitLimitTicks = 60'000 / kTimerIntervalMs;

    // The window's wait starts again at this tick.
    void Add(platform::WindowHandle h, std::uint64_t tick) {
        Remove(h);
        entries_.push_back({h, tick, 0});
    }
    void Remove(platform::WindowHandle h) override {
        std::erase_if(entries_, [h](const Entry& e) { return e.window == h; });
    }
    void Clear() override { entries_.clear(); }
    bool Empty() const override { return entries_.empty(); }
    std::size_t Count() const override { return entries_.size(); }

    // The windows that wait at this tick, each until removed; those whose
    // time is up leave.
    std::vector<platform::WindowHandle> Due(std::uint64_t tick) {
        std::erase_if(entries_, [tick](const Entry& e) {
            return tick - e.since >= static_cast<std::uint64_t>(kWaitLimitTicks);
        });
        std::vector<platform::WindowHandle> due;
        for (const Entry& e : entries_) due.push_back(e.window);
        return due;
    }
    // The window's program answered at a tick without it showing itself
    // maximized: whether it has had all its ticks (then it leaves).
    bool SpentAnsweringTick(platform::WindowHandle h) {
        const auto it = std::ranges::find(entries_, h, &Entry::window);
        if (it == entries_.end() || ++it->answeringTicks < kWaitTicks) return false;
        entries_.erase(it);
        return true;
    }

private:
    struct Entry {
        platform::WindowHandle window;
        std::uint64_t since;  // the slot timer's tick it began to wait at
        int answeringTicks;   // the ticks its program answered, not maximized
    };
    std::vector<Entry> entries_;
};

}  // namespace pelnora::watch
