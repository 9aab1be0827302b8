// Per-application rules and the decision log on the real program: rules by
// executable and by class, no custom size for one program, a long title,
// the file edited while pelnora runs, and the log's lines. (A program in a
// path longer than 260 characters cannot be started here: see
// docs/e2e-tests.md.)
//
// A window left alone is made before one that is maximized: pelnora gets
// the events of both in that order, so once the second is maximized the
// first has been decided.
#include <gtest/gtest.h>

#include <string>

#include "support/E2e.h"
#include "support/FreshPelnora.h"
#include "support/PelnoraUi.h"

namespace pelnora::e2e {
namespace {

constexpr Rect kSlot{120, 80, 820, 580};

std::string Settings(const std::string& tray, const std::string& rules) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><Tray>" + tray + "</Tray>" + rules +
           "</root>\n";
}
std::string Rule(const std::string& fields) { return "<Rule>" + fields + "</Rule>"; }

bool Zoomed(const TestWin& w) { return IsZoomed(w.Window()) != FALSE; }

using RulesE2e = FreshPelnoraTest;

TEST_F(RulesE2e, RulesByExecutableAndByClassLeaveWindowsAlone) {
    WriteSettingsText(
        Settings("", "<Rules>" + Rule("<Exe>SKIPME.exe</Exe><Action>Ignore</Action>") +
                         Rule("<Class>PelnoraSkip*</Class><Action>Ignore</Action>") + "</Rules>"));
    Pelnora pelnora = Pelnora::Start();
    TestWin byExe = TestWin::StartAs(TestWinCopy(L"skipme.exe"),
                                     WindowSpec().Title(L"by exe").At(40, 40, 400, 300));
    TestWin byClass = TestWin::Start(
        WindowSpec().Title(L"by class").Class(L"PelnoraSkipClass").At(60, 60, 400, 300));
    TestWin other = TestWin::Start(WindowSpec().Title(L"other").At(80, 80, 400, 300));
    EXPECT_TRUE(WaitUntil([&] { return Zoomed(other); }));
    EXPECT_FALSE(Zoomed(byExe));
    EXPECT_FALSE(Zoomed(byClass));
    EXPECT_EQ(pelnora.Close(), 0u);
}

TEST_F(RulesE2e, OneProgramWithoutTheCustomSizeWhileAnotherGoesToItsSlot) {
    WriteSettingsText(Settings(
        "<Change Type=\"2\">True</Change>",
        "<Rules>" + Rule("<Exe>noslot.exe</Exe><Action>MaximizeOnly</Action>") + "</Rules>"));
    WriteSlot0(kSlot);
    Pelnora pelnora = Pelnora::Start();
    TestWin noSlot = TestWin::StartAs(TestWinCopy(L"noslot.exe"),
                                      WindowSpec().Title(L"no slot").At(40, 40, 400, 300));
    TestWin slotted = TestWin::Start(WindowSpec().Title(L"slotted").At(80, 80, 400, 300));
    EXPECT_TRUE(WaitUntil([&] { return Zoomed(slotted) && WindowRect(slotted.Window()) == kSlot; }))
        << WindowRect(slotted.Window());
    EXPECT_TRUE(WaitUntil([&] { return Zoomed(noSlot); }));
    EXPECT_NE(WindowRect(noSlot.Window()), kSlot);
    EXPECT_EQ(pelnora.Close(), 0u);
}

// A browser's page title easily passes the 259 characters of the window
// tests' reading: a rule by its ending must see the whole title.
TEST_F(RulesE2e, ATitleRuleSeesTheEndOfALongTitle) {
    WriteSettingsText(
        Settings("", "<Rules>" + Rule("<Title>* - Mozilla Firefox</Title><Action>Ignore</Action>") +
                         "</Rules>"));
    Pelnora pelnora = Pelnora::Start();
    const std::wstring ending = L" - Mozilla Firefox";
    TestWin page = TestWin::Start(
        WindowSpec().Title(std::wstring(300 - ending.size(), L'p') + ending).At(40, 40, 400, 300));
    TestWin other = TestWin::Start(WindowSpec().Title(L"other").At(80, 80, 400, 300));
    EXPECT_TRUE(WaitUntil([&] { return Zoomed(other); }));
    EXPECT_FALSE(Zoomed(page));
    EXPECT_EQ(pelnora.Close(), 0u);
}

TEST_F(RulesE2e, AFileEditedWhilePelnoraRunsIsTakenAndTheLogShowsWhy) {
    Pelnora pelnora = Pelnora::Start();
    ASSERT_TRUE(WaitUntilWatching());
    // Edited while it runs; the log shows when the rules are in force.
    WriteSettingsText(Settings("", "<Rules><Log Type=\"2\">True</Log>" +
                                       Rule("<Class>PelnoraSkip*</Class><Action>Ignore</Action>") +
                                       "</Rules>"));
    std::string log;
    ASSERT_TRUE(WaitUntil([&] {
        TestWin probe = TestWin::Start(WindowSpec().Title(L"log probe").At(100, 100, 300, 200));
        WaitUntil([&] { return Zoomed(probe); });
        log = ReadFileBytes(LogFile()).value_or("");
        return log.find("\tlog probe\t") != std::string::npos;
    })) << "no decision was logged";

    TestWin hidden =
        TestWin::Start(WindowSpec().Title(L"hidden one").Hidden().At(40, 40, 300, 200));
    TestWin skipped = TestWin::Start(
        WindowSpec().Title(L"skipped").Class(L"PelnoraSkipClass").At(60, 60, 300, 200));
    TestWin shown = TestWin::Start(WindowSpec().Title(L"shown one").At(80, 80, 300, 200));
    EXPECT_TRUE(WaitUntil([&] { return Zoomed(shown); }));
    EXPECT_FALSE(Zoomed(skipped));
    const auto has = [&](const std::string& text) { return log.find(text) != std::string::npos; };
    EXPECT_TRUE(WaitUntil([&] {
        log = ReadFileBytes(LogFile()).value_or("");
        return has("\tshown one\tPelnoraTestWindow\ttestwin.exe\tmaximize requested\r\n") &&
               has("\thidden one\tPelnoraTestWindow\t\tleft alone: hidden\r\n") &&
               has("\tskipped\tPelnoraSkipClass\ttestwin.exe\tleft alone: by rule 1\r\n");
    })) << log;
    EXPECT_EQ(pelnora.Close(), 0u);
}

// A rule broken by hand while pelnora runs is told in a balloon, which
// waits for nobody: no box comes up, and windows are still maximized.
TEST_F(RulesE2e, ABrokenRuleWhilePelnoraRunsIsToldInABalloonAndWatchingGoesOn) {
    Pelnora pelnora = Pelnora::Start();
    ASSERT_TRUE(WaitUntilWatching());
    ASSERT_EQ(VisibleBalloon(), nullptr);
    WriteSettingsText(Settings("", "<Rules>" + Rule("<Action>Ignore</Action>") + "</Rules>"));
    EXPECT_TRUE(WaitUntil([] { return VisibleBalloon() != nullptr; })) << "no balloon";
    Screenshot("broken-rule-balloon");
    TestWin after = TestWin::Start(WindowSpec().Title(L"after the balloon").At(80, 80, 300, 200));
    EXPECT_TRUE(WaitUntil([&] { return Zoomed(after); }));
    EXPECT_EQ(VisibleWindowOf(pelnora.ProcessId(), L"#32770"), nullptr);
    EXPECT_EQ(pelnora.Close(), 0u);
}

}  // namespace
}  // namespace pelnora::e2e
