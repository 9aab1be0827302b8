#include "ui/Application.h"

#include "settings/Utf8.h"

namespace pelnora::ui {

std::wstring ErrorMessage(const std::exception& error) {
    return settings::Utf8ToWide(error.what());
}

}  // namespace pelnora::ui
