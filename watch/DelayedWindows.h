// The new windows whose rule asks for a delay (Delay): each waits until it
// has stayed ready (visible, titled, not minimized) for its delay, and is
// then decided again from the first check. A show, hide or title change
// of it starts the wait again; however often, the wait ends kMaxOverrunMs
// after the delay, counted from its first event.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Desktop.h"
#include "watch/FollowUp.h"

namespace pelnora::watch {

class DelayedWindows final : public FollowUpList {
public:
    static constexpr std::uint64_t kMaxOverrunMs = 10'000;

    struct Entry {
        platform::WindowHandle window = 0;
        std::uint64_t firstMs = 0;  // its first event
        int delayMs = 0;
        // Since when it has been ready without a break; none: not now.
        std::optional<std::uint64_t> readySinceMs;
    };

    // Starts the window's wait now, unless it waits already.
    void Add(platform::WindowHandle h, std::uint64_t nowMs, int delayMs);
    bool Contains(platform::WindowHandle h) const;
    void Remove(platform::WindowHandle h) override;
    void Clear() override { entries_.clear(); }
    bool Empty() const override { return entries_.empty(); }
    std::size_t Count() const override { return entries_.size(); }
    // A show, hide or title change of the window: its wait starts again.
    void Restart(platform::WindowHandle h);

    // The windows due now, taken out of the list: ready for their delay
    // (ready tells whether a window is ready now), or past the bound. Each
    // comes back with the time it waited.
    template <typename Ready>
    std::vector<std::pair<platform::WindowHandle, std::uint64_t>> Due(std::uint64_t nowMs,
                                                                      Ready&& ready);

private:
    std::vector<Entry> entries_;
};

template <typename Ready>
std::vector<std::pair<platform::WindowHandle, std::uint64_t>> DelayedWindows::Due(
    std::uint64_t nowMs, Ready&& ready) {
    std::vector<std::pair<platform::WindowHandle, std::uint64_t>> due;
    std::erase_if(entries_, [&](Entry& e) {
        const std::uint64_t waited = nowMs - e.firstMs;
        bool isDue = waited >= static_cast<std::uint64_t>(e.delayMs) + kMaxOverrunMs;
        if (!isDue) {
            if (!ready(e.window)) {
                e.readySinceMs.reset();
            } else {
                if (!e.readySinceMs) e.readySinceMs = nowMs;
                isDue = nowMs - *e.readySinceMs >= static_cast<std::uint64_t>(e.delayMs);
            }
        }
        if (isDue) due.emplace_back(e.window, waited);
        return isDue;
    });
    return due;
}

}  // namespace pelnora::watch
