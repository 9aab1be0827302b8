// The system-wide keys pelnora holds, kept as the settings file's Hotkeys
// ask: a key removed or changed is given back, a new one asked for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/Hotkeys.h"
#include "rules/Hotkeys.h"

namespace pelnora::watch {

// A key as the decision log names it: "key Maximize (Ctrl+Alt+M)".
std::string KeyLogName(rules::KeyAction action, const platform::Hotkey& key);

class KeyRegistration {
public:
    explicit KeyRegistration(platform::HotkeyRegistry& registry) : registry_(registry) {}
    // Gives back every key held.
    ~KeyRegistration();
    KeyRegistration(const KeyRegistration&) = delete;
    KeyRegistration& operator=(const KeyRegistration&) = delete;

    // A key the system would not give, mostly as another program holds it.
    struct Refusal {
        rules::KeyAction action;
        platform::Hotkey key;
        friend bool operator==(const Refusal&, const Refusal&) = default;
    };

    // Holds the set's keys: gives back those removed or changed first (so
    // that two actions may swap keys), then asks for the others, also for
    // those refused before (their program may have let go meanwhile). Each
    // refusal comes back once for its action and key; asked again and
    // refused again, it does not.
    std::vector<Refusal> Apply(const rules::HotkeySet& keys);

    // The keys held now.
    const rules::HotkeySet& Held() const { return held_; }
    // The action whose key is held under this id; none for any other id.
    std::optional<rules::KeyAction> ActionOf(int id) const;
    // The id an action's key is held under: 1 and up, one per action.
    static int IdOf(rules::KeyAction action) { return static_cast<int>(action) + 1; }

private:
    platform::HotkeyRegistry& registry_;
    rules::HotkeySet held_;
    rules::HotkeySet refused_;
};

}  // namespace pelnora::watch
