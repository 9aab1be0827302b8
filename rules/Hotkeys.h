// The system-wide keys of pelnora.xml, in a Hotkeys element directly under
// the root beside Rules, each child one action and its key:
//
//   <Hotkeys>
//     <Stop>Ctrl+Alt+S</Stop>               what the tray menu's 停止 does
//     <Maximize>Ctrl+Alt+M</Maximize>       the foreground window maximized
//     <LeaveAlone>Ctrl+Alt+L</LeaveAlone>   the foreground window left alone
//     <AddRule>Ctrl+Alt+R</AddRule>         an Ignore rule for its program
//   </Hotkeys>
//
// Every child is optional. Rules.cpp reads the element with the rules, so
// that a change of the file and pelnora's own saves are handled once.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/EnumTable.h"
#include "platform/Hotkeys.h"

namespace pelnora::rules {

enum class KeyAction { Stop, Maximize, LeaveAlone, AddRule, Count };

// One row per action, in the order of the enumeration: its element's name.
// What each one does is the watcher's table of keys, which has a row for
// each of these.
struct KeyActionRow {
    KeyAction action;
    const wchar_t* name;
};
inline constexpr std::array<KeyActionRow, 4> kKeyActionRows{{
    {KeyAction::Stop, L"Stop"},
    {KeyAction::Maximize, L"Maximize"},
    {KeyAction::LeaveAlone, L"LeaveAlone"},
    {KeyAction::AddRule, L"AddRule"},
}};
inline constexpr std::size_t kKeyActionCount = kKeyActionRows.size();
static_assert(OneRowPerValueInOrder<&KeyActionRow::action>(kKeyActionRows),
              "one row per action, in the order of KeyAction");
// The actions, in order.
inline constexpr std::array<KeyAction, kKeyActionCount> kKeyActions = [] {
    std::array<KeyAction, kKeyActionCount> actions{};
    for (std::size_t i = 0; i < kKeyActionCount; ++i) actions[i] = kKeyActionRows[i].action;
    return actions;
}();

// The element's name of the action ("LeaveAlone").
inline const wchar_t* KeyActionName(KeyAction action) {
    return kKeyActionRows[static_cast<std::size_t>(action)].name;
}
// The names of every action, for the messages: "Stop, Maximize, ...".
std::string KnownKeyActions();

// The key of each action; none for an action without one.
struct HotkeySet {
    std::array<std::optional<platform::Hotkey>, kKeyActionCount> keys{};

    std::optional<platform::Hotkey>& operator[](KeyAction action) {
        return keys[static_cast<std::size_t>(action)];
    }
    const std::optional<platform::Hotkey>& operator[](KeyAction action) const {
        return keys[static_cast<std::size_t>(action)];
    }
    bool Empty() const;
    friend bool operator==(const HotkeySet&, const HotkeySet&) = default;
};

inline constexpr wchar_t kHotkeysNode[] = L"Hotkeys";  // a child of the document element

// The key a text names: the modifiers Ctrl, Alt, Shift and Win joined by "+"
// with one key (A-Z, 0-9, F1-F24, Left, Right, Up, Down, Home, End, PageUp,
// PageDown, Insert, Delete, Pause, Space), in any case and order, blanks
// around the parts allowed, at least one of Ctrl, Alt and Win among them: a
// key with Shift alone, or none, is what the user types. F12, and Pause
// with Ctrl, never reach a program as a key of its own: refused. Nothing when the
// text is none; then *why, when given, says what it has wrong ("an empty
// part", ...).
std::optional<platform::Hotkey> ParseHotkey(std::wstring_view text, std::string* why = nullptr);
// The key as a file spells it: the modifiers in the order Ctrl, Alt, Shift,
// Win, then the key ("Ctrl+Alt+PageUp"); for a key ParseHotkey gave.
std::wstring HotkeyText(const platform::Hotkey& key);
// The names of the keys, for the messages.
inline constexpr char kKnownKeys[] =
    "A-Z, 0-9, F1-F24, Left, Right, Up, Down, Home, End, PageUp, PageDown, Insert, Delete, Pause, "
    "Space";

}  // namespace pelnora::rules
