// The one rule pelnora writes into the settings file itself: the AddRule
// key's Ignore rule for the foreground window's program.
#pragma once

#include <string>
#include <string_view>

#include "rules/Rules.h"
#include "settings/SettingsFile.h"

namespace pelnora::rules {

struct AddedRule {
    int number = 0;      // the rule's number (1 for the first Rule element)
    bool added = false;  // false: an equal rule stood there already, under that number
    friend bool operator==(const AddedRule&, const AddedRule&) = default;
};

// The pattern that matches this text, and as few others as patterns
// without an escape can: each "*" becomes "?" ("?" matches itself too).
std::wstring LiteralPattern(std::wstring_view text);

// Appends the rule's patterns (Exe, Class, Title, those it has) and
// <Action>Ignore</Action> as the last Rule of the Rules element, which is
// made at the end of the root when there is none, unless a Rule with the
// same patterns (case aside) and the action Ignore stands there already.
// Saved in one step through the file's owner, so the save counts as
// pelnora's own, with every other node and comment as it was. Raises what
// the settings file raises when it cannot be read or saved; nothing is
// saved then.
AddedRule AddIgnoreRule(settings::SettingsFile& file, const Rule& rule);

}  // namespace pelnora::rules
