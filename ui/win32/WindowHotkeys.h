// The system-wide keys of the hidden main window.
#pragma once

#include <windows.h>

#include <set>

#include "platform/Hotkeys.h"

namespace pelnora::win32 {

// Keys held with RegisterHotKey for a window; each press arrives there as
// WM_HOTKEY with the key's id. Every key still held is given back when the
// owner goes.
class WindowHotkeys final : public platform::HotkeyRegistry {
public:
    explicit WindowHotkeys(HWND window) : window_(window) {}
    ~WindowHotkeys() override;
    WindowHotkeys(const WindowHotkeys&) = delete;
    WindowHotkeys& operator=(const WindowHotkeys&) = delete;

    bool Register(int id, const platform::Hotkey& key) override;
    void Unregister(int id) override;

private:
    HWND window_;
    std::set<int> held_;
};

}  // namespace pelnora::win32
