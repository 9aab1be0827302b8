#include "watch/Hook.h"

namespace pelnora::watch {

void WinEventHook::InstallWinEventHook() {
    if (hookHandle_ == 0) hookHandle_ = desktop_.SetWinEventHook(*this);
}

void WinEventHook::RemoveWinEventHook() {
    if (hookHandle_ != 0) {
        desktop_.UnhookWinEvent(hookHandle_);
        hookHandle_ = 0;
    }
}

void WinEventHook::WinEventProc(platform::HookId, std::uint32_t event, platform::WindowHandle hwnd,
                                std::int32_t idObject, std::int32_t idChild, std::uint32_t,
                                std::uint32_t) noexcept {
    const bool createOrDestroy =
        event == platform::kEventObjectCreate || event == platform::kEventObjectDestroy;
    if (!createOrDestroy && !watcher_.WantsChanges()) return;
    // Nothing may leave a Win32 callback. An error in one window's event is
    // dropped and the next event handled as usual: a box per event would
    // bury the desktop.
    try {
        if (switches_.stop) return;
        if (event == platform::kEventObjectCreate) {
            watcher_.WindowCreated(hwnd);
        } else if (event == platform::kEventObjectDestroy) {
            watcher_.WindowDestroyed(hwnd);
        } else if (event == platform::kEventObjectShow || event == platform::kEventObjectHide ||
                   event == platform::kEventObjectFocus ||
                   event == platform::kEventObjectNameChange ||
                   event == platform::kEventObjectUncloaked) {
            watcher_.WindowChanged(
                event, hwnd,
                idObject == platform::kObjIdWindow && idChild == platform::kChildIdSelf);
        }
    } catch (...) {}
}

}  // namespace pelnora::watch
