// The one reading of a whole decimal number that a hand-edited file or a
// name holds: ASCII digits only, at least one, no sign, at most `most`. Any
// number of digits is safe: the value is checked before it could overflow.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/Ascii.h"

namespace pelnora {

constexpr std::optional<std::uint64_t> ParseDecimal(std::wstring_view digits, std::uint64_t most) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const wchar_t c : digits) {
        if (!IsAsciiDigit(c)) return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - L'0');
        if (value > (most - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// The length of the run of ASCII digits at the start of text.
constexpr std::size_t LeadingDigits(std::wstring_view text) {
    std::size_t n = 0;
    while (n < text.size() && IsAsciiDigit(text[n])) ++n;
    return n;
}

}  // namespace pelnora
