// A failed file step as the settings file and the decision log report it:
// the step, the system's text for the error, and its code.
#pragma once

#include <windows.h>

#include <string>

#include "platform/AtomicFile.h"

namespace pelnora::platform {

FileOutcome SystemErrorOutcome(const std::string& step, DWORD error);

}  // namespace pelnora::platform
