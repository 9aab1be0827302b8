// Per-application rules: reading the Rules element of pelnora.xml, broken
// rules, the first-match decision with its lazy executable look-up, and the
// rule book's reload on a changed file stamp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "common/Utf8.h"
#include "unit/support/settings_support.h"
#include "rules/Rules.h"
#include "wintools/Quorvane.h"

namespace pelnora::rules {
namespace {

using settings::testing::HasText;
using settings::testing::kDeclaration;
using settings::testing::SettingsFileTest;

// Covers the whole path of a rule: text in the settings file becomes a RuleSet, the RuleSet
// decides about a window, and the RuleBook swaps in a new one when the file changes. The reading
// tests write a real file and compare complete RuleSet values, so the two builders here spell out
// what is expected. The deciding tests hand over an executable name that is fetched on demand, and
// one fixture counts how often a process is opened for it. The book tests drive time by hand: each
// Refresh stands for one tick, and an edit shows only once the file's stamp has moved.
Rule MakeRule(std::optional<std::wstring> exe, std::optional<std::wstring> className,
              std::optional<std::wstring> title, RuleAction action) {
    return Rule{std::move(exe), std::move(className), std::move(title), action};
}

// With both defaults the set stands for a file without Default and Log. An absent default is not
// the same as a default of Maximize: the action may agree, but the answer's last field tells them
// apart.
RuleSet Set(std::vector<Rule> rules, std::optional<RuleAction> defaultAction = std::nullopt,
            bool log = false) {
    return RuleSet{std::move(rules), defaultAction, log};
}

// --- Reading ------------------------------------------------------------

class RulesFileTest : public SettingsFileTest {
protected:
    // Replaces the whole document on each call, so a loop can load one case after another. The
    // text goes through the file on disk and not straight to the parser.
    RuleSet Load(const std::string& root) {
        SetDocument(root);
        return LoadRulesFile(FileName());
    }
};

TEST_F(RulesFileTest, ReadsDefaultLogAndRulesInOrder) {
    // Some values carry a Type attribute and some do not, and both read alike. The third rule has
    // its Action before its Title, so the order inside a Rule does not matter. The indentation
    // between the last rule's elements is not taken for content.
    const RuleSet rules = Load(
        "<root>"
        "<Tray><Change Type=\"2\">-1</Change></Tray>"
        "<Rules>"
        "<!-- the allow-list's default -->"
        "<Default Type=\"10\">Ignore</Default>"
        "<Log Type=\"2\">True</Log>"
        "<Rule><Exe Type=\"10\">notepad.exe</Exe><Action Type=\"10\">Maximize</Action></Rule>"
        "<Rule><Class>CabinetWClass</Class><Title>*Downloads*</Title><Action>MaximizeOnly</"
        "Action></Rule>"
        "<Rule><Action>ignore</Action><Title>Tom &amp; Jerry &lt;3&gt;</Title></Rule>"
        "<Rule>\n\t<Exe> spaced.exe </Exe>\n\t<Action>\n\t\tMaximizeOnly\n\t</Action>\n</Rule>"
        "</Rules>"
        "</root>");
    // The order of this list is part of the comparison, because the first matching rule wins and a
    // reordered set would decide differently.
    const RuleSet expected{
        {
            MakeRule(L"notepad.exe", std::nullopt, std::nullopt, RuleAction::Maximize),
            MakeRule(std::nullopt, L"CabinetWClass", L"*Downloads*", RuleAction::MaximizeOnly),
            MakeRule(std::nullopt, std::nullopt, L"Tom & Jerry <3>", RuleAction::Ignore),
            // Patterns are taken as written, blanks included; action names
            // without regard to case or surrounding blanks.
            MakeRule(L" spaced.exe ", std::nullopt, std::nullopt, RuleAction::MaximizeOnly),
        },
        RuleAction::Ignore,
        true,
    };
    EXPECT_EQ(rules, expected);
    EXPECT_TRUE(rules.Active());
}

TEST_F(RulesFileTest, ValuesAreReadAsStringValuesOfTheFile) {
    // What pelnora's own WriteString stores reads back as written.
    SetDocument("<root/>");
    {
        // LoadRulesFile opens the file by its name, so the values have to be on disk before it
        // runs. UpdateFile puts them there, and the block ends this object before the second
        // reader starts.
        settings::TXMLIniFile ini(FileName());
        // The document is a bare root, so true is passed to have the missing Rules and Rule
        // elements made.
        ini.OpenNode(L"/Rules/Rule", true);
        ini.WriteString(L"Title", L"a & b <c> \"d\"");
        ini.WriteString(L"Action", L"Ignore");
        ini.UpdateFile();
    }
    const RuleSet rules = LoadRulesFile(FileName());
    ASSERT_EQ(rules.rules.size(), 1u);
    EXPECT_EQ(rules.rules[0].title, L"a & b <c> \"d\"");
    EXPECT_EQ(rules.rules[0].action, RuleAction::Ignore);
}

TEST_F(RulesFileTest, EmptyFieldIsPresentAndMatchesOnlyTheEmptyText) {
    const RuleSet rules =
        Load("<root><Rules><Rule><Exe/><Action>Ignore</Action></Rule></Rules></root>");
    ASSERT_EQ(rules.rules.size(), 1u);
    // Holds only when the field has a value: an absent optional never equals a string, not even
    // the empty one. The load itself shows that an empty Exe is enough for a rule that must have
    // an Exe, Class or Title.
    EXPECT_EQ(rules.rules[0].exe, L"");
}

TEST_F(RulesFileTest, NoFileNoRulesAndNoFileMade) {
    EXPECT_EQ(LoadRulesFile(FileName()), RuleSet{});
    // Looked at after the load, so a reader that made the file or a folder entry on the way would
    // be caught.
    EXPECT_TRUE(settings::testing::FolderEntries(folder_).empty());
    EXPECT_EQ(LoadRulesFile(L""), RuleSet{});
}

TEST_F(RulesFileTest, NoRulesElementOrAnEmptyOneMeansNoRules) {
    // The last case has a Rules element, but inside Tray: only one directly under the root counts.
    // Blanks and comments alone leave the element empty and are no unknown content.
    for (const char* root : {"<root/>", "<root><Tray/><Window/></root>", "<root><Rules/></root>",
                             "<root><Rules>  <!-- none yet --> </Rules></root>",
                             "<root><Tray><Rules/></Tray></root>"}) {
        SCOPED_TRACE(root);
        const RuleSet rules = Load(root);
        EXPECT_EQ(rules, RuleSet{});
        EXPECT_FALSE(rules.Active());
    }
}

TEST_F(RulesFileTest, ReadingCreatesNothingSavesNothingAndKeepsTheCurrentNode) {
    const std::string document =
        std::string(kDeclaration) +
        "<root><Tray/><Rules><Rule><Exe>a.exe</Exe><Action>Ignore</Action></Rule>"
        "</Rules></root>\n";
    SetFile(document);
    // Counts saves by pelnora's own file object. Writing the second document below does not count,
    // since the total at the end is still 0.
    int* saves = CountSaves();
    {
        settings::TXMLIniFile ini(FileName());
        // Puts the current node somewhere other than the root first. ReadRules has to come back to
        // it, or a caller sharing this object would go on to read or write in the wrong element.
        ASSERT_TRUE(ini.OpenNode(L"/Tray", false));
        EXPECT_EQ(ReadRules(ini).rules.size(), 1u);
        EXPECT_EQ(ini.CurrentLocationPath(), L"/Tray/");
        EXPECT_FALSE(ini.XMLDocument()->Modified());
        // Nothing was modified, so this must not write; the save count at the end would show it.
        ini.UpdateFile();
    }
    {
        SetDocument("<root><Tray/></root>");
        settings::TXMLIniFile ini(FileName());
        EXPECT_EQ(ReadRules(ini), RuleSet{});
        // Asks the same object that ReadRules used, so an element made only in memory, and not yet
        // saved, would also be noticed.
        EXPECT_FALSE(ini.NodeExists(L"/Rules"));
        EXPECT_FALSE(ini.XMLDocument()->Modified());
    }
    EXPECT_EQ(*saves, 0);
}

TEST_F(RulesFileTest, LogSwitchIsABoolValueOffWhenAbsent) {
    struct Row {
        const char* rules;
        bool log;
    };
    // Both number and word forms are read: -1 and 1 are true, 0 is false, and the case of True and
    // False does not matter. Only an absent Log falls back to off quietly; other text, such as
    // "maybe", is an error, as the table of broken rules shows.
    const Row rows[] = {
        {"<Rules/>", false},
        {"<Rules><Log Type=\"2\">-1</Log></Rules>", true},
        {"<Rules><Log>true</Log></Rules>", true},
        {"<Rules><Log>1</Log></Rules>", true},
        {"<Rules><Log>False</Log></Rules>", false},
        {"<Rules><Log>0</Log></Rules>", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rules);
        EXPECT_EQ(Load(std::string("<root>") + row.rules + "</root>").log, row.log);
    }
}

TEST_F(RulesFileTest, BrokenRulesRaiseNamingTheRuleAndTheFile) {
    struct Row {
        const char* rules;
        // Counts Rule elements from 1. It is 0 when the fault lies in the Rules element itself,
        // such as in its Default, Log or Delay, and not in one rule.
        int ruleNumber;
        // Searched for inside the error's text, so a row may give just the start. %F stands for
        // the file's name and has to be in every row.
        const char* message;
    };
    const std::string ok = "<Rule><Exe>ok.exe</Exe><Action>Maximize</Action></Rule>";
    // The rows fix the limits and the precedence too. A Rule with neither pattern nor action is
    // told for the missing pattern. A Delay of 10001 and a Reapply of 60001 are each one past the
    // largest value taken. A misspelt "Titel" is refused even though the rule is otherwise
    // complete, as skipping it would leave a rule that matches more windows than it says.
    const Row rows[] = {
        {"<Rule><Action>Ignore</Action></Rule>", 1,
         "Rule 1 in the settings file \"%F\" has no Exe, Class or Title"},
        {"<Rule/>", 1, "Rule 1 in the settings file \"%F\" has no Exe, Class or Title"},
        {"%OK<Rule><Exe>x.exe</Exe></Rule>", 2, "Rule 2 in the settings file \"%F\" has no Action"},
        {"%OK%OK<Rule><Title>x</Title><Action>Maximise</Action></Rule>", 3,
         "Rule 3 in the settings file \"%F\" names the unknown action \"Maximise\" (known: "
         "Maximize, MaximizeOnly, "
         "Ignore)"},
        {"<Rule><Title>x</Title><Action/></Rule>", 1,
         "Rule 1 in the settings file \"%F\" names the unknown action \"\""},
        {"<Rule><Titel>x</Titel><Exe>a.exe</Exe><Action>Ignore</Action></Rule>", 1,
         "Rule 1 in the settings file \"%F\" holds the unknown element \"Titel\""},
        {"<Rule><Exe>a.exe</Exe><Exe>b.exe</Exe><Action>Ignore</Action></Rule>", 1,
         "Rule 1 in the settings file \"%F\" holds Exe twice"},
        {"<Rule><Exe>a.exe</Exe><Action>Ignore</Action><Action>Maximize</Action></Rule>", 1,
         "Rule 1 in the settings file \"%F\" holds Action twice"},
        {"%OK<Rule><Exe><Name>a.exe</Name></Exe><Action>Ignore</Action></Rule>", 2,
         "Rule 2 in the settings file \"%F\": Element \"Exe\" does not contain a single text node"},
        {"<Default>Nothing</Default>", 0,
         "The Default of the rules in the settings file \"%F\" names the unknown action "
         "\"Nothing\""},
        {"<Default>Ignore</Default><Default>Maximize</Default>", 0,
         "The rules in the settings file \"%F\" hold Default twice"},
        {"<Log>maybe</Log>", 0,
         "The Log switch of the rules in the settings file \"%F\": 'maybe' is not a valid boolean "
         "value"},
        {"<Log>1</Log><Log>0</Log>", 0, "The rules in the settings file \"%F\" hold Log twice"},
        {"%OK<Rul><Exe>a.exe</Exe><Action>Ignore</Action></Rul>", 0,
         "The rules in the settings file \"%F\" hold the unknown element \"Rul\""},
        // Not silently ignored: its rules would be, too.
        {"%OK</Rules><Rules>%OK", 0, "The settings file \"%F\" holds a second Rules element"},
        {"<Delay>fast</Delay>", 0,
         "The Delay of the rules in the settings file \"%F\" gives Delay as \"fast\" (known: "
         "milliseconds from 0 to 10000)"},
        {"<Delay>10001</Delay>", 0,
         "The Delay of the rules in the settings file \"%F\" gives Delay as \"10001\""},
        {"<Delay>-1</Delay>", 0,
         "The Delay of the rules in the settings file \"%F\" gives Delay as \"-1\""},
        {"%OK<Rule><Exe>a.exe</Exe><Action>Ignore</Action><Reapply>60001</Reapply></Rule>", 2,
         "Rule 2 in the settings file \"%F\" gives Reapply as \"60001\" (known: milliseconds "
         "from 0 to 60000)"},
        // The file name alone is matched: a folder would never match.
        {"%OK<Rule><Exe>C:\\Program Files\\VideoLAN\\vlc.exe</Exe><Action>Ignore</Action></Rule>",
         2,
         "Rule 2 in the settings file \"%F\" gives Exe as \"C:\\Program "
         "Files\\VideoLAN\\vlc.exe\", "
         "with a folder: Exe is the program's file name alone, such as vlc.exe"},
        {"%OK<Rule><Exe>*/vlc.exe</Exe><Action>Ignore</Action></Rule>", 2,
         "Rule 2 in the settings file \"%F\" gives Exe as \"*/vlc.exe\", with a folder"},
        // More digits than any integer holds: refused, and read safely.
        {"<Reapply>11111111111111111111</Reapply>", 0,
         "The Reapply of the rules in the settings file \"%F\" gives Reapply as "
         "\"11111111111111111111\""},
        {"%OK<Rule><Exe>a.exe</Exe><Action>Ignore</Action><Delay>1</Delay><Delay>2</Delay></Rule>",
         2, "Rule 2 in the settings file \"%F\" holds Delay twice"},
    };
    const std::string file = pelnora::WideToUtf8Lossy(FileName());
    for (const Row& row : rows) {
        std::string rules = row.rules;
        // Puts the valid rule in for each %OK, so "%OK%OK<Rule>..." becomes three rules and the
        // broken one is number 3. The search starts over each time and still ends, because the
        // inserted text holds no %OK.
        for (std::size_t at; (at = rules.find("%OK")) != std::string::npos;)
            rules.replace(at, 3, ok);
        std::string message = row.message;
        message.replace(message.find("%F"), 2, file);
        SCOPED_TRACE(rules);
        // The error is caught by hand because both its number and its text are checked. Without an
        // exception the line after Load reports the failure; an exception of another type ends the
        // test.
        try {
            Load("<root><Rules>" + rules + "</Rules></root>");
            ADD_FAILURE() << "no error";
        } catch (const ERuleError& error) {
            EXPECT_EQ(error.RuleNumber(), row.ruleNumber);
            EXPECT_TRUE(HasText(error.what(), message));
        }
    }
}

// The rules are read on the window thread, and every window is tried
// against each of them: a file with more than the bound is refused with a
// message rather than read for seconds.
TEST_F(RulesFileTest, MoreRulesThanTheBoundAreRefusedWithAMessage) {
    std::string rules;
    // Builds exactly kMaxRules rules, which must still load. The second document has one more, so
    // the two together pin the bound from both sides.
    for (std::size_t i = 0; i < kMaxRules; ++i) {
        rules += "<Rule><Exe>a" + std::to_string(i) + ".exe</Exe><Action>Ignore</Action></Rule>";
    }
    EXPECT_EQ(Load("<root><Rules>" + rules + "</Rules></root>").rules.size(), kMaxRules);
    try {
        Load("<root><Rules><!-- one more -->" + rules +
             "<Rule><Exe>b.exe</Exe><Action>Ignore</Action></Rule></Rules></root>");
        ADD_FAILURE() << "no error";
    } catch (const ERuleError& error) {
        // The fault is the number of rules and not a particular one, so no rule is named.
        EXPECT_EQ(error.RuleNumber(), 0);
        EXPECT_TRUE(HasText(error.what(), "The rules in the settings file \"" +
                                              pelnora::WideToUtf8Lossy(FileName()) +
                                              "\" hold more than " + std::to_string(kMaxRules) +
                                              " Rule elements"));
    }
}

TEST_F(RulesFileTest, RuleErrorsAreSettingsErrors) {
    SetDocument("<root><Rules><Rule/></Rules></root>");
    // EXPECT_THROW also accepts a derived class. An empty Rule raises ERuleError, so this shows
    // that a caller catching only ESettingsError gets the rule errors as well.
    EXPECT_THROW(LoadRulesFile(FileName()), settings::ESettingsError);
}

TEST_F(RulesFileTest, FileThatIsNoXmlRaisesTheSettingsFilesOwnError) {
    // Neither element is closed, so parsing fails before there is a rule to judge, and the error
    // is the parser's and not an ERuleError.
    SetFile("<root><Rules>");
    EXPECT_THROW(LoadRulesFile(FileName()), settings::EDOMParseError);
}

TEST(RuleActions, NamesAndParsing) {
    EXPECT_STREQ(RuleActionName(RuleAction::Maximize), L"Maximize");
    EXPECT_STREQ(RuleActionName(RuleAction::MaximizeOnly), L"MaximizeOnly");
    EXPECT_STREQ(RuleActionName(RuleAction::Ignore), L"Ignore");
    // Case and the blanks around the name are ignored, line ends included, so an action may stand
    // on a line of its own in the file. Beyond that the whole name must fit: a blank inside it
    // fails, and "Ign*" is not treated as a pattern.
    EXPECT_EQ(ParseRuleAction(L"maximizeonly"), RuleAction::MaximizeOnly);
    EXPECT_EQ(ParseRuleAction(L" \tIGNORE\r\n"), RuleAction::Ignore);
    EXPECT_EQ(ParseRuleAction(L"Maximize Only"), std::nullopt);
    EXPECT_EQ(ParseRuleAction(L"Ign*"), std::nullopt);
    EXPECT_EQ(ParseRuleAction(L""), std::nullopt);
}

// --- Deciding -------------------------------------------------------------

TEST(ExecutableFileName, TakesWhatFollowsTheLastSeparator) {
    // Backslash and slash both separate, so drive paths, device paths and Unix paths give the bare
    // name. A path that ends in a separator gives the empty name, the same as an executable that
    // could not be told.
    EXPECT_EQ(ExecutableFileName(L"C:\\Program Files\\App\\app.exe"), L"app.exe");
    EXPECT_EQ(ExecutableFileName(L"\\Device\\HarddiskVolume1\\x\\tool.exe"), L"tool.exe");
    EXPECT_EQ(ExecutableFileName(L"/usr/bin/wine"), L"wine");
    EXPECT_EQ(ExecutableFileName(L"plain.exe"), L"plain.exe");
    EXPECT_EQ(ExecutableFileName(L""), L"");
    EXPECT_EQ(ExecutableFileName(L"C:\\folder\\"), L"");
}

// Mind the order: title, class, path here, but executable, class, title in MakeRule. The path is
// the full one; cutting it down to the file name is left to the code under test.
struct Window {
    const wchar_t* title;
    const wchar_t* className;
    const wchar_t* exePath;
};

RuleAnswer Decide(const RuleSet& rules, const Window& w) {
    // The look-up refers to w, which is fine because exe ends with this call. DecideByRules runs
    // it only if a rule needs the name.
    LazyExecutableName exe([&] { return std::wstring(w.exePath); });
    return DecideByRules(rules, w.title, w.className, exe);
}

TEST(DecideByRules, Table) {
    // The last rule matches every title, so no row can fall through to a default, and an answer of
    // 4 means that the first three rules all failed.
    const RuleSet rules = Set({
        MakeRule(L"notepad.exe", std::nullopt, std::nullopt, RuleAction::Ignore),
        MakeRule(std::nullopt, L"#32770", std::nullopt, RuleAction::MaximizeOnly),
        MakeRule(L"*.exe", L"Chrome_WidgetWin_?", L"* - Google Chrome", RuleAction::MaximizeOnly),
        MakeRule(std::nullopt, std::nullopt, L"*", RuleAction::Maximize),
    });
    struct Row {
        Window window;
        // The action, then the number of the rule that decided, counted from 1, or 0 for none,
        // then whether the set's default decided.
        RuleAnswer decision;
    };
    // Rule 3 needs three fields at once, and the rows break one at a time. "Chrome_WidgetWin_10"
    // has two characters where the pattern's "?" takes one, the Firefox title lacks the ending,
    // and chrome.com does not fit "*.exe"; each of them ends at rule 4.
    const Row rows[] = {
        {{L"Untitled - Notepad", L"Notepad", L"C:\\Windows\\NOTEPAD.EXE"},
         {RuleAction::Ignore, 1, false}},
        // The folder never counts, only the file name.
        {{L"x", L"y", L"C:\\notepad.exe\\other.exe"}, {RuleAction::Maximize, 4, false}},
        // First match wins: rule 1 before rule 2.
        {{L"Open", L"#32770", L"C:\\Windows\\notepad.exe"}, {RuleAction::Ignore, 1, false}},
        {{L"Open", L"#32770", L"C:\\Windows\\write.exe"}, {RuleAction::MaximizeOnly, 2, false}},
        // All present fields must match.
        {{L"Inbox - Google Chrome", L"Chrome_WidgetWin_1", L"C:\\c\\chrome.exe"},
         {RuleAction::MaximizeOnly, 3, false}},
        {{L"Inbox - Google Chrome", L"Chrome_WidgetWin_10", L"C:\\c\\chrome.exe"},
         {RuleAction::Maximize, 4, false}},
        {{L"Inbox - Mozilla Firefox", L"Chrome_WidgetWin_1", L"C:\\c\\chrome.exe"},
         {RuleAction::Maximize, 4, false}},
        {{L"Inbox - Google Chrome", L"Chrome_WidgetWin_1", L"C:\\c\\chrome.com"},
         {RuleAction::Maximize, 4, false}},
        // An executable that could not be told is the empty name.
        {{L"Inbox - Google Chrome", L"Chrome_WidgetWin_1", L""}, {RuleAction::Maximize, 4, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "row #" << (&row - rows));
        EXPECT_EQ(Decide(rules, row.window), row.decision);
    }
}

TEST(DecideByRules, NoMatchFallsToTheDefaultThenToTheUsualBehaviour) {
    const Window w{L"Calculator", L"CalcFrame", L"C:\\Windows\\calc.exe"};
    // Number 0 together with false means that neither a rule nor a default decided and the usual
    // Maximize applies. With a default the number is still 0 but the flag is true, so the two
    // cases stay apart even when their actions agree.
    EXPECT_EQ(Decide(RuleSet{}, w), (RuleAnswer{RuleAction::Maximize, 0, false}));
    const RuleSet other =
        Set({MakeRule(L"notepad.exe", std::nullopt, std::nullopt, RuleAction::Ignore)});
    EXPECT_EQ(Decide(other, w), (RuleAnswer{RuleAction::Maximize, 0, false}));
    RuleSet withDefault = other;
    withDefault.defaultAction = RuleAction::MaximizeOnly;
    EXPECT_EQ(Decide(withDefault, w), (RuleAnswer{RuleAction::MaximizeOnly, 0, true}));
}

TEST(DecideByRules, DefaultIgnoreMakesAnAllowList) {
    const RuleSet allow{
        {
            MakeRule(L"notepad.exe", std::nullopt, std::nullopt, RuleAction::Maximize),
            MakeRule(L"wordpad.exe", std::nullopt, std::nullopt, RuleAction::Maximize),
        },
        RuleAction::Ignore,
    };
    struct Row {
        Window window;
        RuleAnswer decision;
    };
    // The last row matters for an allow list: a process whose executable cannot be told has the
    // empty name, matches neither rule and is ignored rather than maximized.
    const Row rows[] = {
        {{L"a", L"Notepad", L"C:\\Windows\\notepad.exe"}, {RuleAction::Maximize, 1, false}},
        {{L"b", L"WordPadClass", L"C:\\Program Files\\wordpad.exe"},
         {RuleAction::Maximize, 2, false}},
        {{L"c", L"CalcFrame", L"C:\\Windows\\calc.exe"}, {RuleAction::Ignore, 0, true}},
        {{L"d", L"Unknown", L""}, {RuleAction::Ignore, 0, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "row #" << (&row - rows));
        EXPECT_EQ(Decide(allow, row.window), row.decision);
    }
}

TEST(DecideByRules, EmptyExePatternMatchesAnExecutableThatCannotBeTold) {
    // The empty pattern is a whole-text pattern like the others, so it fits only the empty name.
    // "C:\e.exe" gives "e.exe" and goes past it to the usual behaviour. An absent Exe would have
    // matched both windows.
    const RuleSet rules = Set({MakeRule(L"", std::nullopt, std::nullopt, RuleAction::Ignore)});
    EXPECT_EQ(Decide(rules, {L"Admin tool", L"X", L""}),
              (RuleAnswer{RuleAction::Ignore, 1, false}));
    EXPECT_EQ(Decide(rules, {L"Editor", L"X", L"C:\\e.exe"}),
              (RuleAnswer{RuleAction::Maximize, 0, false}));
}

// The look-up through the fake system, counted by its OpenProcess calls.
class LazyLookupTest : public ::testing::Test {
protected:
    LazyLookupTest() {
        f.system.AddDrive(L'C', L"\\Device\\HarddiskVolume1");
        f.system.AddProcess(7, L"\\Device\\HarddiskVolume1\\apps\\editor.exe");
        // The window belongs to process 7, whose image the fake system knows by its device path.
        // The title and class are the ones Decide passes on below, so the window itself serves
        // only the look-up.
        window = f.desktop.AddWindow(
            {.title = L"Doc - Editor", .className = L"EditorFrame", .processId = 7});
    }

    // Pass out to inspect the name object after the decision. What it receives refers to this
    // fixture through its look-up, so it must not outlive the test.
    RuleAnswer Decide(const RuleSet& rules, LazyExecutableName* out = nullptr) {
        // Sets the counters back so that lookups covers this one decision, even when a test calls
        // Decide in a loop.
        f.system.ResetCounts();
        LazyExecutableName exe(
            [this] { return wintools::GetWindowProcessImagePath(f.system, window); });
        const RuleAnswer decision = DecideByRules(rules, L"Doc - Editor", L"EditorFrame", exe);
        lookups = f.system.Counts().openProcess;
        // Moved out only after the decision, so that it carries the name if one was looked up.
        if (out != nullptr) *out = std::move(exe);
        return decision;
    }

    platform::fake::FakePlatform f;
    platform::WindowHandle window = 0;
    // A value no count can give: a test that reads it before calling Decide fails instead of
    // passing on a lucky 0.
    int lookups = -1;
};

TEST_F(LazyLookupTest, NoLookUpUnlessARuleNamingAnExecutableCouldStillMatch) {
    struct Row {
        const char* name;
        RuleSet rules;
        int lookups;
        RuleAnswer decision;
    };
    const Rule byClass =
        MakeRule(std::nullopt, L"EditorFrame", std::nullopt, RuleAction::MaximizeOnly);
    const Rule exeOtherClass =
        MakeRule(L"editor.exe", L"OtherFrame", std::nullopt, RuleAction::Ignore);
    const Rule exeOtherTitle = MakeRule(L"editor.exe", std::nullopt, L"Other*", RuleAction::Ignore);
    const Rule exeOnly = MakeRule(L"editor.exe", std::nullopt, std::nullopt, RuleAction::Ignore);
    const Rule otherExe = MakeRule(L"viewer.exe", std::nullopt, std::nullopt, RuleAction::Ignore);
    // Class and title are tried before the executable, as they cost no process access. In "an
    // executable rule is reached" rule 1 fails on its class without a look-up, and rule 2 causes
    // the only one. In "several are reached" viewer.exe fails twice and editor.exe fits third, all
    // from a single look-up. An empty answer equals the usual Maximize with number 0.
    const Row rows[] = {
        {"no rules", RuleSet{}, 0, {}},
        {"no rules, a default", Set({}, RuleAction::Ignore), 0, {RuleAction::Ignore, 0, true}},
        {"no rule names an executable", Set({byClass}), 0, {RuleAction::MaximizeOnly, 1, false}},
        {"the executable rule's class differs", Set({exeOtherClass}), 0, {}},
        {"the executable rule's title differs", Set({exeOtherTitle}), 0, {}},
        {"an earlier rule without one matches",
         Set({byClass, exeOnly}),
         0,
         {RuleAction::MaximizeOnly, 1, false}},
        {"an executable rule is reached",
         Set({exeOtherClass, exeOnly}),
         1,
         {RuleAction::Ignore, 2, false}},
        {"several are reached, one look-up",
         Set({otherExe, otherExe, exeOnly}),
         1,
         {RuleAction::Ignore, 3, false}},
        {"reached, none matches", Set({otherExe}), 1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Decide(row.rules), row.decision);
        EXPECT_EQ(lookups, row.lookups);
    }
}

TEST_F(LazyLookupTest, TheLookedUpNameIsKeptForTheLog) {
    // The empty function is never called: Decide moves its own object over this one.
    LazyExecutableName exe{std::function<std::wstring()>()};
    Decide(Set({MakeRule(L"editor.exe", std::nullopt, std::nullopt, RuleAction::Ignore)}), &exe);
    EXPECT_TRUE(exe.LookedUp());
    EXPECT_EQ(exe.Get(), L"editor.exe");
    EXPECT_EQ(f.system.Counts().openProcess, 1);  // Get() did not look again

    // Without rules nothing asks for the name, and exe is replaced by an object that was never
    // looked up. LookedUp lets a log tell this without causing a look-up just to write a line.
    Decide(RuleSet{}, &exe);
    EXPECT_FALSE(exe.LookedUp());
}

TEST(LazyExecutableName, KnownPathNeedsNoLookUp) {
    // Counts as looked up from the start and is cut to the file name. The name keeps its case,
    // "Editor.EXE", yet matches the pattern "editor.exe" below.
    LazyExecutableName exe = LazyExecutableName::Known(L"C:\\apps\\Editor.EXE");
    EXPECT_TRUE(exe.LookedUp());
    EXPECT_EQ(exe.Get(), L"Editor.EXE");
    const RuleSet rules =
        Set({MakeRule(L"editor.exe", std::nullopt, std::nullopt, RuleAction::Ignore)});
    EXPECT_EQ(DecideByRules(rules, L"t", L"c", exe), (RuleAnswer{RuleAction::Ignore, 1, false}));
}

// --- The rule book --------------------------------------------------------

class RuleBookTest : public SettingsFileTest {
protected:
    // The base comes first, as the members made here use its file name. The book is built on
    // *file, so file has to exist before it.
    void SetUp() override {
        SettingsFileTest::SetUp();
        file = std::make_unique<settings::SettingsFile>(f.system, FileName());
        book = std::make_unique<RuleBook>(*file);
    }
    // Writes the file's rules and gives it a new stamp.
    void Edit(const std::string& rules) {
        SetDocument("<root><Tray/><Rules>" + rules + "</Rules></root>");
        // Comes after the writing and is higher each time, so two edits are never taken for one,
        // however quickly they follow each other.
        f.system.SetFileStamp(FileName(), ++stamp);
    }
    // Returns only the errors told, so an empty result means that all calls went quietly. After an
    // edit it takes two calls to see the change: the first meets the new stamp, the second finds
    // it unchanged and reads. Only a book's first read needs no second call.
    std::vector<std::string> RefreshTimes(int times) {
        std::vector<std::string> errors;
        for (int i = 0; i < times; ++i) {
            if (auto error = book->Refresh()) errors.push_back(*error);
        }
        return errors;
    }

    // pelnora's own save of the switches, as the main form's close makes it.
    void SaveSwitches(bool change) {
        // Opens the file afresh, so the rules now on disk are carried along. It saves through the
        // SettingsFile the book was built on and not by UpdateFile, which lets the book tell
        // pelnora's own change from someone else's.
        settings::TXMLIniFile ini(FileName());
        ini.OpenNode(L"/Tray", true);
        ini.WriteBool(L"Change", change);
        ini.CloseNode();
        file->Save(ini);
    }

    // Members are destroyed in reverse order, so the book goes before the file it was built on,
    // and both go before the fake system. Keep the order when adding members.
    platform::fake::FakePlatform f;
    std::unique_ptr<settings::SettingsFile> file;
    std::unique_ptr<RuleBook> book;
    std::uint64_t stamp = 1000;
};

const std::string kIgnoreA = "<Rule><Exe>a.exe</Exe><Action>Ignore</Action></Rule>";
const std::string kIgnoreB = "<Rule><Exe>b.exe</Exe><Action>Ignore</Action></Rule>";

TEST_F(RuleBookTest, ReadsOnlyWhenTheStampChanges) {
    Edit(kIgnoreA);
    EXPECT_TRUE(RefreshTimes(5).empty());
    EXPECT_EQ(book->Loads(), 1);
    EXPECT_EQ(f.system.Counts().fileStamp, 5);  // one query a refresh
    ASSERT_EQ(book->Rules().rules.size(), 1u);
    EXPECT_EQ(book->Rules().rules[0].exe, L"a.exe");

    Edit(kIgnoreA + kIgnoreB);
    // Of these three calls the first sees the new stamp and waits, the second reads, and the third
    // has nothing to do, so Loads goes up by one.
    EXPECT_TRUE(RefreshTimes(3).empty());
    EXPECT_EQ(book->Loads(), 2);
    EXPECT_EQ(book->Rules().rules.size(), 2u);
}

TEST_F(RuleBookTest, AFileIsReadOnlyOnceItsStampHoldsStill) {
    Edit(kIgnoreA);
    ASSERT_FALSE(book->Refresh());  // the first read is at once
    // An editor still writing: every call sees another stamp.
    for (int i = 0; i < 3; ++i) {
        // Reading this text would fail, so Refresh returning no error, with Loads still at 1,
        // shows that it was left alone. SetFile does not touch the fake stamp, so the next line
        // has to.
        SetFile("<root><Rules><Rule><Exe>b.exe</Exe>");  // half written
        f.system.SetFileStamp(FileName(), ++stamp);
        EXPECT_FALSE(book->Refresh());
    }
    EXPECT_EQ(book->Loads(), 1);
    Edit(kIgnoreB);
    EXPECT_TRUE(RefreshTimes(2).empty());
    EXPECT_EQ(book->Loads(), 2);
    EXPECT_EQ(book->Rules().rules[0].exe, L"b.exe");
}

TEST_F(RuleBookTest, AFileThatNeverHoldsStillIsReadOnceItReadsWhole) {
    Edit(kIgnoreA);
    ASSERT_FALSE(book->Refresh());
    // A tool rewrites it more often than every call: half written at times.
    int calls = 0;
    // The limit of 20 only keeps a failing test from running forever; the real bound is checked
    // after the loop. Even calls leave half a document and odd ones a whole one, each with a new
    // stamp, so the stamp never holds still for two calls.
    for (; calls < 20 && book->Rules().rules[0].exe != L"b.exe"; ++calls) {
        if (calls % 2 == 0) {
            SetFile("<root><Rules><Rule><Exe>b.exe</Exe>");
            f.system.SetFileStamp(FileName(), ++stamp);
        } else {
            Edit(kIgnoreB);
        }
        EXPECT_FALSE(book->Refresh()) << "a half-written file is not told";
    }
    EXPECT_EQ(book->Rules().rules[0].exe, L"b.exe");
    // After kMostUnsettledCalls the book reads without waiting for a steady stamp. That attempt
    // may fall on a half-written file and fail in silence; the one extra call then finds the file
    // whole.
    EXPECT_LE(calls, RuleBook::kMostUnsettledCalls + 1);

    // Broken but whole: told within the same bound.
    std::vector<std::string> errors;
    for (int i = 0; i <= RuleBook::kMostUnsettledCalls; ++i) {
        // The number in the comment makes each version differ while the break stays the same. The
        // stamp moves at every call, so the error can come only from a read forced by the bound,
        // and it must come once.
        Edit("<Rule><Exe>c.exe</Exe><Action>Hide</Action></Rule><!--" + std::to_string(i) + "-->");
        if (auto error = book->Refresh()) errors.push_back(*error);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(HasText(errors[0], "\"Hide\""));
}

TEST_F(RuleBookTest, AMissingFileMeansNoRules) {
    EXPECT_FALSE(book->Refresh());
    EXPECT_EQ(book->Rules(), RuleSet{});
    EXPECT_EQ(book->Loads(), 0);
    EXPECT_TRUE(settings::testing::FolderEntries(folder_).empty());

    Edit(kIgnoreA);
    EXPECT_TRUE(RefreshTimes(2).empty());
    EXPECT_EQ(book->Rules().rules.size(), 1u);

    std::filesystem::remove(file_);
    // The fake stamp is not tied to the file on disk, so removing the file is not enough. No value
    // is the stamp of a missing file. A deleted file drops the rules, whereas a broken one keeps
    // the old ones.
    f.system.SetFileStamp(FileName(), std::nullopt);
    EXPECT_TRUE(RefreshTimes(2).empty());
    EXPECT_EQ(book->Rules(), RuleSet{});
}

TEST_F(RuleBookTest, ABrokenRuleKeepsTheOldRulesAndIsToldOncePerStamp) {
    Edit(kIgnoreA);
    ASSERT_FALSE(book->Refresh());
    // A copy, so the comparisons further down are not made against the book's own current set.
    const RuleSet before = book->Rules();

    // The first rule is valid and only the second is broken. A file is taken whole or not at all,
    // so b.exe must not show up in the book's rules.
    Edit(kIgnoreB + "<Rule><Exe>c.exe</Exe><Action>Hide</Action></Rule>");
    const auto errors = RefreshTimes(4);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(HasText(errors[0], "Rule 2 in the settings file"));
    EXPECT_TRUE(HasText(errors[0], "\"Hide\""));
    EXPECT_EQ(book->Rules(), before);

    // Saved again, still broken: a new stamp, told again.
    Edit(kIgnoreB + "<Rule><Exe>c.exe</Exe></Rule>");
    const auto again = RefreshTimes(2);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(HasText(again[0], "Rule 2 in the settings file"));
    EXPECT_TRUE(HasText(again[0], "has no Action"));
    EXPECT_EQ(book->Rules(), before);

    Edit(kIgnoreB);
    EXPECT_TRUE(RefreshTimes(2).empty());
    ASSERT_EQ(book->Rules().rules.size(), 1u);
    EXPECT_EQ(book->Rules().rules[0].exe, L"b.exe");
}

// A tool that keeps saving the same broken file: told once, not at every
// save; a different break, or the same one after the file read whole, is
// told again.
TEST_F(RuleBookTest, TheSameBreakSavedAgainAndAgainIsToldOnce) {
    const std::string broken = "<Rule><Exe>c.exe</Exe><Action>Hide</Action></Rule>";
    std::vector<std::string> errors;
    // Each save has a new stamp and four calls to settle in, so every version gets its chance to
    // be read: twenty calls, and one message.
    for (int save = 0; save < 5; ++save) {
        Edit(broken);
        for (const std::string& error : RefreshTimes(4)) errors.push_back(error);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(HasText(errors[0], "\"Hide\""));

    Edit("<Rule><Exe>c.exe</Exe></Rule>");
    EXPECT_EQ(RefreshTimes(2).size(), 1u) << "another break";
    // A good read in between makes the book forget the break it last told, which is why the same
    // broken text is reported again afterwards.
    Edit(kIgnoreA);
    EXPECT_TRUE(RefreshTimes(2).empty());
    Edit(broken);
    EXPECT_EQ(RefreshTimes(2).size(), 1u) << "broken again after a whole read";
}

TEST_F(RuleBookTest, AFileThatIsNoXmlKeepsTheOldRules) {
    Edit(kIgnoreA);
    ASSERT_FALSE(book->Refresh());
    SetFile("<root><Rules>");
    f.system.SetFileStamp(FileName(), ++stamp);
    // The parser's exception does not leave Refresh; it comes back as text like a rule's fault,
    // once for this stamp.
    const auto errors = RefreshTimes(3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(HasText(errors[0], pelnora::WideToUtf8Lossy(FileName())));
    EXPECT_EQ(book->Rules().rules.size(), 1u);
}

TEST_F(RuleBookTest, NoRulesAtStartWhenTheFirstReadFails) {
    Edit("<Rule/>");
    // One call is enough, as a book's first read does not wait for the stamp to hold still. With
    // no earlier rules to keep, the set stays empty.
    EXPECT_TRUE(book->Refresh().has_value());
    EXPECT_EQ(book->Rules(), RuleSet{});
}

TEST_F(RuleBookTest, OwnSavesCauseNoReload) {
    f.system.UseRealFileStamps(true);  // the saves change the real file's stamp
    Edit(kIgnoreA);
    ASSERT_FALSE(book->Refresh());
    // Two in a row between ticks, as the editor's and then Exit's.
    SaveSwitches(true);
    SaveSwitches(false);
    // Three calls would be enough to notice a foreign change and read it, so Loads staying at 1
    // means that both saves were known as pelnora's own.
    EXPECT_TRUE(RefreshTimes(3).empty());
    EXPECT_EQ(book->Loads(), 1);
    // The saves kept the rules.
    EXPECT_EQ(LoadRulesFile(FileName()), book->Rules());
}

TEST_F(RuleBookTest, AnEditNotYetSeenIsReadAfterAnOwnSave) {
    f.system.UseRealFileStamps(true);
    Edit(kIgnoreA);
    ASSERT_FALSE(book->Refresh());
    // The book has not seen this edit's stamp when the save puts another on top. Were the save's
    // stamp simply taken as known, the edit would never be read, so the save may count as
    // pelnora's own only if the book knew the file as it stood before.
    Edit(kIgnoreB);  // between two ticks
    SaveSwitches(true);
    EXPECT_TRUE(RefreshTimes(2).empty());
    EXPECT_EQ(book->Loads(), 2);
    EXPECT_EQ(book->Rules().rules[0].exe, L"b.exe");
}

TEST_F(RuleBookTest, AFailedOwnSaveRecordsNothing) {
    f.system.UseRealFileStamps(true);
    Edit(kIgnoreA);
    ASSERT_FALSE(book->Refresh());
    // Opened while the file is still there, so the document is in memory and only the saving fails
    // later.
    settings::TXMLIniFile ini(FileName());
    ini.OpenNode(L"/Tray", true);
    ini.WriteBool(L"Change", true);
    ini.CloseNode();
    // Something else now stands where the file was: the save fails, and
    // what changed is not pelnora's.
    std::filesystem::remove(FileName());
    std::filesystem::create_directory(FileName());
    EXPECT_THROW(file->Save(ini), settings::ESettingsError);
    // The change is seen: no settings file, no rules.
    RefreshTimes(2);
    EXPECT_EQ(book->Rules(), RuleSet{});
    std::filesystem::remove(FileName());
}

TEST_F(RuleBookTest, LoaderCanBeReplaced) {
    int calls = 0;
    // No such file needs to exist: the loader below replaces the reading, and the book itself asks
    // only for the stamp.
    const settings::SettingsFile customFile(f.system, L"C:\\settings\\pelnora.xml");
    RuleBook custom(customFile, [&](const std::wstring& name) {
        ++calls;
        EXPECT_EQ(name, L"C:\\settings\\pelnora.xml");
        return RuleSet{{}, RuleAction::Ignore, true};
    });
    // Written in another case than the book's name for it. The stamp is still found, as file names
    // on Windows do not depend on case.
    f.system.SetFileStamp(L"c:\\SETTINGS\\pelnora.xml", 5);
    EXPECT_FALSE(custom.Refresh());
    EXPECT_FALSE(custom.Refresh());
    // The second Refresh met the same stamp, so the loader was not asked again.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(custom.Rules().log);
}

}  // namespace
}  // namespace pelnora::rules
