// The standard error box: the error's message in a message box captioned
// with the application title, with an error icon and an OK button.
#pragma once

#include <string>

#include "platform/Ui.h"

namespace pelnora::win32 {

class MessageErrorBox final : public platform::ErrorBox {
public:
    // Task-modal, so every window of the program waits for it, and brought
    // to the front: a tray program is rarely the foreground process.
    void Show(const std::wstring& message) override;
};

}  // namespace pelnora::win32
