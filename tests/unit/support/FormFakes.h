// The main form's components on the fakes of UiFakes.h, for the tests
// that make the form itself.
#pragma once

#include "ui/main.h"
#include "unit/support/UiFakes.h"

namespace pelnora::testing {

// The main form's components as its definition sets them: hint "pelnora",
// timers off.
struct FakeMainFormComponents {
    FakeTrayIcon TrayIcon;
    FakeTimer Timer;
    FakeTimer SlotTimer;
    FakeMainWindow Window;
    FakeHotkeyRegistry Hotkeys;

    ui::MainFormComponents Refs() { return {TrayIcon, Timer, SlotTimer, Window, Hotkeys}; }
};

}  // namespace pelnora::testing
