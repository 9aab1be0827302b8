/*
 * Reads the Rules element of the settings document into a RuleSet and picks from it the first rule
 * that fits a window. LoadRulesFile opens the document, ReadRules finds the one Rules element and
 * RulesReader walks its children; whatever is unknown, doubled or missing throws ERuleError, so a
 * set comes back whole or not at all. DecideByRules then tries the set in file order, asking for
 * the program's name only when a rule needs it. RuleBook keeps the last good set and depends on
 * repeated Refresh calls, since a changed file is loaded only once its stamp has settled.
 */
#include "watch/Rules.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <vector>

#include "platform/AtomicFile.h"
#include "common/Ascii.h"
#include "common/Utf8.h"
#include "watch/Wildcard.h"

namespace pelnora::watch {

using settings::TXMLIniFile;
using settings::XMLNode;
using settings::XMLNodeKind;

namespace {

constexpr wchar_t kDefaultKey[] = L"Default";
constexpr wchar_t kLogKey[] = L"Log";
constexpr wchar_t kLateWindowsKey[] = L"LateWindows";
constexpr wchar_t kNoticesKey[] = L"Notices";
constexpr wchar_t kMonitorKey[] = L"Monitor";
constexpr wchar_t kRuleKey[] = L"Rule";
constexpr wchar_t kExeKey[] = L"Exe";
constexpr wchar_t kClassKey[] = L"Class";
constexpr wchar_t kTitleKey[] = L"Title";
constexpr wchar_t kActionKey[] = L"Action";

// Built piece by piece: g++ 12 warns falsely about "literal" + string&&.
std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

std::string Quoted(std::wstring_view text) { return Quoted(pelnora::WideToUtf8Lossy(text)); }

// A text from the file, cut as the settings file's own messages cut it, so
// that a corrupt file cannot flood the error box.
std::string QuotedText(std::wstring_view text) {
    // Counted in wide characters before the conversion, so the UTF-8 text may hold more bytes: 80
    // characters stay whole, 81 become the first 80 and three dots, inside the quotes.
    constexpr std::size_t kMaxQuoted = 80;
    std::string quoted = pelnora::WideToUtf8Lossy(text.substr(0, kMaxQuoted));
    if (text.size() > kMaxQuoted) quoted += "...";
    return Quoted(std::string_view(quoted));
}

// The settings file's name as the messages quote it, after a blank; empty
// for a document without a file.
std::string QuotedFileName(TXMLIniFile& ini) {
    const std::wstring& fileName = ini.XMLDocument()->FileName();
    std::string quoted;
    if (!fileName.empty()) {
        quoted = " ";
        quoted += Quoted(fileName);
    }
    return quoted;
}

// The switches among the rules' children, each a Type="2" element.
struct SwitchField {
    const wchar_t* key;
    // A pointer to member ties the element's name to its field, so Read sets every switch through
    // one branch and a further switch needs only its row in kSwitches.
    bool RuleSet::*value;
};
constexpr SwitchField kSwitches[] = {
    {kLogKey, &RuleSet::log},
    {kLateWindowsKey, &RuleSet::lateWindows},
    {kNoticesKey, &RuleSet::notices},
};

// Compares the characters, case included, not the pointers. The result points into the static
// table and so stays valid; null means the name is no switch.
const SwitchField* SwitchNamed(std::wstring_view name) {
    const auto it = std::ranges::find(kSwitches, name, &SwitchField::key);
    return it == std::end(kSwitches) ? nullptr : &*it;
}

// Reads one Rules element; every message says where, as the settings
// file's own messages do.
// Children are walked by their sibling links: asking a node list for the
// i-th child walks from the first one each time.
class RulesReader {
public:
    RulesReader(TXMLIniFile& ini, XMLNode rules, std::size_t maxRules)
        : ini_(ini), rules_(std::move(rules)), maxRules_(maxRules) {
        const std::string file = QuotedFileName(ini);
        // Starts with a blank or is empty, so that messages can append it straight to a word:
        // "Rule 2 in the settings file ..." with a file, plain "Rule 2" without one.
        in_ = file.empty() ? std::string() : " in the settings file" + file;
    }

    // Elements that are absent leave the RuleSet's own initial values standing. The first fault
    // ends the read by an exception, and the half-filled set is dropped with it.
    RuleSet Read() {
        RuleSet set;
        std::vector<std::wstring> seen;  // the elements that may stand once
        for (XMLNode child = rules_.FirstChild(); child; child = child.NextSibling()) {
            if (child.Kind() != XMLNodeKind::Element) continue;
            const std::wstring name = child.NodeName();
            if (name == kRuleKey) {
                // Checked before the element is read: with a limit of 2, the third Rule finds two
                // stored and fails, whatever it holds.
                if (set.rules.size() >= maxRules_)
                    Fail("The rules" + in_ + " hold more than " + std::to_string(maxRules_) +
                             " Rule elements, the most pelnora reads",
                         0);
                // The number counts Rule elements only, from 1, and matches the one DecideByRules
                // reports for the same rule.
                set.rules.push_back(ReadRule(child, static_cast<int>(set.rules.size()) + 1));
                continue;
            }
            // Rule elements never get here, so they may repeat. The values below are looked up by
            // name, not taken from the child at hand; refusing a second element of the same name
            // keeps that lookup unambiguous.
            if (std::ranges::find(seen, name) != seen.end())
                Fail("The rules" + in_ + " hold " + pelnora::WideToUtf8Lossy(name) + " twice", 0);
            seen.push_back(name);
            if (name == kDefaultKey) {
                set.defaultAction = ReadDefault();
            } else if (name == kMonitorKey) {
                set.defaultMonitor = ReadMonitor(rules_, "The Monitor of the rules" + in_, 0);
            } else if (const SwitchField* field = SwitchNamed(name)) {
                // Passes the field's present value as the one to use should the lookup find
                // nothing, so the defaults stand in RuleSet alone.
                set.*field->value = ReadSwitch(field->key, set.*field->value);
            } else {
                Fail("The rules" + in_ + " hold the unknown element " + QuotedText(name), 0);
            }
        }
        return set;
    }

private:
    // Rule 0 means that the fault belongs to no single rule. Being noreturn, it lets the readers
    // that return a value end a branch in it.
    [[noreturn]] static void Fail(const std::string& message, int rule) {
        throw ERuleError(message, rule);
    }

    static std::string KnownActions() {
        return " (known: " + pelnora::WideToUtf8Lossy(RuleActionName(RuleAction::Maximize)) + ", " +
               pelnora::WideToUtf8Lossy(RuleActionName(RuleAction::MaximizeOnly)) + ", " +
               pelnora::WideToUtf8Lossy(RuleActionName(RuleAction::Ignore)) + ")";
    }

    // A value's text; the document's own errors get the place prefixed.
    std::wstring Text(const wchar_t* key, const XMLNode& parent, const std::string& place,
                      int rule) {
        try {
            return ini_.ReadString(key, std::wstring(), parent);
        } catch (const settings::ESettingsError& error) {
            Fail(place + ": " + error.what(), rule);
        }
    }

    // Called only when the element is there, so an empty Default is an unknown action and fails;
    // leaving the element out is the way to have no default.
    RuleAction ReadDefault() {
        const std::wstring text = Text(kDefaultKey, rules_, "The Default of the rules" + in_, 0);
        const auto action = ParseRuleAction(text);
        if (!action)
            Fail("The Default of the rules" + in_ + " names the unknown action " +
                     QuotedText(text) + KnownActions(),
                 0);
        return *action;
    }

    bool ReadSwitch(const wchar_t* key, bool absent) {
        try {
            return ini_.ReadBool(key, absent, rules_);
        } catch (const settings::ESettingsError& error) {
            Fail("The " + pelnora::WideToUtf8Lossy(key) + " switch of the rules" + in_ + ": " +
                     error.what(),
                 0);
        }
    }

    MonitorChoice ReadMonitor(const XMLNode& parent, const std::string& place, int rule) {
        const std::wstring text = Text(kMonitorKey, parent, place, rule);
        const auto choice = ParseMonitorChoice(text);
        if (!choice)
            Fail(place + " names the unknown monitor " + QuotedText(text) +
                     " (known: " + kKnownMonitorChoices + ")",
                 rule);
        return *choice;
    }

    // Fills one rule from its children in whatever order they stand. The three patterns share the
    // code at the loop's end through the field pointer; Action and Monitor are parsed in their
    // branches and skip it.
    Rule ReadRule(const XMLNode& node, int number) {
        const std::string place = "Rule " + std::to_string(number) + in_;
        Rule rule;
        bool hasAction = false;
        for (XMLNode child = node.FirstChild(); child; child = child.NextSibling()) {
            if (child.Kind() != XMLNodeKind::Element) continue;
            const std::wstring name = child.NodeName();
            std::optional<std::wstring>* field = nullptr;
            if (name == kExeKey) {
                field = &rule.exe;
            } else if (name == kClassKey) {
                field = &rule.className;
            } else if (name == kTitleKey) {
                field = &rule.title;
            } else if (name == kActionKey) {
                // rule.action is a plain value that cannot tell "not read yet" from "read", hence
                // the separate flag.
                if (hasAction) Fail(place + " holds Action twice", number);
                hasAction = true;
                const std::wstring text = Text(kActionKey, node, place, number);
                const auto action = ParseRuleAction(text);
                if (!action)
                    Fail(place + " names the unknown action " + QuotedText(text) + KnownActions(),
                         number);
                rule.action = *action;
                continue;
            } else if (name == kMonitorKey) {
                if (rule.monitor) Fail(place + " holds Monitor twice", number);
                rule.monitor = ReadMonitor(node, place, number);
                continue;
            } else {
                // A misspelt field left out would widen the rule silently.
                Fail(place + " holds the unknown element " + QuotedText(name), number);
            }
            // The optional is engaged even by an empty text, so an empty Exe counts as given, both
            // here and in the check after the loop.
            if (field->has_value())
                Fail(place + " holds " + pelnora::WideToUtf8Lossy(name) + " twice", number);
            *field = Text(name.c_str(), node, place, number);
        }
        // DecideByRules skips a field that is absent, so a rule without any of the three would fit
        // every window and keep all later rules from being asked.
        if (!rule.exe && !rule.className && !rule.title)
            Fail(place + " has no Exe, Class or Title", number);
        if (!hasAction) Fail(place + " has no Action", number);
        return rule;
    }

    // Held by reference: the document must outlive the reader.
    TXMLIniFile& ini_;
    XMLNode rules_;
    std::size_t maxRules_;
    std::string in_;
};

}  // namespace

// The spellings serve the parser as well as the messages, so changing one changes what settings
// files may say.
const wchar_t* RuleActionName(RuleAction action) {
    switch (action) {
        case RuleAction::Maximize:
            return L"Maximize";
        case RuleAction::MaximizeOnly:
            return L"MaximizeOnly";
        case RuleAction::Ignore:
            return L"Ignore";
    }
    return L"";
}

// Blanks around the name and its case do not matter, but the whole name must match: " maximizeonly
// " gives MaximizeOnly, "Max" gives nothing.
std::optional<RuleAction> ParseRuleAction(std::wstring_view text) {
    text = TrimAsciiBlanks(text);
    // An action missing from this list cannot be read from a file, even if RuleActionName knows
    // it; KnownActions lists them separately for the messages.
    for (const RuleAction action :
         {RuleAction::Maximize, RuleAction::MaximizeOnly, RuleAction::Ignore}) {
        if (EqualsIgnoringCase(text, RuleActionName(action))) return action;
    }
    return std::nullopt;
}

RuleSet ReadRules(TXMLIniFile& ini, std::size_t maxRules) {
    // Looked up under the root, not opened, so the current node stays.
    XMLNode rules;
    // Goes on after the first Rules element is found, as only a full walk can notice a second one.
    for (XMLNode child = ini.RootNode().FirstChild(); child; child = child.NextSibling()) {
        if (child.Kind() != XMLNodeKind::Element || child.NodeName() != kRulesNode) continue;
        // The rules of a second one would be silently ignored.
        if (rules) {
            throw ERuleError("The settings file" + QuotedFileName(ini) +
                                 " holds a second Rules element; all rules belong in the first",
                             0);
        }
        rules = child;
    }
    // No Rules element is no error: the set is empty and nothing is decided by rule.
    if (!rules) return {};
    return RulesReader(ini, rules, maxRules).Read();
}

RuleSet LoadRulesFile(const std::wstring& fileName) {
    // TXMLIniFile would make a missing file.
    if (fileName.empty() || !platform::FileExists(fileName)) return {};
    TXMLIniFile ini(fileName);
    return ReadRules(ini);
}

// Either slash ends a folder: "C:\Apps/edit.exe" gives "edit.exe". A path without one is returned
// whole, one that ends in a slash gives an empty name.
std::wstring ExecutableFileName(std::wstring_view path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

// Marked as looked up at once, so that Get never reaches the empty function.
LazyExecutableName LazyExecutableName::Known(std::wstring_view path) {
    LazyExecutableName name{std::function<std::wstring()>()};
    name.name_ = ExecutableFileName(path);
    name.lookedUp_ = true;
    return name;
}

const std::wstring& LazyExecutableName::Get() {
    if (!lookedUp_) {
        // Set before the call, so the lookup runs at most once: if it throws or finds nothing,
        // later calls return the empty name without asking again.
        lookedUp_ = true;
        if (lookup_) name_ = ExecutableFileName(lookup_());
    }
    return name_;
}

RuleDecision DecideByRules(const RuleSet& rules, std::wstring_view title,
                           std::wstring_view className, LazyExecutableName& exe) {
    for (std::size_t i = 0; i < rules.rules.size(); ++i) {
        const Rule& rule = rules.rules[i];
        if (rule.className && !WildcardMatch(*rule.className, className)) continue;
        if (rule.title && !WildcardMatch(*rule.title, title)) continue;
        // Last of the three, because Get may have to look the program up: a rule already ruled out
        // by class or title does not cause that.
        if (rule.exe && !WildcardMatch(*rule.exe, exe.Get())) continue;
        // The rule's number is its index + 1, leaving 0 for the default below. A rule without a
        // Monitor takes that of the whole set.
        return RuleDecision{rule.action, static_cast<int>(i) + 1, false,
                            rule.monitor ? rule.monitor : rules.defaultMonitor};
    }
    if (rules.defaultAction)
        return RuleDecision{*rules.defaultAction, 0, true, rules.defaultMonitor};
    return RuleDecision{.monitor = rules.defaultMonitor};
}

RuleBook::RuleBook(platform::System& system, std::wstring fileName, Loader loader)
    : system_(system), fileName_(std::move(fileName)), loader_(std::move(loader)) {}

// Returns a message only when a load fails. For a stamp going from A to B, the first call notes B,
// the next one still seeing B loads; a C in between starts the wait again. The very first call
// loads without waiting.
std::optional<std::string> RuleBook::Refresh() {
    const auto stamp = system_.FileStamp(fileName_);
    if (checked_ && stamp == seenStamp_) return std::nullopt;
    // An editor that writes the file in place may be caught half-way: a
    // changed file is read once its stamp has held still for one call.
    if (checked_ && stamp != settlingStamp_) {
        settlingStamp_ = stamp;
        return std::nullopt;
    }
    checked_ = true;
    // Noted before the load, so a broken file is reported once and not read again until its stamp
    // changes.
    seenStamp_ = stamp;
    if (!stamp) {
        rules_ = {};
        return std::nullopt;
    }
    try {
        ++loads_;
        // Assigned only when the loader returns: after a failure the earlier rules stay in force.
        rules_ = loader_(fileName_);
    } catch (const std::bad_alloc&) {
        // Also a std::exception; without this handler, lack of memory would be reported as a fault
        // of the file.
        throw;
    } catch (const std::exception& error) {
        return std::string(error.what());
    }
    return std::nullopt;
}

void RuleBook::OwnSave(const std::function<void()>& save) {
    const auto before = system_.FileStamp(fileName_);
    save();
    // Takes the program's own save as seen, but only if no foreign change was pending. Seen 5,
    // before 5, after 6: 6 is noted and Refresh stays quiet. Had it been 7 before, 5 stays and
    // Refresh still loads. The rules held are not touched here.
    if (checked_ && before == seenStamp_) seenStamp_ = system_.FileStamp(fileName_);
}

}  // namespace pelnora::watch
