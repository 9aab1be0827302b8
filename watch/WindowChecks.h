// The watcher's one ordered table of window checks. The create step and the
// always-mode tick both walk it, each taking the rows marked for it, and a
// decision stops at the first check that fails; the log names that row.
//
// The checks have no side effects, so the order changes only the work, not
// the answer: the table is in cost order (the style, read once, answers the
// first rows; the identity step, which may open the window's process, comes
// last), and a window passes a walk exactly when it passes the steps of the
// usual order (IsTargetWindow, then not maximized, a maximize box and not
// handled yet for a create event; IsTargetWindow, on screen and maximized for
// a tick). The keys' walks take only what makes their action impossible or
// wrong: a window gone, the desktop and the taskbar, pelnora's own windows,
// the exclusion table, and for the maximize a window without a maximize box.
#pragma once

#include <span>
#include <string>

#include "platform/Platform.h"
#include "watch/DecisionLog.h"
#include "watch/HandledSet.h"

namespace pelnora::watch {

// What a check looks at.
struct CheckSubject {
    platform::Platform& platform;
    platform::WindowHandle window;
    const HandledSet& handled;
    // Whether a cloaked window counts as not ready at a create event (the
    // rules' LateWindows); the tick always leaves one alone.
    bool cloakedIsLate = false;
    // The window's cleaned class when known already: it cannot change while
    // the window lives.
    const std::wstring* knownClass = nullptr;
    // Set by a failing check whose outcome takes a number (the exclusion
    // table's row).
    int number = 0;
};

enum class Walk : unsigned {
    Create = 1,       // a create event's top-level window
    Tick = 2,         // the always mode's foreground window
    KeyMaximize = 4,  // the foreground window at the Maximize key
    KeyLeave = 8,     // the foreground window at the LeaveAlone and AddRule keys
};

struct WindowCheck {
    // What the log says when the check fails.
    Outcome failure;
    // The walks that use it (a bit set of Walk).
    unsigned walks;
    bool (*passes)(CheckSubject& subject);

    bool In(Walk walk) const { return (walks & static_cast<unsigned>(walk)) != 0; }
};

// The table, in order.
std::span<const WindowCheck> WindowChecks();

// The first check of the walk that the window fails, or nullptr when it
// passes them all.
const WindowCheck* FirstFailedCheck(Walk walk, CheckSubject& subject);

}  // namespace pelnora::watch
