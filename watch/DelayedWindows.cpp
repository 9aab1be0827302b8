#include "watch/DelayedWindows.h"

#include <algorithm>

namespace pelnora::watch {

void DelayedWindows::Add(platform::WindowHandle h, std::uint64_t nowMs, int delayMs) {
    if (Contains(h)) return;
    entries_.push_back({h, nowMs, delayMs, std::nullopt});
}

bool DelayedWindows::Contains(platform::WindowHandle h) const {
    return std::ranges::any_of(entries_, [h](const Entry& e) { return e.window == h; });
}

void DelayedWindows::Remove(platform::WindowHandle h) {
    std::erase_if(entries_, [h](const Entry& e) { return e.window == h; });
}

void DelayedWindows::Restart(platform::WindowHandle h) {
    for (Entry& e : entries_) {
        if (e.window == h) e.readySinceMs.reset();
    }
}

}  // namespace pelnora::watch
