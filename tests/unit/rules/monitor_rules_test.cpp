// The Monitor of the rules and of a rule: its values, the broken ones, and
// which one decides a window.
#include <gtest/gtest.h>

#include <string>

#include "common/Utf8.h"
#include "unit/support/settings_support.h"
#include "rules/MonitorChoice.h"
#include "rules/Rules.h"

namespace pelnora::rules {
namespace {

using settings::testing::HasText;
using settings::testing::SettingsFileTest;
using Kind = MonitorChoice::Kind;

TEST(MonitorChoice, ParsesCursorPrimaryAndNumbersFromOne) {
    struct Row {
        const wchar_t* text;
        std::optional<MonitorChoice> choice;
    };
    // A number is made of ASCII digits alone, with no sign, and leading zeros are fine, so 007 is
    // monitor 7. It starts at 1 and must fit a 32-bit int: 2147483647 is the last one taken, and
    // one more is refused rather than wrapped round.
    const Row rows[] = {
        {L"Cursor", MonitorChoice{Kind::Cursor}},
        {L" cursor\r\n", MonitorChoice{Kind::Cursor}},
        {L"PRIMARY", MonitorChoice{Kind::Primary}},
        {L"1", MonitorChoice{Kind::Number, 1}},
        {L"\t12 ", MonitorChoice{Kind::Number, 12}},
        {L"007", MonitorChoice{Kind::Number, 7}},
        {L"2147483647", MonitorChoice{Kind::Number, 2147483647}},
        {L"2147483648", std::nullopt},
        {L"0", std::nullopt},
        {L"-1", std::nullopt},
        {L"+2", std::nullopt},
        {L"2nd", std::nullopt},
        {L"1 2", std::nullopt},
        {L"Mouse", std::nullopt},
        {L"", std::nullopt},
        {L"\uff12", std::nullopt},  // a full-width digit
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(pelnora::WideToUtf8Lossy(row.text));
        EXPECT_EQ(ParseMonitorChoice(row.text), row.choice);
    }
}

class MonitorRulesFileTest : public SettingsFileTest {
protected:
    // Wraps its argument in the Rules element, so the tests below give just what stands inside it:
    // the values for all rules and the Rule elements.
    RuleSet Load(const std::string& rules) {
        SetDocument("<root><Rules>" + rules + "</Rules></root>");
        return LoadRulesFile(FileName());
    }
};

TEST_F(MonitorRulesFileTest, ReadsTheRulesMonitorAndEachRulesOwn) {
    const RuleSet rules = Load(
        "<Monitor Type=\"10\">Cursor</Monitor>"
        "<Rule><Exe>a.exe</Exe><Action>Maximize</Action><Monitor>2</Monitor></Rule>"
        "<Rule><Exe>b.exe</Exe><Monitor>primary</Monitor><Action>MaximizeOnly</Action></Rule>"
        "<Rule><Exe>c.exe</Exe><Action>Maximize</Action></Rule>");
    EXPECT_EQ(rules.defaults.monitor, MonitorChoice{Kind::Cursor});
    ASSERT_EQ(rules.rules.size(), 3u);
    EXPECT_EQ(rules.rules[0].options.monitor, (MonitorChoice{Kind::Number, 2}));
    EXPECT_EQ(rules.rules[1].options.monitor, MonitorChoice{Kind::Primary});
    EXPECT_EQ(rules.rules[1].action, RuleAction::MaximizeOnly);
    // A rule without a Monitor keeps an empty value instead of a copy of the default. The two are
    // joined when a window is decided, as the DecideByRules test shows.
    EXPECT_EQ(rules.rules[2].options.monitor, std::nullopt);
    EXPECT_FALSE(rules.defaultAction.has_value());

    // A Monitor alone is enough for the rules to have a say.
    const RuleSet alone = Load("<Monitor>1</Monitor>");
    EXPECT_TRUE(alone.rules.empty());
    EXPECT_TRUE(alone.Active());
}

TEST_F(MonitorRulesFileTest, DelayAndReapplyAreReadLikeMonitorAndARulesOwnWins) {
    const RuleSet rules = Load(
        "<Delay> 250 </Delay><Reapply>0</Reapply>"
        "<Rule><Exe>a.exe</Exe><Action>Maximize</Action><Delay>0</Delay>"
        "<Reapply>60000</Reapply></Rule>"
        "<Rule><Class>Splash</Class><Action>Maximize</Action></Rule>");
    // Zero is a value of its own, not a missing one: a Reapply of 0 is held as 0, whereas the
    // second rule, which gives no Delay, holds nullopt.
    EXPECT_EQ(rules.defaults.delayMs, 250);
    EXPECT_EQ(rules.defaults.reapplyMs, 0);
    EXPECT_EQ(rules.rules[0].options.delayMs, 0);
    EXPECT_EQ(rules.rules[0].options.reapplyMs, 60000);
    EXPECT_EQ(rules.rules[1].options.delayMs, std::nullopt);
    // Merged takes the value of its first argument where there is one and that of the second
    // otherwise. The second rule has no Delay and gets 250 from the defaults; the first has 0,
    // which wins over 250. Swapping the arguments would let the defaults win.
    const auto merged = WindowOptions::Merged(rules.rules[1].options, rules.defaults);
    EXPECT_EQ(merged.delayMs, 250);
    EXPECT_EQ(WindowOptions::Merged(rules.rules[0].options, rules.defaults).delayMs, 0);
    EXPECT_TRUE(Load("<Delay>10</Delay>").Active());
}

TEST_F(MonitorRulesFileTest, BrokenMonitorsRaiseNamingTheRuleAndTheFile) {
    struct Row {
        const char* rules;
        int ruleNumber;
        const char* message;
    };
    // The number is the rule's place counted from 1, or 0 when the fault lies in what is set for
    // the rules as a whole. In the row with -2 the first rule is fine, so the error must name the
    // second. The last row shows that a Monitor is no condition: a rule still needs an Exe, Class
    // or Title to pick windows by.
    const Row rows[] = {
        {"<Monitor>Mouse</Monitor>", 0,
         "The Monitor of the rules in the settings file \"%F\" names the unknown monitor "
         "\"Mouse\" (known: Cursor, Primary or a monitor number from 1)"},
        {"<Monitor>0</Monitor>", 0,
         "The Monitor of the rules in the settings file \"%F\" names the unknown monitor \"0\""},
        {"<Monitor/>", 0,
         "The Monitor of the rules in the settings file \"%F\" names the unknown monitor \"\""},
        {"<Monitor>1</Monitor><Monitor>2</Monitor>", 0,
         "The rules in the settings file \"%F\" hold Monitor twice"},
        {"<Rule><Exe>a.exe</Exe><Action>Ignore</Action></Rule>"
         "<Rule><Exe>b.exe</Exe><Action>Maximize</Action><Monitor>-2</Monitor></Rule>",
         2, "Rule 2 in the settings file \"%F\" names the unknown monitor \"-2\""},
        {"<Rule><Exe>a.exe</Exe><Monitor>1</Monitor><Action>Maximize</Action>"
         "<Monitor>Cursor</Monitor></Rule>",
         1, "Rule 1 in the settings file \"%F\" holds Monitor twice"},
        {"<Rule><Exe>a.exe</Exe><Action>Maximize</Action><Monitor><N>1</N></Monitor></Rule>", 1,
         "Rule 1 in the settings file \"%F\": Element \"Monitor\" does not contain a single text "
         "node"},
        {"<Rule><Monitor>2</Monitor><Action>Maximize</Action></Rule>", 1,
         "Rule 1 in the settings file \"%F\" has no Exe, Class or Title"},
    };
    const std::string file = pelnora::WideToUtf8Lossy(FileName());
    for (const Row& row : rows) {
        std::string message = row.message;
        message.replace(message.find("%F"), 2, file);
        SCOPED_TRACE(row.rules);
        try {
            Load(row.rules);
            // Reached only if Load lets a broken row through. An exception of another type is not
            // caught here, and GoogleTest reports it as a failure.
            ADD_FAILURE() << "no error";
        } catch (const ERuleError& error) {
            EXPECT_EQ(error.RuleNumber(), row.ruleNumber);
            EXPECT_TRUE(HasText(error.what(), message));
        }
    }
}

TEST(DecideByRules, TheMatchingRulesMonitorElseTheRulesMonitor) {
    const MonitorChoice cursor{Kind::Cursor};
    const MonitorChoice second{Kind::Number, 2};
    // This rule sets no action, yet the rows expect Maximize for it, so that is the action a Rule
    // starts with. The other one sets its action but no Monitor.
    Rule named;
    named.title = L"Named";
    named.options.monitor = second;
    Rule plain;
    plain.title = L"Plain";
    plain.action = RuleAction::MaximizeOnly;
    struct Row {
        const char* name;
        std::optional<MonitorChoice> defaultMonitor;
        std::optional<RuleAction> defaultAction;
        const wchar_t* title;
        RuleAnswer decision;
    };
    // An answer holds the action, the number of the rule that decided, whether a Default action
    // did, and the options. Number 0 means no rule matched; the flag then tells a Default action
    // from the Maximize that is answered without one. Action and Monitor are settled apart: a
    // Default of Ignore still comes with the default cursor.
    const Row rows[] = {
        {"a rule's Monitor over the default",
         cursor,
         std::nullopt,
         L"Named",
         {RuleAction::Maximize, 1, false, {second}}},
        {"a rule's Monitor without a default",
         std::nullopt,
         std::nullopt,
         L"Named",
         {RuleAction::Maximize, 1, false, {second}}},
        {"a rule without one takes the default",
         cursor,
         std::nullopt,
         L"Plain",
         {RuleAction::MaximizeOnly, 2, false, {cursor}}},
        {"no rule matches: the default",
         cursor,
         std::nullopt,
         L"Other",
         {RuleAction::Maximize, 0, false, {cursor}}},
        {"no rule matches, with a Default action",
         cursor,
         RuleAction::Ignore,
         L"Other",
         {RuleAction::Ignore, 0, true, {cursor}}},
        {"no Monitor at all",
         std::nullopt,
         std::nullopt,
         L"Plain",
         {RuleAction::MaximizeOnly, 2, false, {std::nullopt}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RuleSet rules;
        rules.rules = {named, plain};
        rules.defaults.monitor = row.defaultMonitor;
        rules.defaultAction = row.defaultAction;
        // Both rules look at the title alone, so the class and this executable name are there only
        // because the call takes them.
        LazyExecutableName exe([] { return std::wstring(L"C:\\x.exe"); });
        EXPECT_EQ(DecideByRules(rules, row.title, L"Class", exe), row.decision);
    }
}

}  // namespace
}  // namespace pelnora::rules
