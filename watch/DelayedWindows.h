// The new windows whose rule asks for a delay (Delay): each waits until it
// has stayed ready (visible, titled, not minimized) for its delay, and is
// then decided again from the first check. A show, hide or title change
// of it starts the wait again; however often, the wait ends kMaxOverrunMs
// after the delay, counted from its first event.
//
// A Delay directly under Rules applies to every new window: the list holds
// at most kMaxWaiting (the oldest leaves first), a tick asks about no more
// than kLooksPerTick of them, taking turns (those past the bound are taken
// without a question), and a window that goes leaves at its destroy event
// in one look-up.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <vector>

#include "platform/Desktop.h"
#include "watch/FollowUp.h"

namespace pelnora::watch {

class DelayedWindows final : public FollowUpList {
public:
    static constexpr std::uint64_t kMaxOverrunMs = 10'000;
    static constexpr std::size_t kMaxWaiting = 1000;
    // Every window of a few is looked at at each 50 ms tick; of a thousand,
    // each about every 1.6 s.
    static constexpr std::size_t kLooksPerTick = 32;

    struct Entry {
        platform::WindowHandle window = 0;
        std::uint64_t firstMs = 0;  // its first event
        int delayMs = 0;
        // Since when it has been ready without a break; none: not now.
        std::optional<std::uint64_t> readySinceMs;
    };

    // Starts the window's wait now, unless it waits already. When the list
    // is full the oldest leaves it, and is returned.
    std::optional<platform::WindowHandle> Add(platform::WindowHandle h, std::uint64_t nowMs,
                                              int delayMs);
    bool Contains(platform::WindowHandle h) const { return waiting_.contains(h); }
    void Remove(platform::WindowHandle h) override;
    void Clear() override {
        entries_.clear();
        waiting_.clear();
        next_ = 0;
    }
    bool Empty() const override { return entries_.empty(); }
    std::size_t Count() const override { return entries_.size(); }
    // A show, hide or title change of the window: its wait starts again.
    void Restart(platform::WindowHandle h);

    // The windows due now, taken out of the list: ready for their delay
    // (ready tells whether a window is ready now; asked of this tick's turn
    // only), or past the bound. Each comes back with the time it waited.
    template <typename Ready>
    std::vector<std::pair<platform::WindowHandle, std::uint64_t>> Due(std::uint64_t nowMs,
                                                                      Ready&& ready);

private:
    // In the order they began to wait.
    std::vector<Entry> entries_;
    std::unordered_set<platform::WindowHandle> waiting_;
    std::size_t next_ = 0;  // where the next tick's turn begins in entries_
};

template <typename Ready>
std::vector<std::pair<platform::WindowHandle, std::uint64_t>> DelayedWindows::Due(
    std::uint64_t nowMs, Ready&& ready) {
    std::vector<std::pair<platform::WindowHandle, std::uint64_t>> due;
    const std::size_t count = entries_.size();
    if (count == 0) return due;
    if (next_ >= count) next_ = 0;
    const std::size_t looks = std::min(count, kLooksPerTick);
    std::vector<bool> taken(count, false);
    for (std::size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        const std::uint64_t waited = nowMs - e.firstMs;
        bool isDue = waited >= static_cast<std::uint64_t>(e.delayMs) + kMaxOverrunMs;
        // Outside this tick's turn: only the bound is looked at.
        if (!isDue && (i + count - next_) % count < looks) {
            if (!ready(e.window)) {
                e.readySinceMs.reset();
            } else {
                if (!e.readySinceMs) e.readySinceMs = nowMs;
                isDue = nowMs - *e.readySinceMs >= static_cast<std::uint64_t>(e.delayMs);
            }
        }
        if (!isDue) continue;
        taken[i] = true;
        due.emplace_back(e.window, waited);
    }
    // The next turn begins after this one, counted among those that stay.
    const std::size_t turnEnd = next_ + looks;
    std::size_t kept = 0;
    std::size_t keptBeforeTurnEnd = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (taken[i]) {
            waiting_.erase(entries_[i].window);
            continue;
        }
        // A turn that wrapped around ends before index turnEnd - count.
        if (turnEnd <= count ? i < turnEnd : i < turnEnd - count) ++keptBeforeTurnEnd;
        entries_[kept++] = std::move(entries_[i]);
    }
    entries_.resize(kept);
    next_ = kept == 0 ? 0 : keptBeforeTurnEnd % kept;
    return due;
}

}  // namespace pelnora::watch
