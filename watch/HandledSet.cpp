#include "watch/HandledSet.h"

#include <algorithm>

namespace pelnora::watch {

void HandledSet::DropVanished(platform::Desktop& desktop) {
    std::erase_if(handles_, [&](platform::WindowHandle h) { return !desktop.IsWindow(h); });
}

void HandledSet::DropVanishedWhenGrown(platform::Desktop& desktop) {
    prune_.Prune(handles_, [&](platform::WindowHandle h) { return !desktop.IsWindow(h); });
}

}  // namespace pelnora::watch
