// Windows that become ready after they are made (the rules' LateWindows):
// left alone while hidden or untitled, they wait and are decided again when
// they are shown, get their title, get the focus, or at the 500 ms tick;
// once, and only within the waiting time.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "unit/support/WatchingFixture.h"

namespace pelnora {
namespace {

using platform::kChildIdSelf;
using platform::kEventObjectCreate;
using platform::kEventObjectFocus;
using platform::kEventObjectNameChange;
using platform::kEventObjectShow;
using platform::kObjIdWindow;
using platform::WindowHandle;
using platform::fake::FakeWindow;
using platform::fake::kWsChild;

constexpr std::int32_t kObjIdCaret = -8;

// Public: the table's steps reach the desktop and the watcher through it.
class LateWindowsTest : public ::testing::Test, public testing::WatchingFixture {
public:
    LateWindowsTest() : WatchingFixture("late") {
        f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
    }

    // Watching started afresh with these elements inside Rules.
    void Start(const std::string& rules) {
        watcher.Restart();
        WriteRules("<Log>True</Log>" + rules);
        // A changed file is read once its stamp has held still for a call.
        watcher.Start();
        watcher.Start();
    }
};

constexpr char kOn[] = "<LateWindows>True</LateWindows>";

TEST_F(LateWindowsTest, AWindowThatIsNotReadyAtItsCreateEventsIsDecidedAtTheFirstSign) {
    struct Row {
        const char* name;
        std::string rules;
        FakeWindow window;
        // What the window's program does after its create events.
        std::function<void(LateWindowsTest&, WindowHandle)> later;
        bool maximized;
        const char* logged;  // the outcome in the log, "" for none
    };
    const auto show = [](LateWindowsTest& t, WindowHandle h) {
        t.f.desktop.Window(h)->visible = true;
        t.f.desktop.Fire(kEventObjectShow, h, kObjIdWindow, kChildIdSelf);
    };
    const auto title = [](const wchar_t* text) {
        return [text](LateWindowsTest& t, WindowHandle h) {
            t.f.desktop.Window(h)->title = text;
            t.f.desktop.Fire(kEventObjectNameChange, h, kObjIdWindow, kChildIdSelf);
        };
    };
    const Row rows[] = {
        {"hidden, then shown",
         kOn,
         {.visible = false},
         show,
         true,
         "maximize requested when shown"},
        {"untitled, then titled",
         kOn,
         {.title = L""},
         title(L"Report - Viewer"),
         true,
         "maximize requested when titled"},
        {"titled late, a Title rule leaves it alone",
         std::string(kOn) + "<Rule><Title>* - Viewer</Title><Action>Ignore</Action></Rule>",
         {.title = L""},
         title(L"Report - Viewer"),
         false,
         "left alone: by rule 1 when titled"},
        {"titled late, a Title rule maximizes it",
         std::string(kOn) +
             "<Default>Ignore</Default><Rule><Title>* - Viewer</Title><Action>Maximize</Action>"
             "</Rule>",
         {.title = L""},
         title(L"Report - Viewer"),
         true,
         "maximize requested by rule 1 when titled"},
        {"focus given to a control inside it",
         kOn,
         {.visible = false},
         [](LateWindowsTest& t, WindowHandle h) {
             t.f.desktop.Window(h)->visible = true;
             const WindowHandle edit = t.f.desktop.AddWindow(
                 {.parent = h, .style = kWsChild | platform::kWsVisible, .title = L""});
             t.f.desktop.Fire(kEventObjectFocus, edit, kObjIdWindow, kChildIdSelf);
         },
         true,
         "maximize requested when focused"},
        {"no event at all: the tick looks again",
         kOn,
         {.visible = false},
         [](LateWindowsTest& t, WindowHandle h) { t.f.desktop.Window(h)->visible = true; },
         true,
         "maximize requested when looked at again"},
        {"shown once its time is up",
         kOn,
         {.visible = false},
         [&](LateWindowsTest& t, WindowHandle h) {
             for (std::uint64_t i = 0; i <= watch::LateWindows::kWaitTicks + 1; ++i) {
                 t.watcher.Tick();
             }
             show(t, h);
         },
         false,
         ""},
        // Not a sign of the window itself: the tick decides it.
        {"a show event of an object inside it",
         kOn,
         {.visible = false},
         [](LateWindowsTest& t, WindowHandle h) {
             t.f.desktop.Window(h)->visible = true;
             t.f.desktop.Fire(kEventObjectShow, h, kObjIdCaret, 0);
         },
         true,
         "maximize requested when looked at again"},
        {"without a maximize box it never waits",
         kOn,
         {.style = platform::kWsCaption, .visible = false},
         show,
         false,
         ""},
        {"the switch off", "", {.visible = false}, show, false, ""},
        // Microsoft Learn, "Event Constants": EVENT_OBJECT_UNCLOAKED is sent
        // when a window is uncloaked; DWMWINDOWATTRIBUTE: a cloaked window
        // keeps WS_VISIBLE but is not shown (a store app before its first
        // frame, a window on another virtual desktop).
        {"cloaked, then uncloaked",
         kOn,
         {.cloaked = true},
         [](LateWindowsTest& t, WindowHandle h) {
             t.f.desktop.Window(h)->cloaked = false;
             t.f.desktop.Fire(platform::kEventObjectUncloaked, h, kObjIdWindow, kChildIdSelf);
         },
         true,
         "maximize requested when uncloaked"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start(row.rules);
        const WindowHandle h = f.desktop.AddWindow(row.window);
        f.desktop.Fire(kEventObjectCreate, h);
        EXPECT_FALSE(f.desktop.IsZoomed(h));
        row.later(*this, h);
        // Events first; where none came, the next tick.
        if (!f.desktop.IsZoomed(h)) watcher.Tick();
        EXPECT_EQ(f.desktop.IsZoomed(h), row.maximized);
        const std::string log = LogText();
        if (*row.logged != '\0') {
            EXPECT_NE(log.find(std::string("\t") + row.logged + "\r\n"), std::string::npos) << log;
        }
        EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::Late), 0u) << "still waiting";
        f.desktop.DestroyWindow(h);
    }
}

TEST_F(LateWindowsTest, AWindowIsDecidedOnceAndStopForgetsTheWaitingOnes) {
    Start(kOn);
    // Maximized once; a later title (a browser's tab switch) does nothing.
    const WindowHandle browser = f.desktop.AddWindow({.title = L""});
    f.desktop.Fire(kEventObjectCreate, browser);
    f.desktop.Window(browser)->title = L"Page one";
    f.desktop.Fire(kEventObjectNameChange, browser, kObjIdWindow, kChildIdSelf);
    ASSERT_TRUE(f.desktop.IsZoomed(browser));
    f.desktop.ShowWindow(browser, platform::fake::kSwRestore);
    f.desktop.ClearCalls();
    f.desktop.Window(browser)->title = L"Page two";
    f.desktop.Fire(kEventObjectNameChange, browser, kObjIdWindow, kChildIdSelf);
    watcher.Tick();
    EXPECT_TRUE(f.desktop.Calls().empty());

    // 停止 while a window waits: it no longer does, also after resuming.
    const WindowHandle hidden = f.desktop.AddWindow({.visible = false});
    f.desktop.Fire(kEventObjectCreate, hidden);
    ASSERT_EQ(watcher.OwedCount(watch::FollowUpKind::Late), 1u);
    Stop(true);
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::Late), 0u);
    Stop(false);
    f.desktop.Window(hidden)->visible = true;
    f.desktop.Fire(kEventObjectShow, hidden, kObjIdWindow, kChildIdSelf);
    watcher.Tick();
    EXPECT_FALSE(f.desktop.IsZoomed(hidden));

    // A waiting window that is destroyed leaves the list.
    const WindowHandle gone = f.desktop.AddWindow({.visible = false});
    f.desktop.Fire(kEventObjectCreate, gone);
    ASSERT_EQ(watcher.OwedCount(watch::FollowUpKind::Late), 1u);
    f.desktop.DestroyWindow(gone);
    f.desktop.Fire(platform::kEventObjectDestroy, gone);
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::Late), 0u);
}

TEST_F(LateWindowsTest, AWindowFoundNotAnsweringIsDecidedAgainOnceItsProgramAnswers) {
    Start(kOn);
    const WindowHandle h = f.desktop.AddWindow({.visible = false});
    f.desktop.Fire(kEventObjectCreate, h);
    ASSERT_EQ(watcher.OwedCount(watch::FollowUpKind::Late), 1u);
    // Shown while its program hangs: nothing may be posted to it yet.
    f.desktop.Window(h)->visible = true;
    f.desktop.Window(h)->hung = true;
    watcher.Tick();
    EXPECT_FALSE(f.desktop.IsZoomed(h));
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::Late), 1u) << "given up";
    // It answers again: the next look decides it.
    f.desktop.Window(h)->hung = false;
    watcher.Tick();
    EXPECT_TRUE(f.desktop.IsZoomed(h));
    const std::string log = LogText();
    EXPECT_NE(log.find("\tleft alone: program not answering when looked at again\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\tmaximize requested when looked at again\r\n"), std::string::npos) << log;
}

TEST_F(LateWindowsTest, AFloodOfWaitingWindowsIsBoundedAndLookedAtInTurns) {
    Start(kOn);
    const auto bound = watch::LateWindows::kMaxWaiting;
    std::vector<WindowHandle> hidden;
    for (std::size_t i = 0; i < bound + 5; ++i) {
        hidden.push_back(f.desktop.AddWindow({.visible = false}));
        f.desktop.Fire(kEventObjectCreate, hidden.back());
    }
    // The oldest left the list, and the log says so.
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::Late), bound);
    const std::string log = LogText();
    const std::size_t line = log.find("\t" + std::to_string(hidden[0]) + "\t");
    ASSERT_NE(line, std::string::npos);
    EXPECT_NE(log.find("left alone: too many windows waiting", line), std::string::npos);

    // A tick looks at a share of them only, taking turns: every waiting
    // window is looked at within the waiting time.
    f.desktop.ResetCounts();
    watcher.Tick();
    const auto looked = [&] {
        int windows = 0;
        for (const WindowHandle h : hidden) windows += f.desktop.CountsOf(h).style > 0 ? 1 : 0;
        return windows;
    };
    EXPECT_LE(looked(), static_cast<int>(watch::LateWindows::kLooksPerTick));
    for (std::size_t i = 0; i < bound / watch::LateWindows::kLooksPerTick + 1; ++i) {
        watcher.Tick();
    }
    EXPECT_EQ(looked(), static_cast<int>(bound));

    // A new window is decided at its create event all the same.
    const WindowHandle fresh = f.desktop.AddWindow({});
    f.desktop.Fire(kEventObjectCreate, fresh);
    EXPECT_TRUE(f.desktop.IsZoomed(fresh));

    // A window pelnora has handled and its program hides again is not new
    // when it shows: it does not wait.
    const std::size_t before = watcher.OwedCount(watch::FollowUpKind::Late);
    f.desktop.ShowWindow(fresh, platform::kSwHide);
    f.desktop.Fire(kEventObjectCreate, fresh);
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::Late), before);
}

TEST_F(LateWindowsTest, ACloakedWindowIsMaximizedAtOnceWithoutTheSwitchAndNeverByTheAlwaysMode) {
    // Without LateWindows the create event decides as always (a browser
    // that cloaks its new window until it has drawn is still maximized),
    // and the cloak is not even asked.
    Start("");
    const WindowHandle h = f.desktop.AddWindow({.cloaked = true});
    f.desktop.ResetCounts();
    f.desktop.Fire(kEventObjectCreate, h);
    EXPECT_TRUE(f.desktop.IsZoomed(h));
    EXPECT_EQ(f.desktop.CountsOf(h).isCloaked, 0);

    // The always mode leaves a cloaked foreground window where it is.
    SetSlot(0, {10, 20, 800, 600});
    switches.change = switches.always = switches.alwaysEnabled = true;
    f.desktop.SetForeground(h);
    f.desktop.ClearCalls();
    watcher.Tick();
    EXPECT_TRUE(f.desktop.Calls().empty());
    f.desktop.Window(h)->cloaked = false;
    watcher.Tick();
    EXPECT_FALSE(f.desktop.Calls().empty());
}

// A window whose wait ends and starts again (decided, then left waiting
// once more when its program did not answer) waits from its new start: the
// entry of its earlier wait neither ends the new one nor gives it a second
// look in a turn.
TEST(LateWindowsList, AWaitThatStartsAgainCountsFromItsNewStart) {
    using watch::LateWindows;
    LateWindows late;
    const WindowHandle again = 7;
    const WindowHandle other = 8;
    late.Add(again, 0);
    late.Add(other, 0);
    late.Remove(again);
    late.Add(again, 40);
    EXPECT_EQ(late.Due(41), (std::vector<WindowHandle>{other, again})) << "looked at once";
    // The first wait's time is up; the second's is not.
    EXPECT_EQ(late.Due(LateWindows::kWaitTicks + 1), (std::vector<WindowHandle>{again}));
    EXPECT_TRUE(late.Contains(again));
    EXPECT_TRUE(late.Due(40 + LateWindows::kWaitTicks + 1).empty());
    EXPECT_FALSE(late.Contains(again));
    EXPECT_TRUE(late.Empty());
}

}  // namespace
}  // namespace pelnora
