#include "ui/win32/WindowHotkeys.h"

namespace pelnora::win32 {

WindowHotkeys::~WindowHotkeys() {
    for (const int id : held_) ::UnregisterHotKey(window_, id);
}

bool WindowHotkeys::Register(int id, const platform::Hotkey& key) {
    // A key held down would otherwise repeat its action many times a second.
    bool held = ::RegisterHotKey(window_, id, key.modifiers | MOD_NOREPEAT, key.virtualKey) != 0;
    // Systems before Windows 7 refuse the flag itself: asked again without it.
    if (!held && ::GetLastError() != ERROR_HOTKEY_ALREADY_REGISTERED) {
        held = ::RegisterHotKey(window_, id, key.modifiers, key.virtualKey) != 0;
    }
    if (held) held_.insert(id);
    return held;
}

void WindowHotkeys::Unregister(int id) {
    if (held_.erase(id) != 0) ::UnregisterHotKey(window_, id);
}

}  // namespace pelnora::win32
