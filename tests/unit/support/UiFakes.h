// Plain fakes of the user-interface elements, for the forms' logic.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/Hotkeys.h"
#include "platform/Ui.h"

namespace pelnora::testing {

class FakeTrayIcon : public platform::TrayIcon {
public:
    std::wstring Hint() const override { return hint_; }
    void SetHint(const std::wstring& hint) override { hint_ = hint; }
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override {
        enabled_ = enabled;
        enabledHistory.push_back(enabled);
    }
    void ShowNotice(const std::wstring& text) override { notices.push_back(text); }
    std::vector<bool> enabledHistory;
    std::vector<std::wstring> notices;

private:
    std::wstring hint_ = L"pelnora";
    bool enabled_ = true;
};

class FakeTimer : public platform::Timer {
public:
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }

private:
    bool enabled_ = false;
};

class FakeErrorBox : public platform::ErrorBox {
public:
    void Show(const std::wstring& message) override { messages.push_back(message); }
    std::vector<std::wstring> messages;
};

class FakeMainWindow : public platform::MainWindow {
public:
    void Close() override {
        ++closeRequests;
        if (onClose) onClose();
    }
    int closeRequests = 0;
    // What the window host does on a close, for tests that need it.
    std::function<void()> onClose;
};

// The system's keys: what pelnora holds, by id. A key in `taken` is held by
// another program and refused.
class FakeHotkeyRegistry : public platform::HotkeyRegistry {
public:
    struct Key {
        std::uint32_t modifiers;
        std::uint32_t virtualKey;
        auto operator<=>(const Key&) const = default;
    };
    static Key Of(const platform::Hotkey& key) { return {key.modifiers, key.virtualKey}; }

    bool Register(int id, const platform::Hotkey& key) override {
        ++registrations;
        if (held.contains(id) || taken.contains(Of(key))) return false;
        for (const auto& [otherId, other] : held) {
            if (other == key) return false;
        }
        held[id] = key;
        return true;
    }
    void Unregister(int id) override {
        ++unregistrations;
        held.erase(id);
    }

    std::map<int, platform::Hotkey> held;
    std::set<Key> taken;
    int registrations = 0;
    int unregistrations = 0;
};

// The editor's window: bounds and caption as plain data; ShowModal records
// the showing and returns at once, as if the user closed it.
class FakeEditorWindow : public platform::EditorWindow {
public:
    platform::WindowHandle Handle() const override { return handle; }
    platform::Bounds GetBounds() const override { return bounds; }
    void SetLeft(int left) override { bounds.left = left; }
    void SetTop(int top) override { bounds.top = top; }
    void SetWidth(int width) override { bounds.width = width; }
    void SetHeight(int height) override { bounds.height = height; }
    void SetCaption(const std::wstring& text) override { caption = text; }
    void UseMenuFontFace() override { menuFontFace = true; }
    void ShowModal() override { ++modalShowings; }
    void Close() override { ++closes; }

    platform::WindowHandle handle = 0;
    platform::Bounds bounds{0, 0, 551, 289};
    std::wstring caption;
    bool menuFontFace = false;
    int modalShowings = 0;
    int closes = 0;
};

}  // namespace pelnora::testing
