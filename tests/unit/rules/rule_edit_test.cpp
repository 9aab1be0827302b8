// The rule the AddRule key writes: appended to the Rules element (made when
// missing), once, with every other node of the file kept, saved as
// pelnora's own save.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/Utf8.h"
#include "platform/fake/FakePlatform.h"
#include "rules/RuleEdit.h"
#include "settings/XmlDom.h"
#include "unit/support/settings_support.h"

namespace pelnora::rules {
namespace {

using settings::testing::kDeclaration;
using settings::testing::SettingsFileTest;

Rule IgnoreExe(std::wstring exe) {
    // Sets the exe and the action alone and leaves the other members as a new Rule has them. Tests
    // compare whole rules with what was read back, so a further value set here would have to reach
    // the file as well.
    Rule rule;
    rule.exe = std::move(exe);
    rule.action = RuleAction::Ignore;
    return rule;
}

Rule IgnoreClass(std::wstring className) {
    Rule rule;
    rule.className = std::move(className);
    rule.action = RuleAction::Ignore;
    return rule;
}

// A document in the layout pelnora saves in.
std::string Saved(const std::string& root) {
    // The expected text goes through a parse and a save too, so the rows can be written without
    // regard to line breaks and indentation, and a byte comparison still shows a changed or lost
    // node.
    return settings::DomDocument::Parse(kDeclaration + root, L"")->SaveToString();
}

class RuleEditTest : public SettingsFileTest {
protected:
    void SetUp() override {
        // The base sets up first, because the lines after it already use FileName(). With real
        // stamps, CurrentStamp follows the files the tests write to disk.
        SettingsFileTest::SetUp();
        f.system.UseRealFileStamps(true);
        file = std::make_unique<settings::SettingsFile>(f.system, FileName());
    }

    // Declared before the settings file that is built on its system, and therefore destroyed after
    // it.
    platform::fake::FakePlatform f;
    std::unique_ptr<settings::SettingsFile> file;
};

TEST_F(RuleEditTest, AppendsToTheRulesAndKeepsEveryOtherNode) {
    const std::string added = "<Rule><Exe>vlc.exe</Exe><Action>Ignore</Action></Rule>";
    struct Row {
        const char* name;
        std::string before;
        std::string after;
        int number;
    };
    // The number counts Rule elements only: in the last row a Log, comments and a processing
    // instruction stand among them, but there are three rules, so the new one is the fourth. The
    // two for vlc.exe there do not stop it: one maximizes, and the other holds for one title only.
    const Row rows[] = {
        {"no Rules: made at the end of the root",
         "<root><Tray><Change Type=\"2\">True</Change></Tray><!-- mine --><Window/></root>",
         "<root><Tray><Change Type=\"2\">True</Change></Tray><!-- mine --><Window/><Rules>" +
             added + "</Rules></root>",
         1},
        {"an empty Rules", "<root><Rules/><Tray/></root>",
         "<root><Rules>" + added + "</Rules><Tray/></root>", 1},
        {"after the rules, comments and unknown nodes",
         "<root><!-- a --><Rules><Log>True</Log><!-- b --><Rule><Class>X</Class><Action>Maximize"
         "</Action></Rule><?note keep?><Rule><Exe>vlc.exe</Exe><Action>Maximize</Action>"
         "</Rule><Rule><Exe>vlc.exe</Exe><Title>t</Title><Action>Ignore</Action></Rule><!-- c "
         "--></Rules><Other a=\"1\">text</Other></root>",
         "<root><!-- a --><Rules><Log>True</Log><!-- b --><Rule><Class>X</Class><Action>Maximize"
         "</Action></Rule><?note keep?><Rule><Exe>vlc.exe</Exe><Action>Maximize</Action>"
         "</Rule><Rule><Exe>vlc.exe</Exe><Title>t</Title><Action>Ignore</Action></Rule><!-- c "
         "-->" +
             added + "</Rules><Other a=\"1\">text</Other></root>",
         4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetDocument(row.before);
        EXPECT_EQ(AddIgnoreRule(*file, IgnoreExe(L"vlc.exe")),
                  (AddedRule{row.number, Addition::Added}));
        EXPECT_EQ(FileBytes(), Saved(row.after));
    }
}

TEST_F(RuleEditTest, ARuleThatStandsAlreadyIsNotAddedTwice) {
    struct Row {
        const char* name;
        std::string rules;
        AddedRule answer;
    };
    // The meaning is compared, not the text: case, blanks and the order of the elements make no
    // difference, and neither does an extra Monitor. Another action, an added Title or a Class in
    // place of the Exe makes it a different rule, and then the new one goes in as number 2.
    const Row rows[] = {
        {"the same",
         "<Rule><Exe>vlc.exe</Exe><Action>Ignore</Action></Rule>",
         {1, Addition::StandsAlready}},
        {"another case, blanks around the action",
         "<Rule><Action> ignore </Action><Exe>VLC.EXE</Exe></Rule>",
         {1, Addition::StandsAlready}},
        {"with an option",
         "<Rule><Exe>vlc.exe</Exe><Action>Ignore</Action><Monitor>2</Monitor></Rule>",
         {1, Addition::StandsAlready}},
        {"after others",
         "<Rule><Exe>a.exe</Exe><Action>Ignore</Action></Rule><!-- x --><Rule><Exe>vlc.exe</Exe>"
         "<Action>Ignore</Action></Rule>",
         {2, Addition::StandsAlready}},
        {"maximized instead",
         "<Rule><Exe>vlc.exe</Exe><Action>Maximize</Action></Rule>",
         {2, Addition::Added}},
        {"narrower, by its title",
         "<Rule><Exe>vlc.exe</Exe><Title>x</Title><Action>Ignore</Action></Rule>",
         {2, Addition::Added}},
        {"by class",
         "<Rule><Class>vlc.exe</Class><Action>Ignore</Action></Rule>",
         {2, Addition::Added}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetDocument("<root><Rules>" + row.rules + "</Rules></root>");
        // Kept for a check that works both ways: the bytes must be unchanged when the rule stands
        // already, and must differ when it was added.
        const std::string before = FileBytes();
        EXPECT_EQ(AddIgnoreRule(*file, IgnoreExe(L"vlc.exe")), row.answer);
        // A rule that stands already: not even a save in pelnora's layout.
        EXPECT_EQ(FileBytes() == before, row.answer.addition != Addition::Added);
    }
}

// A rule written where it would not be in force is a claim that is not
// true: nothing is written to a file whose rules are broken (the rule would
// not be read), nor past the most rules pelnora reads (the whole file would
// be refused), nor after a rule that decides the window first.
TEST_F(RuleEditTest, NothingIsWrittenWhereTheRuleWouldNotBeInForce) {
    const std::string vlcRule = "<Rule><Exe>vlc.exe</Exe><Action>Maximize</Action></Rule>";
    struct Row {
        const char* name;
        std::string root;
        std::optional<WindowNames> window;
        AddedRule answer;
        const char* why;  // a part of the reader's message
    };
    // Title, class and exe, in this order. With a window given, earlier rules are tried against
    // these names: the rule for vlc.exe matches by the exe, *VLC by the end of the title.
    const WindowNames vlc{L"song.mp3 - VLC", L"Qt5QWindowIcon", L"vlc.exe"};
    // When an earlier rule decides the window, its action makes the answer Shadowed or
    // StandsAlready, and the number is the place of that rule. For a broken file the number is 0.
    const Row rows[] = {
        {"a value that cannot be read",
         "<root><Rules><Rule><Exe>vlc.exe<b/></Exe><Action>Ignore</Action></Rule></Rules></root>",
         std::nullopt,
         {0, Addition::Broken},
         "Rule 1"},
        {"two Rules elements",
         "<root><Rules/><Rules/></root>",
         std::nullopt,
         {0, Addition::Broken},
         "second Rules element"},
        {"a broken key",
         "<root><Hotkeys><Stop>Ctrl+Alt+F12</Stop></Hotkeys></root>",
         std::nullopt,
         {0, Addition::Broken},
         "F12"},
        {"an earlier rule maximizes the window",
         "<root><Rules>" + vlcRule + "</Rules></root>",
         vlc,
         {1, Addition::Shadowed},
         ""},
        {"an earlier rule leaves it alone already",
         "<root><Rules><Rule><Title>*VLC</Title><Action>Ignore</Action></Rule></Rules></root>",
         vlc,
         {1, Addition::StandsAlready},
         ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetDocument(row.root);
        const std::string before = FileBytes();
        const AddedRule answer = AddIgnoreRule(*file, IgnoreExe(L"vlc.exe"), row.window);
        // The members are compared one by one because the row holds just a part of the message. An
        // empty part is found in any text, so the last two rows check nothing about it.
        EXPECT_EQ(answer.number, row.answer.number);
        EXPECT_EQ(answer.addition, row.answer.addition);
        EXPECT_NE(answer.why.find(row.why), std::string::npos) << answer.why;
        EXPECT_EQ(FileBytes(), before);
    }
    // An earlier rule for another window does not stand in the way.
    SetDocument("<root><Rules>" + vlcRule + "</Rules></root>");
    // The window's exe is notepad.exe, so the rule for vlc.exe does not match it, and the new rule
    // goes in after it as number 2.
    EXPECT_EQ(AddIgnoreRule(*file, IgnoreClass(L"Notepad"),
                            WindowNames{L"a.txt - Notepad", L"Notepad", L"notepad.exe"}),
              (AddedRule{2, Addition::Added}));

    // The most rules pelnora reads: one more would make the file unreadable.
    std::string full = "<root><Rules>";
    // The names p0.exe, p1.exe and so on all differ and none is vlc.exe, so the answer cannot be
    // StandsAlready and must come from the count.
    for (std::size_t i = 0; i < kMaxRules; ++i)
        full += "<Rule><Exe>p" + std::to_string(i) + ".exe</Exe><Action>Ignore</Action></Rule>";
    SetDocument(full + "</Rules></root>");
    const std::string before = FileBytes();
    EXPECT_EQ(AddIgnoreRule(*file, IgnoreExe(L"vlc.exe")).addition, Addition::Full);
    EXPECT_EQ(FileBytes(), before);
}

TEST_F(RuleEditTest, WhatItWritesTheRulesReadBackAsTheSameRule) {
    // Left as they are, the & and < of the first name would be read as markup, so the rule comes
    // back equal only if saving escapes them and reading undoes it. The last name does the same
    // for text beyond ASCII.
    for (const Rule& rule : {IgnoreExe(L"a&b <c>.exe"), IgnoreClass(L"Afx:400000:8:\"q\""),
                             IgnoreClass(L"Notepad"), IgnoreExe(L"\u30E1\u30E2\u5E33.exe")}) {
        SetDocument(
            "<root><Rules><Rule><Exe>x.exe</Exe><Action>Ignore</Action></Rule></Rules></root>");
        EXPECT_EQ(AddIgnoreRule(*file, rule), (AddedRule{2, Addition::Added}));
        const RuleSet read = LoadRulesFile(FileName());
        ASSERT_EQ(read.rules.size(), 2u);
        EXPECT_EQ(read.rules[1], rule);
        // Asked again: it stands.
        EXPECT_EQ(AddIgnoreRule(*file, rule), (AddedRule{2, Addition::StandsAlready}));
    }
}

TEST_F(RuleEditTest, ItsSaveIsPelnorasOwnAndAMissingFileIsMade) {
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "a file" : "no file");
        // The first pass leaves a file behind, which must go for the second to start without one.
        // Nothing to delete is no error for remove.
        std::filesystem::remove(file_);
        if (exists) SetDocument("<root><Tray/></root>");
        // Taken after SetDocument, so that the test's own write does not fall between the two
        // stamps.
        const settings::SettingsFile::Stamp before = file->CurrentStamp();
        AddIgnoreRule(*file, IgnoreExe(L"vlc.exe"));
        const settings::SettingsFile::Stamp after = file->CurrentStamp();
        ASSERT_TRUE(after);
        // Made by the settings file itself, a missing file was not pelnora's
        // save alone: a rule book reads it, and finds the rule.
        EXPECT_EQ(file->OnlyOwnSavesBetween(before, after), exists);
        EXPECT_EQ(LoadRulesFile(FileName()).rules, std::vector<Rule>{IgnoreExe(L"vlc.exe")});
    }
}

TEST_F(RuleEditTest, AFileThatCannotBeReadOrSavedStaysAsItWas) {
    SetFile("<root><Rules>");
    EXPECT_THROW(AddIgnoreRule(*file, IgnoreExe(L"vlc.exe")), settings::EDOMParseError);
    EXPECT_EQ(FileBytes(), "<root><Rules>");

    // An exe name no XML text can hold.
    SetDocument("<root/>");
    const std::string before = FileBytes();
    // The hex escape ends at z, which is no hex digit, so the class name is a, U+0001, z. XML 1.0
    // cannot hold that character, not even as a reference, so the call has to throw and leave the
    // file alone.
    EXPECT_THROW(AddIgnoreRule(*file, IgnoreClass(std::wstring(L"a\x01z"))),
                 settings::ESettingsError);
    EXPECT_EQ(FileBytes(), before);
}

TEST(LiteralPattern, EachStarBecomesAQuestionMark) {
    EXPECT_EQ(LiteralPattern(L"vlc.exe"), L"vlc.exe");
    // The exchange is one for one, so the length stays the same: the six characters of *a?b** give
    // six back, and the question mark already there is kept.
    EXPECT_EQ(LiteralPattern(L"*a?b**"), L"?a?b??");
    EXPECT_EQ(LiteralPattern(L""), L"");
}

}  // namespace
}  // namespace pelnora::rules
