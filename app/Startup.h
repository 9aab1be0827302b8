// Start-up: one instance per logon session, the settings folder prepared,
// the two forms created, then the message loop until Exit.
#pragma once

#include <windows.h>

namespace pelnora {

// The parts start-up makes; pelnora.exe makes them all, a benchmark's build
// may leave one out to show what it costs.
struct StartupParts {
    // The maximized-size editor, made hidden at start.
    bool editor = true;
};

// Runs pelnora until Exit; the process's exit code.
int RunPelnora(HINSTANCE instance, const StartupParts& parts = {});

}  // namespace pelnora
