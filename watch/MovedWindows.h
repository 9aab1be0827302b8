// The windows pelnora moved onto another monitor before maximizing them,
// looked at once afterwards. A program that adapts itself to a monitor of
// another DPI resizes its window to the rectangle the system proposes
// (WM_DPICHANGED), and that can arrive after the maximize and undo it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Desktop.h"

namespace pelnora::watch {

struct MovedWindow {
    platform::WindowHandle window = 0;
    platform::MonitorId target = 0;
    // Looked at from this time on, once its program has handled the move;
    // forgotten after the second.
    std::uint64_t lookAtMs = 0;
    std::uint64_t untilMs = 0;
};

class MovedWindows {
public:
    // Time for the program to handle the move, the maximize and a DPI
    // change: one tick at least.
    static constexpr std::uint64_t kLookAfterMs = 500;
    // A program that does not handle them within this is not waited for.
    static constexpr std::uint64_t kGiveUpAfterMs = 10'000;

    void Watch(platform::WindowHandle h, platform::MonitorId target, std::uint64_t nowMs) {
        Drop(h);
        entries_.push_back({h, target, nowMs + kLookAfterMs, nowMs + kGiveUpAfterMs});
    }
    bool Any() const { return !entries_.empty(); }
    std::size_t Count() const { return entries_.size(); }
    void Drop(platform::WindowHandle h) {
        std::erase_if(entries_, [h](const MovedWindow& e) { return e.window == h; });
    }
    void Clear() { entries_.clear(); }
    std::vector<MovedWindow>& Entries() { return entries_; }

private:
    std::vector<MovedWindow> entries_;
};

}  // namespace pelnora::watch
