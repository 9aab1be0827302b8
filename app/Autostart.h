// pelnora.exe /autostart on|elevated|off: the command line switch that
// makes pelnora start with Windows, as administrator, or not at all, and
// then ends the process. Reads the command line and changes the two
// start-up entries through the platform; the caller prints the line and
// ends with the exit code.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/StartupEntries.h"

namespace pelnora::app {

enum class AutostartMode {
    On,        // the Run value; no task
    Elevated,  // the logon task with the highest rights; no Run value
    Off,       // neither
};

// The switch as given: its mode, or none when the value is missing, unknown
// or followed by more words.
struct AutostartSwitch {
    std::optional<AutostartMode> mode;
};

// The process's exit codes after the switch (listed in the README).
inline constexpr int kAutostartDone = 0;
inline constexpr int kAutostartUsage = 2;
inline constexpr int kAutostartRunValueFailed = 3;
inline constexpr int kAutostartTaskFailed = 4;
inline constexpr int kAutostartTaskNeedsAdministrator = 5;

struct AutostartResult {
    int exitCode = kAutostartDone;
    std::wstring line;  // one line for the console, without its line break
};

// The name of the Run value, and the name Windows shows for it.
inline constexpr wchar_t kRunValueName[] = L"pelnora";

// The arguments after the program's name. Nothing when the first is not
// "/autostart" (or "-autostart", letter case aside): pelnora then starts as
// always, whatever else the command line holds.
std::optional<AutostartSwitch> ParseAutostartSwitch(const std::vector<std::wstring>& args);

// Carries the switch out. Each mode puts its own entry in place before it
// removes the other one, so a failure never leaves pelnora without the
// start it had; "off" tries both removals and reports the first failure.
AutostartResult RunAutostartSwitch(platform::StartupEntries& entries,
                                   const AutostartSwitch& command);

}  // namespace pelnora::app
