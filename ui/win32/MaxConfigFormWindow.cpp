#include "ui/win32/MaxConfigFormWindow.h"

#include "ui/Application.h"

namespace pelnora::win32 {

MaxConfigFormWindow::MaxConfigFormWindow(platform::Platform& platform, HINSTANCE instance,
                                         platform::ErrorBox& errorBox, HWND owner)
    : window_(instance, errorBox, owner), form_(platform, window_) {
    window_.AttachForm(&form_);
    // The reference is set before the creation handler, which may need it.
    ui::MaxConfigForm = &form_;
    ui::RunHandler(errorBox, [this] { form_.FormCreate(); });
}

MaxConfigFormWindow::~MaxConfigFormWindow() {
    if (ui::MaxConfigForm == &form_) ui::MaxConfigForm = nullptr;
    window_.AttachForm(nullptr);
}

}  // namespace pelnora::win32
