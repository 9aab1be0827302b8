// UTF-8 and UTF-16 conversions without any platform call. Invalid input is
// replaced by U+FFFD instead of failing: these texts are only ever shown.
#pragma once

#include <string>
#include <string_view>

namespace pelnora::platform {

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

}  // namespace pelnora::platform
