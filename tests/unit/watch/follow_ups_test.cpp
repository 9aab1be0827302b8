// The windows pelnora still owes something after its first decision: a
// window the user leaves alone by key stays as the user left it, whatever
// was still to come for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/Hotkeys.h"
#include "unit/support/WatchingFixture.h"

namespace pelnora {
namespace {

using platform::kEventObjectCreate;
using platform::Rect;
using platform::WindowHandle;
using rules::KeyAction;

constexpr Rect kBounds1{0, 0, 1920, 1080};
constexpr Rect kWork1{0, 0, 1920, 1040};
constexpr Rect kBounds2{1920, 0, 3200, 1024};
constexpr Rect kOnMonitor1{100, 100, 740, 580};
const std::string kKeys =
    "<Hotkeys><Maximize>Ctrl+Alt+M</Maximize><LeaveAlone>Ctrl+Alt+L</LeaveAlone></Hotkeys>";

// Two monitors, the keys held, the log on.
class FollowUpsTest : public ::testing::Test, public testing::WatchingFixture {
protected:
    FollowUpsTest() : WatchingFixture("follow-ups") {
        f.desktop.AddMonitor(kBounds1, kWork1);
        f.desktop.AddMonitor(kBounds2, kBounds2);
    }
    void Start(const std::string& rules) {
        WriteSettings(kKeys + "<Rules><Log>True</Log>" + rules + "</Rules>");
        // A changed file is read once its stamp has held still for a call.
        watcher.Start();
        watcher.Start();
    }
    void Pass(int ms) {
        for (int t = 0; t < ms; t += 500) {
            f.desktop.AdvanceMs(500);
            watcher.Tick();
        }
    }
    std::size_t OwedInAll() const {
        std::size_t owed = 0;
        for (std::size_t k = 0; k < watch::kFollowUpKindCount; ++k)
            owed += watcher.OwedCount(static_cast<watch::FollowUpKind>(k));
        return owed;
    }
};

// Every kind of follow-up, and every way a window stops being owed
// something: its destroy event, the LeaveAlone key, 停止.
TEST_F(FollowUpsTest, EveryKindForgetsADestroyedWindowALeftAloneOneAndAllAtStop) {
    using Kind = watch::FollowUpKind;
    struct Row {
        Kind kind;
        std::string rules;
        platform::fake::FakeWindow window;
        bool change = false;  // the custom size, and the always mode with it
    };
    const Row rows[] = {
        {Kind::Late, "<LateWindows>True</LateWindows>", {.visible = false}},
        {Kind::AppFrame,
         "<Rule><Exe>calc.exe</Exe><Action>Ignore</Action></Rule>",
         {.className = std::wstring(watch::kAppFrameClass)}},
        {Kind::Delay, "<Delay>300</Delay>", {}},
        {Kind::SlotMove, "", {.answering = false}, true},
        {Kind::Reapply, "<Reapply>3000</Reapply>", {}},
        {Kind::MovedLook, "<Monitor>2</Monitor>", {}},
        {Kind::AlwaysKept, "", {}, true},
    };
    static_assert(std::size(rows) == watch::kFollowUpKindCount, "a row per kind");
    enum class Way { Destroyed, LeftAloneByKey, Stopped };
    for (const Row& row : rows) {
        for (const Way way : {Way::Destroyed, Way::LeftAloneByKey, Way::Stopped}) {
            SCOPED_TRACE(::testing::Message() << "kind " << static_cast<int>(row.kind) << ", way "
                                              << static_cast<int>(way));
            switches.stop = false;
            switches.change = switches.always = switches.alwaysEnabled = row.change;
            SetSlot(0, {10, 20, 800, 600});
            Start(row.rules);
            platform::fake::FakeWindow spec = row.window;
            spec.title = L"Untitled";
            const WindowHandle h = f.desktop.AddWindow(spec);
            f.desktop.SetForeground(h);
            f.desktop.Fire(kEventObjectCreate, h);
            if (row.kind == Kind::AlwaysKept) watcher.Tick();
            ASSERT_EQ(watcher.OwedCount(row.kind), 1u);

            switch (way) {
                case Way::Destroyed:
                    f.desktop.DestroyWindow(h);
                    f.desktop.Fire(platform::kEventObjectDestroy, h);
                    break;
                case Way::LeftAloneByKey:
                    watcher.KeyPressed(KeyAction::LeaveAlone);
                    break;
                case Way::Stopped:
                    Stop(true);
                    break;
            }
            EXPECT_EQ(OwedInAll(), 0u);
            EXPECT_FALSE(slotTimer.Enabled()) << "the slot timer runs for nothing";
            Stop(true);  // the next row starts afresh
        }
    }
}

// A rule's monitor: the window is moved there and looked at once more;
// left alone by key before that look, it stays as the key left it.
TEST_F(FollowUpsTest, AWindowMovedByARuleAndLeftAloneByKeyStaysSo) {
    using DpiChange = platform::fake::FakeWindow::DpiChange;
    struct Row {
        const char* name;
        DpiChange program;
    };
    const auto monitor2 = f.desktop.EnumMonitors()[1].id;
    f.desktop.SetMonitorDpi(monitor2, 144);
    Start("<Monitor>2</Monitor>");
    for (const Row& row : {
             Row{"maximized there: restored by the key", DpiChange::Unaware},
             Row{"resized itself for the monitor's DPI: left as it is",
                 DpiChange::ResizesAfterMaximize},
         }) {
        SCOPED_TRACE(row.name);
        const WindowHandle h = f.desktop.AddWindow(
            {.title = L"Untitled", .rect = kOnMonitor1, .dpiChange = row.program});
        f.desktop.Fire(kEventObjectCreate, h);
        ASSERT_EQ(watcher.OwedCount(watch::FollowUpKind::MovedLook), 1u);
        const bool zoomed = f.desktop.IsZoomed(h);
        f.desktop.SetForeground(h);
        f.desktop.ClearCalls();

        watcher.KeyPressed(KeyAction::LeaveAlone);
        EXPECT_FALSE(f.desktop.IsZoomed(h));
        Pass(3000);
        EXPECT_FALSE(f.desktop.IsZoomed(h)) << "maximized again after the user left it alone";
        if (zoomed) {
            EXPECT_EQ(f.desktop.Calls(),
                      (std::vector{platform::fake::WindowCall::Show(h, platform::kSwRestore)}));
        } else {
            EXPECT_TRUE(f.desktop.Calls().empty());
        }
    }
}

// Reapply: the window's program restores it after the user left it alone;
// pelnora does not maximize it again.
TEST_F(FollowUpsTest, AWindowUnderReapplyLeftAloneByKeyIsNotMaximizedAgain) {
    Start("<Reapply>3000</Reapply>");
    const WindowHandle h = f.desktop.AddWindow({.title = L"Untitled", .rect = kOnMonitor1});
    f.desktop.Fire(kEventObjectCreate, h);
    ASSERT_TRUE(f.desktop.IsZoomed(h));
    f.desktop.SetForeground(h);
    watcher.KeyPressed(KeyAction::LeaveAlone);
    f.desktop.ShowWindow(h, platform::kSwShowMaximized);  // its program, meanwhile
    f.desktop.ShowWindow(h, platform::kSwRestore);
    f.desktop.ClearCalls();
    Pass(1000);
    EXPECT_FALSE(f.desktop.IsZoomed(h));
    EXPECT_TRUE(f.desktop.Calls().empty());
}

}  // namespace
}  // namespace pelnora
