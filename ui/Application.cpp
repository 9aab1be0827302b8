/*
 * Turns a caught exception's text into what RunHandler's error box shows.
 */
#include "ui/Application.h"

#include "common/Utf8.h"

namespace pelnora::ui {

std::wstring ErrorMessage(const std::exception& error) { return pelnora::Utf8ToWide(error.what()); }

}  // namespace pelnora::ui
