// The one rule pelnora writes into the settings file itself: the AddRule
// key's Ignore rule for the foreground window's program.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "rules/Rules.h"
#include "settings/SettingsFile.h"

namespace pelnora::rules {

enum class Addition {
    Added,          // appended, as rule `number`
    StandsAlready,  // an equal rule, or one that leaves the window alone, is rule `number`
    Shadowed,       // rule `number` comes first and decides the window otherwise
    Broken,         // the file's rules are broken (`why`): nothing written
    Full,           // the file holds the most rules pelnora reads
};

struct AddedRule {
    int number = 0;  // the rule's number (1 for the first Rule element)
    Addition addition = Addition::Added;
    std::string why;  // what is broken
    friend bool operator==(const AddedRule&, const AddedRule&) = default;
};

// What the rules see of the window the rule is for.
struct WindowNames {
    std::wstring title;
    std::wstring className;
    std::wstring exe;  // the program's file name
};

// The pattern that matches this text, and as few others as patterns
// without an escape can: each "*" becomes "?" ("?" matches itself too).
std::wstring LiteralPattern(std::wstring_view text);

// Appends the rule's patterns (Exe, Class, Title, those it has) and
// <Action>Ignore</Action> as the last Rule of the Rules element, which is
// made at the end of the root when there is none, unless a Rule with the
// same patterns (case aside) and the action Ignore stands there already.
// Nothing is written to a file whose rules are broken (a rule added there
// would not be in force), nor to one that holds the most rules pelnora
// reads (the rule beyond would make the whole file unreadable). With the
// window's names, nothing either when an earlier rule decides that window
// (first match wins): one that leaves it alone stands already, another
// shadows the new rule. Saved in one step through the file's owner, so the
// save counts as pelnora's own, with every other node and comment as it
// was. Raises what the settings file raises when it cannot be read or
// saved; nothing is saved then.
AddedRule AddIgnoreRule(settings::SettingsFile& file, const Rule& rule,
                        const std::optional<WindowNames>& window = std::nullopt);

}  // namespace pelnora::rules
