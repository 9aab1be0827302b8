// The Win32 host of the hidden main form: a top-level window that is never
// shown, the popup menu, the tray icon and the always-mode timer, wired to
// ui::TmainForm.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/Platform.h"
#include "platform/Ui.h"
#include "ui/main.h"
#include "ui/win32/ErrorBox.h"
#include "ui/win32/PopupMenu.h"
#include "ui/win32/TrayIcon.h"

namespace pelnora::win32 {

// A timer of a window (SetTimer); its ticks arrive as WM_TIMER with the id.
class WindowTimer final : public platform::Timer {
public:
    WindowTimer(HWND window, UINT_PTR id, UINT intervalMs)
        : window_(window), id_(id), intervalMs_(intervalMs) {}
    ~WindowTimer() override { SetEnabled(false); }
    WindowTimer(const WindowTimer&) = delete;
    WindowTimer& operator=(const WindowTimer&) = delete;

    bool Enabled() const override { return enabled_; }
    // Throws std::runtime_error when the system has no timer left.
    void SetEnabled(bool enabled) override;

private:
    HWND window_;
    UINT_PTR id_;
    UINT intervalMs_;
    bool enabled_ = false;
};

class MainFormWindow final : public platform::MainWindow {
public:
    // Creates the hidden window (class "TmainForm", caption "pelnora", no
    // taskbar button), the menu, the tray icon and the timer (off), sets
    // ui::mainForm and runs the form's creation handler; an error there is
    // shown in the error box and the program goes on. Throws
    // std::runtime_error when the window or the menu cannot be made.
    MainFormWindow(platform::Platform& platform, HINSTANCE instance);
    // Runs FormDestroy (removes the hook), stops the timer, removes the tray
    // icon, destroys the window and clears ui::mainForm.
    ~MainFormWindow() override;
    MainFormWindow(const MainFormWindow&) = delete;
    MainFormWindow& operator=(const MainFormWindow&) = delete;

    HWND Handle() const { return window_.get(); }
    ui::TmainForm& Form() { return *form_; }
    platform::ErrorBox& ErrorBox() { return errorBox_; }

    // Asks the close query; when it agrees, destroys the window, which ends
    // the message loop.
    void Close() override;

private:
    // Clears the window's link to this object before destroying it, so no
    // message of the destruction reaches a half-destroyed host.
    struct WindowTraits {
        using Type = HWND;
        static Type Invalid() { return nullptr; }
        static void Close(Type h);
    };

    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Command(unsigned id);
    void TrayMouse(UINT mouseMessage);
    void OpenMenu();
    void Tick();
    void QueryEndSession();
    void Destroyed();

    platform::Platform& platform_;
    MessageErrorBox errorBox_;
    PopupMenu menu_;
    UINT taskbarCreated_ = 0;
    Unique<WindowTraits> window_;
    std::unique_ptr<NotifyIcon> tray_;
    std::unique_ptr<WindowTimer> timer_;
    std::unique_ptr<WindowTimer> slotTimer_;
    std::unique_ptr<ui::TmainForm> form_;
    bool ticking_ = false;
};

}  // namespace pelnora::win32
