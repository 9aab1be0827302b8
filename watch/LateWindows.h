// The windows that wait to be decided again: left alone at their create
// events only because they were still hidden or untitled, while the rules'
// LateWindows switch is on. Each waits from its first such event for
// kWaitTicks of the 500 ms timer.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/Desktop.h"

namespace pelnora::watch {

class LateWindows {
public:
    // Programs show their window, or name it, within moments of making it;
    // a splash screen or a launcher takes seconds. 30 s covers those and
    // bounds how long a window that never shows costs a look at each tick.
    static constexpr std::uint64_t kWaitTicks = 60;

    // Starts the window's wait at this tick, unless it waits already.
    void Wait(platform::WindowHandle h, std::uint64_t tick) { since_.try_emplace(h, tick); }
    bool Waiting(platform::WindowHandle h) const { return since_.contains(h); }
    bool Any() const { return !since_.empty(); }
    std::size_t Count() const { return since_.size(); }
    void Drop(platform::WindowHandle h) { since_.erase(h); }
    void Clear() { since_.clear(); }

    // Drops the windows whose time is up at this tick and gives the others.
    std::vector<platform::WindowHandle> StillWaiting(std::uint64_t tick);

private:
    std::unordered_map<platform::WindowHandle, std::uint64_t> since_;
};

}  // namespace pelnora::watch
