// The windows pelnora moved onto another monitor before maximizing them,
// looked at once afterwards. A program that adapts itself to a monitor of
// another DPI resizes its window to the rectangle the system proposes
// (WM_DPICHANGED), and that can arrive after the maximize and undo it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Desktop.h"
#include "watch/FollowUp.h"

namespace pelnora::watch {

struct MovedWindow {
    platform::WindowHandle window = 0;
    platform::MonitorId target = 0;
    // Looked at from this time on, once its program has handled the move;
    // forgotten after the second.
    std::uint64_t lookAtMs = 0;
    std::uint64_t untilMs = 0;
    // Whether its rule gives it the custom size: moved again, it waits for
    // its slot as after the first maximize.
    bool toSlot = false;
};

class MovedWindows final : public FollowUpList {
public:
    // Time for the program to handle the move, the maximize and a DPI
    // change: one tick at least.
    static constexpr std::uint64_t kLookAfterMs = 500;
    // A program that does not handle them within this is not waited for.
    static constexpr std::uint64_t kGiveUpAfterMs = 10'000;

    // Replaces what was kept of the same window.
    void Add(platform::WindowHandle h, platform::MonitorId target, std::uint64_t nowMs,
             bool toSlot) {
        Remove(h);
        entries_.push_back({h, target, nowMs + kLookAfterMs, nowMs + kGiveUpAfterMs, toSlot});
    }
    void Remove(platform::WindowHandle h) override {
        std::erase_if(entries_, [h](const MovedWindow& e) { return e.window == h; });
    }
    void Clear() override { entries_.clear(); }
    bool Empty() const override { return entries_.empty(); }
    std::size_t Count() const override { return entries_.size(); }

    // The windows to look at, at nowMs; each stays until removed. Those not
    // looked at within kGiveUpAfterMs leave.
    std::vector<MovedWindow> Due(std::uint64_t nowMs) {
        std::erase_if(entries_, [nowMs](const MovedWindow& e) { return nowMs > e.untilMs; });
        std::vector<MovedWindow> due;
        for (const MovedWindow& e : entries_) {
            if (nowMs >= e.lookAtMs) due.push_back(e);
        }
        return due;
    }

private:
    std::vector<MovedWindow> entries_;
};

}  // namespace pelnora::watch
