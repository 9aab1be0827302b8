/*
 * Answers monitor questions from one cached list, filled at first use and replaced whole when an
 * id is missing from it. The point and window lookups get an id from the desktop and pass it to
 * Find. References and pointers handed out lead into the cached vector, so a later enumeration can
 * leave them dangling.
 */
#include "platform/Screen.h"

namespace pelnora::platform {

void Screen::EnsureLoaded() {
    if (!loaded_) {
        monitors_ = desktop_.EnumMonitors();
        loaded_ = true;
    }
}

int Screen::MonitorCount() {
    EnsureLoaded();
    return static_cast<int>(monitors_.size());
}

const MonitorInfo& Screen::Monitor(int index) {
    static const MonitorInfo kNone{};
    EnsureLoaded();
    if (index < 0 || index >= static_cast<int>(monitors_.size())) return kNone;
    return monitors_[static_cast<std::size_t>(index)];
}

const std::vector<MonitorInfo>& Screen::Monitors() {
    EnsureLoaded();
    return monitors_;
}

const MonitorInfo* Screen::Find(MonitorId id) {
    if (id == 0) return nullptr;
    EnsureLoaded();
    for (const auto& m : monitors_) {
        if (m.id == id) return &m;
    }
    // Not in the list: a monitor attached since the last enumeration.
    monitors_ = desktop_.EnumMonitors();
    // Raised even when the id stays missing, since the list was replaced either way.
    ++version_;
    for (const auto& m : monitors_) {
        if (m.id == id) return &m;
    }
    return nullptr;
}

const MonitorInfo* Screen::MonitorFromPoint(Point p) { return Find(desktop_.MonitorFromPoint(p)); }

const MonitorInfo* Screen::MonitorFromWindow(WindowHandle h) {
    return Find(desktop_.MonitorFromWindow(h));
}

}  // namespace pelnora::platform
