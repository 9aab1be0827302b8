// A new window taken to the monitor its rule (or the rules' Monitor) names
// before it is maximized: its normal rectangle is moved onto that monitor's
// work area, so that the maximize which follows happens there. Both are
// posted, to be handled in the order they were posted (as Wine does; on
// Windows the watcher looks once more afterwards, MovedWindows.h).
#pragma once

#include <optional>

#include "platform/Platform.h"
#include "watch/DecisionLog.h"
#include "rules/MonitorChoice.h"

namespace pelnora::watch {

// The entry of the screen's monitor list that the choice names now, or
// nullptr: no monitor with that number, or the pointer's place unknown.
const platform::MonitorInfo* ChosenMonitor(platform::Platform& p,
                                           const rules::MonitorChoice& choice);

// A window's normal rectangle placed on a work area as the system places a
// new window there: at the work area's top-left corner, the same size,
// shrunk to fit the work area where it is larger.
platform::Rect PlaceOnWorkArea(const platform::Rect& window, const platform::Rect& workArea);

// What the move did, for the log.
struct MonitorMove {
    Outcome outcome;                 // MovedToMonitor or NoSuchMonitor
    int number;                      // the monitor's number (モニタN)
    platform::MonitorId target = 0;  // the monitor moved onto
};

// Posts the move of h, a window about to be maximized, onto the chosen
// monitor when it lies on another one. Nothing happens, and nothing is
// returned, when it lies there already or its rectangle cannot be read.
std::optional<MonitorMove> MoveOntoChosenMonitor(platform::Platform& p, platform::WindowHandle h,
                                                 const rules::MonitorChoice& choice);

// The monitor with this id in the screen's list; nullptr when it is gone.
const platform::MonitorInfo* MonitorById(platform::Platform& p, platform::MonitorId id);
// Its number: the position in the screen's list + 1, as the editor's
// caption counts monitors (モニタN).
int MonitorNumber(platform::Platform& p, const platform::MonitorInfo& monitor);

// Posts the move of h's rectangle onto the work area (PlaceOnWorkArea);
// false when its rectangle cannot be read.
bool PostMoveOnto(platform::Platform& p, platform::WindowHandle h, const platform::Rect& workArea);

}  // namespace pelnora::watch
