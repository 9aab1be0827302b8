// The rules and the decision log inside the main form: what the create step
// and the always mode do by them, when they are read again, that pelnora's
// own saves keep them, and what the log holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/Utf8.h"
#include "ui/MaxConfig.h"
#include "unit/support/FormOnFile.h"
#include "rules/Rules.h"

namespace pelnora {
namespace {

namespace fs = std::filesystem;
using platform::kEventObjectCreate;
using platform::kSwShowMaximized;
using platform::WindowHandle;
using platform::fake::FakeWindow;
using platform::fake::WindowCall;

constexpr std::uint32_t kNotepadPid = 7;
constexpr std::uint32_t kEditorPid = 8;

class MainFormRulesTest : public ::testing::Test, protected testing::FormOnFile {
protected:
    MainFormRulesTest() : FormOnFile("rules") {
        f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        f.system.AddProgram(kNotepadPid, L"C:\\Windows\\notepad.exe");
        f.system.AddProgram(kEditorPid, L"C:\\apps\\editor.exe");
        slots.MLeft[0] = 10;
        slots.MTop[0] = 20;
        slots.MWidth[0] = 800;
        slots.MHeight[0] = 600;
    }
    // The settings file with the custom size on and these rules.
    void WriteSettings(const std::string& rules) {
        FormOnFile::WriteSettings(
            "<Tray><Change Type=\"2\">True</Change><Always Type=\"2\">True</Always></Tray>" +
            rules);
    }
    WindowHandle AddWindow(FakeWindow w) {
        if (w.title == FakeWindow{}.title) w.title = L"Untitled - Notepad";
        return f.desktop.AddWindow(w);
    }
};

std::string Rule(const std::string& fields) { return "<Rule>" + fields + "</Rule>"; }

TEST_F(MainFormRulesTest, RulesDecideTheCreateStepAndTheAlwaysMode) {
    struct Row {
        const char* name;
        std::string rules;
        FakeWindow window;
        bool maximized;
        bool moved;      // by the create step, to the slot
        bool tickMoves;  // the always mode, once the window is maximized
    };
    const FakeWindow notepad{.className = L"Notepad", .processId = kNotepadPid};
    const FakeWindow editor{
        .title = L"report.txt - Editor", .className = L"EditorFrame", .processId = kEditorPid};
    const Row rows[] = {
        {"no rules", "", notepad, true, true, true},
        {"ignored by its executable, in any case",
         "<Rules>" + Rule("<Exe>NOTEPAD.EXE</Exe><Action>Ignore</Action>") + "</Rules>", notepad,
         false, false, false},
        {"ignored by a class pattern",
         "<Rules>" + Rule("<Class>note*</Class><Action>Ignore</Action>") + "</Rules>", notepad,
         false, false, false},
        {"another program is not matched",
         "<Rules>" + Rule("<Exe>notepad.exe</Exe><Action>Ignore</Action>") + "</Rules>", editor,
         true, true, true},
        {"no custom size by a title pattern",
         "<Rules>" + Rule("<Title>*.txt - ?ditor</Title><Action>MaximizeOnly</Action>") +
             "</Rules>",
         editor, true, false, false},
        {"the first matching rule wins",
         "<Rules>" + Rule("<Title>*</Title><Action>MaximizeOnly</Action>") +
             Rule("<Exe>editor.exe</Exe><Action>Ignore</Action>") + "</Rules>",
         editor, true, false, false},
        {"an allow-list: listed",
         "<Rules><Default>Ignore</Default>" +
             Rule("<Exe>editor.exe</Exe><Action>Maximize</Action>") + "</Rules>",
         editor, true, true, true},
        {"an allow-list: not listed",
         "<Rules><Default>Ignore</Default>" +
             Rule("<Exe>editor.exe</Exe><Action>Maximize</Action>") + "</Rules>",
         notepad, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteSettings(row.rules);
        ui::TmainForm& form = Start();
        EXPECT_TRUE(parts.TrayIcon.notices.empty());
        const WindowHandle h = AddWindow(row.window);
        f.desktop.ClearCalls();
        f.desktop.Fire(kEventObjectCreate, h);
        EXPECT_EQ(f.desktop.IsZoomed(h), row.maximized);
        const bool moved =
            !f.desktop.Calls().empty() && f.desktop.Calls().back().kind == WindowCall::Kind::Move;
        EXPECT_EQ(moved, row.moved);
        // Handled or left alone, it is recorded and not looked at again.
        EXPECT_TRUE(form.Watcher.Handled().Contains(h));

        f.desktop.ShowWindow(h, kSwShowMaximized);
        f.desktop.SetForeground(h);
        f.desktop.ClearCalls();
        form.TimerTimer();
        EXPECT_EQ(!f.desktop.Calls().empty(), row.tickMoves);
        f.desktop.DestroyWindow(h);
    }
}

// Rules and the log see the whole title and the whole executable path,
// however long: browser titles pass 259 characters, and programs lie in
// paths beyond 260. The exclusion table keeps its own reading of both.
TEST_F(MainFormRulesTest, LongTitlesAndLongPathsReachTheRulesAndTheLogWhole) {
    constexpr std::uint32_t kDeepPid = 9;
    const std::wstring deep = std::wstring(250, L'd');
    f.system.AddFolder(L"C:\\" + deep);
    f.system.AddProgram(kDeepPid, L"C:\\" + deep + L"\\probe.exe");
    f.system.AddProgram(kDeepPid + 1, L"C:\\" + deep + L"\\explorer.exe");
    const std::wstring firefox = L" - Mozilla Firefox";
    const std::wstring title248 = std::wstring(248 - firefox.size(), L'p') + firefox;
    const std::wstring title300 = std::wstring(300 - firefox.size(), L'p') + firefox;
    const std::string byTitle =
        "<Rules>" + Rule("<Title>* - Mozilla Firefox</Title><Action>Ignore</Action>") + "</Rules>";
    const std::string byExe =
        "<Rules>" + Rule("<Exe>probe.exe</Exe><Action>Ignore</Action>") + "</Rules>";
    const std::string logged = "<Rules><Log>True</Log>";
    struct Row {
        const char* name;
        std::string rules;
        FakeWindow window;
        bool maximized;
    };
    const Row rows[] = {
        {"a title of 248 characters", byTitle, {.title = title248}, false},
        {"a title of 300 characters", byTitle, {.title = title300}, false},
        {"a title of 300 characters, logged",
         logged + Rule("<Title>* - Mozilla Firefox</Title><Action>Ignore</Action>") + "</Rules>",
         {.title = title300},
         false},
        {"a path of 270 characters", byExe, {.processId = kDeepPid}, false},
        {"a path of 270 characters, logged",
         logged + Rule("<Exe>probe.exe</Exe><Action>Ignore</Action>") + "</Rules>",
         {.processId = kDeepPid},
         false},
        // The table's row 3 reads the path through its 260 characters: the
        // Start button of an explorer.exe that deep is not the shell's.
        {"the exclusion table's own reading",
         "",
         {.title = L"\u30B9\u30BF\u30FC\u30C8", .className = L"Button", .processId = kDeepPid + 1},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteSettings(row.rules);
        ui::TmainForm& form = Start();
        const WindowHandle h = AddWindow(row.window);
        f.desktop.Fire(kEventObjectCreate, h);
        EXPECT_EQ(f.desktop.IsZoomed(h), row.maximized);
        if (!form.Watcher.Logging()) continue;
        form.TimerTimer();  // flushes
        const std::string log = logFiles.Content(LogFile()).value_or("");
        const std::string title = WideToUtf8Lossy(f.desktop.Window(h)->title);
        const std::string exe = row.window.processId == kDeepPid ? "probe.exe" : "";
        EXPECT_NE(log.find("\t" + title + "\t"), std::string::npos) << log;
        EXPECT_NE(log.find("\t" + exe + "\tleft alone: by rule 1\r\n"), std::string::npos) << log;
    }
}

TEST_F(MainFormRulesTest, AnIgnoredWindowsApplicationOwnerIsLeftAloneToo) {
    WriteSettings("<Rules>" + Rule("<Class>Notepad</Class><Action>Ignore</Action>") + "</Rules>");
    Start();
    const WindowHandle owner = f.desktop.AddWindow(
        {.title = L"App", .className = L"TApplication", .processId = kNotepadPid});
    const WindowHandle h =
        AddWindow({.owner = owner, .className = L"Notepad", .processId = kNotepadPid});
    f.desktop.Fire(kEventObjectCreate, h);
    EXPECT_TRUE(f.desktop.Calls().empty());
}

TEST_F(MainFormRulesTest, TheExecutableIsLookedUpOnlyWhenARuleCouldMatchByIt) {
    struct Row {
        const char* name;
        std::string rules;
        int lookUps;
    };
    const Row rows[] = {
        {"no rules", "", 0},
        {"class and title rules only",
         "<Rules>" + Rule("<Class>Other</Class><Action>Ignore</Action>") +
             Rule("<Title>x</Title><Exe>a.exe</Exe><Action>Ignore</Action>") + "</Rules>",
         0},
        {"a rule that matches by class first",
         "<Rules>" + Rule("<Class>Notepad</Class><Exe>a.exe</Exe><Action>Ignore</Action>") +
             Rule("<Exe>b.exe</Exe><Action>Ignore</Action>") + "</Rules>",
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteSettings(row.rules);
        Start();
        const WindowHandle h = AddWindow({.className = L"Notepad", .processId = kNotepadPid});
        f.system.ResetCounts();
        f.desktop.Fire(kEventObjectCreate, h);
        EXPECT_EQ(f.system.Counts().fullImageName, row.lookUps);
        EXPECT_TRUE(f.desktop.IsZoomed(h));
    }
}

TEST_F(MainFormRulesTest, AnEditedFileIsReadAgainAndABrokenOneKeepsTheRulesInForce) {
    const std::string ignoreNotepad =
        "<Rules>" + Rule("<Exe>notepad.exe</Exe><Action>Ignore</Action>") + "</Rules>";
    WriteSettings("");
    ui::TmainForm& form = Start();
    const auto fresh = [&] {
        form.PPStop.SetChecked(true);  // Stop toggled twice: every window counts as new
        form.PPStopClick();
        form.PPStop.SetChecked(false);
        form.PPStopClick();
        f.desktop.ClearCalls();
        const WindowHandle h = AddWindow({.processId = kNotepadPid});
        f.desktop.Fire(kEventObjectCreate, h);
        return f.desktop.IsZoomed(h);
    };
    EXPECT_TRUE(fresh());

    // Read at the second tick that sees the same stamp.
    WriteSettings(ignoreNotepad);
    form.TimerTimer();
    EXPECT_TRUE(fresh());
    form.TimerTimer();
    EXPECT_FALSE(fresh());

    WriteSettings("<Rules>" + Rule("<Action>Ignore</Action>") + "</Rules>");  // no field
    for (int i = 0; i < 4; ++i) form.TimerTimer();
    ASSERT_EQ(parts.TrayIcon.notices.size(), 1u);
    EXPECT_NE(parts.TrayIcon.notices[0].find(L"Rule 1"), std::wstring::npos)
        << std::string(parts.TrayIcon.notices[0].begin(), parts.TrayIcon.notices[0].end());
    EXPECT_FALSE(fresh());  // the rules read before stay in force

    WriteSettings("");
    form.TimerTimer();
    form.TimerTimer();
    EXPECT_TRUE(fresh());
    EXPECT_EQ(parts.TrayIcon.notices.size(), 1u);
}

TEST_F(MainFormRulesTest, ABrokenRuleAtStartIsShownAndWatchingStartsAllTheSame) {
    WriteSettings("<Rules>" + Rule("<Exe>a.exe</Exe><Action>Sometimes</Action>") + "</Rules>");
    ui::TmainForm& form = Start();
    EXPECT_EQ(parts.TrayIcon.notices.size(), 1u);
    EXPECT_NE(form.Hook.HookHandle(), 0u);
    EXPECT_TRUE(parts.Timer.Enabled());
    const WindowHandle h = AddWindow({.processId = kNotepadPid});
    f.desktop.Fire(kEventObjectCreate, h);
    EXPECT_TRUE(f.desktop.IsZoomed(h));
}

// A file broken by hand while pelnora runs is told once, in a balloon that
// waits for nobody: the always mode goes on at every tick meanwhile (the
// user moves the window away each time, and each tick moves it back).
TEST_F(MainFormRulesTest, AFileBrokenWhileRunningIsToldOnceAndTheAlwaysModeGoesOn) {
    WriteSettings("");
    ui::TmainForm& form = Start();
    const WindowHandle h = AddWindow({.maximized = true});
    f.desktop.SetForeground(h);
    std::ofstream(fs::path(File()), std::ios::binary) << "<?xml version=\"1.0\"?><root><Tray>";
    f.system.SetFileStamp(File(), 99);
    for (int tick = 0; tick < 4; ++tick) {
        SCOPED_TRACE(tick);
        f.desktop.MoveWindow(h, 0, 0, 640, 480);
        f.desktop.ClearCalls();
        form.TimerTimer();
        EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Move(h, 10, 20, 800, 600)}));
    }
    ASSERT_EQ(parts.TrayIcon.notices.size(), 1u);
    EXPECT_NE(parts.TrayIcon.notices[0].find(L"pelnora.xml"), std::wstring::npos);
}

// The close query writes the log; a failure is an error of the handler,
// which the host shows at Exit and drops at the end of a session. The
// form itself shows nothing and agrees to close.
TEST_F(MainFormRulesTest, ALogThatCannotBeWrittenAtCloseIsTheHandlersError) {
    WriteSettings("<Rules><Log>True</Log></Rules>");
    ui::TmainForm& form = Start();
    f.desktop.Fire(kEventObjectCreate, AddWindow({}));
    logFiles.FailAppends("the disk is full");
    bool canClose = false;
    EXPECT_THROW(form.FormCloseQuery(canClose), std::exception);
    EXPECT_TRUE(canClose);
    EXPECT_TRUE(parts.TrayIcon.notices.empty());
}

TEST_F(MainFormRulesTest, PelnorasOwnSavesKeepTheRulesAndAreNoChange) {
    const std::string rules =
        "<Rules><Default>MaximizeOnly</Default><Log>False</Log>" +
        Rule("<Exe>notepad.exe</Exe><Title>*</Title><Action>Ignore</Action>") +
        Rule("<Class>X</Class><Action>Maximize</Action>") + "</Rules>";
    WriteSettings(rules);
    f.system.UseRealFileStamps(true);  // the saves change the real file's stamp
    const rules::RuleSet before = rules::LoadRulesFile(File());
    ui::TmainForm& form = Start();
    testing::FakeEditorWindow editorWindow;
    ui::TMaxConfigForm editor(f.platform, editorWindow, slots, Settings());
    form.AttachEditor(&editor);
    ASSERT_EQ(form.Watcher.Book().Loads(), 1);

    bool canClose = true;
    editor.FormCloseQuery(canClose);
    form.FormCloseQuery(canClose);
    form.TimerTimer();
    EXPECT_EQ(rules::LoadRulesFile(File()), before);
    // The file was written twice in pelnora's own layout, but neither save
    // counts as an edit: the rules are not read again.
    EXPECT_EQ(form.Watcher.Book().Loads(), 1);
    EXPECT_TRUE(parts.TrayIcon.notices.empty());

    // An edit of the user's is.
    WriteSettings(rules + "<!-- edited -->");
    form.TimerTimer();
    form.TimerTimer();
    EXPECT_EQ(form.Watcher.Book().Loads(), 2);
}

TEST_F(MainFormRulesTest, TheLogHoldsOneLinePerDecisionAndNothingIsWrittenWhileItIsOff) {
    WriteSettings("");
    ui::TmainForm& form = Start();
    const WindowHandle quiet = AddWindow({});
    f.desktop.Fire(kEventObjectCreate, quiet);
    form.TimerTimer();
    form.FormDestroy();
    EXPECT_EQ(logFiles.FileCount(), 0u);

    WriteSettings("<Rules><Log>True</Log>" + Rule("<Class>Skip*</Class><Action>Ignore</Action>") +
                  "</Rules>");
    ui::TmainForm& logged = Start();
    const WindowHandle hidden = AddWindow({.title = L"Hidden", .visible = false});
    const WindowHandle shown = AddWindow({.title = L"Shown\ttab", .processId = kNotepadPid});
    const WindowHandle skipped = AddWindow({.title = L"Skipped", .className = L"SkipMe"});
    // Restored, yet where the system parks minimized windows: not gone.
    const WindowHandle parked =
        AddWindow({.title = L"Parked", .rect = {-32000, -32000, -31840, -31973}});
    for (int i = 0; i < 3; ++i) f.desktop.Fire(kEventObjectCreate, hidden);  // logged once
    f.desktop.Fire(kEventObjectCreate, shown);
    f.desktop.Fire(kEventObjectCreate, skipped);
    f.desktop.Fire(kEventObjectCreate, parked);
    logged.TimerTimer();  // flushes
    const std::string log = logFiles.Content(LogFile()).value_or("");
    const auto has = [&](const std::string& text) { return log.find(text) != std::string::npos; };
    EXPECT_TRUE(has("\tHidden\tFakeWindowClass\t\tleft alone: hidden\r\n")) << log;
    EXPECT_EQ(log.find("left alone: hidden"), log.rfind("left alone: hidden"));
    EXPECT_TRUE(has("\tShown\\ttab\tFakeWindowClass\tnotepad.exe\tmaximize requested\r\n")) << log;
    EXPECT_TRUE(has("\tmove requested, slot 1\r\n")) << log;
    EXPECT_TRUE(has("\tSkipped\tSkipMe\t\tleft alone: by rule 1\r\n")) << log;
    EXPECT_TRUE(
        has("\tParked\tFakeWindowClass\t\tleft alone: parked at -32000, -32000 where "
            "minimized windows go\r\n"))
        << log;
}

}  // namespace
}  // namespace pelnora
