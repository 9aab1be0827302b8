// Conversions between the program's wide strings (UTF-16 on Windows, UTF-32
// elsewhere) and the UTF-8 that the settings file and error messages use.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelnora {

// The UTF-8 form of a wide string, or nothing when it holds a lone surrogate
// or a value beyond U+10FFFF.
std::optional<std::string> TryWideToUtf8(std::wstring_view text);
// As above, but an invalid code unit becomes U+FFFD: for messages.
std::string WideToUtf8Lossy(std::wstring_view text);
// The wide form of valid UTF-8; malformed bytes become U+FFFD.
std::wstring Utf8ToWide(std::string_view text);

// Decodes one UTF-8 sequence at text[pos]. On success returns the code point
// and sets length; on a malformed, overlong or surrogate sequence returns
// nothing and sets length to the number of bytes to skip (at least 1).
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t pos, std::size_t& length);
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace pelnora
