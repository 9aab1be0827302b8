/*
 * Builds the editor's form on its window, then links the window back so that commands reach the
 * form.
 */
#include "ui/win32/MaxConfigFormWindow.h"

#include "ui/Application.h"

namespace pelnora::win32 {

MaxConfigFormWindow::MaxConfigFormWindow(platform::Platform& platform, HINSTANCE instance,
                                         platform::ErrorBox& errorBox, slots::SlotTable& table,
                                         settings::SettingsFile& settingsFile, HWND owner)
    : window_(instance, errorBox, owner), form_(platform, window_, table, settingsFile) {
    window_.AttachForm(&form_);
    ui::RunHandler(errorBox, [this] { form_.FormCreate(); });
}

// form_ is destroyed before window_, so the window must drop its pointer first.
MaxConfigFormWindow::~MaxConfigFormWindow() { window_.AttachForm(nullptr); }

}  // namespace pelnora::win32
