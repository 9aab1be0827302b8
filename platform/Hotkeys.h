// System-wide keys: a key with its modifiers, and the registry that asks the
// system for it. ui/win32 implements it with RegisterHotKey on the main
// window; tests use a plain fake.
#pragma once

#include <cstdint>

namespace pelnora::platform {

// The modifier bits, valued as RegisterHotKey takes them (MOD_ALT, ...).
inline constexpr std::uint32_t kModAlt = 0x0001;
inline constexpr std::uint32_t kModControl = 0x0002;
inline constexpr std::uint32_t kModShift = 0x0004;
inline constexpr std::uint32_t kModWin = 0x0008;

struct Hotkey {
    std::uint32_t modifiers = 0;   // kMod* bits
    std::uint32_t virtualKey = 0;  // VK_* code
    friend bool operator==(const Hotkey&, const Hotkey&) = default;
};

class HotkeyRegistry {
public:
    virtual ~HotkeyRegistry() = default;
    // Asks the system for the key under this id (1 or more), without
    // repeats while it is held where the system can do that; false when the
    // system refuses it, mostly because another program holds it.
    virtual bool Register(int id, const Hotkey& key) = 0;
    // Gives the key under this id back; nothing when none is held.
    virtual void Unregister(int id) = 0;
};

}  // namespace pelnora::platform
