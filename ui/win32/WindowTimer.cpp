/*
 * Turns the window's timer on and off, acting only on a change of state.
 */
#include "ui/win32/WindowTimer.h"

#include <stdexcept>

namespace pelnora::win32 {

void WindowTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    if (enabled) {
        if (::SetTimer(window_, id_, intervalMs_, nullptr) == 0) {
            throw std::runtime_error("Not enough timers available.");
        }
    } else {
        ::KillTimer(window_, id_);
    }
    // Skipped by the throw, so a failed start still counts as off.
    enabled_ = enabled;
}

}  // namespace pelnora::win32
