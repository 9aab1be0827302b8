// The create step: a create event's top-level window decided. In a file of
// its own, so that a benchmark build can link a stand-in in its place.
#include "watch/Watcher.h"
#include "wintools/Quorvane.h"

namespace pelnora::watch {

void Watcher::WindowCreated(platform::WindowHandle m) {
    const platform::MemoDesktop::Scope decide(memo_);
    Decide(wintools::FindTopLevelWindow(platform_, m), LateCause::None);
}

}  // namespace pelnora::watch
