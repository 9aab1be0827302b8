#include "watch/LateWindows.h"

#include <algorithm>

namespace pelnora::watch {

std::optional<platform::WindowHandle> LateWindows::Add(platform::WindowHandle h,
                                                       std::uint64_t tick) {
    if (!waiting_.try_emplace(h, ++serial_).second) return std::nullopt;
    order_.push_back({h, tick, serial_});
    if (waiting_.size() <= kMaxWaiting) return std::nullopt;
    // The oldest that still waits leaves.
    while (!Live(order_.front())) PopFront();
    const platform::WindowHandle oldest = order_.front().window;
    PopFront();
    waiting_.erase(oldest);
    return oldest;
}

void LateWindows::Remove(platform::WindowHandle h) {
    waiting_.erase(h);
    // The entry goes at the next turn; a list of mostly dropped entries is
    // compacted at once, so it stays within twice the waiting windows.
    if (order_.size() > 2 * waiting_.size() + kLooksPerTick) {
        std::erase_if(order_, [&](const Entry& e) { return !Live(e); });
        next_ = 0;
    }
}

void LateWindows::Clear() {
    waiting_.clear();
    order_.clear();
    next_ = 0;
}

std::vector<platform::WindowHandle> LateWindows::Due(std::uint64_t tick) {
    // Time up, or dropped: out of the list, from the oldest on. An entry
    // left from an earlier wait of a window that waits again is only
    // dropped: the window's own entry stands further back.
    while (!order_.empty() && (!Live(order_.front()) || tick - order_.front().since > kWaitTicks)) {
        if (Live(order_.front())) waiting_.erase(order_.front().window);
        PopFront();
    }
    std::vector<platform::WindowHandle> turn;
    if (order_.empty()) return turn;
    if (next_ >= order_.size()) next_ = 0;
    const std::size_t start = next_;
    do {
        const Entry& e = order_[next_];
        if (Live(e) && tick - e.since <= kWaitTicks) turn.push_back(e.window);
        next_ = (next_ + 1) % order_.size();
    } while (next_ != start && turn.size() < kLooksPerTick);
    return turn;
}

bool LateWindows::Live(const Entry& e) const {
    const auto it = waiting_.find(e.window);
    return it != waiting_.end() && it->second == e.serial;
}

void LateWindows::PopFront() {
    order_.pop_front();
    if (next_ > 0) --next_;
}

}  // namespace pelnora::watch
