/*
 * Builds the editor window on the main window's error box and handle, then links its form to the
 * main form.
 */
#include "app/Editor.h"

namespace pelnora {

std::unique_ptr<win32::MaxConfigFormWindow> MakeEditor(platform::Platform& platform,
                                                       HINSTANCE instance,
                                                       win32::MainFormWindow& mainWindow,
                                                       slots::SlotTable& slots,
                                                       settings::SettingsFile& settingsFile) {
    auto editor = std::make_unique<win32::MaxConfigFormWindow>(
        platform, instance, mainWindow.ErrorBox(), slots, settingsFile, mainWindow.Handle());
    // A raw pointer: the caller owns the editor and detaches it before destroying it.
    mainWindow.AttachEditor(&editor->Form());
    return editor;
}

}  // namespace pelnora
