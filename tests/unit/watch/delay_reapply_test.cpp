// Programs that undo the maximize or hide again: a rule's Delay (a new
// window is decided once it has stayed ready that long) and Reapply (a
// window its own program restores within the period is maximized once
// more), on the fake desktop with a clock the test moves.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "unit/support/WatchingFixture.h"

namespace pelnora {
namespace {

using platform::kChildIdSelf;
using platform::kEventObjectCreate;
using platform::kEventObjectHide;
using platform::kEventObjectShow;
using platform::kObjIdWindow;
using platform::WindowHandle;

// These tests run the watcher on a fake desktop and check what it does with a window that a rule
// tells it to delay or to maximize again. A test writes its rules through Start, adds a window,
// fires the create event and lets time pass with Pass; timers run only inside Pass, so nothing
// that depends on time happens between two calls. Results are read from three places: the
// desktop's state and recorded calls, the log's text, and the watcher's count of windows it still
// owes a decision. One test drives the list of delayed windows directly, without the watcher.
class DelayReapplyTest : public ::testing::Test, public testing::WatchingFixture {
public:
    DelayReapplyTest() : WatchingFixture("delay") {
        f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
    }
    void Start(const std::string& rules) {
        WriteRules("<Log>True</Log>" + rules);
        // A changed file is read once its stamp has held still for a call.
        watcher.Start();
        watcher.Start();
    }
    // Time passes: the 50 ms timer ticks through it, the 500 ms one every
    // tenth time.
    void Pass(int ms) {
        // Time moves in whole steps of 50 ms, so a value that is no multiple of 50 is rounded up.
        // The clock advances before the timers run, so they see the new time.
        for (int t = 0; t < ms; t += 50) {
            f.desktop.AdvanceMs(50);
            watcher.SlotTimerTick();
            if ((++ticks_ % 10) == 0) watcher.Tick();
        }
    }
    void Show(WindowHandle h, bool visible) {
        f.desktop.Window(h)->visible = visible;
        f.desktop.Fire(visible ? kEventObjectShow : kEventObjectHide, h, kObjIdWindow,
                       kChildIdSelf);
    }
    // Whether the log has a line about the window that ends in the outcome.
    bool Logged(WindowHandle h, const std::string& outcome) {
        const std::string log = LogText();
        // The tabs on both sides keep handle 12 from matching inside 112.
        const std::string handle = "\t" + std::to_string(h) + "\t";
        const std::string end = "\t" + outcome + "\r\n";
        for (std::size_t at = log.find(handle); at != std::string::npos;
             at = log.find(handle, at + 1)) {
            const std::size_t lineEnd = log.find("\r\n", at);
            // The last tab before the line end starts the line's final field. The comparison runs
            // from there through the line break, so the outcome must be that whole field:
            // "maximize requested" does not match a line ending in "maximize requested after 350
            // ms".
            const std::size_t from = log.rfind('\t', lineEnd - 1);
            if (log.compare(from, lineEnd + 2 - from, end) == 0) return true;
        }
        return false;
    }

private:
    // Runs on across Pass calls and across the rows of a test, so the 500 ms timer's phase carries
    // over. After Pass(300) it may or may not have ticked, but Pass(600) makes 12 steps and so has
    // at least one tick wherever the count stood.
    int ticks_ = 0;
};

TEST_F(DelayReapplyTest, ADelayedWindowIsDecidedOnceItHasStayedReadyThatLong) {
    struct Row {
        const char* name;
        // The step gets the fixture as a parameter and uses its helpers through a DelayReapplyTest
        // reference. That compiles because they are public: each test body belongs to a class
        // derived from the fixture, which could not reach protected members through a base
        // reference.
        std::string rules;
        // What happens to the window after its create event.
        std::function<void(DelayReapplyTest&, WindowHandle)> meanwhile;
        bool maximized;
        const char* logged;
    };
    const auto nothing = [](DelayReapplyTest&, WindowHandle) {};
    const Row rows[] = {
        {"steady", "<Delay>300</Delay>",
         [](DelayReapplyTest& t, WindowHandle) {
             // The expected times show that readiness counts from the first 50 ms tick, while the
             // log counts from the create event: first seen ready at 50, plus 300, gives 350. At
             // 250 the window has been ready for 200 ms only.
             t.Pass(250);
             EXPECT_EQ(t.f.desktop.Calls().size(), 0u) << "too early";
             t.Pass(100);
         },
         true, "maximize requested after 350 ms"},
        {"hidden again within the delay: left alone, never shown", "<Delay>300</Delay>",
         [](DelayReapplyTest& t, WindowHandle h) {
             t.Pass(150);
             t.Show(h, false);
             // Long enough to pass the point where a window that never becomes ready is given up:
             // the 300 ms delay and 10000 ms more, the 10300 in the log. The clock ends at 11150.
             t.Pass(11'000);
         },
         false, "left alone: hidden after 10300 ms"},
        {"shown, hidden, shown: the wait starts again", "<Delay>300</Delay>",
         [](DelayReapplyTest& t, WindowHandle h) {
             t.Pass(200);
             t.Show(h, false);
             t.Pass(100);
             t.Show(h, true);
             // Shown again at 300, the window is first seen ready at 350 and is due at 650. This
             // check is at 550, when a wait that had merely gone on from the first showing would
             // already be over.
             t.Pass(250);
             EXPECT_FALSE(t.f.desktop.IsZoomed(h)) << "the wait did not start again";
             t.Pass(100);
         },
         true, "maximize requested after 650 ms"},
        {"destroyed while it waits", "<Delay>300</Delay>",
         [](DelayReapplyTest& t, WindowHandle h) {
             t.f.desktop.DestroyWindow(h);
             t.f.desktop.Fire(platform::kEventObjectDestroy, h);
             // Checked before any time passes: the destroy event itself must drop the entry, not a
             // later tick.
             EXPECT_EQ(t.watcher.OwedCount(watch::FollowUpKind::Delay), 0u);
             t.Pass(500);
         },
         false, "waits 300 ms"},
        {"停止 while it waits", "<Delay>300</Delay>",
         [](DelayReapplyTest& t, WindowHandle) {
             t.Stop(true);
             t.Pass(500);
             t.Stop(false);
             // Time passes after the restart too, well beyond the 300 ms, to show that stopping
             // dropped the wait and did not just pause it.
             t.Pass(500);
         },
         false, "waits 300 ms"},
        {"a rule's delay over the default",
         "<Delay>5000</Delay><Rule><Title>Editor</Title><Action>Maximize</Action>"
         "<Delay>100</Delay></Rule>",
         [](DelayReapplyTest& t, WindowHandle) { t.Pass(150); }, true,
         "maximize requested by rule 1 after 150 ms"},
        {"no delay: at the create event", "", nothing, true, "maximize requested"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Stop(false);
        Start(row.rules);
        const WindowHandle h = f.desktop.AddWindow({.title = L"Editor"});
        // Cleared before the create event, so the "too early" check counts only calls made from
        // that event on.
        f.desktop.ClearCalls();
        f.desktop.Fire(kEventObjectCreate, h);
        row.meanwhile(*this, h);
        EXPECT_EQ(f.desktop.IsZoomed(h), row.maximized);
        EXPECT_TRUE(Logged(h, row.logged)) << LogText();
        EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::Delay), 0u) << "still waiting";
        f.desktop.DestroyWindow(h);
        f.desktop.Fire(platform::kEventObjectDestroy, h);
    }
}

TEST_F(DelayReapplyTest, AWindowItsProgramRestoresIsMaximizedOnceMoreWithinThePeriod) {
    struct Row {
        const char* name;
        std::function<void(DelayReapplyTest&, WindowHandle)> program;
        bool maximizedAtEnd;
        // Includes the first maximize at the create event, so 1 means the watcher did nothing more
        // and 2 means it maximized the window once again.
        int maximizes;  // posted
    };
    const auto restore = [](DelayReapplyTest& t, WindowHandle h) {
        t.f.desktop.ShowWindow(h, platform::fake::kSwRestore);
    };
    const Row rows[] = {
        {"restored once by its program",
         [&](DelayReapplyTest& t, WindowHandle h) {
             t.Pass(300);
             restore(t, h);
             t.Pass(600);
         },
         true, 2},
        {"restored twice: the second time stays",
         [&](DelayReapplyTest& t, WindowHandle h) {
             t.Pass(300);
             restore(t, h);
             t.Pass(600);
             restore(t, h);
             // The clock is at 1500 here, still inside the 2000 ms period, so the window stays
             // restored because its one repeat is used up, not because time ran out.
             t.Pass(600);
         },
         false, 2},
        {"restored after the user's input: left",
         [&](DelayReapplyTest& t, WindowHandle h) {
             t.Pass(300);
             // Moves the clock off the last tick's time, so the input does not fall on the same
             // millisecond as that tick.
             t.f.desktop.AdvanceMs(1);
             t.f.desktop.UserInputNow();
             restore(t, h);
             t.Pass(600);
         },
         false, 1},
        {"minimized: left",
         [&](DelayReapplyTest& t, WindowHandle h) {
             t.Pass(300);
             t.f.desktop.ShowWindow(h, platform::fake::kSwMinimize);
             t.Pass(600);
         },
         false, 1},
        {"hung at the second try: nothing posted",
         [&](DelayReapplyTest& t, WindowHandle h) {
             t.Pass(300);
             restore(t, h);
             t.f.desktop.Window(h)->hung = true;
             t.Pass(600);
             t.f.desktop.Window(h)->hung = false;
             // The program answers again and the period still has 500 ms to run at the end, yet
             // nothing is posted: the look that found it hung ended the watch for good.
             t.Pass(600);
         },
         false, 1},
        {"after the period: left",
         [&](DelayReapplyTest& t, WindowHandle h) {
             t.Pass(2500);
             restore(t, h);
             t.Pass(600);
         },
         false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Stop(false);
        Start("<Reapply>2000</Reapply>");
        const WindowHandle h = f.desktop.AddWindow({.title = L"Electron"});
        f.desktop.ClearCalls();
        f.desktop.Fire(kEventObjectCreate, h);
        // The first maximize must already be done, without a tick; otherwise the program's restore
        // would have nothing to undo and the rows would prove nothing.
        ASSERT_TRUE(f.desktop.IsZoomed(h));
        row.program(*this, h);
        EXPECT_EQ(f.desktop.IsZoomed(h), row.maximizedAtEnd);
        int maximizes = 0;
        for (const auto& call : f.desktop.Calls()) {
            // Only maximize calls for this window count; the restore or minimize the row itself
            // makes has another show command.
            if (call == platform::fake::WindowCall::Show(h, platform::kSwShowMaximized)) {
                ++maximizes;
            }
        }
        EXPECT_EQ(maximizes, row.maximizes);
        EXPECT_EQ(Logged(h, "maximized again: its program restored it"), row.maximizes == 2);
        f.desktop.DestroyWindow(h);
        f.desktop.Fire(platform::kEventObjectDestroy, h);
    }
}

// A slow starter has not handled the first maximize when the first look
// comes: its entry stays until it has, and its later restore is undone. A
// program found hung is let go, and the log says so.
TEST_F(DelayReapplyTest, AProgramThatHandlesTheMaximizeLateIsStillWatched) {
    Start("<Reapply>3000</Reapply>");
    const WindowHandle slow = f.desktop.AddWindow({.title = L"Slow", .answering = false});
    f.desktop.Fire(kEventObjectCreate, slow);
    Pass(600);
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::Reapply), 1u) << "given up while pending";
    f.desktop.SetAnswering(slow, true);
    // The maximize posted at the create event takes effect as soon as the program answers, with no
    // tick in between.
    ASSERT_TRUE(f.desktop.IsZoomed(slow));
    f.desktop.ShowWindow(slow, platform::fake::kSwRestore);  // its program, later
    Pass(600);
    EXPECT_TRUE(f.desktop.IsZoomed(slow));
    EXPECT_TRUE(Logged(slow, "maximized again: its program restored it"));

    const WindowHandle hung = f.desktop.AddWindow({.title = L"Hung"});
    f.desktop.Fire(kEventObjectCreate, hung);
    f.desktop.ShowWindow(hung, platform::fake::kSwRestore);
    f.desktop.Window(hung)->hung = true;
    Pass(600);
    // Zero covers both windows: the slow one's entry must also be gone after its one repeat,
    // although its 3000 ms are not over at 1800.
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::Reapply), 0u);
    EXPECT_TRUE(Logged(hung, "left alone: program not answering"));
}

TEST_F(DelayReapplyTest, MaximizedAgainWithTheCustomSizeGoesToTheSlotAgain) {
    switches.change = true;
    SetSlot(0, {10, 20, 800, 600});
    Start("<Reapply>2000</Reapply>");
    const WindowHandle h = f.desktop.AddWindow({.title = L"Electron"});
    f.desktop.Fire(kEventObjectCreate, h);
    // Lets the first maximize and its move to the slot finish, so that the calls recorded after
    // the clear belong to the second round alone.
    Pass(100);
    f.desktop.ShowWindow(h, platform::fake::kSwRestore);
    f.desktop.ClearCalls();
    Pass(600);
    // The whole list is compared, so the order matters, maximize before move, and any extra call
    // fails the test.
    EXPECT_EQ(f.desktop.Calls(),
              (std::vector{platform::fake::WindowCall::Show(h, platform::kSwShowMaximized),
                           platform::fake::WindowCall::Move(h, 10, 20, 800, 600)}));
}

TEST_F(DelayReapplyTest, WithNeitherFieldNothingWaitsAndNothingIsWatched) {
    // The rule's title does not match "Editor", so the window gets the default treatment:
    // maximized at the create event, without a Pass.
    Start("<Rule><Title>x</Title><Action>Ignore</Action></Rule>");
    const WindowHandle h = f.desktop.AddWindow({.title = L"Editor"});
    f.desktop.Fire(kEventObjectCreate, h);
    EXPECT_TRUE(f.desktop.IsZoomed(h));
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::Delay), 0u);
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::Reapply), 0u);
    EXPECT_FALSE(watcher.WantsChanges());
}

// A Delay directly under Rules applies to every new window: at most
// kMaxWaiting wait, the oldest leaving first; a tick asks about at most
// kLooksPerTick of them, in turns; a window past the bound is taken without
// a question.
TEST(DelayedWindowsList, BoundedInCountAndInQuestionsPerTick) {
    using watch::DelayedWindows;
    DelayedWindows delayed;
    const auto count = static_cast<WindowHandle>(DelayedWindows::kMaxWaiting);
    for (WindowHandle h = 1; h <= count; ++h) EXPECT_FALSE(delayed.Add(h, 0, 5000));
    // While there is room Add's result is false; once the list is full it is the handle that was
    // pushed out, so the caller can report it.
    EXPECT_EQ(delayed.Add(count + 1, 10, 5000), WindowHandle{1}) << "the oldest leaves";
    EXPECT_FALSE(delayed.Contains(1));
    EXPECT_EQ(delayed.Count(), DelayedWindows::kMaxWaiting);

    // Every window ready: each tick asks about its turn only, and every
    // window is asked within the turns it takes to go round.
    std::set<WindowHandle> asked;
    int questions = 0;
    const auto ready = [&](WindowHandle h) {
        ++questions;
        asked.insert(h);
        return true;
    };
    // One more than the rounded-down quotient, so a remainder still gets its turn. Some windows
    // may be asked twice; the set counts them once.
    const std::size_t turns = DelayedWindows::kMaxWaiting / DelayedWindows::kLooksPerTick + 1;
    for (std::size_t tick = 0; tick < turns; ++tick) {
        questions = 0;
        EXPECT_TRUE(delayed.Due(100 + 50 * tick, ready).empty()) << "not ready long enough";
        EXPECT_LE(questions, static_cast<int>(DelayedWindows::kLooksPerTick));
    }
    EXPECT_EQ(asked.size(), DelayedWindows::kMaxWaiting);

    // Past the delay and its bound: all taken, none asked.
    questions = 0;
    // The newest entry was added at 10, so it reaches its delay plus the overrun at exactly this
    // time, and reaching the bound is enough. The per-tick limit applies to questions only: all
    // entries leave in one call.
    EXPECT_EQ(delayed.Due(5000 + DelayedWindows::kMaxOverrunMs + 10, ready).size(),
              DelayedWindows::kMaxWaiting);
    EXPECT_EQ(questions, 0);
    EXPECT_TRUE(delayed.Empty());
}

TEST_F(DelayReapplyTest, AWindowPushedOutOfTheDelayedOnesIsLogged) {
    Start("<Delay>5000</Delay>");
    std::vector<WindowHandle> windows;
    // The loop opens one window more than fit. No time passes, so the only way out of the list is
    // being pushed out, which hits the first window.
    for (std::size_t i = 0; i <= watch::DelayedWindows::kMaxWaiting; ++i) {
        windows.push_back(f.desktop.AddWindow({.title = L"Many"}));
        f.desktop.Fire(kEventObjectCreate, windows.back());
    }
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::Delay), watch::DelayedWindows::kMaxWaiting);
    EXPECT_TRUE(Logged(windows.front(), "left alone: too many windows waiting"));
}

}  // namespace
}  // namespace pelnora
