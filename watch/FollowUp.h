// The one face of every list of windows that pelnora still owes something
// after its first decision (a late window, a frame waiting for its app, a
// delay, a slot move, a reapply period, the look after a move, the always
// mode's window in front). Each list adds its windows in its own terms and
// says which are due at a time the caller gives (its clock is a parameter,
// as the lists are driven by two timers); what they share is how a window
// leaves: FollowUps forgets a window, or everything, through this face.
#pragma once

#include <cstddef>

#include "platform/Desktop.h"

namespace pelnora::watch {

class FollowUpList {
public:
    // The window leaves the list; nothing when it is not in it.
    virtual void Remove(platform::WindowHandle h) = 0;
    virtual void Clear() = 0;
    virtual bool Empty() const = 0;
    virtual std::size_t Count() const = 0;

protected:
    ~FollowUpList() = default;
};

}  // namespace pelnora::watch
