/*
 * Adds, removes and restarts waiting windows, changing entries_, which keeps their order, and
 * waiting_, which answers membership quickly, together.
 */
#include "watch/DelayedWindows.h"

#include <algorithm>

namespace pelnora::watch {

std::optional<platform::WindowHandle> DelayedWindows::Add(platform::WindowHandle h,
                                                          std::uint64_t nowMs, int delayMs) {
    if (!waiting_.insert(h).second) return std::nullopt;
    entries_.push_back({h, nowMs, delayMs, std::nullopt});
    if (entries_.size() <= kMaxWaiting) return std::nullopt;
    // The oldest leaves.
    const platform::WindowHandle oldest = entries_.front().window;
    Remove(oldest);
    return oldest;
}

void DelayedWindows::Remove(platform::WindowHandle h) {
    // At every destroy event: one look-up for a window that does not wait.
    if (waiting_.erase(h) == 0) return;
    const auto at = std::ranges::find(entries_, h, &Entry::window);
    if (at == entries_.end()) return;
    // Keeps the turn on the same window when an earlier entry leaves: with next_ at 5, erasing
    // index 2 makes it 4.
    if (static_cast<std::size_t>(at - entries_.begin()) < next_) --next_;
    entries_.erase(at);
}

void DelayedWindows::Restart(platform::WindowHandle h) {
    if (!waiting_.contains(h)) return;
    for (Entry& e : entries_) {
        // Only the ready time is cleared; firstMs stays, so restarts cannot put off the final
        // bound.
        if (e.window == h) e.readySinceMs.reset();
    }
}

}  // namespace pelnora::watch
