/*
 * Finds the monitor that a rule's choice means and asks for a window to be moved onto its work
 * area. MoveOntoChosenMonitor resolves the choice, compares monitors by id and leaves the move to
 * PostMoveOnto, which fits the window's size to the area first. Pointers to MonitorInfo lead into
 * the screen's list, so what is needed later is copied before a call that may renew it.
 */
#include "watch/TargetMonitor.h"

#include <algorithm>

namespace pelnora::watch {

using platform::MonitorInfo;
using platform::Rect;

// Position in the list + 1; an id that is not listed gives one more than the last number.
int MonitorNumber(platform::Platform& p, const MonitorInfo& monitor) {
    const auto& list = p.screen.Monitors();
    const auto it = std::ranges::find(list, monitor.id, &MonitorInfo::id);
    return static_cast<int>(it - list.begin()) + 1;
}

const MonitorInfo* ChosenMonitor(platform::Platform& p, const rules::MonitorChoice& choice) {
    switch (choice.kind) {
        case rules::MonitorChoice::Kind::Cursor: {
            platform::Point cursor;
            if (!p.desktop.CursorPos(cursor)) return nullptr;
            return p.screen.MonitorFromPoint(cursor);
        }
        case rules::MonitorChoice::Kind::Primary: {
            const auto& list = p.screen.Monitors();
            const auto it = std::ranges::find_if(list, &MonitorInfo::primary);
            return it == list.end() ? nullptr : &*it;
        }
        case rules::MonitorChoice::Kind::Number:
            // Numbers count from 1: with two monitors, 1 and 2 become indexes 0 and 1, while 0 and
            // 3 give null.
            if (choice.number < 1 || choice.number > p.screen.MonitorCount()) return nullptr;
            return &p.screen.Monitor(choice.number - 1);
    }
    return nullptr;
}

// Keeps the size where it fits and cuts it where not: a 1600 x 500 window on a 1280 x 1000 area
// becomes 1280 x 500 at the area's corner. A negative size counts as 0.
Rect PlaceOnWorkArea(const Rect& window, const Rect& workArea) {
    const std::int32_t width = std::max(0, std::min(window.Width(), workArea.Width()));
    const std::int32_t height = std::max(0, std::min(window.Height(), workArea.Height()));
    return {workArea.left, workArea.top, workArea.left + width, workArea.top + height};
}

std::optional<MonitorMove> MoveOntoChosenMonitor(platform::Platform& p, platform::WindowHandle h,
                                                 const rules::MonitorChoice& choice) {
    const MonitorInfo* target = ChosenMonitor(p, choice);
    if (target == nullptr) {
        // Only a number can name a monitor that is not there: the pointer
        // lies on one, and there is a primary one.
        if (choice.kind != rules::MonitorChoice::Kind::Number) return std::nullopt;
        return MonitorMove{Outcome::NoSuchMonitor, choice.number};
    }
    // Taken now: the window's lookup may enumerate the list afresh.
    const platform::MonitorId targetId = target->id;
    const Rect workArea = target->workArea;
    const int number = MonitorNumber(p, *target);
    const MonitorInfo* own = p.screen.MonitorFromWindow(h);
    // Already there: nothing to move or to log. An unknown own monitor does not stop the move.
    if (own != nullptr && own->id == targetId) return std::nullopt;
    if (!PostMoveOnto(p, h, workArea)) return std::nullopt;
    return MonitorMove{Outcome::MovedToMonitor, number, targetId};
}

const MonitorInfo* MonitorById(platform::Platform& p, platform::MonitorId id) {
    const auto& list = p.screen.Monitors();
    const auto it = std::ranges::find(list, id, &MonitorInfo::id);
    return it == list.end() ? nullptr : &*it;
}

// True means that the move was requested, not that the window has arrived; false, that its
// rectangle could not be read.
bool PostMoveOnto(platform::Platform& p, platform::WindowHandle h, const Rect& workArea) {
    Rect rect;
    if (!p.desktop.WindowRect(h, rect)) return false;
    // Screen coordinates, as SetWindowPos takes them: a taskbar on the left
    // or on top moves the work area's corner, not the coordinates.
    const Rect placed = PlaceOnWorkArea(rect, workArea);
    p.desktop.MoveWindowAsync(h, placed.left, placed.top, placed.Width(), placed.Height());
    return true;
}

}  // namespace pelnora::watch
