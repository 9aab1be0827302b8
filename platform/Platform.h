// The platform objects that the window logic works through, handed around
// together.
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
