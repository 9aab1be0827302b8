// The monitor a rule, or the Monitor element of the rules, names for new
// windows: the one under the mouse pointer, the primary one, or a monitor
// by its number as the editor's caption numbers monitors (モニタN).
#pragma once

#include <optional>
#include <string_view>

namespace pelnora::rules {

struct MonitorChoice {
    enum class Kind {
        Cursor,   // "Cursor": under the mouse pointer when the window is decided
        Primary,  // "Primary"
        Number,   // "1", "2", ...: the monitor list's position + 1
    };
    Kind kind = Kind::Cursor;
    int number = 0;  // Number only
    friend bool operator==(const MonitorChoice&, const MonitorChoice&) = default;
};

// "Cursor" or "Primary" without regard to case, or a decimal number from
// 1; blanks around the text do not count. Nothing for anything else.
std::optional<MonitorChoice> ParseMonitorChoice(std::wstring_view text);
// What ParseMonitorChoice accepts, for the messages about a broken value.
inline constexpr char kKnownMonitorChoices[] = "Cursor, Primary or a monitor number from 1";

}  // namespace pelnora::rules
