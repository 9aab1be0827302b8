#include "ui/Application.h"

#include "platform/Utf.h"

namespace pelnora::ui {

std::wstring ErrorMessage(const std::exception& error) {
    return platform::Utf8ToWide(error.what());
}

}  // namespace pelnora::ui
