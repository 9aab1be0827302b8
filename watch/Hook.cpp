#include "watch/Hook.h"

#include "ui/main.h"

namespace pelnora::watch {

platform::HookId HookHandle = 0;

void InstallWinEventHook(platform::Desktop& desktop) {
    if (HookHandle == 0) HookHandle = desktop.SetWinEventHook(&WinEventProc);
}

void RemoveWinEventHook(platform::Desktop& desktop) {
    if (HookHandle != 0) {
        desktop.UnhookWinEvent(HookHandle);
        HookHandle = 0;
    }
}

void WinEventProc(platform::HookId, std::uint32_t event, platform::WindowHandle hwnd,
                  std::int32_t, std::int32_t, std::uint32_t, std::uint32_t) noexcept {
    if (event != platform::kEventObjectCreate && event != platform::kEventObjectDestroy) return;
    ui::TmainForm* form = ui::mainForm;
    // Nothing may leave a Win32 callback. An error in one window's event is
    // dropped and the next event handled as usual: a box per event would
    // bury the desktop.
    try {
        if (form == nullptr || form->PPStop.Checked()) return;
        if (event == platform::kEventObjectCreate) {
            form->Proc_CreateWindow(hwnd);
        } else {
            form->Proc_DestroyWindow(hwnd);
        }
    } catch (...) {
    }
}

}  // namespace pelnora::watch
