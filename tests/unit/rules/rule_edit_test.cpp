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
    return settings::DomDocument::Parse(kDeclaration + root, L"")->SaveToString();
}

class RuleEditTest : public SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        f.system.UseRealFileStamps(true);
        file = std::make_unique<settings::SettingsFile>(f.system, FileName());
    }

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
        {"into the first of two Rules",
         "<root><Rules><Rule><Exe>a.exe</Exe><Action>Ignore</Action></Rule></Rules><Rules/>"
         "</root>",
         "<root><Rules><Rule><Exe>a.exe</Exe><Action>Ignore</Action></Rule>" + added +
             "</Rules><Rules/></root>",
         2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetDocument(row.before);
        EXPECT_EQ(AddIgnoreRule(*file, IgnoreExe(L"vlc.exe")), (AddedRule{row.number, true}));
        EXPECT_EQ(FileBytes(), Saved(row.after));
    }
}

TEST_F(RuleEditTest, ARuleThatStandsAlreadyIsNotAddedTwice) {
    struct Row {
        const char* name;
        std::string rules;
        AddedRule answer;
    };
    const Row rows[] = {
        {"the same", "<Rule><Exe>vlc.exe</Exe><Action>Ignore</Action></Rule>", {1, false}},
        {"another case, blanks around the action",
         "<Rule><Action> ignore </Action><Exe>VLC.EXE</Exe></Rule>",
         {1, false}},
        {"with an option",
         "<Rule><Exe>vlc.exe</Exe><Action>Ignore</Action><Monitor>2</Monitor></Rule>",
         {1, false}},
        {"after others",
         "<Rule><Exe>a.exe</Exe><Action>Ignore</Action></Rule><!-- x --><Rule><Exe>vlc.exe</Exe>"
         "<Action>Ignore</Action></Rule>",
         {2, false}},
        {"maximized instead",
         "<Rule><Exe>vlc.exe</Exe><Action>Maximize</Action></Rule>",
         {2, true}},
        {"narrower, by its title",
         "<Rule><Exe>vlc.exe</Exe><Title>x</Title><Action>Ignore</Action></Rule>",
         {2, true}},
        {"by class", "<Rule><Class>vlc.exe</Class><Action>Ignore</Action></Rule>", {2, true}},
        {"with a value that cannot be read",
         "<Rule><Exe>vlc.exe<b/></Exe><Action>Ignore</Action></Rule>",
         {2, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetDocument("<root><Rules>" + row.rules + "</Rules></root>");
        const std::string before = FileBytes();
        EXPECT_EQ(AddIgnoreRule(*file, IgnoreExe(L"vlc.exe")), row.answer);
        // A rule that stands already: not even a save in pelnora's layout.
        EXPECT_EQ(FileBytes() == before, !row.answer.added);
    }
}

TEST_F(RuleEditTest, WhatItWritesTheRulesReadBackAsTheSameRule) {
    for (const Rule& rule : {IgnoreExe(L"a&b <c>.exe"), IgnoreClass(L"Afx:400000:8:\"q\""),
                             IgnoreClass(L"Notepad"), IgnoreExe(L"\u30E1\u30E2\u5E33.exe")}) {
        SetDocument(
            "<root><Rules><Rule><Exe>x.exe</Exe><Action>Ignore</Action></Rule></Rules></root>");
        EXPECT_EQ(AddIgnoreRule(*file, rule), (AddedRule{2, true}));
        const RuleSet read = LoadRulesFile(FileName());
        ASSERT_EQ(read.rules.size(), 2u);
        EXPECT_EQ(read.rules[1], rule);
        // Asked again: it stands.
        EXPECT_EQ(AddIgnoreRule(*file, rule), (AddedRule{2, false}));
    }
}

TEST_F(RuleEditTest, ItsSaveIsPelnorasOwnAndAMissingFileIsMade) {
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists ? "a file" : "no file");
        std::filesystem::remove(file_);
        if (exists) SetDocument("<root><Tray/></root>");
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
    EXPECT_THROW(AddIgnoreRule(*file, IgnoreClass(std::wstring(L"a\x01z"))),
                 settings::ESettingsError);
    EXPECT_EQ(FileBytes(), before);
}

TEST(LiteralPattern, EachStarBecomesAQuestionMark) {
    EXPECT_EQ(LiteralPattern(L"vlc.exe"), L"vlc.exe");
    EXPECT_EQ(LiteralPattern(L"*a?b**"), L"?a?b??");
    EXPECT_EQ(LiteralPattern(L""), L"");
}

}  // namespace
}  // namespace pelnora::rules
