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
                                std::int32_t, std::int32_t, std::uint32_t, std::uint32_t) noexcept {
    if (event != platform::kEventObjectCreate && event != platform::kEventObjectDestroy) return;
    // Nothing may leave a Win32 callback. An error in one window's event is
    // dropped and the next event handled as usual: a box per event would
    // bury the desktop.
    try {
        if (switches_.stop) return;
        if (event == platform::kEventObjectCreate) {
            handler_.Proc_CreateWindow(hwnd);
        } else {
            handler_.Proc_DestroyWindow(hwnd);
        }
    } catch (...) {}
}

}  // namespace pelnora::watch
