// The always mode's tick on a window it has already put at its slot: the
// same window, still maximized there, with nothing changed, costs no move
// and only the questions that can tell a change; every change that can
// call for a move still gets it at the next tick.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "unit/support/WatchingFixture.h"

namespace pelnora {
namespace {

using platform::WindowHandle;
using platform::fake::DesktopCounts;
using platform::fake::FakeWindow;
using platform::fake::WindowCall;

constexpr std::uint32_t kEditorPid = 7;

class AlwaysModeTest : public ::testing::Test, protected testing::WatchingFixture {
protected:
    AlwaysModeTest() : WatchingFixture("always") {
        f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        f.desktop.AddMonitor({1920, 0, 3200, 1024});
        f.system.AddProgram(kEditorPid, L"C:\\apps\\editor.exe");
        SetSlot(0, {10, 20, 800, 600});
        SetSlot(1, {2000, 30, 900, 700});
        switches.change = true;
        switches.always = true;
    }

    // Watching starts with these children of Rules.
    void Start(const std::string& rules) {
        WriteRules(rules);
        watcher.Start();
    }
    // A maximized editor window in front, put at its slot by one tick.
    WindowHandle Settled(FakeWindow w = {}) {
        f.desktop.ClearCalls();
        if (w.title == FakeWindow{}.title) w.title = L"Notes - Editor";
        w.maximized = true;
        w.processId = kEditorPid;
        const WindowHandle h = f.desktop.AddWindow(w);
        f.desktop.SetForeground(h);
        watcher.Tick();
        EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Move(h, 10, 20, 800, 600)}));
        f.desktop.ClearCalls();
        return h;
    }
    std::vector<WindowCall> TickCalls(int ticks = 1) {
        f.desktop.ClearCalls();
        for (int i = 0; i < ticks; ++i) watcher.Tick();
        return f.desktop.Calls();
    }
};

// (a) Once at its slot, a tick asks which window is in front, its style and
// its rectangle, and its title only where the rules or the exclusion table
// read it; its class and program not again; and posts nothing, so no
// acknowledgement comes back either.
TEST_F(AlwaysModeTest, AnUnchangedWindowAtItsSlotCostsNoMoveAndOnlyTheQuestionsThatTellAChange) {
    struct Row {
        const char* name;
        std::string rules;
        FakeWindow window;
        int titleReads;  // per tick
    };
    const Row rows[] = {
        {"no rules", "", {}, 0},
        {"a rule on the program",
         "<Rule><Exe>editor.exe</Exe><Action>Maximize</Action></Rule>",
         {},
         0},
        {"a rule on the class",
         "<Rule><Class>Fake*</Class><Action>Maximize</Action></Rule>",
         {},
         0},
        {"a rule on the title",
         "<Rule><Title>*Editor</Title><Action>Maximize</Action></Rule>",
         {},
         1},
        // The start button's class: the title could exclude it.
        {"a class the exclusion table names", "", {.title = L"Go", .className = L"Button"}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start(row.rules);
        watcher.Tick();  // the file's stamp settles: the rules are read
        const WindowHandle h = Settled(row.window);
        // The first tick at the slot makes sure the window lies on the
        // monitor the move was for.
        EXPECT_TRUE(TickCalls().empty());

        f.desktop.ResetCounts();
        f.system.ResetCounts();
        EXPECT_TRUE(TickCalls(3).empty());
        DesktopCounts expected;
        expected.style = 3;
        expected.windowRect = 3;
        expected.wholeWindowText = 3 * row.titleReads;
        EXPECT_EQ(f.desktop.CountsOf(h).WindowQuestions(), expected.WindowQuestions());
        EXPECT_EQ(f.desktop.Counts().foregroundWindow, 3);
        EXPECT_EQ(f.desktop.Counts().monitorFromWindow + f.desktop.Counts().enumMonitors, 0);
        EXPECT_EQ(f.system.Counts().windowProcessId + f.system.Counts().openProcessLimited, 0);

        // Moved by the user, it is moved back, and still its class and
        // program are not asked again.
        f.desktop.MoveWindow(h, 0, 0, 640, 480);
        f.desktop.ResetCounts();
        EXPECT_EQ(TickCalls(), (std::vector{WindowCall::Move(h, 10, 20, 800, 600)}));
        EXPECT_EQ(f.desktop.CountsOf(h).className, 0);
        EXPECT_EQ(f.system.Counts().windowProcessId + f.system.Counts().openProcessLimited, 0);
        f.desktop.DestroyWindow(h);
        f.desktop.Fire(platform::kEventObjectDestroy, h);
    }
}

// (b) Whatever can call for a move gets it at the next tick; a change that
// cannot (a new title the rules do not read) costs none.
TEST_F(AlwaysModeTest, EachChangeThatCanCallForAMoveGetsIt) {
    constexpr platform::Bounds kSlot{10, 20, 800, 600};
    struct Row {
        const char* name;
        std::string rules;
        std::function<void(WindowHandle)> change;
        int ticks = 1;  // until the move
        bool moves = true;
        platform::Bounds to = kSlot;
    };
    const std::string titleRule = "<Rule><Title>*Editor</Title><Action>Maximize</Action></Rule>";
    const auto retitle = [&](WindowHandle h) { f.desktop.Window(h)->title = L"Draft - Editor"; };
    const Row rows[] = {
        {"moved by the user while maximized", "",
         [&](WindowHandle h) { f.desktop.MoveWindow(h, 50, 60, 700, 500); }},
        {"restored and maximized again between two ticks", "",
         [&](WindowHandle h) {
             f.desktop.ShowWindow(h, platform::kSwRestore);
             f.desktop.ShowWindow(h, platform::kSwShowMaximized);
         }},
        {"restored for a tick, then maximized again", "",
         [&](WindowHandle h) {
             f.desktop.ShowWindow(h, platform::kSwRestore);
             EXPECT_TRUE(TickCalls().empty());
             f.desktop.ShowWindow(h, platform::kSwShowMaximized);
         }},
        {"the slot edited",
         "",
         [&](WindowHandle) {
             SetSlot(0, {30, 40, 700, 500});
         },
         1,
         true,
         {30, 40, 700, 500}},
        {"the always mode switched off and on", "",
         [&](WindowHandle) {
             switches.always = false;
             watcher.Tick();
             switches.always = true;
         }},
        {"the custom size switched off and on", "",
         [&](WindowHandle) {
             switches.change = false;
             watcher.Tick();
             switches.change = true;
         }},
        {"stopped and resumed", "",
         [&](WindowHandle) {
             Stop(true);
             watcher.Tick();
             Stop(false);
         }},
        // Read once its stamp has held still for a tick.
        {"the rules read again", "",
         [&](WindowHandle) {
             WriteRules("<Rule><Class>Other</Class><Action>Ignore</Action></Rule>");
         },
         2},
        {"a new title where the rules read titles", titleRule, retitle},
        {"the monitor list read afresh", "", [&](WindowHandle) { f.screen.Invalidate(); }},
        {"a new title the rules do not read", "", retitle, 1, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetSlot(0, kSlot);
        Start(row.rules);
        watcher.Tick();
        const WindowHandle h = Settled();
        EXPECT_TRUE(TickCalls().empty());
        row.change(h);
        const platform::Bounds& to = row.to;
        EXPECT_EQ(TickCalls(row.ticks),
                  row.moves ? std::vector{WindowCall::Move(h, to.left, to.top, to.width, to.height)}
                            : std::vector<WindowCall>{});
        // Moved there again, it is left there again.
        EXPECT_TRUE(TickCalls(2).empty());
        f.desktop.DestroyWindow(h);
        f.desktop.Fire(platform::kEventObjectDestroy, h);
    }
}

// A handle names a new window once the old one is gone: what was kept of the
// old one (here its class, which a rule reads) must not decide the new one,
// whether a destroy event told of it or the tick found the window gone.
TEST_F(AlwaysModeTest, NothingKeptOfAWindowGoneServesTheNextWindowOfItsHandle) {
    for (const bool destroyEvent : {true, false}) {
        SCOPED_TRACE(destroyEvent ? "destroy event" : "no destroy event, as under Wine");
        Start("<Rule><Class>Tool</Class><Action>Ignore</Action></Rule>");
        watcher.Tick();
        const WindowHandle h = Settled();
        f.desktop.DestroyWindow(h);
        if (destroyEvent) {
            f.desktop.Fire(platform::kEventObjectDestroy, h);
        } else {
            // Named in front by the system just before it went.
            f.desktop.SetForeground(h);
            EXPECT_TRUE(TickCalls().empty());
        }
        // Maximized elsewhere than the slot, so that only the rule keeps it
        // from being moved.
        f.desktop.AddWindow({.handle = h,
                             .title = L"Palette",
                             .className = L"Tool",
                             .maximized = true,
                             .processId = kEditorPid});
        f.desktop.SetForeground(h);
        EXPECT_TRUE(TickCalls().empty());
        f.desktop.DestroyWindow(h);
        f.desktop.Fire(platform::kEventObjectDestroy, h);
    }
}

// Moved to the slot of its monitor, a window may lie mostly on another
// monitor: the next tick finds that monitor and gives it its slot, as a tick
// always did; from there on it stays.
TEST_F(AlwaysModeTest, ASlotReachingOntoAnotherMonitorGivesThatMonitorsSlotAtTheNextTick) {
    SetSlot(0, {1100, 20, 1800, 600});
    const WindowHandle h =
        f.desktop.AddWindow({.title = L"Wide", .maximized = true, .processId = kEditorPid});
    f.desktop.SetForeground(h);
    EXPECT_EQ(TickCalls(), (std::vector{WindowCall::Move(h, 1100, 20, 1800, 600)}));
    EXPECT_EQ(TickCalls(), (std::vector{WindowCall::Move(h, 2000, 30, 900, 700)}));
    EXPECT_TRUE(TickCalls(3).empty());
}

// With the log on, a window at its slot whose program stopped answering is
// logged as not answering, as every tick logged it before it was kept.
TEST_F(AlwaysModeTest, WithTheLogOnAProgramThatStopsAnsweringAtItsSlotIsLogged) {
    Start("<Log>True</Log>");
    watcher.Tick();
    const WindowHandle h = Settled();
    EXPECT_TRUE(TickCalls().empty());
    f.desktop.Window(h)->hung = true;
    EXPECT_TRUE(TickCalls().empty());
    const std::string log = LogText();
    EXPECT_NE(log.find("left alone: program not answering"), std::string::npos) << log;
}

}  // namespace
}  // namespace pelnora
