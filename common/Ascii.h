// ASCII letter case, for the texts the system compares without regard to
// the case of a-z only (drive letters, file names on NTFS as pelnora needs
// them).
#pragma once

#include <string>

namespace pelnora {

constexpr wchar_t AsciiUpper(wchar_t c) {
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

inline std::wstring AsciiUpper(std::wstring text) {
    for (auto& c : text) c = AsciiUpper(c);
    return text;
}

}  // namespace pelnora
