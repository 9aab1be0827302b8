// Linked in place of watch/AlwaysMode.cpp: the always mode's tick does none
// of its tests and moves, to show what they cost. The rest of the tick (the
// file stamp, the log) stays.
#include "watch/Watcher.h"

namespace pelnora::watch {

void Watcher::AlwaysModeTick() {}

}  // namespace pelnora::watch
