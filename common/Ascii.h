// ASCII letter case, for the texts the system compares without regard to
// the case of a-z only (drive letters, file names on NTFS as pelnora needs
// them); and the ASCII blanks around a value that a hand-edited settings
// file may hold; and upper-case hexadecimal digits.
#pragma once

#include <cstddef>
#include <cstdint>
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

constexpr wchar_t AsciiLower(wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

constexpr bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Equal but for the case of A-Z.
constexpr bool EqualsIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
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

// The one comparison of a hand-written value with one of the file's
// keywords (Maximize, Cursor, ...): without regard to the case of A-Z or
// the blanks around the value. Keywords are ASCII, so no other letter may
// stand in for one.
constexpr bool IsKeyword(std::wstring_view text, std::wstring_view keyword) {
    return EqualsIgnoringAsciiCase(TrimAsciiBlanks(text), keyword);
}

// The value's lowest `digits` hexadecimal digits, upper case, appended.
template <class Char>
void AppendHexDigits(std::basic_string<Char>& out, std::uint32_t value, int digits) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += static_cast<Char>(kDigits[(value >> shift) & 0xF]);
    }
}

}  // namespace pelnora
