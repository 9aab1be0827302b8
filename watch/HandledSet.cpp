#include "watch/HandledSet.h"

#include <algorithm>

namespace pelnora::watch {

void HandledSet::DropVanished(platform::Desktop& desktop) {
    std::erase_if(handles_, [&](platform::WindowHandle h) { return !desktop.IsWindow(h); });
}

void HandledSet::DropVanishedWhenGrown(platform::Desktop& desktop) {
    if (handles_.size() < pruneAt_) return;
    DropVanished(desktop);
    pruneAt_ = std::max(kMinPruneSize, 2 * handles_.size());
}

}  // namespace pelnora::watch
