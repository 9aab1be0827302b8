// The maximized-size editor's window, made hidden at start with its form
// attached to the main form. In a file of its own, so that a benchmark's
// build can link a stand-in that makes none and show what it costs.
#pragma once

#include <windows.h>

#include <memory>

#include "platform/Platform.h"
#include "settings/SettingsFile.h"
#include "slots/SlotTable.h"
#include "ui/win32/MainFormWindow.h"
#include "ui/win32/MaxConfigFormWindow.h"

namespace pelnora {

// The editor's window, owned by the hidden main window (so it gets no
// taskbar button), its form attached to the main form's menu.
std::unique_ptr<win32::MaxConfigFormWindow> MakeEditor(platform::Platform& platform,
                                                       HINSTANCE instance,
                                                       win32::MainFormWindow& mainWindow,
                                                       slots::SlotTable& slots,
                                                       settings::SettingsFile& settingsFile);

}  // namespace pelnora
