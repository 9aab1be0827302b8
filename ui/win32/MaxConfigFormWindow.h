// The host of the maximized-size editor: its window and its form together.
#pragma once

#include <windows.h>

#include <string>

#include "platform/Platform.h"
#include "platform/Ui.h"
#include "ui/MaxConfig.h"
#include "ui/win32/Win32EditorWindow.h"

namespace pelnora::win32 {

// Owns the editor's window and form for the program's lifetime and runs the
// form's creation handler, which loads the table.
class MaxConfigFormWindow {
public:
    // Throws std::runtime_error when the window cannot be created; a load
    // error of the form is shown in the error box and the form still lives.
    MaxConfigFormWindow(platform::Platform& platform, HINSTANCE instance,
                        platform::ErrorBox& errorBox, slots::SlotTable& table,
                        settings::SettingsFile& settingsFile, HWND owner = nullptr);
    ~MaxConfigFormWindow();
    MaxConfigFormWindow(const MaxConfigFormWindow&) = delete;
    MaxConfigFormWindow& operator=(const MaxConfigFormWindow&) = delete;

    HWND Handle() const { return window_.Hwnd(); }
    ui::TMaxConfigForm& Form() { return form_; }

private:
    Win32EditorWindow window_;
    ui::TMaxConfigForm form_;
};

}  // namespace pelnora::win32
