// The one out-of-context WinEvent hook over the whole desktop.
#pragma once

#include <cstdint>

#include "platform/Desktop.h"
#include "watch/Switches.h"
#include "watch/Watcher.h"

namespace pelnora::watch {

// The hook and its handle; removed at the latest when the owner goes.
class WinEventHook final : public platform::WinEventSink {
public:
    // Events go to the watcher. The Stop switch is read at every create or
    // destroy event: here, as it is the only cost of an event while
    // stopped. The events that may tell a waiting window is ready (or, for
    // one that waits for its delay, changed) are handed on only while the
    // watcher has a window waiting.
    WinEventHook(platform::Desktop& desktop, const Switches& switches, Watcher& watcher)
        : desktop_(desktop), switches_(switches), watcher_(watcher) {}
    ~WinEventHook() { RemoveWinEventHook(); }
    WinEventHook(const WinEventHook&) = delete;
    WinEventHook& operator=(const WinEventHook&) = delete;

    // The installed hook; 0 when none is installed.
    platform::HookId HookHandle() const { return hookHandle_; }
    // Installs the hook unless one is installed; a failure leaves the handle 0.
    void InstallWinEventHook();
    // Removes the hook if one is installed.
    void RemoveWinEventHook();

    // Every event of the desktop arrives here, so anything but a create or
    // destroy event returns at once, unless a window waits to be decided
    // again. Errors of the watcher are dropped here.
    void WinEventProc(platform::HookId hWinEventHook, std::uint32_t event,
                      platform::WindowHandle hwnd, std::int32_t idObject, std::int32_t idChild,
                      std::uint32_t idEventThread, std::uint32_t dwmsEventTime) noexcept override;

private:
    platform::Desktop& desktop_;
    const Switches& switches_;
    Watcher& watcher_;
    platform::HookId hookHandle_ = 0;
};

}  // namespace pelnora::watch
