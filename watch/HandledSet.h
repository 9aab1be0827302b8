// The handled windows: those the watcher has maximized, or that a rule left
// alone, each at most once, until they are destroyed or watching restarts.
#pragma once

#include <cstddef>
#include <unordered_set>

#include "platform/Desktop.h"

namespace pelnora::watch {

class HandledSet {
public:
    bool Contains(platform::WindowHandle h) const { return handles_.contains(h); }
    void Add(platform::WindowHandle h) { handles_.insert(h); }
    void Remove(platform::WindowHandle h) { handles_.erase(h); }
    void Clear() {
        handles_.clear();
        pruneAt_ = kMinPruneSize;
    }
    std::size_t Count() const { return handles_.size(); }

    // Drops the windows that no longer exist: where the desktop delivers no
    // destroy events, this is what those events would have done.
    void DropVanished(platform::Desktop& desktop);
    // The same, but only once the set has doubled since it was last pruned,
    // so that each addition costs constant time on average and the set
    // stays below twice the windows that still exist (or kMinPruneSize).
    void DropVanishedWhenGrown(platform::Desktop& desktop);

    static constexpr std::size_t kMinPruneSize = 16;

private:
    std::unordered_set<platform::WindowHandle> handles_;
    std::size_t pruneAt_ = kMinPruneSize;
};

}  // namespace pelnora::watch
