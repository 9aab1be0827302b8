// The screen's monitor list as the window logic uses it: a cached list in a
// stable order whose entries are compared by identity, enumerated afresh when
// a lookup yields a monitor that is not in it (one attached meanwhile).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Desktop.h"

namespace pelnora::platform {

class Screen {
public:
    explicit Screen(Desktop& desktop) : desktop_(desktop) {}

    int MonitorCount();
    // The entry at index (0 to count - 1); an empty entry outside the list.
    const MonitorInfo& Monitor(int index);
    // The whole list, in the system's order.
    const std::vector<MonitorInfo>& Monitors();
    // The list entry for the monitor containing the point, or nullptr.
    const MonitorInfo* MonitorFromPoint(Point p);
    // The list entry for the monitor nearest the window, or nullptr when the
    // system's answer is not in the list even after a fresh enumeration.
    const MonitorInfo* MonitorFromWindow(WindowHandle h);
    // Drops the cached list so the next use enumerates afresh.
    void Invalidate() {
        loaded_ = false;
        ++version_;
    }
    // Changes whenever the list may have changed (dropped or read afresh):
    // an answer worked out from the list holds while this stays the same.
    std::uint64_t Version() const { return version_; }

private:
    void EnsureLoaded();
    const MonitorInfo* Find(MonitorId id);

    Desktop& desktop_;
    std::vector<MonitorInfo> monitors_;
    bool loaded_ = false;
    std::uint64_t version_ = 0;
};

}  // namespace pelnora::platform
