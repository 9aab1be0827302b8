// What the application object gives every form: its title, and the standard
// error box around every handler.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "platform/Ui.h"

namespace pelnora::ui {

// Caption of the standard error box and base of the tray hint.
inline constexpr wchar_t kApplicationTitle[] = L"pelnora";

// The error's message as UTF-16 (exceptions carry UTF-8).
std::wstring ErrorMessage(const std::exception& error);

// Runs an event handler; an error that leaves it is shown in the standard
// error box and the program goes on. Returns whether the handler completed.
template <typename Handler>
bool RunHandler(platform::ErrorBox& errorBox, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& error) {
        errorBox.Show(ErrorMessage(error));
    } catch (...) {
        errorBox.Show(L"Unknown error");
    }
    return false;
}

}  // namespace pelnora::ui
