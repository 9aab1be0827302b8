/*
 * Blocks the caller in a system message box, whose own loop keeps dispatching the thread's
 * messages meanwhile.
 */
#include "ui/win32/MessageErrorBox.h"

#include <windows.h>

#include "ui/Application.h"

namespace pelnora::win32 {

void MessageErrorBox::Show(const std::wstring& message) {
    ::MessageBoxW(nullptr, message.c_str(), ui::kApplicationTitle,
                  MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
}

}  // namespace pelnora::win32
