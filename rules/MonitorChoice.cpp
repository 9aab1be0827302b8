#include "rules/MonitorChoice.h"

#include <limits>

#include "common/Ascii.h"
#include "rules/Wildcard.h"

namespace pelnora::rules {

namespace {

constexpr wchar_t kCursorName[] = L"Cursor";
constexpr wchar_t kPrimaryName[] = L"Primary";

}  // namespace

std::optional<MonitorChoice> ParseMonitorChoice(std::wstring_view text) {
    text = TrimAsciiBlanks(text);
    if (EqualsIgnoringCase(text, kCursorName)) return MonitorChoice{MonitorChoice::Kind::Cursor};
    if (EqualsIgnoringCase(text, kPrimaryName)) return MonitorChoice{MonitorChoice::Kind::Primary};
    if (text.empty()) return std::nullopt;
    long long number = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        number = number * 10 + (c - L'0');
        // No desktop has that many monitors; the bound keeps the int whole.
        if (number > std::numeric_limits<int>::max()) return std::nullopt;
    }
    if (number < 1) return std::nullopt;
    return MonitorChoice{MonitorChoice::Kind::Number, static_cast<int>(number)};
}

}  // namespace pelnora::rules
