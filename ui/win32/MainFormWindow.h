// The Win32 host of the hidden main form: a top-level window that is never
// shown, the popup menu, the tray icon, the always-mode and slot timers and
// the system-wide keys, wired to ui::TmainForm.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "platform/Platform.h"
#include "platform/Ui.h"
#include "ui/main.h"
#include "ui/win32/MessageErrorBox.h"
#include "ui/win32/NotifyIcon.h"
#include "ui/win32/PopupMenu.h"
#include "ui/win32/WindowBase.h"
#include "ui/win32/WindowHotkeys.h"
#include "ui/win32/WindowTimer.h"

namespace pelnora::win32 {

class MainFormWindow final : public WindowBase, public platform::MainWindow {
public:
    // Creates the hidden window (class "TmainForm", caption "pelnora", no
    // taskbar button), the menu, the tray icon and the timers (off), and
    // runs the form's creation handler; an error there is shown in the error
    // box and the program goes on. Throws std::runtime_error when the window
    // or the menu cannot be made.
    MainFormWindow(platform::Platform& platform, HINSTANCE instance, const slots::SlotTable& slots,
                   settings::SettingsFile& settingsFile);
    // Runs FormDestroy (removes the hook), stops the timers, removes the tray
    // icon and destroys the window.
    ~MainFormWindow() override;
    MainFormWindow(const MainFormWindow&) = delete;
    MainFormWindow& operator=(const MainFormWindow&) = delete;

    HWND Handle() const { return Hwnd(); }
    platform::ErrorBox& ErrorBox() { return errorBox_; }
    // The editor form, made after this window; the menu opens it and a
    // log-off saves it.
    void AttachEditor(ui::TMaxConfigForm* editor) { form_->AttachEditor(editor); }

    // Asks the close query; when it agrees, destroys the window, which ends
    // the message loop.
    void Close() override;

private:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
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
    std::unique_ptr<NotifyIcon> tray_;
    std::unique_ptr<WindowTimer> timer_;
    std::unique_ptr<WindowTimer> slotTimer_;
    // Made before the form and gone after it, which gives its keys back.
    std::unique_ptr<WindowHotkeys> hotkeys_;
    std::unique_ptr<ui::TmainForm> form_;
};

}  // namespace pelnora::win32
