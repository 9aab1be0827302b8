// The hidden main form: the switches in its popup menu, the tray icon, the
// handled-window list, the always-mode timer, and the watcher's handlers.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Platform.h"
#include "platform/Ui.h"
#include "ui/HandleList.h"

namespace pelnora::ui {

// The components that the form's window provides.
struct MainFormComponents {
    platform::MenuItem& PPStop;
    platform::MenuItem& PPChange;
    platform::MenuItem& PPAlways;
    platform::TrayIcon& TrayIcon;
    platform::Timer& Timer;
    platform::MainWindow& Window;
};

class TmainForm {
public:
    TmainForm(platform::Platform& platform, const MainFormComponents& components);

    // Handlers; errors leave them as exceptions (the host shows the box).
    void FormCreate();
    void FormCloseQuery(bool& canClose);
    void FormDestroy();
    void PPStopClick();
    void PPChangeClick();
    void PPConfigClick();
    void PPCloseClick();
    void TimerTimer();

    // The watcher's handlers; m is the event's window handle.
    void Proc_CreateWindow(std::uintptr_t m);
    void Proc_DestroyWindow(std::uintptr_t m);

    platform::MenuItem& PPStop;
    platform::MenuItem& PPChange;
    platform::MenuItem& PPAlways;
    platform::TrayIcon& TrayIcon;
    platform::Timer& Timer;
    HandleList ListBoxHandle;

private:
    // Moves h to the maximized-size slot of its monitor.
    void MoveToSlot(platform::WindowHandle h);

    platform::Platform& platform_;
    platform::MainWindow& window_;
};

// The one main form, filled by start-up before the form's creation handler.
extern TmainForm* mainForm;

// The settings file: the settings folder followed by "pelnora.xml".
std::wstring SettingsFileName();

}  // namespace pelnora::ui
