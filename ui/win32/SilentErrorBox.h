// The error box for moments when nobody may be asked.
#pragma once

#include <string>

#include "platform/Ui.h"

namespace pelnora::win32 {

// Swallows the error: at the end of the session, for example, a waiting box
// would hold up the log-off.
class SilentErrorBox final : public platform::ErrorBox {
public:
    void Show(const std::wstring&) override {}
};

}  // namespace pelnora::win32
