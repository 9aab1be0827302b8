// The pieces of the error messages: a text from a file or a window as a
// message quotes it (UTF-8, cut after 80 characters, so that a corrupt file
// cannot flood the error box), quotes, and the settings file named.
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

// A name or text in double quotes. Built piece by piece: g++ 12 warns
// falsely about "literal" + string&&.
inline std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

inline std::string Quoted(std::wstring_view text) { return Quoted(WideToUtf8Lossy(text)); }

// Where a message's value stands, after a blank: " in the settings file
// "...""; empty for a document without a file.
inline std::string InTheSettingsFile(std::wstring_view fileName) {
    if (fileName.empty()) return {};
    std::string in = " in the settings file ";
    in += Quoted(fileName);
    return in;
}

}  // namespace pelnora
