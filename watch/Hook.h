// The one out-of-context WinEvent hook over the whole desktop.
#pragma once

#include <cstdint>

#include "platform/Desktop.h"

namespace pelnora::watch {

// The installed hook; 0 when none is installed.
extern platform::HookId HookHandle;

// Installs the hook unless one is installed; a failure leaves HookHandle 0.
void InstallWinEventHook(platform::Desktop& desktop);
// Removes the hook if one is installed.
void RemoveWinEventHook(platform::Desktop& desktop);

// The hook callback. Every event of the desktop arrives here, so anything
// but a create or destroy event returns at once. Errors of the handlers are
// dropped here.
void WinEventProc(platform::HookId hWinEventHook, std::uint32_t event, platform::WindowHandle hwnd,
                  std::int32_t idObject, std::int32_t idChild, std::uint32_t idEventThread,
                  std::uint32_t dwmsEventTime) noexcept;

}  // namespace pelnora::watch
