// The watcher: hook dispatch, the create and destroy handlers, the handled-
// window list, and the custom maximized size applied by the create step and
// the always-mode timer.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string_view>

#include "unit/support/WatchingFixture.h"
#include "watch/Hook.h"
#include "watch/WindowChecks.h"
#include "wintools/Quorvane.h"

namespace pelnora {
namespace {

using platform::kEventObjectCreate;
using platform::kEventObjectDestroy;
using platform::kSwShowMaximized;
using platform::kWsMaximizeBox;
using platform::Rect;
using platform::WindowHandle;
using platform::fake::FakeWindow;
using platform::fake::kWsChild;
using platform::fake::WindowCall;

constexpr std::uint32_t kEventObjectShow = 0x8002;
constexpr std::uint32_t kEventObjectFocus = 0x8005;

class WatcherTest : public ::testing::Test, protected testing::WatchingFixture {
protected:
    WatcherTest() {
        monitor0 = f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        monitor1 = f.desktop.AddMonitor({1920, 0, 3200, 1024}, {1920, 0, 3200, 1024});
    }

    // An ordinary application window of another process on monitor 0.
    WindowHandle AddAppWindow(FakeWindow w = {}) {
        if (w.title == FakeWindow{}.title) w.title = L"Untitled - Editor";
        return f.desktop.AddWindow(w);
    }
    // Whether exactly these windows are handled.
    ::testing::AssertionResult HandledAre(const std::vector<WindowHandle>& expected) const {
        const watch::HandledSet& handled = watcher.Handled();
        if (handled.Count() != expected.size()) {
            return ::testing::AssertionFailure() << handled.Count() << " handled";
        }
        for (const WindowHandle h : expected) {
            if (!handled.Contains(h)) return ::testing::AssertionFailure() << h << " not handled";
        }
        return ::testing::AssertionSuccess();
    }

    platform::MonitorId monitor0 = 0;
    platform::MonitorId monitor1 = 0;
};

TEST_F(WatcherTest, OnlyCreateAndDestroyActAndOnlyWhileWatching) {
    struct Row {
        const char* name;
        std::uint32_t event;
        bool stopped;
        bool maximized;
        bool listedAfter;  // the window was listed before the event
    };
    const Row rows[] = {
        {"create", kEventObjectCreate, false, true, true},
        {"create while stopped", kEventObjectCreate, true, false, true},
        {"destroy", kEventObjectDestroy, false, false, false},
        {"destroy while stopped", kEventObjectDestroy, true, false, true},
        {"show", kEventObjectShow, false, false, true},
        {"focus", kEventObjectFocus, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const WindowHandle fresh = AddAppWindow();
        const WindowHandle listed = AddAppWindow();
        watcher.Handled().Clear();
        watcher.Handled().Add(listed);
        switches.stop = row.stopped;
        f.desktop.ClearCalls();

        const WindowHandle target = row.event == kEventObjectCreate ? fresh : listed;
        f.desktop.Fire(row.event, target);

        EXPECT_EQ(f.desktop.IsZoomed(fresh), row.maximized);
        EXPECT_EQ(watcher.Handled().Contains(listed), row.listedAfter);
        if (!row.maximized) {
            EXPECT_TRUE(f.desktop.Calls().empty());
        }
    }
}

TEST_F(WatcherTest, MaximizesANewWindowOnceAndRecordsIt) {
    const WindowHandle h = AddAppWindow();
    f.desktop.Fire(kEventObjectCreate, h);
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Show(h, kSwShowMaximized)}));
    EXPECT_TRUE(HandledAre({h}));

    // The user restores it; later events inside it leave it alone.
    f.desktop.ShowWindow(h, platform::fake::kSwRestore);
    f.desktop.ClearCalls();
    const WindowHandle child = f.desktop.AddWindow(
        {.parent = h, .style = kWsChild | platform::kWsVisible, .title = L"OK"});
    f.desktop.Fire(kEventObjectCreate, child);
    f.desktop.Fire(kEventObjectCreate, h);
    EXPECT_TRUE(f.desktop.Calls().empty());
    EXPECT_FALSE(f.desktop.IsZoomed(h));
    EXPECT_EQ(watcher.Handled().Count(), 1u);
}

TEST_F(WatcherTest, AWindowAlreadyMaximizedIsNotRecordedUntilItIsRestored) {
    const WindowHandle h = AddAppWindow({.maximized = true});
    f.desktop.Fire(kEventObjectCreate, h);
    EXPECT_TRUE(HandledAre({}));
    EXPECT_TRUE(f.desktop.Calls().empty());

    f.desktop.Window(h)->maximized = false;
    f.desktop.Fire(kEventObjectCreate, h);
    EXPECT_TRUE(f.desktop.IsZoomed(h));
    EXPECT_TRUE(HandledAre({h}));
}

TEST_F(WatcherTest, WindowsThatDoNotQualifyAreLeftAsTheyAre) {
    const std::uint32_t noMaximizeBox = platform::fake::kWsOverlappedWindow & ~kWsMaximizeBox;
    struct Row {
        const char* name;
        FakeWindow window;
    };
    const Row rows[] = {
        {"no maximize box", {.style = noMaximizeBox, .title = L"Dialog"}},
        {"hidden", {.title = L"Hidden", .visible = false}},
        {"minimized", {.title = L"Minimized", .minimized = true}},
        {"disabled", {.title = L"Disabled", .enabled = false}},
        {"untitled", {.title = L""}},
        {"Program Manager", {.title = L"Program Manager"}},
        {"drag image", {.title = L"Drag", .className = L"SysDragImage"}},
        {"left beyond 9999", {.title = L"Far", .rect = {10000, 0, 10640, 480}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const WindowHandle h = f.desktop.AddWindow(row.window);
        f.desktop.ClearCalls();
        f.desktop.Fire(kEventObjectCreate, h);
        EXPECT_TRUE(f.desktop.Calls().empty());
        EXPECT_TRUE(HandledAre({}));
    }
}

TEST_F(WatcherTest, AChildControlsEventMaximizesItsTopLevelWindow) {
    const WindowHandle top = AddAppWindow();
    const WindowHandle edit = f.desktop.AddWindow(
        {.parent = top, .style = kWsChild | platform::kWsVisible, .title = L""});
    f.desktop.Fire(kEventObjectCreate, edit);
    EXPECT_TRUE(f.desktop.IsZoomed(top));
    EXPECT_TRUE(HandledAre({top}));
}

TEST_F(WatcherTest, AnApplicationOwnerIsMaximizedFirstAndNotRecorded) {
    const WindowHandle owner = AddAppWindow({.title = L"App", .className = L"TApplication"});
    const WindowHandle h = AddAppWindow({.owner = owner, .title = L"Main"});
    f.desktop.Fire(kEventObjectCreate, h);
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Show(owner, kSwShowMaximized),
                                              WindowCall::Show(h, kSwShowMaximized)}));
    EXPECT_TRUE(HandledAre({h}));

    // An owner of another class is not touched.
    const WindowHandle other = AddAppWindow({.title = L"Other", .className = L"Tapplication"});
    const WindowHandle h2 = AddAppWindow({.owner = other, .title = L"Main 2"});
    f.desktop.ClearCalls();
    f.desktop.Fire(kEventObjectCreate, h2);
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Show(h2, kSwShowMaximized)}));
}

TEST_F(WatcherTest, DestroyLooksUpTheHandleItselfNeverItsTopLevelWindow) {
    const WindowHandle top = AddAppWindow();
    const WindowHandle child = f.desktop.AddWindow(
        {.parent = top, .style = kWsChild | platform::kWsVisible, .title = L"OK"});
    f.desktop.Fire(kEventObjectCreate, top);
    f.desktop.Fire(kEventObjectDestroy, child);
    EXPECT_TRUE(HandledAre({top}));

    f.desktop.Fire(kEventObjectDestroy, top);
    EXPECT_TRUE(HandledAre({}));

    // Counted as new at its next create event.
    f.desktop.ShowWindow(top, platform::fake::kSwRestore);
    f.desktop.ClearCalls();
    f.desktop.Fire(kEventObjectCreate, top);
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Show(top, kSwShowMaximized)}));
}

// Bursts of windows that all go at the end of each, with no destroy event:
// the list reaches its largest size in the first two bursts, so the memory
// it takes stops growing there.
TEST_F(WatcherTest, TheListReachesItsLargestSizeInTheFirstBurstsOfWindows) {
    for (const int burst : {100, 150, 200}) {
        SCOPED_TRACE(burst);
        watcher.Restart();
        std::size_t firstTwo = 0;
        for (int round = 1; round <= 12; ++round) {
            std::vector<WindowHandle> open;
            std::size_t largest = 0;
            for (int i = 0; i < burst; ++i) {
                open.push_back(AddAppWindow());
                f.desktop.Fire(kEventObjectCreate, open.back());
                largest = std::max(largest, watcher.Handled().Count());
            }
            for (const WindowHandle h : open) f.desktop.DestroyWindow(h);
            if (round <= 2) {
                firstTwo = std::max(firstTwo, largest);
            } else {
                EXPECT_LE(largest, firstTwo) << "round " << round;
            }
        }
    }
}

TEST_F(WatcherTest, EntriesOfVanishedWindowsArePrunedOnceTheListHasDoubled) {
    // No destroy event arrives, as under Wine; three windows stay open.
    std::vector<WindowHandle> kept;
    for (int i = 0; i < 3; ++i) {
        kept.push_back(AddAppWindow());
        f.desktop.Fire(kEventObjectCreate, kept.back());
    }
    std::size_t longest = 0;
    for (int i = 0; i < 1000; ++i) {
        const WindowHandle gone = AddAppWindow();
        f.desktop.Fire(kEventObjectCreate, gone);
        f.desktop.DestroyWindow(gone);
        longest = std::max(longest, watcher.Handled().Count());
    }
    EXPECT_LE(longest, PruneWhenDoubled::kMinSize);
    // The open ones stay handled.
    for (const WindowHandle h : kept) EXPECT_TRUE(watcher.Handled().Contains(h));
}

TEST_F(WatcherTest, AVanishedWindowIsANegativeAnswer) {
    const WindowHandle h = AddAppWindow();
    f.desktop.DestroyWindow(h);
    f.desktop.Fire(kEventObjectCreate, h);
    f.desktop.Fire(kEventObjectDestroy, h);
    EXPECT_TRUE(HandledAre({}));
    EXPECT_TRUE(f.desktop.Calls().empty());
}

TEST(HookTest, InstallsOnceRemovesOnceAndAFailureLeavesNoHook) {
    // The hook hands the events of its own desktop to the watcher, which
    // asks the fixture's desktop: what it maximized is what was handed on.
    testing::WatchingFixture watching;
    watching.f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
    const WindowHandle first = watching.f.desktop.AddWindow({.title = L"First"});
    const WindowHandle second = watching.f.desktop.AddWindow({.title = L"Second"});
    const auto handedOn = [&] { return watching.watcher.Handled().Count(); };
    platform::fake::FakeDesktop desktop;
    watch::Switches switches;
    {
        watch::WinEventHook hook(desktop, switches, watching.watcher);
        hook.RemoveWinEventHook();  // nothing installed: nothing happens
        EXPECT_EQ(hook.HookHandle(), 0u);

        hook.InstallWinEventHook();
        const auto installed = hook.HookHandle();
        hook.InstallWinEventHook();
        EXPECT_NE(installed, 0u);
        EXPECT_EQ(hook.HookHandle(), installed);
        EXPECT_EQ(desktop.HookCount(), 1);

        hook.RemoveWinEventHook();
        EXPECT_EQ(hook.HookHandle(), 0u);
        EXPECT_EQ(desktop.HookCount(), 0);

        desktop.SetHookFails(true);
        hook.InstallWinEventHook();
        EXPECT_EQ(hook.HookHandle(), 0u);
        EXPECT_EQ(desktop.HookCount(), 0);
        desktop.SetHookFails(false);

        // Installed, and left installed when its owner goes.
        hook.InstallWinEventHook();
        desktop.Fire(kEventObjectCreate, first);
        EXPECT_TRUE(watching.watcher.Handled().Contains(first));
        EXPECT_EQ(handedOn(), 1u);
        // While Stop is checked nothing is handed on.
        switches.stop = true;
        desktop.Fire(kEventObjectCreate, second);
        EXPECT_EQ(handedOn(), 1u);
        switches.stop = false;
    }
    EXPECT_EQ(desktop.HookCount(), 0);
    desktop.Fire(kEventObjectCreate, second);
    EXPECT_EQ(handedOn(), 1u);
}

// The custom maximized size.

TEST_F(WatcherTest, CustomSizeMovesANewWindowToItsMonitorsSlotOnce) {
    switches.change = true;
    SetSlot(0, {10, 20, 800, 600});
    SetSlot(1, {2000, 30, 900, 700});
    const WindowHandle left = AddAppWindow();
    const WindowHandle right = AddAppWindow({.title = L"Right", .rect = {2000, 100, 2600, 500}});

    f.desktop.Fire(kEventObjectCreate, left);
    f.desktop.Fire(kEventObjectCreate, right);
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Show(left, kSwShowMaximized),
                                              WindowCall::Move(left, 10, 20, 800, 600),
                                              WindowCall::Show(right, kSwShowMaximized),
                                              WindowCall::Move(right, 2000, 30, 900, 700)}));
    EXPECT_TRUE(f.desktop.IsZoomed(left));

    // Without the always mode a later tick leaves it alone.
    f.desktop.SetForeground(left);
    f.desktop.ClearCalls();
    watcher.Tick();
    EXPECT_TRUE(f.desktop.Calls().empty());
}

// A slot rectangle that lies off its monitor's work area, or has no size,
// would move windows where nobody can reach them: it counts as not set, and
// the window stays maximized.
TEST_F(WatcherTest, ASlotOffItsMonitorsWorkAreaOrWithoutSizeCountsAsNotSet) {
    constexpr int kMin = std::numeric_limits<std::int32_t>::min();
    constexpr int kMax = std::numeric_limits<std::int32_t>::max();
    struct Row {
        const char* name;
        int left, top, width, height;
        bool moved;
    };
    const Row rows[] = {
        {"the extremes a file can hold", kMin, kMin, kMax, kMax, false},
        {"right of the work area", 1920, 0, 800, 600, false},
        {"below the work area", 0, 1040, 800, 600, false},
        {"left of and above it, touching its corner", -800, -600, 800, 600, false},
        {"no width", 10, 20, 0, 600, false},
        {"a negative height", 10, 20, 800, -600, false},
        {"one pixel on the work area", -799, -599, 800, 600, true},
        {"larger than the work area all round", -100, -100, 4000, 3000, true},
        {"far beyond, but overlapping", kMin / 2, 10, kMax, 10, true},
    };
    switches.change = true;
    switches.always = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetSlot(0, {row.left, row.top, row.width, row.height});
        const WindowHandle h = AddAppWindow();
        f.desktop.ClearCalls();
        f.desktop.Fire(kEventObjectCreate, h);
        EXPECT_TRUE(f.desktop.IsZoomed(h));
        const auto moves = [&] {
            return std::ranges::count(f.desktop.Calls(), WindowCall::Kind::Move, &WindowCall::kind);
        };
        EXPECT_EQ(moves(), row.moved ? 1 : 0);
        // Nor does the always mode move it there (from where it was
        // maximized: beyond the position limits it would not qualify).
        f.desktop.Window(h)->rect = {-4, -4, 1924, 1044};
        f.desktop.SetForeground(h);
        f.desktop.ClearCalls();
        watcher.Tick();
        EXPECT_EQ(moves(), row.moved ? 1 : 0);
        f.desktop.DestroyWindow(h);
    }
}

TEST_F(WatcherTest, AlwaysModeMovesOnlyAMaximizedQualifyingForegroundWindow) {
    switches.change = true;
    switches.always = true;
    SetSlot(0, {10, 20, 800, 600});
    const WindowHandle h = AddAppWindow({.maximized = true});
    f.desktop.SetForeground(h);

    // Once at its slot it needs no move, until the user moves it.
    watcher.Tick();
    watcher.Tick();
    f.desktop.MoveWindow(h, -4, -4, 1928, 1048);
    watcher.Tick();
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Move(h, 10, 20, 800, 600),
                                              WindowCall::Move(h, 10, 20, 800, 600)}));

    struct Row {
        const char* name;
        FakeWindow window;
    };
    const Row rows[] = {
        {"restored", {.title = L"Restored"}},
        {"excluded", {.title = L"Drag", .className = L"SysDragImage", .maximized = true}},
        {"disabled", {.title = L"Disabled", .enabled = false, .maximized = true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        f.desktop.SetForeground(f.desktop.AddWindow(row.window));
        f.desktop.ClearCalls();
        watcher.Tick();
        EXPECT_TRUE(f.desktop.Calls().empty());
    }
    SCOPED_TRACE("no foreground window");
    f.desktop.SetForeground(0);
    watcher.Tick();
    EXPECT_TRUE(f.desktop.Calls().empty());
}

TEST_F(WatcherTest, EnforcementNeedsChangeAndAlwaysAndNoStop) {
    SetSlot(0, {10, 20, 800, 600});
    const WindowHandle maximized = AddAppWindow({.maximized = true});
    f.desktop.SetForeground(maximized);
    struct Row {
        bool stop, change, always;
        bool tickMoves, createMoves;
    };
    const Row rows[] = {
        {false, true, true, true, true},    {false, true, false, false, true},
        {false, false, true, false, false}, {true, true, true, false, false},
        {true, true, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "stop " << row.stop << " change " << row.change
                                          << " always " << row.always);
        switches.stop = row.stop;
        switches.change = row.change;
        switches.always = row.always;
        f.desktop.ClearCalls();
        watcher.Tick();
        EXPECT_EQ(!f.desktop.Calls().empty(), row.tickMoves);

        const WindowHandle fresh = AddAppWindow();
        f.desktop.ClearCalls();
        f.desktop.Fire(kEventObjectCreate, fresh);
        const bool moved =
            !f.desktop.Calls().empty() && f.desktop.Calls().back().kind == WindowCall::Kind::Move;
        EXPECT_EQ(moved, row.createMoves);
    }
}

// Programs that do not answer: nothing is ever waited for, and changes are
// only posted to windows that have handled the last one.

TEST_F(WatcherTest, TheSlotIsThatOfTheMaximizedPlacementOnceTheWindowShowsIt) {
    switches.change = true;
    SetSlot(0, {10, 20, 800, 600});
    SetSlot(1, {2000, 30, 900, 700});
    // Straddles both monitors, most of it on the second; its program is
    // busy, so the maximize waits in its queue.
    const WindowHandle h = AddAppWindow({.rect = {1500, 100, 3000, 600}, .answering = false});

    f.desktop.Fire(kEventObjectCreate, h);
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Show(h, kSwShowMaximized)}));
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::SlotMove), 1u);
    EXPECT_TRUE(slotTimer.Enabled());
    // Ticks while it has not handled the maximize cost none of its time.
    for (int i = 0; i < 2 * watch::Watcher::kSlotWaitTicks; ++i) watcher.SlotTimerTick();
    EXPECT_EQ(f.desktop.Calls().size(), 1u);

    f.desktop.SetAnswering(h, true);
    watcher.SlotTimerTick();
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Show(h, kSwShowMaximized),
                                              WindowCall::Move(h, 2000, 30, 900, 700)}));
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::SlotMove), 0u);
    EXPECT_FALSE(slotTimer.Enabled());
}

TEST_F(WatcherTest, AWaitingSlotMoveIsDroppedWhenTheWindowGoesAtStopOrAtTheDeadline) {
    switches.change = true;
    struct Row {
        const char* name;
        std::function<void(WindowHandle)> meanwhile;
        int ticks;
    };
    const Row rows[] = {
        {"vanished", [&](WindowHandle h) { f.desktop.DestroyWindow(h); }, 1},
        {"stop toggled", [&](WindowHandle) { Stop(true); }, 0},
        // It answers but its program keeps it restored.
        {"deadline",
         [&](WindowHandle h) {
             f.desktop.SetAnswering(h, true);
             f.desktop.ShowWindow(h, platform::fake::kSwRestore);
         },
         watch::Watcher::kSlotWaitTicks},
        // The user no longer wants the custom size: the move is not posted
        // when the window maximizes later.
        {"custom size switched off",
         [&](WindowHandle h) {
             // As its menu item does.
             switches.change = false;
             switches.alwaysEnabled = false;
             f.desktop.SetAnswering(h, true);
         },
         1},
        // Its program never answers again: the wait still ends.
        {"hung for good", [&](WindowHandle h) { f.desktop.Window(h)->hung = true; },
         watch::Watcher::kSlotWaitLimitTicks},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        switches.stop = false;
        switches.change = true;
        const WindowHandle h = AddAppWindow({.answering = false});
        f.desktop.Fire(kEventObjectCreate, h);
        ASSERT_EQ(watcher.OwedCount(watch::FollowUpKind::SlotMove), 1u);
        row.meanwhile(h);
        for (int i = 0; i < row.ticks; ++i) watcher.SlotTimerTick();
        EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::SlotMove), 0u);
        EXPECT_FALSE(slotTimer.Enabled());
        f.desktop.ClearCalls();
        if (f.desktop.IsWindow(h)) f.desktop.ShowWindow(h, kSwShowMaximized);
        watcher.SlotTimerTick();
        EXPECT_TRUE(f.desktop.Calls().empty());
    }
}

TEST_F(WatcherTest, AHungWindowGetsNothingPostedAndIsHandledOnceItAnswers) {
    switches.change = true;
    SetSlot(0, {10, 20, 800, 600});
    const WindowHandle hung = AddAppWindow({.answering = false, .hung = true});
    const WindowHandle child = f.desktop.AddWindow(
        {.parent = hung, .style = kWsChild | platform::kWsVisible, .title = L"Late"});

    f.desktop.Fire(kEventObjectCreate, child);
    EXPECT_TRUE(f.desktop.Calls().empty());
    EXPECT_TRUE(HandledAre({}));

    // The next window is handled as usual.
    const WindowHandle next = AddAppWindow({.title = L"Next"});
    f.desktop.Fire(kEventObjectCreate, next);
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Show(next, kSwShowMaximized),
                                              WindowCall::Move(next, 10, 20, 800, 600)}));

    // A later event once it answers maximizes it.
    f.desktop.SetAnswering(hung, true);
    f.desktop.ClearCalls();
    f.desktop.Fire(kEventObjectCreate, child);
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Show(hung, kSwShowMaximized),
                                              WindowCall::Move(hung, 10, 20, 800, 600)}));
}

TEST_F(WatcherTest, AHungOwnerIsNotMaximizedButItsWindowIs) {
    const WindowHandle owner = f.desktop.AddWindow(
        {.style = platform::fake::kWsPopup | platform::fake::kWsOverlappedWindow,
         .title = L"App",
         .className = L"TApplication",
         .hung = true});
    const WindowHandle h = AddAppWindow({.owner = owner});
    f.desktop.Fire(kEventObjectCreate, h);
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Show(h, kSwShowMaximized)}));
}

TEST_F(WatcherTest, AlwaysModeSkipsAHungForegroundWindowAndKeepsOneMoveOutstanding) {
    switches.change = true;
    switches.always = true;
    SetSlot(0, {10, 20, 800, 600});
    const WindowHandle h = AddAppWindow({.maximized = true, .answering = false});
    f.desktop.SetForeground(h);

    // Busy but not yet called hung: one move is posted, then none while it
    // waits in the queue.
    watcher.Tick();
    watcher.Tick();
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Move(h, 10, 20, 800, 600)}));
    // Hung: nothing.
    f.desktop.Window(h)->hung = true;
    watcher.Tick();
    EXPECT_EQ(f.desktop.Calls().size(), 1u);
    // Answering again: it handles the move. The next tick, which found the
    // move still waiting last time, moves it once more; then it stays there
    // until the user moves it, and is moved back at the next tick.
    f.desktop.SetAnswering(h, true);
    f.desktop.ClearCalls();
    watcher.Tick();
    watcher.Tick();
    f.desktop.MoveWindow(h, 0, 0, 700, 500);
    watcher.Tick();
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Move(h, 10, 20, 800, 600),
                                              WindowCall::Move(h, 10, 20, 800, 600)}));
}

// The create handler and the tick run their tests cheapest first; since no
// test has a side effect, every kind of window must get the answer of the
// usual order, and the executable path is looked up only for a window that
// a row naming an executable could still exclude.
TEST_F(WatcherTest, TheCheapestOrderGivesTheAnswersOfTheUsualOrder) {
    f.system.AddProgram(1, L"C:\\Windows\\explorer.exe");
    f.system.AddProgram(2, L"C:\\apps\\other.exe");
    const std::wstring start = L"\u30B9\u30BF\u30FC\u30C8";
    const WindowHandle hiddenOwner = f.desktop.AddWindow({.title = L"Hidden", .visible = false});
    const WindowHandle shownOwner = f.desktop.AddWindow({.title = L"Shown"});
    struct Row {
        const char* name;
        FakeWindow window;
        bool listed = false;
        bool looksUpPath = false;
    };
    const Row rows[] = {
        {"ordinary", {.title = L"Editor"}},
        {"hidden", {.title = L"Editor", .visible = false}},
        {"untitled", {.title = L""}},
        {"Program Manager", {.title = L"Program Manager"}},
        {"minimized", {.title = L"Editor", .minimized = true}},
        {"disabled", {.title = L"Editor", .enabled = false}},
        {"beyond the position limits", {.title = L"Editor", .rect = {10000, 0, 10600, 400}}},
        {"off every monitor, within the limits",
         {.title = L"Editor", .rect = {5000, 0, 5600, 400}}},
        {"smaller than a caption button", {.title = L"Editor", .rect = {10, 10, 27, 40}}},
        {"maximized", {.title = L"Editor", .maximized = true}},
        {"without a maximize box", {.style = platform::kWsCaption, .title = L"Editor"}},
        {"already handled", {.title = L"Editor"}, true},
        {"drag image", {.title = L"Drag", .className = L"SysDragImage"}},
        {"start button of explorer.exe",
         {.title = start, .className = L"Button", .processId = 1},
         false,
         true},
        {"start button of another program",
         {.title = start, .className = L"Button", .processId = 2},
         false,
         true},
        {"in a hidden window", {.container = hiddenOwner, .title = L"Editor"}},
        {"in a shown window", {.container = shownOwner, .title = L"Editor"}},
        {"narrower than a caption button", {.title = L"Editor", .rect = {10, 10, 20, 400}}},
        {"parked where minimized windows go",
         {.title = L"Editor", .rect = {-32000, -32000, -31000, -31400}}},
        {"parked and maximized",
         {.title = L"Editor", .rect = {-32000, -32000, -31000, -31400}, .maximized = true}},
        {"maximized and hidden", {.title = L"Editor", .visible = false, .maximized = true}},
        {"maximized, disabled", {.title = L"Editor", .enabled = false, .maximized = true}},
        {"maximized Program Manager", {.title = L"Program Manager", .maximized = true}},
        {"maximized, untitled", {.title = L"", .maximized = true}},
        {"maximized far off",
         {.title = L"Editor", .rect = {10000, 0, 10600, 400}, .maximized = true}},
        {"maximized, tiny", {.title = L"Editor", .rect = {10, 10, 27, 40}, .maximized = true}},
        {"maximized drag image",
         {.title = L"Drag", .className = L"SysDragImage", .maximized = true}},
        {"vanished", {.title = L"Editor"}},
        {"rectangle unreadable", {.title = L"Editor", .rectUnreadable = true}},
        // Without LateWindows the create event maximizes it all the same.
        {"cloaked", {.title = L"Editor", .cloaked = true}},
        {"maximized, cloaked", {.title = L"Editor", .maximized = true, .cloaked = true}},
    };
    // Which rows of the table decided some window, in a walk that uses them.
    const auto checks = watch::WindowChecks();
    std::vector<bool> decided(checks.size(), false);
    SetSlot(0, {10, 20, 800, 600});
    SetSlot(1, {2000, 30, 900, 700});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        watcher.Handled().Clear();
        const WindowHandle h = f.desktop.AddWindow(row.window);
        if (row.listed) watcher.Handled().Add(h);
        if (std::string_view(row.name) == "vanished") f.desktop.DestroyWindow(h);

        // The usual order: the target tests first, with every text.
        std::wstring path, title, className;
        const bool target = wintools::CheckTargetWindow(f.platform, h, path, title, className) ==
                            wintools::TargetCheck::Target;
        // The create walk also as LateWindows has it: a cloaked window is
        // not ready then.
        for (const bool cloakedIsLate : {false, true}) {
            for (const watch::Walk walk : {watch::Walk::Create, watch::Walk::Tick}) {
                watch::CheckSubject subject{f.platform, h, watcher.Handled(), cloakedIsLate};
                if (const watch::WindowCheck* failed = watch::FirstFailedCheck(walk, subject)) {
                    decided[static_cast<std::size_t>(failed - checks.data())] = true;
                }
            }
        }
        // The always mode leaves a window off the screen alone, which the
        // usual order does not ask.
        const bool cloaked = f.desktop.Window(h) && f.desktop.Window(h)->cloaked;
        const bool createAnswer = target && !f.desktop.IsZoomed(h) &&
                                  (f.desktop.Style(h) & kWsMaximizeBox) != 0 && !row.listed;
        const bool tickAnswer =
            target && wintools::IsNormalWindow(f.platform, h, true) && f.desktop.IsZoomed(h);

        f.system.ResetCounts();
        f.desktop.ClearCalls();
        f.desktop.Fire(kEventObjectCreate, h);
        EXPECT_EQ(!f.desktop.Calls().empty(), createAnswer) << "create event";
        const bool createLookedUp = f.system.Counts().openProcess > 0;

        // The tick, on the window as the create event left it.
        switches.change = true;
        switches.always = true;
        const bool tickTarget =
            wintools::CheckTargetWindow(f.platform, h, path, title, className) ==
                wintools::TargetCheck::Target &&
            wintools::IsNormalWindow(f.platform, h, true) && f.desktop.IsZoomed(h) && !cloaked;
        f.desktop.SetForeground(h);
        f.system.ResetCounts();
        f.desktop.ClearCalls();
        watcher.Tick();
        EXPECT_EQ(!f.desktop.Calls().empty(), tickTarget) << "tick";
        switches.change = false;
        switches.always = false;
        if (!createAnswer) {
            EXPECT_EQ(tickTarget, tickAnswer && !cloaked);
        }

        // The look-up runs only where a row naming an executable may match.
        if (!row.looksUpPath) {
            EXPECT_FALSE(createLookedUp);
            EXPECT_EQ(f.system.Counts().openProcess, 0);
        }
    }
    // The rows of the keys' walks alone are the keys' tests'.
    for (std::size_t i = 0; i < checks.size(); ++i) {
        if (!checks[i].In(watch::Walk::Create) && !checks[i].In(watch::Walk::Tick)) continue;
        EXPECT_TRUE(decided[i]) << "no window was decided by check " << i << " ("
                                << watch::OutcomeText(checks[i].failure) << ")";
    }
}

TEST_F(WatcherTest, AMonitorBeyondTheTenSlotsGetsNoCustomSize) {
    for (int i = 2; i < 11; ++i) {
        f.desktop.AddMonitor({3200 + (i - 2) * 500, 0, 3700 + (i - 2) * 500, 800});
    }
    switches.change = true;
    const WindowHandle h = AddAppWindow({.title = L"Eleventh", .rect = {7300, 100, 7600, 500}});
    f.desktop.Fire(kEventObjectCreate, h);
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Show(h, kSwShowMaximized)}));
}

// The rules match the whole title: its trailing blanks are part of it, so a
// title of blanks is matched by the blank a file writes as &#32;.
TEST(WatcherRules, ATitleIsMatchedWithItsTrailingBlanks) {
    struct Row {
        const char* rule;
        const wchar_t* title;
        bool leftAlone;
    };
    const Row rows[] = {
        {"<Title>Tail?</Title>", L"Tail ", true}, {"<Title>Tail</Title>", L"Tail ", false},
        {"<Title>&#32;</Title>", L" ", true},     {"<Title>&#32;</Title>", L"Tail", false},
        {"<Title>* </Title>", L"Editor ", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rule);
        testing::WatchingFixture w("titles");
        w.f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        w.WriteRules(std::string("<Rule>") + row.rule + "<Action>Ignore</Action></Rule>");
        w.watcher.Start();
        const WindowHandle h = w.f.desktop.AddWindow({.title = row.title});
        w.f.desktop.Fire(kEventObjectCreate, h);
        EXPECT_EQ(w.f.desktop.IsZoomed(h), !row.leftAlone);
    }
}

}  // namespace
}  // namespace pelnora
