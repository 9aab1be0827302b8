/*
 * Sweeps out handled windows that no longer exist, judging each by its handle alone.
 */
#include "watch/HandledSet.h"

#include <algorithm>

namespace pelnora::watch {

void HandledSet::DropVanishedWhenGrown(platform::Desktop& desktop) {
    prune_.Prune(handles_, [&](const auto& entry) { return !desktop.IsWindow(entry.first); });
}

}  // namespace pelnora::watch
