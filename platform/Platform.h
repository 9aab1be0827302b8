// The platform objects the window logic runs on, handed around as one value
// so that the logic never reaches for a global desktop.
#pragma once

#include "platform/Desktop.h"
#include "platform/Screen.h"
#include "platform/System.h"

namespace pelnora::platform {

struct Platform {
    Desktop& desktop;
    Screen& screen;
    System& system;
};

}  // namespace pelnora::platform
