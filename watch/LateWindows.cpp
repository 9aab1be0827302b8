#include "watch/LateWindows.h"

#include <algorithm>

namespace pelnora::watch {

std::optional<platform::WindowHandle> LateWindows::Add(platform::WindowHandle h,
                                                       std::uint64_t tick) {
    if (!waiting_.insert(h).second) return std::nullopt;
    order_.push_back({h, tick});
    if (waiting_.size() <= kMaxWaiting) return std::nullopt;
    // The oldest that still waits leaves.
    while (!waiting_.contains(order_.front().window)) order_.pop_front();
    const platform::WindowHandle oldest = order_.front().window;
    order_.pop_front();
    waiting_.erase(oldest);
    if (next_ > 0) --next_;
    return oldest;
}

void LateWindows::Remove(platform::WindowHandle h) {
    waiting_.erase(h);
    // The entry goes at the next turn; a list of mostly dropped entries is
    // compacted at once, so it stays within twice the waiting windows.
    if (order_.size() > 2 * waiting_.size() + kLooksPerTick) {
        std::erase_if(order_, [&](const Entry& e) { return !waiting_.contains(e.window); });
        next_ = 0;
    }
}

void LateWindows::Clear() {
    waiting_.clear();
    order_.clear();
    next_ = 0;
}

std::vector<platform::WindowHandle> LateWindows::Due(std::uint64_t tick) {
    // Time up, or dropped: out of the list, from the oldest on.
    while (!order_.empty() && (!waiting_.contains(order_.front().window) ||
                               tick - order_.front().since > kWaitTicks)) {
        waiting_.erase(order_.front().window);
        order_.pop_front();
        if (next_ > 0) --next_;
    }
    std::vector<platform::WindowHandle> turn;
    if (order_.empty()) return turn;
    if (next_ >= order_.size()) next_ = 0;
    const std::size_t start = next_;
    do {
        const Entry& e = order_[next_];
        if (waiting_.contains(e.window) && tick - e.since <= kWaitTicks) turn.push_back(e.window);
        next_ = (next_ + 1) % order_.size();
    } while (next_ != start && turn.size() < kLooksPerTick);
    return turn;
}

}  // namespace pelnora::watch
