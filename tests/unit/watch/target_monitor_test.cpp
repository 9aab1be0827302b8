// New windows taken to the monitor that the rules name (Cursor, Primary, a
// number) before the maximize, through the watcher on a desktop of two and
// three monitors: which monitor, the posted move of the normal
// rectangle, its order before the maximize, the custom size there, and the
// log's lines.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "unit/support/WatchingFixture.h"
#include "watch/TargetMonitor.h"

namespace pelnora {
namespace {

using platform::kEventObjectCreate;
using platform::kSwShowMaximized;
using platform::Point;
using platform::Rect;
using platform::WindowHandle;
using platform::fake::FakeWindow;
using platform::fake::WindowCall;

// Monitor 1 is the primary one; 2 lies to its right, 3 (on a desktop of
// three) to its left, listed last.
constexpr Rect kBounds1{0, 0, 1920, 1080};
constexpr Rect kWork1{0, 0, 1920, 1040};
constexpr Rect kBounds2{1920, 0, 3200, 1024};
constexpr Rect kBounds3{-1280, 0, 0, 800};
constexpr Rect kWork3{-1280, 0, 0, 760};

// A window of 640 x 480 on monitor 1.
constexpr Rect kOnMonitor1{100, 100, 740, 580};

// A work area grown by the fake's frame metrics (4): the maximized window.
Rect Maximized(const Rect& work) {
    return {work.left - 4, work.top - 4, work.right + 4, work.bottom + 4};
}

std::string Rule(const std::string& fields) { return "<Rule>" + fields + "</Rule>"; }

// A desktop of two or three monitors with the watcher on it, its settings
// file in a folder of its own.
class Desk : public testing::WatchingFixture {
public:
    explicit Desk(int monitors) : WatchingFixture("target") {
        f.desktop.AddMonitor(kBounds1, kWork1);
        f.desktop.AddMonitor(kBounds2, kBounds2);
        if (monitors == 3) f.desktop.AddMonitor(kBounds3, kWork3);
    }

    // Watching starts with the custom size switched as given and these
    // children of Rules, the log on.
    void Start(const std::string& rules, bool change = false) {
        switches.change = change;
        switches.alwaysEnabled = change;
        WriteRules("<Log>True</Log>" + rules);
        watcher.Start();
    }
    // The outcomes logged so far, in order.
    std::vector<std::string> Outcomes() {
        std::vector<std::string> outcomes;
        const std::string log = LogText();
        for (std::size_t start = 0, end; (end = log.find("\r\n", start)) != std::string::npos;
             start = end + 2) {
            const std::string line = log.substr(start, end - start);
            if (line.starts_with("time\t")) continue;
            outcomes.push_back(line.substr(line.rfind('\t') + 1));
        }
        return outcomes;
    }
    // The position + 1 of the window's monitor in the list, 0 for none.
    int MonitorNumberOf(WindowHandle h) {
        const auto id = f.desktop.MonitorFromWindow(h);
        const auto list = f.desktop.EnumMonitors();
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].id == id) return static_cast<int>(i) + 1;
        }
        return 0;
    }
    void SetSlots(std::array<platform::Bounds, 2> bounds) {
        for (std::size_t i = 0; i < bounds.size(); ++i) SetSlot(static_cast<int>(i), bounds[i]);
    }
};

TEST(TargetMonitor, ANewWindowIsMaximizedOnTheMonitorTheRulesName) {
    struct Row {
        const char* name;
        int monitors;
        std::string rules;
        Point cursor;
        Rect window;
        int maximizedOn;     // the monitor's number afterwards
        Rect moved;          // the posted normal rectangle; empty: no move
        std::string logged;  // the line before "maximize requested"; empty: none
    };
    const std::string cursor = "<Monitor>Cursor</Monitor>";
    const std::string fakeClass = "<Class>FakeWindowClass</Class>";
    const Row rows[] = {
        {"no Monitor anywhere: its own monitor", 2, "", {2500, 500}, kOnMonitor1, 1, {}, ""},
        {"the pointer on monitor 2",
         2,
         cursor,
         {2500, 500},
         kOnMonitor1,
         2,
         {1920, 0, 2560, 480},
         "moved to monitor 2"},
        {"the pointer on the window's own monitor", 2, cursor, {10, 10}, kOnMonitor1, 1, {}, ""},
        {"three monitors, the pointer on monitor 1",
         3,
         cursor,
         {1919, 1079},
         kOnMonitor1,
         1,
         {},
         ""},
        {"three monitors, the pointer on monitor 2",
         3,
         cursor,
         {1920, 0},
         kOnMonitor1,
         2,
         {1920, 0, 2560, 480},
         "moved to monitor 2"},
        {"three monitors, the pointer on monitor 3",
         3,
         cursor,
         {-1, 799},
         kOnMonitor1,
         3,
         {-1280, 0, -640, 480},
         "moved to monitor 3"},
        {"larger than the target's work area: shrunk to it",
         2,
         cursor,
         {2500, 500},
         {10, 10, 1910, 1070},
         2,
         {1920, 0, 3200, 1024},
         "moved to monitor 2"},
        {"Primary, the window on monitor 2",
         2,
         "<Monitor>Primary</Monitor>",
         {2500, 500},
         {2000, 100, 2640, 580},
         1,
         {0, 0, 640, 480},
         "moved to monitor 1"},
        {"Primary, the window on it",
         2,
         "<Monitor> primary </Monitor>",
         {2500, 500},
         kOnMonitor1,
         1,
         {},
         ""},
        {"Primary, listed second",
         3,
         "<Monitor>Primary</Monitor>",
         {0, 0},
         {-1000, 100, -360, 580},
         1,
         {0, 0, 640, 480},
         "moved to monitor 1"},
        {"a number",
         2,
         "<Monitor>2</Monitor>",
         {0, 0},
         kOnMonitor1,
         2,
         {1920, 0, 2560, 480},
         "moved to monitor 2"},
        {"the third of three",
         3,
         "<Monitor>3</Monitor>",
         {0, 0},
         kOnMonitor1,
         3,
         {-1280, 0, -640, 480},
         "moved to monitor 3"},
        {"a number without a monitor: stays, and the log says why",
         2,
         "<Monitor>3</Monitor>",
         {0, 0},
         kOnMonitor1,
         1,
         {},
         "stays on its monitor: no monitor 3"},
        {"straddling, mostly on monitor 2, which is named: stays",
         2,
         "<Monitor>2</Monitor>",
         {0, 0},
         {1800, 100, 2440, 580},
         2,
         {},
         ""},
        {"straddling, mostly on monitor 2, monitor 1 named: moved",
         2,
         "<Monitor>1</Monitor>",
         {0, 0},
         {1800, 100, 2440, 580},
         1,
         {0, 0, 640, 480},
         "moved to monitor 1"},
        {"a rule's Monitor over the default",
         3,
         "<Monitor>2</Monitor>" + Rule(fakeClass + "<Action>Maximize</Action><Monitor>3</Monitor>"),
         {0, 0},
         kOnMonitor1,
         3,
         {-1280, 0, -640, 480},
         "moved to monitor 3"},
        {"a matching rule without Monitor takes the default",
         2,
         cursor + Rule(fakeClass + "<Action>MaximizeOnly</Action>"),
         {2500, 500},
         kOnMonitor1,
         2,
         {1920, 0, 2560, 480},
         "moved to monitor 2"},
        {"a rule that does not match leaves the default",
         3,
         "<Monitor>2</Monitor>" + Rule("<Class>Other</Class><Action>Maximize</Action><Monitor>3</"
                                       "Monitor>"),
         {0, 0},
         kOnMonitor1,
         2,
         {1920, 0, 2560, 480},
         "moved to monitor 2"},
        {"a rule's Monitor without a default",
         2,
         Rule(fakeClass + "<Action>Maximize</Action><Monitor>cursor</Monitor>"),
         {2500, 500},
         kOnMonitor1,
         2,
         {1920, 0, 2560, 480},
         "moved to monitor 2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d(row.monitors);
        auto& f = d.f;
        f.desktop.SetCursor(row.cursor);
        d.Start(row.rules);
        const WindowHandle h = f.desktop.AddWindow({.title = L"Untitled", .rect = row.window});
        f.desktop.Fire(kEventObjectCreate, h);

        std::vector<WindowCall> calls;
        if (row.moved != Rect{}) {
            calls.push_back(WindowCall::Move(h, row.moved.left, row.moved.top, row.moved.Width(),
                                             row.moved.Height()));
        }
        calls.push_back(WindowCall::Show(h, kSwShowMaximized));
        EXPECT_EQ(f.desktop.Calls(), calls);
        EXPECT_EQ(d.MonitorNumberOf(h), row.maximizedOn);
        const Rect work = f.desktop.EnumMonitors()[row.maximizedOn - 1].workArea;
        Rect rect;
        ASSERT_TRUE(f.desktop.WindowRect(h, rect));
        EXPECT_EQ(rect, Maximized(work));

        std::vector<std::string> outcomes = d.Outcomes();
        if (!row.logged.empty()) {
            ASSERT_FALSE(outcomes.empty());
            EXPECT_EQ(outcomes.front(), row.logged);
            outcomes.erase(outcomes.begin());
        }
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_TRUE(outcomes[0].starts_with("maximize requested")) << outcomes[0];
    }
}

TEST(TargetMonitor, TheCustomSizeIsTheSlotOfTheTargetMonitor) {
    Desk d(2);
    auto& f = d.f;
    d.SetSlots({{{10, 20, 800, 600}, {2000, 30, 900, 700}}});
    f.desktop.SetCursor({2500, 500});
    d.Start("<Monitor>Cursor</Monitor>", true);
    const WindowHandle h = f.desktop.AddWindow({.title = L"Untitled", .rect = kOnMonitor1});
    f.desktop.Fire(kEventObjectCreate, h);

    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Move(h, 1920, 0, 640, 480),
                                              WindowCall::Show(h, kSwShowMaximized),
                                              WindowCall::Move(h, 2000, 30, 900, 700)}));
    EXPECT_EQ(d.Outcomes(), (std::vector<std::string>{"moved to monitor 2", "maximize requested",
                                                      "move requested, slot 2"}));
}

TEST(TargetMonitor, AProgramThatAnswersLateHandlesTheMoveBeforeTheMaximize) {
    Desk d(2);
    auto& f = d.f;
    d.Start("<Monitor>2</Monitor>");
    const WindowHandle h = f.desktop.AddWindow({.title = L"Untitled", .rect = kOnMonitor1});
    f.desktop.SetAnswering(h, false);
    f.desktop.Fire(kEventObjectCreate, h);
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Move(h, 1920, 0, 640, 480),
                                              WindowCall::Show(h, kSwShowMaximized)}));
    EXPECT_FALSE(f.desktop.IsZoomed(h));

    f.desktop.SetAnswering(h, true);
    EXPECT_TRUE(f.desktop.IsZoomed(h));
    EXPECT_EQ(d.MonitorNumberOf(h), 2);
}

TEST(TargetMonitor, WindowsTheRulesLeaveAloneAndTheAlwaysModeAreNotTaken) {
    Desk d(2);
    auto& f = d.f;
    d.SetSlots({{{10, 20, 800, 600}, {2000, 30, 900, 700}}});
    f.desktop.SetCursor({2500, 500});
    d.Start("<Monitor>Cursor</Monitor>" +
                Rule("<Title>Left</Title><Action>Ignore</Action><Monitor>2</Monitor>"),
            true);
    const WindowHandle left = f.desktop.AddWindow({.title = L"Left", .rect = kOnMonitor1});
    f.desktop.Fire(kEventObjectCreate, left);
    EXPECT_TRUE(f.desktop.Calls().empty());

    // The always mode puts the foreground window back on its own monitor's
    // slot: the pointer plays no part.
    d.switches.always = true;
    const WindowHandle mine =
        f.desktop.AddWindow({.title = L"Mine", .rect = kOnMonitor1, .maximized = true});
    f.desktop.SetForeground(mine);
    d.watcher.Tick();
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Move(mine, 10, 20, 800, 600)}));
}

TEST(TargetMonitor, TheLogNamesTheSlotAMoveUsesAndAMonitorWithoutOne) {
    Desk d(2);
    auto& f = d.f;
    // Slot 1 (index 0) was stored for monitor 2, now listed second.
    d.SetSlots({{{2000, 30, 900, 700}, {10, 20, 800, 600}}});
    d.slots.MIdentity[0] = slots::MonitorIdentity{L"", kBounds2};
    d.Start("", true);
    const WindowHandle on2 = f.desktop.AddWindow({.title = L"Two", .rect = {2000, 100, 2640, 580}});
    f.desktop.Fire(kEventObjectCreate, on2);
    const WindowHandle on1 = f.desktop.AddWindow({.title = L"One", .rect = kOnMonitor1});
    f.desktop.Fire(kEventObjectCreate, on1);

    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Show(on2, kSwShowMaximized),
                                              WindowCall::Move(on2, 2000, 30, 900, 700),
                                              WindowCall::Show(on1, kSwShowMaximized)}));
    EXPECT_EQ(d.Outcomes(), (std::vector<std::string>{
                                "maximize requested", "move requested, slot 1",
                                "maximize requested", "no custom size: no slot for monitor 1"}));
}

// A move onto a monitor of another DPI, looked at once afterwards. The
// programs' answers to it are modelled on Microsoft Learn ("WM_DPICHANGED
// message", "High DPI Desktop Application Development on Windows"): see
// FakeWindow::DpiChange. Monitor 2 has its taskbar on the left, so its work
// area's corner is not its own.
TEST(TargetMonitor, AMoveThatADpiChangeUndidIsMadeOnceMore) {
    using DpiChange = FakeWindow::DpiChange;
    constexpr Rect kWork2{1968, 0, 3200, 1024};
    struct Row {
        const char* name;
        DpiChange program;
        int dpi2;  // monitor 1 has 96
        std::vector<std::string> logged;
    };
    const std::vector<std::string> once{"moved to monitor 2", "maximize requested"};
    std::vector<std::string> again = once;
    again.push_back("moved to monitor 2 again");
    const Row rows[] = {
        {"DPI-unaware: scaled by the system, maximized at once", DpiChange::Unaware, 144, once},
        {"per-monitor aware, one DPI on both monitors", DpiChange::ResizesAfterMaximize, 96, once},
        {"per-monitor aware, resizes itself after the maximize", DpiChange::ResizesAfterMaximize,
         144, again},
        {"per-monitor aware, ends maximized on the monitor it left",
         DpiChange::MaximizedOnTheOldMonitor, 144, again},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Desk d(2);
        auto& f = d.f;
        const auto monitor2 = f.desktop.EnumMonitors()[1].id;
        f.desktop.Monitor(monitor2)->workArea = kWork2;
        f.desktop.SetMonitorDpi(monitor2, row.dpi2);
        d.Start("<Monitor>2</Monitor>");
        const WindowHandle h = f.desktop.AddWindow(
            {.title = L"Untitled", .rect = kOnMonitor1, .dpiChange = row.program});
        f.desktop.Fire(kEventObjectCreate, h);
        // The move in screen coordinates, at the work area's corner.
        ASSERT_FALSE(f.desktop.Calls().empty());
        EXPECT_EQ(f.desktop.Calls().front(), WindowCall::Move(h, 1968, 0, 640, 480));

        // The look: at the first tick 500 ms after the move, not before.
        d.watcher.Tick();
        EXPECT_EQ(d.Outcomes(), once);
        for (int tick = 0; tick < 4; ++tick) {
            f.desktop.AdvanceMs(500);
            d.watcher.Tick();
        }
        EXPECT_EQ(d.Outcomes(), row.logged);
        EXPECT_TRUE(f.desktop.IsZoomed(h));
        EXPECT_EQ(d.MonitorNumberOf(h), 2);
        Rect rect;
        ASSERT_TRUE(f.desktop.WindowRect(h, rect));
        EXPECT_EQ(rect, Maximized(kWork2));
        EXPECT_EQ(d.watcher.OwedCount(watch::FollowUpKind::MovedLook), 0u);
    }
}

// With the custom size on, the look after a move ends the window at the
// slot of the monitor it was taken to, as the first maximize would; and the
// window it restores first keeps its own normal rectangle, so that once
// restored it lies on that monitor's work area, not as large as it.
TEST(TargetMonitor, TheLookAfterAMoveEndsAtTheSlotAndKeepsTheNormalRectangle) {
    using DpiChange = FakeWindow::DpiChange;
    constexpr platform::Bounds kSlot2{2000, 50, 900, 700};
    for (const DpiChange program :
         {DpiChange::ResizesAfterMaximize, DpiChange::MaximizedOnTheOldMonitor}) {
        SCOPED_TRACE(static_cast<int>(program));
        Desk d(2);
        auto& f = d.f;
        f.desktop.SetMonitorDpi(f.desktop.EnumMonitors()[1].id, 144);
        d.SetSlots({platform::Bounds{10, 20, 800, 600}, kSlot2});
        d.Start("<Monitor>2</Monitor>", true);
        const WindowHandle h =
            f.desktop.AddWindow({.title = L"Untitled", .rect = kOnMonitor1, .dpiChange = program});
        f.desktop.Fire(kEventObjectCreate, h);
        for (int tick = 0; tick < 6; ++tick) {
            for (int slotTick = 0; slotTick < 10; ++slotTick) {
                f.desktop.AdvanceMs(50);
                d.watcher.SlotTimerTick();
            }
            d.watcher.Tick();
        }
        EXPECT_TRUE(f.desktop.IsZoomed(h));
        Rect rect;
        ASSERT_TRUE(f.desktop.WindowRect(h, rect));
        EXPECT_EQ(rect, (Rect{kSlot2.left, kSlot2.top, kSlot2.left + kSlot2.width,
                              kSlot2.top + kSlot2.height}));
        // Restored by the user: its normal rectangle, on monitor 2's work area.
        f.desktop.ShowWindow(h, platform::kSwRestore);
        ASSERT_TRUE(f.desktop.WindowRect(h, rect));
        EXPECT_GE(rect.left, kBounds2.left);
        EXPECT_LE(rect.right, kBounds2.right);
        EXPECT_LT(rect.Width(), kBounds2.right - kBounds2.left) << "as large as the work area";
    }
}

// One look, and only once the program has handled the move: a program
// that answers late is not moved twice, and one that undoes the second
// move too is left so.
TEST(TargetMonitor, TheLookAfterAMoveWaitsForTheProgramAndComesOnce) {
    Desk d(2);
    auto& f = d.f;
    f.desktop.SetMonitorDpi(f.desktop.EnumMonitors()[1].id, 144);
    d.Start("<Monitor>2</Monitor>");
    const WindowHandle h =
        f.desktop.AddWindow({.title = L"Untitled",
                             .rect = kOnMonitor1,
                             .dpiChange = FakeWindow::DpiChange::ResizesAfterMaximize});
    f.desktop.SetAnswering(h, false);
    f.desktop.Fire(kEventObjectCreate, h);
    for (int tick = 0; tick < 4; ++tick) {
        f.desktop.AdvanceMs(500);
        d.watcher.Tick();
    }
    EXPECT_EQ(f.desktop.Calls().size(), 2u) << "nothing more while the program does not answer";

    f.desktop.SetAnswering(h, true);
    EXPECT_FALSE(f.desktop.IsZoomed(h));
    f.desktop.AdvanceMs(500);
    d.watcher.Tick();
    EXPECT_TRUE(f.desktop.IsZoomed(h));
    EXPECT_EQ(f.desktop.Calls().size(), 4u);

    f.desktop.ShowWindow(h, platform::kSwRestore);
    for (int tick = 0; tick < 4; ++tick) {
        f.desktop.AdvanceMs(500);
        d.watcher.Tick();
    }
    EXPECT_EQ(f.desktop.Calls().size(), 4u) << "looked at once";
    EXPECT_FALSE(f.desktop.IsZoomed(h));
}

TEST(PlaceOnWorkArea, TheSystemsPlaceForANewWindowAtTheSameSizeShrunkToFit) {
    struct Row {
        Rect window;
        Rect work;
        Rect placed;
    };
    const Row rows[] = {
        {{100, 100, 740, 580}, {1920, 0, 3200, 1024}, {1920, 0, 2560, 480}},
        {{0, 0, 3000, 480}, {1920, 40, 3200, 1024}, {1920, 40, 3200, 520}},
        {{0, 0, 640, 2000}, {-1280, 0, 0, 760}, {-1280, 0, -640, 760}},
        {{5, 5, 5, 5}, {0, 0, 100, 100}, {0, 0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "row #" << (&row - rows));
        EXPECT_EQ(watch::PlaceOnWorkArea(row.window, row.work), row.placed);
    }
}

}  // namespace
}  // namespace pelnora
