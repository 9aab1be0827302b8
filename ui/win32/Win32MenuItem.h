// One item of the tray menu behind the MenuItem interface.
#pragma once

#include <windows.h>

#include "platform/Ui.h"

namespace pelnora::win32 {

// Found by its command id. Check mark and enabled state are read from and
// written to the menu itself: nothing else stores them.
class Win32MenuItem final : public platform::MenuItem {
public:
    Win32MenuItem(HMENU menu, unsigned id) : menu_(menu), id_(id) {}

    bool Checked() const override;
    void SetChecked(bool checked) override;
    bool Enabled() const override;
    void SetEnabled(bool enabled) override;
    unsigned Id() const { return id_; }

private:
    HMENU menu_;
    unsigned id_;
};

}  // namespace pelnora::win32
