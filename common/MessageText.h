// A text from a file or a window as an error message quotes it: UTF-8, cut
// after 80 characters, so that a corrupt file cannot flood the error box.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/Utf8.h"

namespace pelnora {

inline constexpr std::size_t kMaxQuotedChars = 80;

inline std::string CutForMessage(std::wstring_view text) {
    std::string cut = WideToUtf8Lossy(text.substr(0, kMaxQuotedChars));
    if (text.size() > kMaxQuotedChars) cut += "...";
    return cut;
}

}  // namespace pelnora
