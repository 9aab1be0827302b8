/*
 * Brings the keys registered with the system in line with the wanted set; held_ records what was
 * granted, and refused_ what was already reported as denied.
 */
#include "watch/KeyRegistration.h"

#include "common/Utf8.h"

namespace pelnora::watch {

std::string KeyLogName(rules::KeyAction action, const platform::Hotkey& key) {
    return "key " + WideToUtf8Lossy(rules::KeyActionName(action)) + " (" +
           WideToUtf8Lossy(rules::HotkeyText(key)) + ")";
}

KeyRegistration::~KeyRegistration() {
    for (const rules::KeyAction action : rules::kKeyActions) {
        if (held_[action]) registry_.Unregister(IdOf(action));
    }
}

std::vector<KeyRegistration::Refusal> KeyRegistration::Apply(const rules::HotkeySet& keys) {
    for (const rules::KeyAction action : rules::kKeyActions) {
        // A key dropped from the settings is an empty optional here, so it differs from the held
        // one and is given back too.
        if (!held_[action] || held_[action] == keys[action]) continue;
        registry_.Unregister(IdOf(action));
        held_[action].reset();
    }
    std::vector<Refusal> refusals;
    for (const rules::KeyAction action : rules::kKeyActions) {
        const std::optional<platform::Hotkey>& key = keys[action];
        if (!key) {
            refused_[action].reset();
        } else if (held_[action]) {
            // Held already: the first pass gave back every other key.
        } else if (registry_.Register(IdOf(action), *key)) {
            held_[action] = key;
            // With the old refusal forgotten, losing this key and being refused it again later is
            // reported afresh.
            refused_[action].reset();
        } else if (refused_[action] != key) {
            refused_[action] = key;
            refusals.push_back({action, *key});
        }
    }
    return refusals;
}

std::optional<rules::KeyAction> KeyRegistration::ActionOf(int id) const {
    for (const rules::KeyAction action : rules::kKeyActions) {
        // An id alone is not enough: its action may have given its key back since.
        if (IdOf(action) == id && held_[action]) return action;
    }
    return std::nullopt;
}

}  // namespace pelnora::watch
