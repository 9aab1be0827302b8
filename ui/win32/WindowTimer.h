// The always-mode and slot timers of the hidden main window.
#pragma once

#include <windows.h>

#include "platform/Ui.h"

namespace pelnora::win32 {

// A timer of a window (SetTimer); its ticks arrive as WM_TIMER with the id.
class WindowTimer final : public platform::Timer {
public:
    WindowTimer(HWND window, UINT_PTR id, UINT intervalMs)
        : window_(window), id_(id), intervalMs_(intervalMs) {}
    ~WindowTimer() override { SetEnabled(false); }
    WindowTimer(const WindowTimer&) = delete;
    WindowTimer& operator=(const WindowTimer&) = delete;

    bool Enabled() const override { return enabled_; }
    // Throws std::runtime_error when the system has no timer left.
    void SetEnabled(bool enabled) override;

private:
    HWND window_;
    UINT_PTR id_;
    UINT intervalMs_;
    bool enabled_ = false;
};

}  // namespace pelnora::win32
