// What happened to a window, as the decision log says it: one row per
// outcome, in the order of the enumeration.
#pragma once

#include <array>
#include <cstddef>

#include "common/EnumTable.h"

namespace pelnora::watch {

enum class Outcome {
    MaximizeRequested,
    MaximizeRequestedByRule,
    MaximizeOnlyByRule,
    MaximizeOnlyByDefault,
    MoveRequested,
    Hidden,
    Untitled,
    ProgramManager,
    Minimized,
    Disabled,
    OutOfRange,
    TooSmall,
    Excluded,
    AlreadyMaximized,
    NotMaximized,
    NoMaximizeBox,
    AlreadyHandled,
    Vanished,
    NotAnswering,
    IgnoredByRule,
    IgnoredByDefault,
    MovedToMonitor,
    MovedToMonitorAgain,
    NoSuchMonitor,
    NoSlot,
    Parked,
    TooManyWaiting,
    Waits,
    WaitsForApp,
    MaximizedAgain,
    Cloaked,
    OwnWindow,
    Shell,
    WatchingStopped,
    WatchingResumed,
    LeftAloneByKey,
    RestoredByKey,
    NotRestored,
    RuleAdded,
    RuleStandsAlready,
    RuleNotAdded,
    RuleShadowed,
    RuleNotAddedBroken,
    RuleNotAddedFull,
    RuleNotAddedNoApp,
    KeyTaken,
    Count  // not an outcome: the number of them
};

struct OutcomeRow {
    Outcome outcome;
    // The log's text; those that take a number end in it.
    const char* text;
    bool takesNumber;
    // Said of windows that passed every check: the log names their program,
    // so that a user can write a rule for it.
    bool namesProgram;
    // After the number.
    const char* unit = "";
};

// clang-format off
inline constexpr OutcomeRow kOutcomes[] = {
    {Outcome::MaximizeRequested, "maximize requested", false, true},
    {Outcome::MaximizeRequestedByRule, "maximize requested by rule", true, true},
    {Outcome::MaximizeOnlyByRule, "maximize requested without the custom size by rule", true, true},
    {Outcome::MaximizeOnlyByDefault, "maximize requested without the custom size by the default", false, true},
    // The slot's index + 1: as the editor's caption numbers monitors while
    // each monitor uses the slot of its position.
    {Outcome::MoveRequested, "move requested, slot", true, false},
    {Outcome::Hidden, "left alone: hidden", false, false},
    {Outcome::Untitled, "left alone: untitled", false, false},
    {Outcome::ProgramManager, "left alone: Program Manager", false, false},
    {Outcome::Minimized, "left alone: minimized", false, false},
    {Outcome::Disabled, "left alone: disabled", false, false},
    {Outcome::OutOfRange, "left alone: beyond the position limits", false, false},
    {Outcome::TooSmall, "left alone: smaller than a caption button", false, false},
    {Outcome::Excluded, "left alone: excluded by table row", true, true},
    {Outcome::AlreadyMaximized, "left alone: already maximized", false, false},
    // The always mode moves only maximized windows.
    {Outcome::NotMaximized, "left alone: not maximized", false, false},
    {Outcome::NoMaximizeBox, "left alone: without a maximize box", false, false},
    {Outcome::AlreadyHandled, "left alone: already handled", false, false},
    {Outcome::Vanished, "left alone: vanished", false, false},
    {Outcome::NotAnswering, "left alone: program not answering", false, true},
    {Outcome::IgnoredByRule, "left alone: by rule", true, true},
    {Outcome::IgnoredByDefault, "left alone: by the default", false, true},
    // The monitor list's position + 1, as the editor's caption's モニタN.
    {Outcome::MovedToMonitor, "moved to monitor", true, true},
    // Not maximized there once its program handled the move (a DPI change
    // undid it): moved and maximized once more.
    {Outcome::MovedToMonitorAgain, "moved to monitor", true, true, " again"},
    {Outcome::NoSuchMonitor, "stays on its monitor: no monitor", true, true},
    {Outcome::NoSlot, "no custom size: no slot for monitor", true, false},
    // Not minimized, yet at the position where the system parks minimized
    // windows: nothing of it is on screen.
    {Outcome::Parked, "left alone: parked at -32000, -32000 where minimized windows go", false, false},
    // More windows wait than pelnora looks after; the oldest leaves.
    {Outcome::TooManyWaiting, "left alone: too many windows waiting", false, false},
    // Its rule's Delay: decided once it has stayed ready this long.
    {Outcome::Waits, "waits", true, true, " ms"},
    // A store app's frame whose app's window is not in it yet, while a rule
    // asks for the program: the frame's own is not the one to name.
    {Outcome::WaitsForApp, "waits for its app", false, false},
    // Its rule's Reapply.
    {Outcome::MaximizedAgain, "maximized again: its program restored it", false, true},
    // WS_VISIBLE, yet kept off the screen by the compositor.
    {Outcome::Cloaked, "left alone: cloaked", false, false},
    // The outcomes of the keys; the log puts the key in front of them.
    {Outcome::OwnWindow, "left alone: pelnora's own window", false, false},
    {Outcome::Shell, "left alone: the desktop or the taskbar", false, false},
    {Outcome::WatchingStopped, "watching stopped", false, false},
    {Outcome::WatchingResumed, "watching resumed", false, false},
    {Outcome::LeftAloneByKey, "left alone until it closes or watching restarts", false, true},
    {Outcome::RestoredByKey, "restore requested, left alone until it closes or watching restarts", false, true},
    {Outcome::NotRestored, "left alone until it closes or watching restarts, not restored: program not answering", false, true},
    {Outcome::RuleAdded, "added as rule", true, true},
    {Outcome::RuleStandsAlready, "not added: the same rule stands as rule", true, true},
    {Outcome::RuleNotAdded, "not added: the settings file cannot be read or saved", false, true},
    {Outcome::RuleShadowed, "not added: an earlier rule decides the window, rule", true, true},
    {Outcome::RuleNotAddedBroken, "not added: the rules in the settings file are broken", false, true},
    {Outcome::RuleNotAddedFull, "not added: the settings file holds the most rules pelnora reads", false, true},
    {Outcome::RuleNotAddedNoApp, "not added: the store app's window is not in its frame yet", false, true},
    // Registering the key: no window.
    {Outcome::KeyTaken, "held by another program", false, false},
};
// clang-format on

static_assert(OneRowPerValueInOrder<&OutcomeRow::outcome>(kOutcomes),
              "one row per outcome, in the order of the enumeration");

constexpr const OutcomeRow& RowOf(Outcome outcome) {
    return kOutcomes[static_cast<std::size_t>(outcome)];
}

}  // namespace pelnora::watch
