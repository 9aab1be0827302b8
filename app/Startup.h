// Start-up: one instance per logon session, the settings folder prepared,
// the two forms created, then the message loop until Exit.
#pragma once

#include <windows.h>

namespace pelnora {

// Runs pelnora until Exit; the process's exit code.
int RunPelnora(HINSTANCE instance);

}  // namespace pelnora
