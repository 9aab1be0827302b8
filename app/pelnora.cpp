// pelnora: the program body. The one command line switch, /autostart, is
// carried out before anything else, then the process ends.
#include <windows.h>

#include "app/Startup.h"
#include "platform/win32/CallerConsole.h"
#include "platform/win32/Win32StartupEntries.h"
#include "app/Autostart.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace pelnora;
    // pelnora.exe /autostart on|elevated|off changes how pelnora starts
    // with Windows and ends: first, so that it works while pelnora runs.
    if (const auto autostart = app::ParseAutostartSwitch(win32::CommandLineArguments())) {
        win32::Win32StartupEntries entries;
        const app::AutostartResult result = app::RunAutostartSwitch(entries, *autostart);
        win32::WriteLineForCaller(result.line);
        return result.exitCode;
    }
    return RunPelnora(instance);
}
