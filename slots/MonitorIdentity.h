// Which monitor a stored slot belongs to, told apart from the others by
// what Windows gives for a monitor: the interface name of its monitor
// device (its model and the connection it hangs on) and its rectangle on
// the desktop. The device name (\\.\DISPLAY1) is not used: it names the
// graphics card's output, whose numbers Windows hands out afresh when
// monitors come and go.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Desktop.h"

namespace pelnora::slots {

struct MonitorIdentity {
    std::wstring interfaceName;  // empty when the system gave none
    platform::Rect bounds;
    friend bool operator==(const MonitorIdentity&, const MonitorIdentity&) = default;
};

MonitorIdentity IdentityOf(const platform::MonitorInfo& monitor);

// The model in an interface name: the hardware id between its first and
// second "#" (DEL4107 in \\?\DISPLAY#DEL4107#5&2a4f3b8b&0&UID4352#{...});
// empty when the name has no such part.
std::wstring_view ModelOf(std::wstring_view interfaceName);

// For each monitor of the list, the position in `stored` of the identity
// that is its own, or -1. Each identity goes to at most one monitor. The
// tests run from the surest to the loosest, and a pair is taken only when
// neither side has another candidate left at that test:
//   1. the same interface name and the same rectangle (also two without a
//      name: then the rectangle is all there is);
//   2. the same interface name and the same size: moved on the desktop;
//   3. the same model and the same rectangle: on another connection;
//   4. the same interface name: at another resolution.
// So two monitors of one model stay apart by their connection, else by
// their place, and neither gets a slot when both changed. A monitor of the
// stored model on another connection and at another place gets none
// either: it cannot be told from a second monitor of that model.
std::vector<int> MatchIdentities(const std::vector<platform::MonitorInfo>& monitors,
                                 std::span<const std::optional<MonitorIdentity>> stored);

}  // namespace pelnora::slots
