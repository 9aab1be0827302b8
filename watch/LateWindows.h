// The windows that wait to be decided again: left alone at their create
// events only because they were still hidden or untitled (or their program
// did not answer), while the rules' LateWindows switch is on. Each waits
// from its first such event for kWaitTicks of the 500 ms timer.
//
// A program may make thousands of windows and leave them hidden: the list
// holds at most kMaxWaiting (the oldest leaves first), and a tick looks at
// no more than kLooksPerTick of them, taking turns, so that a flood of
// waiting windows cannot slow the ticks, the tray or the create events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/Desktop.h"
#include "watch/FollowUp.h"

namespace pelnora::watch {

class LateWindows final : public FollowUpList {
public:
    // Programs show their window, or name it, within moments of making it;
    // a splash screen or a launcher takes seconds. 30 s covers those and
    // bounds how long a window that never shows costs a look.
    static constexpr std::uint64_t kWaitTicks = 60;
    static constexpr std::size_t kMaxWaiting = 1000;
    static constexpr std::size_t kLooksPerTick = 32;

    // Starts the window's wait at this tick, unless it waits already. When
    // the list is full the oldest leaves it, and is returned.
    std::optional<platform::WindowHandle> Add(platform::WindowHandle h, std::uint64_t tick);
    bool Contains(platform::WindowHandle h) const { return waiting_.contains(h); }
    void Remove(platform::WindowHandle h) override;
    void Clear() override;
    bool Empty() const override { return waiting_.empty(); }
    std::size_t Count() const override { return waiting_.size(); }

    // Drops the windows whose time is up at this tick and gives the next
    // ones in turn, at most kLooksPerTick; they wait on until removed.
    std::vector<platform::WindowHandle> Due(std::uint64_t tick);

private:
    struct Entry {
        platform::WindowHandle window;
        std::uint64_t since;
        std::uint64_t serial;  // which of the window's waits it belongs to
    };
    // Whether the entry is that of the window's present wait: a window
    // removed and added again leaves an entry of its earlier wait behind.
    bool Live(const Entry& e) const;
    void PopFront();

    // In the order they began to wait; dropped ones are skipped lazily.
    std::deque<Entry> order_;
    // Each waiting window and the serial of its present entry.
    std::unordered_map<platform::WindowHandle, std::uint64_t> waiting_;
    std::uint64_t serial_ = 0;
    std::size_t next_ = 0;  // where the next tick's turn begins in order_
};

}  // namespace pelnora::watch
