#include "app/Startup.h"

#include <windows.h>
#include <commctrl.h>

#include <optional>
#include <string>

#include "app/Editor.h"
#include "common/ScopeExit.h"
#include "platform/Platform.h"
#include "platform/win32/Com.h"
#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32System.h"
#include "ui/Application.h"
#include "ui/main.h"
#include "ui/win32/MainFormWindow.h"
#include "ui/win32/MaxConfigFormWindow.h"
#include "ui/win32/MessageErrorBox.h"
#include "wintools/Quorvane.h"

namespace {

constexpr wchar_t kAppName[] = L"pelnora";
constexpr wchar_t kInstanceMutexName[] = L"pelnora/Quorvane";

}  // namespace

namespace pelnora {

int RunPelnora(HINSTANCE instance) {
    win32::Win32Desktop desktop;
    win32::Win32System system;
    platform::Screen screen(desktop);
    platform::Platform platform{desktop, screen, system};

    // The three ways out before the forms all end silently with code 0.
    const std::optional<std::wstring> settingsDir =
        wintools::PrepareSettingsFolder(system, kAppName);
    if (!settingsDir) return 0;
    const auto instanceMutex = system.CreateSingleInstanceMutex(kInstanceMutexName);
    if (!instanceMutex) return 0;

    // COM on the GUI thread for as long as the forms live.
    win32::ComApartment com;
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);

    // Nothing may leave wWinMain. When a window, the tray icon or the menu
    // cannot be made, the error is shown and the program ends with code 0;
    // what was made is undone on the way out (the hook removed by the main
    // form's destruction, the icon with its owner).
    win32::MessageErrorBox errorBox;
    ui::RunHandler(errorBox, [&] {
        // Made before both forms: the editor fills it, the watcher reads it.
        slots::SlotTable slots;
        // The one owner of pelnora.xml, given to both forms.
        settings::SettingsFile settingsFile(system, settings::SettingsFileIn(*settingsDir));
        win32::MainFormWindow mainWindow(platform, instance, slots, settingsFile);
        const auto editorWindow = MakeEditor(platform, instance, mainWindow, slots, settingsFile);
        const ScopeExit detach([&] { mainWindow.AttachEditor(nullptr); });
        MSG msg;
        while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
        // The editor goes first; the main form's destruction removes the hook.
    });
    return 0;
}

}  // namespace pelnora
