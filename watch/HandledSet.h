// The handled windows: those the watcher has maximized, that a rule left
// alone, or that a key left alone, each at most once, until they are
// destroyed or watching restarts.
#pragma once

#include <cstddef>
#include <optional>
#include <unordered_map>

#include "common/PruneWhenDoubled.h"
#include "platform/Desktop.h"

namespace pelnora::watch {

// How a window came to be handled.
enum class Handling {
    Maximized,  // maximized by pelnora: the LeaveAlone key restores it
    Ignored,    // left alone by a rule, which the always mode asks afresh
    LeftAlone,  // left alone by a key: also by the always mode
};

class HandledSet {
public:
    bool Contains(platform::WindowHandle h) const { return handles_.contains(h); }
    // How the window is handled; none when it is not.
    std::optional<Handling> HandlingOf(platform::WindowHandle h) const {
        const auto it = handles_.find(h);
        return it == handles_.end() ? std::nullopt : std::optional(it->second);
    }
    // Adds the window, or changes how it is handled.
    void Add(platform::WindowHandle h, Handling how = Handling::Maximized) { handles_[h] = how; }
    void Remove(platform::WindowHandle h) { handles_.erase(h); }
    void Clear() {
        handles_.clear();
        prune_.Reset();
    }
    std::size_t Count() const { return handles_.size(); }

    // Drops the windows that no longer exist, once the set has doubled
    // (PruneWhenDoubled): where the desktop delivers no destroy events,
    // this is what those events would have done.
    void DropVanishedWhenGrown(platform::Desktop& desktop);

private:
    std::unordered_map<platform::WindowHandle, Handling> handles_;
    PruneWhenDoubled prune_;
};

}  // namespace pelnora::watch
