// Store (UWP) apps' frames on the fake desktop: the rules and the log take
// a frame's program from its app's window in it; a frame without it, while
// a rule asks for the program, waits for it (at most 5 s) and is decided
// when it comes or when the time is up; without rules nothing waits and no
// other window costs a question more.
//
// Wine 8 has no store apps, so the frame is modelled here. What Microsoft
// documents: "CoreWindow Class" (learn.microsoft.com/uwp/api/
// windows.ui.core.corewindow) and "ICoreWindowInterop::get_WindowHandle"
// (learn.microsoft.com/windows/win32/api/corewindow/) make the app's
// CoreWindow an HWND of the app's own process; "GetWindowThreadProcessId"
// (learn.microsoft.com/windows/win32/api/winuser/nf-winuser-getwindowthreadprocessid)
// gives a window's process, the one that made it, whatever its parent;
// "FindWindowExW" (learn.microsoft.com/windows/win32/api/winuser/
// nf-winuser-findwindowexw) searches the direct children of a parent by
// class, without regard to case; "SetParent" (learn.microsoft.com/windows/
// win32/api/winuser/nf-winuser-setparent) may put a window of another
// process into another window, and "Event Constants" (learn.microsoft.com/
// windows/win32/winauto/event-constants) has EVENT_OBJECT_CREATE for a
// window made and only EVENT_OBJECT_PARENTCHANGE for one put in. The
// frame's class ApplicationFrameWindow, its program ApplicationFrameHost.exe
// and the child's class Windows.UI.Core.CoreWindow are what Windows 10 and
// 11 show (Microsoft documents no page for them); the child made in the
// frame after it is the case the Wine test shows too.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "unit/support/WatchingFixture.h"
#include "watch/AppFrames.h"

namespace pelnora {
namespace {

using platform::kEventObjectCreate;
using platform::kEventObjectDestroy;
using platform::kSwShowMaximized;
using platform::WindowHandle;
using platform::fake::FakeWindow;
using platform::fake::kWsChild;
using platform::fake::kWsPopup;
using platform::fake::WindowCall;
using watch::WaitingFrames;

constexpr std::uint32_t kHostPid = 20;  // ApplicationFrameHost.exe
constexpr std::uint32_t kCalcPid = 21;  // the app
constexpr std::uint32_t kNotepadPid = 22;

class AppFramesTest : public ::testing::Test, public testing::WatchingFixture {
public:
    AppFramesTest() : WatchingFixture("frames") {
        f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        f.system.AddDrive(L'C', L"\\Device\\HarddiskVolume1");
        f.system.AddProcess(
            kHostPid, L"\\Device\\HarddiskVolume1\\Windows\\System32\\ApplicationFrameHost.exe");
        f.system.AddProcess(kCalcPid,
                            L"\\Device\\HarddiskVolume1\\Program Files\\WindowsApps\\"
                            L"Microsoft.WindowsCalculator_11.2_x64__8wekyb3d8bbwe\\"
                            L"CalculatorApp.exe");
        f.system.AddProcess(kNotepadPid, L"\\Device\\HarddiskVolume1\\Windows\\notepad.exe");
    }
    // Watching starts on these rules, the log on.
    void Start(const std::string& rules) {
        WriteRules("<Log>True</Log>" + rules);
        // A changed file is read once its stamp has held still for a call.
        watcher.Start();
        watcher.Start();
    }
    // A visible frame of ApplicationFrameHost.exe; its create event comes
    // once it is shown (a control made in it).
    WindowHandle Frame() {
        return f.desktop.AddWindow({.title = L"Calculator",
                                    .className = std::wstring(watch::kAppFrameClass),
                                    .processId = kHostPid});
    }
    WindowHandle Open(WindowHandle h) {
        f.desktop.Fire(kEventObjectCreate, h);
        return h;
    }
    // The app's window made in the frame by the app's process.
    WindowHandle AddApp(WindowHandle frame) {
        return f.desktop.AddWindow({.parent = frame,
                                    .style = kWsChild | platform::kWsVisible,
                                    .title = L"Calculator",
                                    .className = std::wstring(watch::kAppWindowClass),
                                    .processId = kCalcPid});
    }
    // The same with its create event (one in the frame).
    WindowHandle MakeApp(WindowHandle frame) { return Open(AddApp(frame)); }
    // The 500 ms timer, and the clock with it.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            f.desktop.AdvanceMs(500);
            watcher.Tick();
        }
    }
    // The log's lines about the window: executable and outcome.
    std::vector<std::string> Lines(WindowHandle h) {
        std::vector<std::string> lines;
        const std::string log = LogText();
        const std::string handle = "\t" + std::to_string(h) + "\t";
        for (std::size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos;
             at = end + 2) {
            const std::string line = log.substr(at, end - at);
            if (line.find(handle) == std::string::npos) continue;
            const std::size_t outcome = line.rfind('\t');
            const std::size_t exe = line.rfind('\t', outcome - 1);
            lines.push_back(line.substr(exe + 1, outcome - exe - 1) + " | " +
                            line.substr(outcome + 1));
        }
        return lines;
    }
};

const std::string kCalcIgnored = "<Rule><Exe>CalculatorApp.exe</Exe><Action>Ignore</Action></Rule>";
const std::string kOtherIgnored = "<Rule><Exe>other.exe</Exe><Action>Ignore</Action></Rule>";

TEST_F(AppFramesTest, AFrameIsDecidedByItsAppsProgramOnceItsAppIsThere) {
    struct Row {
        const char* name;
        std::string rules;
        // What happens between the frame's create event and the end: the app
        // comes, or not.
        std::function<void(AppFramesTest&, WindowHandle)> then;
        bool maximized;
        std::vector<std::string> logged;
    };
    const auto appIn400ms = [](AppFramesTest& t, WindowHandle frame) {
        t.f.desktop.AdvanceMs(400);
        t.MakeApp(frame);
    };
    const auto never = [](AppFramesTest& t, WindowHandle) { t.Ticks(12); };
    const Row rows[] = {
        {"an Exe rule leaves the app alone: the frame waits and is left alone",
         kCalcIgnored,
         appIn400ms,
         false,
         {" | waits for its app", "CalculatorApp.exe | left alone: by rule 1 when its app came"}},
        {"a rule for another program: the frame waits and is maximized",
         kOtherIgnored,
         appIn400ms,
         true,
         {" | waits for its app", "CalculatorApp.exe | maximize requested when its app came"}},
        {"the Default counts only once the app is known",
         "<Default>Ignore</Default><Rule><Exe>CalculatorApp.exe</Exe><Action>Maximize</Action>"
         "</Rule>",
         appIn400ms,
         true,
         {" | waits for its app",
          "CalculatorApp.exe | maximize requested by rule 1 when its app came"}},
        // No create event in the frame: Windows raises only
        // EVENT_OBJECT_PARENTCHANGE for a window put in with SetParent. The
        // 500 ms tick finds it.
        {"the app put into the frame from outside: the tick finds it",
         kCalcIgnored,
         [](AppFramesTest& t, WindowHandle frame) {
             t.f.desktop.AdvanceMs(400);
             t.f.desktop.AddWindow({.container = frame,
                                    .style = kWsPopup | platform::kWsVisible,
                                    .className = std::wstring(watch::kAppWindowClass),
                                    .processId = kCalcPid});
             EXPECT_EQ(t.watcher.OwedCount(watch::FollowUpKind::AppFrame), 1u);
             t.Ticks(1);
         },
         false,
         {" | waits for its app", "CalculatorApp.exe | left alone: by rule 1 when its app came"}},
        {"the app never comes: after 5 s the frame's own program",
         "<Rule><Exe>ApplicationFrameHost.exe</Exe><Action>Ignore</Action></Rule>",
         never,
         false,
         {" | waits for its app",
          "ApplicationFrameHost.exe | left alone: by rule 1 when its app did not come"}},
        {"the app never comes, a rule for another program: maximized after 5 s",
         kCalcIgnored,
         never,
         true,
         {" | waits for its app",
          "ApplicationFrameHost.exe | maximize requested when its app did not come"}},
        // Rules that decide without the program: nothing waits.
        {"a Title rule decides first",
         "<Rule><Title>Calculator</Title><Action>MaximizeOnly</Action></Rule>" + kCalcIgnored,
         [](AppFramesTest&, WindowHandle) {},
         true,
         {"ApplicationFrameHost.exe | maximize requested without the custom size by rule 1"}},
        {"a Class rule for every frame",
         "<Rule><Class>ApplicationFrameWindow</Class><Action>Ignore</Action></Rule>",
         [](AppFramesTest&, WindowHandle) {},
         false,
         {"ApplicationFrameHost.exe | left alone: by rule 1"}},
        {"no rules: nothing waits, the log names the frame's program",
         "",
         [](AppFramesTest&, WindowHandle) {},
         true,
         {"ApplicationFrameHost.exe | maximize requested"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start(row.rules);
        const WindowHandle frame = Open(Frame());
        // Nothing is asked of it before its app is known.
        if (row.logged.front().ends_with("waits for its app")) {
            EXPECT_TRUE(f.desktop.Calls().empty());
            EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::AppFrame), 1u);
        }
        row.then(*this, frame);
        EXPECT_EQ(f.desktop.IsZoomed(frame), row.maximized);
        EXPECT_EQ(Lines(frame), row.logged);
        EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::AppFrame), 0u) << "still waiting";
        // Decided once: another control made in it changes nothing.
        f.desktop.ClearCalls();
        Open(f.desktop.AddWindow({.parent = frame, .style = kWsChild | platform::kWsVisible}));
        EXPECT_TRUE(f.desktop.Calls().empty());
        f.desktop.DestroyWindow(frame);
        f.desktop.ClearCalls();
    }
}

TEST_F(AppFramesTest, AFrameWhoseAppIsInItAlreadyIsDecidedAtOnceByTheAppsProgram) {
    struct Row {
        const char* name;
        std::string rules;
        bool maximized;
        std::string logged;
    };
    const Row rows[] = {
        {"left alone by its app's rule", kCalcIgnored, false,
         "CalculatorApp.exe | left alone: by rule 1"},
        {"a rule for another program", kOtherIgnored, true,
         "CalculatorApp.exe | maximize requested"},
        {"no rules: the log names the app", "", true, "CalculatorApp.exe | maximize requested"},
        // The frame's own program no longer names it.
        {"a rule for ApplicationFrameHost.exe",
         "<Rule><Exe>ApplicationFrameHost.exe</Exe><Action>Ignore</Action></Rule>", true,
         "CalculatorApp.exe | maximize requested"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Start(row.rules);
        const WindowHandle frame = Frame();
        f.desktop.Window(frame)->visible = false;
        // The app's window is made while the frame is hidden; the frame's
        // title bar, once it is shown, raises the create event that decides it.
        MakeApp(frame);
        f.desktop.Window(frame)->visible = true;
        Open(f.desktop.AddWindow({.parent = frame,
                                  .style = kWsChild | platform::kWsVisible,
                                  .className = L"ApplicationFrameTitleBarWindow",
                                  .processId = kHostPid}));
        EXPECT_EQ(f.desktop.IsZoomed(frame), row.maximized);
        const std::vector<std::string> lines = Lines(frame);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), row.logged);
        EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::AppFrame), 0u);
        f.desktop.DestroyWindow(frame);
    }
}

TEST_F(AppFramesTest, WithoutRulesNoWindowCostsAQuestionMoreAndOnlyAFrameIsSearched) {
    struct Row {
        const char* name;
        std::string rules;  // "-": no settings file at all
        bool frame;
        int findChild;
    };
    const Row rows[] = {
        {"no rules, no log: an ordinary window", "-", false, 0},
        {"no rules, no log: a frame, decided without its program", "-", true, 0},
        {"the log on: an ordinary window", "<Log>True</Log>", false, 0},
        {"the log on: a frame, for the program the log names", "<Log>True</Log>", true, 1},
        {"an Exe rule: an ordinary window", kOtherIgnored, false, 0},
        {"an Exe rule: a frame, searched once", kOtherIgnored, true, 1},
    };
    std::vector<int> ordinaryQuestions;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.rules != "-") WriteRules(row.rules);
        watcher.Start();
        watcher.Start();
        const WindowHandle h = row.frame ? Frame()
                                         : f.desktop.AddWindow({.title = L"notes.txt - Notepad",
                                                                .className = L"Notepad",
                                                                .processId = kNotepadPid});
        if (row.frame) AddApp(h);
        f.desktop.ResetCounts();
        f.system.ResetCounts();
        Open(h);
        EXPECT_TRUE(f.desktop.IsZoomed(h));
        EXPECT_EQ(f.desktop.Counts().findChild, row.findChild);
        // Without rules and log a frame costs what any window costs.
        if (row.rules == "-" && !row.frame)
            ordinaryQuestions = f.desktop.Counts().WindowQuestions();
        if (row.rules == "-" && row.frame) {
            EXPECT_EQ(f.desktop.Counts().WindowQuestions(), ordinaryQuestions);
        }
        f.desktop.DestroyWindow(h);
    }
}

TEST_F(AppFramesTest, TheWaitIsBoundedAndEndsWithTheFrameOrWatching) {
    Start(kCalcIgnored);
    // Decided at the tenth tick, between 4.5 and 5 s after its first wait.
    const WindowHandle frame = Open(Frame());
    f.desktop.AdvanceMs(250);
    Ticks(9);
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::AppFrame), 1u);
    EXPECT_FALSE(f.desktop.IsZoomed(frame));
    Ticks(1);
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::AppFrame), 0u);
    EXPECT_TRUE(f.desktop.IsZoomed(frame));
    // It waited once: an app that comes later decides nothing again.
    f.desktop.ShowWindow(frame, platform::fake::kSwRestore);
    f.desktop.ClearCalls();
    MakeApp(frame);
    Ticks(1);
    EXPECT_TRUE(f.desktop.Calls().empty());

    // A frame that is destroyed, or closed without a destroy event, leaves
    // the list; so do all when watching stops.
    const WindowHandle destroyed = Open(Frame());
    const WindowHandle vanished = Open(Frame());
    ASSERT_EQ(watcher.OwedCount(watch::FollowUpKind::AppFrame), 2u);
    f.desktop.DestroyWindow(destroyed);
    f.desktop.Fire(kEventObjectDestroy, destroyed);
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::AppFrame), 1u);
    f.desktop.DestroyWindow(vanished);
    Ticks(1);
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::AppFrame), 0u);
    const WindowHandle stopped = Open(Frame());
    ASSERT_EQ(watcher.OwedCount(watch::FollowUpKind::AppFrame), 1u);
    Stop(true);
    EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::AppFrame), 0u);
    Stop(false);
    MakeApp(stopped);
    EXPECT_EQ(Lines(stopped).back(), "CalculatorApp.exe | left alone: by rule 1")
        << "watching again: decided as new, without the wait it had";
}

TEST_F(AppFramesTest, AFrameWaitsForItsAppBeforeItsDelayAndThenWaitsItsDelay) {
    Start("<Rule><Exe>CalculatorApp.exe</Exe><Action>Maximize</Action><Delay>300</Delay></Rule>");
    const WindowHandle frame = Open(Frame());
    MakeApp(frame);
    EXPECT_FALSE(f.desktop.IsZoomed(frame));
    for (int t = 0; t < 400; t += 50) {
        f.desktop.AdvanceMs(50);
        watcher.SlotTimerTick();
    }
    EXPECT_TRUE(f.desktop.IsZoomed(frame));
    // Decided at the 50 ms timer's first tick after the 300 ms, as in delay_reapply_test.
    EXPECT_EQ(Lines(frame),
              (std::vector<std::string>{
                  " | waits for its app", "CalculatorApp.exe | waits 300 ms when its app came",
                  "CalculatorApp.exe | maximize requested by rule 1 after 350 ms"}));
}

// The always mode moves the maximized foreground window to its slot unless
// a rule says otherwise: a frame's rule is its app's; it never waits.
TEST_F(AppFramesTest, TheAlwaysModeTakesTheAppsProgramAndDoesNotWait) {
    switches.change = true;
    switches.always = true;
    SetSlot(0, {10, 20, 800, 600});
    for (const bool appsRule : {true, false}) {
        SCOPED_TRACE(appsRule ? "its app's rule" : "another program's rule");
        Start(appsRule ? kCalcIgnored : kOtherIgnored);
        // Maximized before watching began: no create event comes.
        const WindowHandle frame = Frame();
        AddApp(frame);
        f.desktop.ShowWindow(frame, kSwShowMaximized);
        f.desktop.SetForeground(frame);
        f.desktop.ClearCalls();
        watcher.Tick();
        EXPECT_EQ(f.desktop.Calls(),
                  appsRule ? std::vector<WindowCall>{}
                           : std::vector<WindowCall>{WindowCall::Move(frame, 10, 20, 800, 600)});
        EXPECT_EQ(Lines(frame).back(), appsRule ? "CalculatorApp.exe | left alone: by rule 1"
                                                : " | move requested, slot 1");
        EXPECT_EQ(watcher.OwedCount(watch::FollowUpKind::AppFrame), 0u);
        f.desktop.DestroyWindow(frame);
    }
}

TEST(WaitingFramesTest, AtMostSixtyFourWaitAndOneThatWaitedDoesNotWaitAgain) {
    WaitingFrames frames;
    for (WindowHandle h = 1; h <= WaitingFrames::kMaxFrames; ++h) {
        EXPECT_EQ(frames.Add(h, 0), watch::FrameWait::Waits);
    }
    EXPECT_EQ(frames.Add(1, 3), watch::FrameWait::Waits) << "still waiting";
    // Full: one more is decided at once.
    EXPECT_EQ(frames.Add(100, 1), watch::FrameWait::Over);
    EXPECT_FALSE(frames.Contains(100));
    // Time up for the first ones at tick 10; a frame whose wait ended makes
    // room for a new one.
    EXPECT_EQ(frames.Due(9).size(), WaitingFrames::kMaxFrames);
    const std::vector<WaitingFrames::Look> looks = frames.Due(10);
    ASSERT_EQ(looks.size(), WaitingFrames::kMaxFrames);
    EXPECT_TRUE(looks.front().timeUp);
    EXPECT_EQ(frames.Add(1, 10), watch::FrameWait::TimeUp);
    EXPECT_EQ(frames.Add(1, 11), watch::FrameWait::Over);
    EXPECT_FALSE(frames.Contains(1));
    frames.EndWait(2);
    EXPECT_EQ(frames.Count(), WaitingFrames::kMaxFrames - 2);
    EXPECT_EQ(frames.Add(100, 11), watch::FrameWait::Waits);
    EXPECT_EQ(frames.Add(1, 11), watch::FrameWait::Waits) << "pushed out: a new frame";
    EXPECT_EQ(frames.Add(101, 11), watch::FrameWait::Over);
    frames.Remove(100);
    EXPECT_FALSE(frames.Contains(100));
    frames.Clear();
    EXPECT_TRUE(frames.Empty());
}

}  // namespace
}  // namespace pelnora
