// The handled windows: those the watcher has maximized, or that a rule left
// alone, each at most once, until they are destroyed or watching restarts.
#pragma once

#include <cstddef>
#include <unordered_set>

#include "common/PruneWhenDoubled.h"
#include "platform/Desktop.h"

namespace pelnora::watch {

class HandledSet {
public:
    bool Contains(platform::WindowHandle h) const { return handles_.contains(h); }
    void Add(platform::WindowHandle h) { handles_.insert(h); }
    void Remove(platform::WindowHandle h) { handles_.erase(h); }
    void Clear() {
        handles_.clear();
        prune_.Reset();
    }
    std::size_t Count() const { return handles_.size(); }

    // Drops the windows that no longer exist: where the desktop delivers no
    // destroy events, this is what those events would have done.
    void DropVanished(platform::Desktop& desktop);
    // The same, but only once the set has doubled (PruneWhenDoubled).
    void DropVanishedWhenGrown(platform::Desktop& desktop);

private:
    std::unordered_set<platform::WindowHandle> handles_;
    PruneWhenDoubled prune_;
};

}  // namespace pelnora::watch
