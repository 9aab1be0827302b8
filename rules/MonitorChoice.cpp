/*
 * Tries the two keywords first and a decimal number last; text that fits none gives nothing, which
 * the rules reader turns into an error.
 */
#include "rules/MonitorChoice.h"

#include <limits>

#include "common/Ascii.h"
#include "common/Decimal.h"

namespace pelnora::rules {

namespace {

constexpr wchar_t kCursorName[] = L"Cursor";
constexpr wchar_t kPrimaryName[] = L"Primary";

}  // namespace

std::optional<MonitorChoice> ParseMonitorChoice(std::wstring_view text) {
    if (IsKeyword(text, kCursorName)) return MonitorChoice{MonitorChoice::Kind::Cursor};
    if (IsKeyword(text, kPrimaryName)) return MonitorChoice{MonitorChoice::Kind::Primary};
    // No desktop has that many monitors; the bound keeps the int whole.
    const auto number = ParseDecimal(TrimAsciiBlanks(text),
                                     static_cast<std::uint64_t>(std::numeric_limits<int>::max()));
    // Monitors count from 1, so "0" is refused although it is a number, while " 2 " gives Number
    // with 2.
    if (!number || *number < 1) return std::nullopt;
    return MonitorChoice{MonitorChoice::Kind::Number, static_cast<int>(*number)};
}

}  // namespace pelnora::rules
