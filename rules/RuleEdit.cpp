#include "rules/RuleEdit.h"

#include <optional>

#include "rules/Wildcard.h"
#include "settings/TextForms.h"

namespace pelnora::rules {

using settings::TXMLIniFile;
using settings::XMLNode;
using settings::XMLNodeKind;

namespace {

constexpr wchar_t kRuleKey[] = L"Rule";
constexpr wchar_t kActionKey[] = L"Action";

bool IsElement(const XMLNode& node, const wchar_t* name) {
    return node.Kind() == XMLNodeKind::Element && node.NodeName() == name;
}

// A value of a Rule as the reader reads it; none when it is missing.
std::optional<std::wstring> Value(TXMLIniFile& ini, const XMLNode& rule, const wchar_t* key) {
    if (!rule.ChildNodes().FindNode(key)) return std::nullopt;
    return ini.ReadString(key, std::wstring(), rule);
}

bool SamePattern(const std::optional<std::wstring>& a, const std::optional<std::wstring>& b) {
    return a.has_value() == b.has_value() && (!a || EqualsIgnoringCase(*a, *b));
}

// Whether the Rule element ignores the same windows as the rule: its
// options do not matter to that.
bool IgnoresAlike(TXMLIniFile& ini, const XMLNode& node, const Rule& rule) {
    try {
        for (const PatternField& pattern : kRulePatterns) {
            if (!SamePattern(Value(ini, node, pattern.key), rule.*pattern.value)) return false;
        }
        const std::optional<std::wstring> action = Value(ini, node, kActionKey);
        return action && ParseRuleAction(*action) == RuleAction::Ignore;
    } catch (const settings::ESettingsError&) {
        // A value the reader cannot read makes a rule unlike any other.
        return false;
    }
}

}  // namespace

std::wstring LiteralPattern(std::wstring_view text) {
    std::wstring pattern(text);
    for (wchar_t& c : pattern) {
        if (c == L'*') c = L'?';
    }
    return pattern;
}

namespace {

// Adds the rule to the document, unless the rules say otherwise (see
// AddIgnoreRule); whether it was added.
bool AddIgnoreRuleTo(TXMLIniFile& ini, const Rule& rule, const std::optional<WindowNames>& window,
                     AddedRule& result) {
    RuleSet existing;
    try {
        existing = ReadRules(ini);
    } catch (const ERuleError& error) {
        result = AddedRule{0, Addition::Broken, error.what()};
        return false;
    }
    if (existing.rules.size() >= kMaxRules) {
        result = AddedRule{static_cast<int>(existing.rules.size()), Addition::Full};
        return false;
    }
    if (window) {
        LazyExecutableName exe = LazyExecutableName::Known(window->exe);
        const RuleAnswer first = DecideByRules(existing, window->title, window->className, exe);
        if (first.rule > 0) {
            result =
                AddedRule{first.rule, first.action == RuleAction::Ignore ? Addition::StandsAlready
                                                                         : Addition::Shadowed};
            return false;
        }
    }
    // Into the first Rules element, the one the reader reads.
    XMLNode rules;
    for (XMLNode child = ini.RootNode().FirstChild(); child && !rules;
         child = child.NextSibling()) {
        if (IsElement(child, kRulesNode)) rules = child;
    }
    if (!rules) rules = ini.RootNode().AddChild(kRulesNode);
    int number = 0;
    for (XMLNode child = rules.FirstChild(); child; child = child.NextSibling()) {
        if (!IsElement(child, kRuleKey)) continue;
        ++number;
        if (IgnoresAlike(ini, child, rule)) {
            result = AddedRule{number, Addition::StandsAlready};
            return false;
        }
    }
    XMLNode added = rules.AddChild(kRuleKey);
    for (const PatternField& pattern : kRulePatterns) {
        // Written as WriteString writes a value, without its Type, which the
        // reader does not need.
        if (rule.*pattern.value)
            added.AddChild(pattern.key).SetText(settings::EscapeString(*(rule.*pattern.value)));
    }
    added.AddChild(kActionKey).SetText(RuleActionName(RuleAction::Ignore));
    result = AddedRule{number + 1, Addition::Added};
    return true;
}

}  // namespace

AddedRule AddIgnoreRule(settings::SettingsFile& file, const Rule& rule,
                        const std::optional<WindowNames>& window) {
    AddedRule result;
    file.Edit([&](TXMLIniFile& ini) { return AddIgnoreRuleTo(ini, rule, window, result); });
    return result;
}

}  // namespace pelnora::rules
