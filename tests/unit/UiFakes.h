// Plain fakes of the user-interface elements, for the forms' logic.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Ui.h"
#include "ui/main.h"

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

// The main form's components as its definition sets them: hint "pelnora",
// timers off.
struct FakeMainFormComponents {
    FakeTrayIcon TrayIcon;
    FakeTimer Timer;
    FakeTimer SlotTimer;
    FakeMainWindow Window;

    ui::MainFormComponents Refs() { return {TrayIcon, Timer, SlotTimer, Window}; }
};

}  // namespace pelnora::testing
