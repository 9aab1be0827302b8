// One decision about windows asks each question about a window once: the
// memo keeps the answers for the decision and forgets a window it changed;
// the watcher's create step and always-mode tick run inside one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/MemoDesktop.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeSystem.h"
#include "unit/support/WatchingFixture.h"

namespace pelnora {
namespace {

using platform::kEventObjectCreate;
using platform::kSwShowMaximized;
using platform::WindowHandle;
using platform::fake::FakeWindow;
using platform::fake::kWsChild;
using platform::fake::WindowCall;

using platform::fake::DesktopCounts;
using platform::fake::FakeDesktop;

// The most often any one question was asked about the window.
int MostAsked(const FakeDesktop& desktop, WindowHandle h) {
    const std::vector<int> counts = desktop.CountsOf(h).WindowQuestions();
    return *std::ranges::max_element(counts);
}

int AllAsked(const FakeDesktop& desktop) {
    int sum = 0;
    for (const int n : desktop.Counts().WindowQuestions()) sum += n;
    return sum;
}

TEST(MemoDesktopTest, KeepsAnswersForOneDecisionAndForgetsAChangedWindow) {
    FakeDesktop desktop;
    desktop.AddMonitor({0, 0, 1920, 1080});
    const WindowHandle h = desktop.AddWindow({.title = L"Editor"});
    platform::MemoDesktop memo(desktop);

    // Outside a decision every call goes through.
    memo.IsZoomed(h);
    memo.IsZoomed(h);
    EXPECT_EQ(AllAsked(desktop), 2);

    desktop.ResetCounts();
    {
        const platform::MemoDesktop::Scope outer(memo);
        {
            const platform::MemoDesktop::Scope inner(memo);
            EXPECT_EQ(memo.WindowText(h), L"Editor");
            EXPECT_FALSE(memo.IsZoomed(h));
        }
        // The outer decision still keeps what the inner one learnt.
        desktop.Window(h)->title = L"Renamed";
        EXPECT_EQ(memo.WindowText(h), L"Editor");
        platform::Rect r, again;
        ASSERT_TRUE(memo.WindowRect(h, r));
        ASSERT_TRUE(memo.WindowRect(h, again));
        EXPECT_EQ(r, again);
        EXPECT_EQ(MostAsked(desktop, h), 1);

        // A posted change makes the window's next answers fresh.
        memo.ShowWindowAsync(h, kSwShowMaximized);
        EXPECT_TRUE(memo.IsZoomed(h));
        EXPECT_EQ(memo.WindowText(h), L"Renamed");
        // A failed rectangle is not kept: asked again.
        desktop.DestroyWindow(h);
        desktop.ResetCounts();
        EXPECT_FALSE(memo.WindowRect(h, r));
        EXPECT_FALSE(memo.WindowRect(h, r));
        EXPECT_EQ(AllAsked(desktop), 2);
    }
    desktop.ResetCounts();
    EXPECT_FALSE(memo.IsZoomed(h));  // the decision is over: asked afresh
    EXPECT_EQ(AllAsked(desktop), 1);
}

TEST(MemoDesktopTest, StateReadOffTheStyleAnswersAsTheSystemDoes) {
    FakeDesktop desktop;
    const WindowHandle hiddenParent = desktop.AddWindow({.visible = false});
    const WindowHandle shownParent = desktop.AddWindow({});
    struct Row {
        const char* name;
        FakeWindow window;
    };
    const Row rows[] = {
        {"ordinary", {}},
        {"hidden", {.visible = false}},
        {"disabled", {.enabled = false}},
        {"minimized", {.minimized = true}},
        {"maximized", {.maximized = true}},
        {"untitled", {.title = L""}},
        {"control", {.parent = hiddenParent, .style = kWsChild | platform::kWsVisible}},
        // Put into another window without becoming a child (SetParent).
        {"in a hidden window", {.container = hiddenParent}},
        {"in a shown window", {.container = shownParent}},
        {"pop-up in a hidden window",
         {.container = hiddenParent, .style = platform::fake::kWsPopup | platform::kWsCaption}},
        {"hidden, without a style bit", {.style = 0, .visible = false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const WindowHandle h = desktop.AddWindow(row.window);
        for (const bool gone : {false, true}) {
            SCOPED_TRACE(gone ? "gone" : "there");
            if (gone) desktop.DestroyWindow(h);
            platform::MemoDesktop memo(desktop);
            const platform::MemoDesktop::Scope decide(memo);
            memo.WindowText(h);
            EXPECT_EQ(memo.IsVisible(h), desktop.IsVisible(h));
            EXPECT_EQ(memo.IsEnabled(h), desktop.IsEnabled(h));
            EXPECT_EQ(memo.IsIconic(h), desktop.IsIconic(h));
            EXPECT_EQ(memo.IsZoomed(h), desktop.IsZoomed(h));
            EXPECT_EQ(memo.WindowTextLength(h) > 0, desktop.WindowTextLength(h) > 0);
        }
    }
}

TEST(MemoDesktopTest, KeepsAHandfulOfWindowsAndLetsTheRestThrough) {
    FakeDesktop desktop;
    std::vector<WindowHandle> windows;
    for (int i = 0; i < 100; ++i) windows.push_back(desktop.AddWindow({}));
    platform::MemoDesktop memo(desktop);
    const platform::MemoDesktop::Scope decide(memo);
    // The decision's own window first, then a walk over many others, as
    // the pruning of the handled-window list does.
    memo.IsZoomed(windows[0]);
    for (const WindowHandle w : windows) memo.IsWindow(w);
    for (const WindowHandle w : windows) memo.IsWindow(w);
    memo.IsZoomed(windows[0]);
    // The first windows are kept; the walk's later ones are asked each time.
    EXPECT_EQ(MostAsked(desktop, windows[0]), 1);
    EXPECT_EQ(desktop.CountsOf(windows[99]).isWindow, 2);
    const auto askedTwice = std::ranges::count_if(
        windows, [&](WindowHandle w) { return desktop.CountsOf(w).isWindow == 2; });
    EXPECT_GT(askedTwice, 80);
}

class WatcherAsksOnceTest : public ::testing::Test, protected testing::WatchingFixture {
protected:
    WatcherAsksOnceTest() {
        f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        SetSlot(0, {10, 20, 800, 600});
        switches.change = true;
    }
};

TEST_F(WatcherAsksOnceTest, ACreateEventAndAnAlwaysModeTickAskEachQuestionOnce) {
    // A control's event, so the step climbs to its window first.
    const WindowHandle w = f.desktop.AddWindow({.title = L"Untitled - Editor"});
    const WindowHandle control =
        f.desktop.AddWindow({.parent = w, .style = kWsChild, .title = L"", .className = L"Button"});
    f.desktop.ResetCounts();
    f.desktop.Fire(kEventObjectCreate, control);
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Show(w, kSwShowMaximized),
                                              WindowCall::Move(w, 10, 20, 800, 600)}));
    // Asked again only once the maximize was posted: is it maximized yet?
    EXPECT_EQ(f.desktop.CountsOf(w).style, 2);
    EXPECT_EQ(MostAsked(f.desktop, w), 2);
    EXPECT_EQ(MostAsked(f.desktop, control), 1);
    // The state of the window comes from its style, and whether it has a
    // title from the title read; only whether the desktop is its parent is
    // asked, since a window put into a hidden one is hidden too.
    const DesktopCounts asked = f.desktop.CountsOf(w);
    EXPECT_EQ(asked.isZoomed + asked.isIconic + asked.isEnabled + asked.isVisible +
                  asked.windowTextLength,
              0);
    EXPECT_EQ(asked.isTopLevel, 1);
    // Every row of the exclusion table names a title, and no row names this
    // one: its class (two server requests under Wine) is not asked.
    EXPECT_EQ(asked.className, 0);

    switches.always = true;
    f.desktop.SetForeground(w);
    f.desktop.ClearCalls();
    f.desktop.ResetCounts();
    watcher.Tick();
    EXPECT_EQ(f.desktop.Calls(), (std::vector{WindowCall::Move(w, 10, 20, 800, 600)}));
    EXPECT_EQ(MostAsked(f.desktop, w), 1);
    const DesktopCounts tick = f.desktop.CountsOf(w);
    EXPECT_EQ(
        tick.isZoomed + tick.isIconic + tick.isEnabled + tick.isVisible + tick.windowTextLength, 0);
}

}  // namespace
}  // namespace pelnora
