#include "rules/Rules.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <span>
#include <vector>

#include "platform/AtomicFile.h"
#include "common/Ascii.h"
#include "common/Decimal.h"
#include "common/MessageText.h"
#include "common/Utf8.h"
#include "rules/Wildcard.h"

namespace pelnora::rules {

using settings::TXMLIniFile;
using settings::XMLNode;
using settings::XMLNodeKind;

namespace {

constexpr wchar_t kDefaultKey[] = L"Default";
constexpr wchar_t kRuleKey[] = L"Rule";
constexpr wchar_t kActionKey[] = L"Action";

// A text from the file, cut as the settings file's own messages cut it.
std::string QuotedText(std::wstring_view text) { return Quoted(CutForMessage(text)); }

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

class RulesReader;

// Where a value stands, for the messages: "Rule 3 in the settings file
// ...", and the rule's number (0 outside a rule).
struct Place {
    const XMLNode& parent;
    std::string text;
    int rule;
};

// The switches among the rules' children, each a Type="2" element.
struct SwitchField {
    const wchar_t* key;
    bool RuleSet::*value;
};
constexpr SwitchField kSwitches[] = {
    {L"Log", &RuleSet::log},
    {L"LateWindows", &RuleSet::lateWindows},
    {L"Notices", &RuleSet::notices},
};

// The options, each allowed in a Rule and directly under Rules as the
// default: a new one is a row here, read by its reader and merged with the
// default by its field.
struct OptionField {
    const wchar_t* key;
    void (RulesReader::*read)(const wchar_t* key, const Place& at, WindowOptions& into);
    // Takes the default's value where the rule's own is not set.
    void (*merge)(WindowOptions& own, const WindowOptions& defaults);
};

template <auto Field>
void MergeField(WindowOptions& own, const WindowOptions& defaults) {
    if (!(own.*Field)) own.*Field = defaults.*Field;
}

template <typename Row>
const Row* RowNamed(std::span<const Row> table, std::wstring_view name) {
    const auto it = std::ranges::find_if(table, [&](const Row& row) { return name == row.key; });
    return it == table.end() ? nullptr : &*it;
}

// Reads one Rules element; every message says where, as the settings
// file's own messages do.
// Children are walked by their sibling links: asking a node list for the
// i-th child walks from the first one each time.
class RulesReader {
public:
    RulesReader(TXMLIniFile& ini, XMLNode rules, std::size_t maxRules)
        : ini_(ini), rules_(std::move(rules)), maxRules_(maxRules) {
        in_ = InTheSettingsFile(ini.XMLDocument()->FileName());
    }

    RuleSet Read() {
        RuleSet set;
        const Place at{rules_, "The rules" + in_, 0};
        std::vector<std::wstring> seen;
        for (XMLNode child = rules_.FirstChild(); child; child = child.NextSibling()) {
            if (child.Kind() != XMLNodeKind::Element) continue;
            const std::wstring name = child.NodeName();
            if (name == kRuleKey) {
                if (set.rules.size() >= maxRules_)
                    Fail(at.text + " hold more than " + std::to_string(maxRules_) +
                             " Rule elements, the most pelnora reads",
                         0);
                set.rules.push_back(ReadRule(child, static_cast<int>(set.rules.size()) + 1));
                continue;
            }
            Once(seen, name, at, " hold ");
            if (name == kDefaultKey) {
                set.defaultAction =
                    ReadAction(kDefaultKey, {rules_, "The Default of the rules" + in_, 0});
            } else if (const SwitchField* field = RowNamed<SwitchField>(kSwitches, name)) {
                set.*field->value = ReadSwitch(field->key, set.*field->value);
            } else if (const OptionField* option = RowNamed<OptionField>(kOptions, name)) {
                (this->*option->read)(
                    option->key, {rules_, "The " + Narrow(option->key) + " of the rules" + in_, 0},
                    set.defaults);
            } else {
                Fail(at.text + " hold the unknown element " + QuotedText(name), 0);
            }
        }
        return set;
    }

    void ReadMonitor(const wchar_t* key, const Place& at, WindowOptions& into) {
        const std::wstring text = Text(key, at);
        const auto choice = ParseMonitorChoice(text);
        if (!choice)
            Fail(at.text + " names the unknown monitor " + QuotedText(text) +
                     " (known: " + kKnownMonitorChoices + ")",
                 at.rule);
        into.monitor = *choice;
    }

    void ReadDelay(const wchar_t* key, const Place& at, WindowOptions& into) {
        into.delayMs = ReadMilliseconds(key, at, kMaxDelayMs);
    }

    void ReadReapply(const wchar_t* key, const Place& at, WindowOptions& into) {
        into.reapplyMs = ReadMilliseconds(key, at, kMaxReapplyMs);
    }

    static constexpr OptionField kOptions[] = {
        {L"Monitor", &RulesReader::ReadMonitor, &MergeField<&WindowOptions::monitor>},
        {L"Delay", &RulesReader::ReadDelay, &MergeField<&WindowOptions::delayMs>},
        {L"Reapply", &RulesReader::ReadReapply, &MergeField<&WindowOptions::reapplyMs>},
    };

private:
    [[noreturn]] static void Fail(const std::string& message, int rule) {
        throw ERuleError(message, rule);
    }

    static std::string Narrow(std::wstring_view text) { return pelnora::WideToUtf8Lossy(text); }

    // Every child but Rule stands at most once in its parent: a second one
    // would be silently ignored.
    static void Once(std::vector<std::wstring>& seen, const std::wstring& name, const Place& at,
                     const char* verb) {
        if (std::ranges::find(seen, name) != seen.end())
            Fail(at.text + verb + Narrow(name) + " twice", at.rule);
        seen.push_back(name);
    }

    // A value's text; the document's own errors get the place prefixed.
    std::wstring Text(const wchar_t* key, const Place& at) {
        try {
            return ini_.ReadString(key, std::wstring(), at.parent);
        } catch (const settings::ESettingsError& error) {
            Fail(at.text + ": " + error.what(), at.rule);
        }
    }

    RuleAction ReadAction(const wchar_t* key, const Place& at) {
        const std::wstring text = Text(key, at);
        const auto action = ParseRuleAction(text);
        if (!action)
            Fail(at.text + " names the unknown action " + QuotedText(text) +
                     " (known: " + Narrow(RuleActionName(RuleAction::Maximize)) + ", " +
                     Narrow(RuleActionName(RuleAction::MaximizeOnly)) + ", " +
                     Narrow(RuleActionName(RuleAction::Ignore)) + ")",
                 at.rule);
        return *action;
    }

    // A whole number of milliseconds from 0 to most, blanks around it allowed.
    int ReadMilliseconds(const wchar_t* key, const Place& at, int most) {
        const std::wstring text = Text(key, at);
        const auto value = ParseDecimal(TrimAsciiBlanks(text), static_cast<std::uint64_t>(most));
        if (!value)
            Fail(at.text + " gives " + Narrow(key) + " as " + QuotedText(text) +
                     " (known: milliseconds from 0 to " + std::to_string(most) + ")",
                 at.rule);
        return static_cast<int>(*value);
    }

    bool ReadSwitch(const wchar_t* key, bool absent) {
        try {
            return ini_.ReadBool(key, absent, rules_);
        } catch (const settings::ESettingsError& error) {
            Fail("The " + Narrow(key) + " switch of the rules" + in_ + ": " + error.what(), 0);
        }
    }

    Rule ReadRule(const XMLNode& node, int number) {
        const Place at{node, "Rule " + std::to_string(number) + in_, number};
        Rule rule;
        std::vector<std::wstring> seen;
        for (XMLNode child = node.FirstChild(); child; child = child.NextSibling()) {
            if (child.Kind() != XMLNodeKind::Element) continue;
            const std::wstring name = child.NodeName();
            // A misspelt field left out would widen the rule silently.
            if (name != kActionKey && !RowNamed<PatternField>(kRulePatterns, name) &&
                !RowNamed<OptionField>(kOptions, name))
                Fail(at.text + " holds the unknown element " + QuotedText(name), number);
            Once(seen, name, at, " holds ");
            if (name == kActionKey) {
                rule.action = ReadAction(kActionKey, at);
            } else if (const PatternField* pattern = RowNamed<PatternField>(kRulePatterns, name)) {
                rule.*pattern->value = Text(pattern->key, at);
            } else {
                const OptionField* option = RowNamed<OptionField>(kOptions, name);
                (this->*option->read)(option->key, at, rule.options);
            }
        }
        if (!rule.exe && !rule.className && !rule.title)
            Fail(at.text + " has no Exe, Class or Title", number);
        // Matched against the file name alone: a folder in it never matches.
        if (rule.exe && rule.exe->find_first_of(L"\\/") != std::wstring::npos)
            Fail(at.text + " gives Exe as " + QuotedText(*rule.exe) +
                     ", with a folder: Exe is the program's file name alone, such as vlc.exe",
                 number);
        if (std::ranges::find(seen, std::wstring(kActionKey)) == seen.end())
            Fail(at.text + " has no Action", number);
        return rule;
    }

    TXMLIniFile& ini_;
    XMLNode rules_;
    std::size_t maxRules_;
    std::string in_;
};

// The keys of one Hotkeys element: each action at most once, each key
// for one action only.
HotkeySet ReadHotkeys(TXMLIniFile& ini, const XMLNode& node) {
    const std::string in = InTheSettingsFile(ini.XMLDocument()->FileName());
    const auto fail = [](const std::string& message) { throw ERuleError(message, 0); };
    HotkeySet set;
    for (XMLNode child = node.FirstChild(); child; child = child.NextSibling()) {
        if (child.Kind() != XMLNodeKind::Element) continue;
        const std::wstring name = child.NodeName();
        const auto action = std::ranges::find_if(
            kKeyActions, [&](KeyAction known) { return name == KeyActionName(known); });
        if (action == std::end(kKeyActions))
            fail("The Hotkeys element" + in + " holds the unknown element " + QuotedText(name) +
                 " (known: " + KnownKeyActions() + ")");
        const std::string what = "The " + pelnora::WideToUtf8Lossy(name) + " key" + in;
        if (set[*action])
            fail("The Hotkeys element" + in + " holds " + pelnora::WideToUtf8Lossy(name) +
                 " twice");
        std::wstring text;
        try {
            text = ini.ReadString(name, std::wstring(), node);
        } catch (const settings::ESettingsError& error) {
            fail(what + ": " + error.what());
        }
        std::string why;
        const std::optional<platform::Hotkey> key = ParseHotkey(text, &why);
        if (!key) fail(what + ", " + QuotedText(text) + ", has " + why);
        for (const KeyAction other : kKeyActions) {
            if (set[other] == key)
                fail(what + ", " + QuotedText(text) + ", is the " +
                     pelnora::WideToUtf8Lossy(KeyActionName(other)) + " key too");
        }
        set[*action] = key;
    }
    return set;
}

}  // namespace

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

std::optional<RuleAction> ParseRuleAction(std::wstring_view text) {
    for (const RuleAction action :
         {RuleAction::Maximize, RuleAction::MaximizeOnly, RuleAction::Ignore}) {
        if (IsKeyword(text, RuleActionName(action))) return action;
    }
    return std::nullopt;
}

RuleSet ReadRules(TXMLIniFile& ini, std::size_t maxRules) {
    // Looked up under the root, not opened, so the current node stays.
    XMLNode rules;
    XMLNode hotkeys;
    for (XMLNode child = ini.RootNode().FirstChild(); child; child = child.NextSibling()) {
        if (child.Kind() != XMLNodeKind::Element) continue;
        const std::wstring name = child.NodeName();
        XMLNode* found = name == kRulesNode ? &rules : name == kHotkeysNode ? &hotkeys : nullptr;
        if (found == nullptr) continue;
        // The children of a second one would be silently ignored.
        if (*found) {
            throw ERuleError("The settings file" + QuotedFileName(ini) + " holds a second " +
                                 pelnora::WideToUtf8Lossy(name) + " element; all " +
                                 (found == &rules ? "rules" : "keys") + " belong in the first",
                             0);
        }
        *found = child;
    }
    RuleSet set = rules ? RulesReader(ini, rules, maxRules).Read() : RuleSet{};
    if (hotkeys) set.hotkeys = ReadHotkeys(ini, hotkeys);
    return set;
}

RuleSet LoadRulesFile(const std::wstring& fileName) {
    // TXMLIniFile would make a missing file.
    if (fileName.empty() || !platform::FileExists(fileName)) return {};
    TXMLIniFile ini(fileName);
    return ReadRules(ini);
}

std::wstring ExecutableFileName(std::wstring_view path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

LazyExecutableName LazyExecutableName::Known(std::wstring_view path) {
    LazyExecutableName name{std::function<std::wstring()>()};
    name.name_ = ExecutableFileName(path);
    name.lookedUp_ = true;
    return name;
}

const std::wstring& LazyExecutableName::Get() {
    if (!lookedUp_) {
        lookedUp_ = true;
        if (lookup_) name_ = ExecutableFileName(lookup_());
    }
    return name_;
}

WindowOptions WindowOptions::Merged(const WindowOptions& own, const WindowOptions& defaults) {
    WindowOptions merged = own;
    for (const OptionField& option : RulesReader::kOptions) option.merge(merged, defaults);
    return merged;
}

bool WindowOptions::Any() const { return *this != WindowOptions{}; }

RuleAnswer DecideByRules(const RuleSet& rules, std::wstring_view title, std::wstring_view className,
                         LazyExecutableName& exe) {
    for (std::size_t i = 0; i < rules.rules.size(); ++i) {
        const Rule& rule = rules.rules[i];
        if (rule.className && !WildcardMatch(*rule.className, className)) continue;
        if (rule.title && !WildcardMatch(*rule.title, title)) continue;
        if (rule.exe && !WildcardMatch(*rule.exe, exe.Get())) continue;
        return RuleAnswer{rule.action, static_cast<int>(i) + 1, false,
                          WindowOptions::Merged(rule.options, rules.defaults)};
    }
    if (rules.defaultAction) return RuleAnswer{*rules.defaultAction, 0, true, rules.defaults};
    return RuleAnswer{.options = rules.defaults};
}

bool RuleSet::ReadsTitles() const {
    return std::ranges::any_of(rules, [](const Rule& rule) { return rule.title.has_value(); });
}

RuleBook::RuleBook(const settings::SettingsFile& file, Loader loader)
    : file_(file), loader_(std::move(loader)) {}

void RuleBook::Took(const settings::SettingsFile::Stamp& stamp) {
    checked_ = true;
    seenStamp_ = stamp;
    unsettledCalls_ = 0;
}

std::optional<std::string> RuleBook::Refresh() {
    const settings::SettingsFile::Stamp stamp = file_.CurrentStamp();
    if (checked_ && stamp == seenStamp_) return std::nullopt;
    // pelnora's own saves keep the rules' elements as they were.
    if (checked_ && file_.OnlyOwnSavesBetween(seenStamp_, stamp)) {
        seenStamp_ = stamp;
        return std::nullopt;
    }
    // An editor that writes the file in place may be caught half-way: a
    // changed file is read once its stamp has held still for one call. A
    // tool that rewrites it all the time is read anyway after
    // kMostUnsettledCalls calls, as soon as the file reads whole.
    const bool settled = !checked_ || stamp == settlingStamp_;
    if (!settled) {
        settlingStamp_ = stamp;
        if (++unsettledCalls_ < kMostUnsettledCalls) return std::nullopt;
    }
    return Load(stamp, settled);
}

std::optional<std::string> RuleBook::ReadNow() { return Load(file_.CurrentStamp(), true); }

std::optional<std::string> RuleBook::Load(const settings::SettingsFile::Stamp& stamp,
                                          bool settled) {
    // Told once until it changes, or the file reads whole again.
    const auto tell = [this](std::string error) -> std::optional<std::string> {
        if (toldError_ == error) return std::nullopt;
        toldError_ = error;
        return error;
    };
    if (!stamp) {
        Took(stamp);
        rules_ = {};
        ++version_;
        toldError_.reset();
        return std::nullopt;
    }
    try {
        ++loads_;
        RuleSet rules = loader_
                            ? loader_(file_.Path())
                            : file_.ReadExisting([](TXMLIniFile& ini) { return ReadRules(ini); })
                                  .value_or(RuleSet{});
        Took(stamp);
        rules_ = std::move(rules);
        ++version_;
        toldError_.reset();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const ERuleError& error) {
        // Read whole, and broken: told.
        Took(stamp);
        return tell(error.what());
    } catch (const std::exception& error) {
        // Caught half-way while it keeps changing: tried again next call.
        if (!settled) return std::nullopt;
        Took(stamp);
        return tell(error.what());
    }
    return std::nullopt;
}

}  // namespace pelnora::rules
