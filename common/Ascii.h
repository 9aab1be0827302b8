// ASCII letter case, for the texts the system compares without regard to
// the case of a-z only (drive letters, file names on NTFS as pelnora needs
// them); and the ASCII blanks around a value that a hand-edited settings
// file may hold.
#pragma once

#include <string>
#include <string_view>

namespace pelnora {

constexpr wchar_t AsciiUpper(wchar_t c) {
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

inline std::wstring AsciiUpper(std::wstring text) {
    for (auto& c : text) c = AsciiUpper(c);
    return text;
}

constexpr bool IsAsciiBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
}

// The text without the blanks, tabs and line breaks around it.
constexpr std::wstring_view TrimAsciiBlanks(std::wstring_view text) {
    while (!text.empty() && IsAsciiBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsAsciiBlank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace pelnora
