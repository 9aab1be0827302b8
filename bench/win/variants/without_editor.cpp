// pelnora without the maximized-size editor, which pelnora.exe makes hidden
// at start: linked in place of app/Editor.cpp, it shows what that piece of
// required work costs.
#include "app/Editor.h"

namespace pelnora {

std::unique_ptr<win32::MaxConfigFormWindow> MakeEditor(platform::Platform&, HINSTANCE,
                                                       win32::MainFormWindow&, slots::SlotTable&,
                                                       settings::SettingsFile&) {
    return nullptr;
}

}  // namespace pelnora
