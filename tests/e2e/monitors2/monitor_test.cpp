// Several monitors end to end: a new window maximized on the monitor under
// the mouse pointer (the rules' Monitor), and a slot that the editor stored
// for the second monitor used for it again after pelnora restarts with the
// heads listed the other way, as after a dock.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "settings/XMLIniFiles.h"
#include "support/E2e.h"
#include "support/PelnoraUi.h"
#include "ui/win32/Win32EditorWindow.h"

namespace pelnora::e2e {
namespace {

class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override {
        RemoveSettings();
        monitors_ = Monitors();
        ASSERT_EQ(monitors_.size(), 2u) << "the monitors2 group has two monitors";
    }
    void TearDown() override {
        pelnora_.reset();
        RemoveSettings();
    }

    void Start() { pelnora_ = std::make_unique<Pelnora>(Pelnora::Start()); }
    HWND Main() const { return pelnora_->MainWindow(); }
    DWORD Pid() const { return pelnora_->ProcessId(); }

    std::vector<Monitor> monitors_;
    std::unique_ptr<Pelnora> pelnora_;
};

TEST_F(MonitorTest, WithTheCursorsMonitorANewWindowOnTheFirstIsMaximizedOnTheSecond) {
    WriteSettingsText(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<root><Rules><Monitor>Cursor</Monitor></Rules></root>\n");
    Start();
    ASSERT_TRUE(WaitUntilWatching());

    const Monitor& second = monitors_[1];
    MovePointerTo(second.bounds.left + 400, second.bounds.top + 300);
    ASSERT_TRUE(WaitUntil([&] {
        POINT p{};
        return GetCursorPos(&p) && MonitorFromPoint(p, MONITOR_DEFAULTTONULL) == second.handle;
    })) << "the pointer did not reach the second monitor";

    LocalWindow window(WindowSpec().Title(L"pelnora e2e cursor").At(100, 100, 400, 300));
    EXPECT_TRUE(WaitUntil([&] {
        return IsZoomed(window.Window()) && WindowRect(window.Window()) == WorkAreaRect(second);
    })) << WindowRect(window.Window());
    // Restored, it stays there: its normal rectangle was moved first.
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ASSERT_TRUE(GetWindowPlacement(window.Window(), &placement));
    EXPECT_EQ(Rect::Of(placement.rcNormalPosition),
              (Rect{second.workArea.left, second.workArea.top, second.workArea.left + 400,
                    second.workArea.top + 300}));
    Screenshot("maximized-on-second");
}

TEST_F(MonitorTest, ASlotStoredForTheSecondMonitorIsUsedForItWhenTheHeadsAreListedTheOtherWay) {
    // The editor stores a slot on the second monitor.
    Start();
    HWND editor = OpenEditor(Main(), Pid());
    ASSERT_NE(editor, nullptr);
    const Monitor second = monitors_[1];
    const Rect dropped{second.bounds.left + 60, second.bounds.top + 40, second.bounds.left + 760,
                       second.bounds.top + 540};
    SetWindowPos(editor, nullptr, dropped.left, dropped.top, dropped.Width(), dropped.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(editor, WM_EXITSIZEMOVE, 0, 0);
    ASSERT_EQ(Caption(editor), CaptionFor(2));
    SendMessageW(editor, WM_COMMAND, win32::kCmdEditorOK, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(editor); }));
    pelnora_.reset();
    {
        // Stored beside the table, with the monitor it belongs to.
        settings::TXMLIniFile ini(SettingsFile());
        ASSERT_TRUE(ini.OpenNode(L"/WindowMonitors/Slot1", false));
        EXPECT_EQ(ini.ReadInteger(L"Left", -1), second.bounds.left);
        EXPECT_EQ(ini.ReadInteger(L"Width", -1), second.bounds.Width());
    }
    WriteSwitches(true, false);

    // The heads the other way: the second one is now the primary monitor,
    // listed first at the origin, the first one to its left. pelnora, made
    // after the override, ends before the heads go back.
    const Rect first = monitors_[0].bounds;
    const long cx = GetSystemMetrics(SM_CXFRAME);
    const long cy = GetSystemMetrics(SM_CYFRAME);
    HeadsOverride reversed(std::to_string(second.bounds.left) + ",0," +
                           std::to_string(second.bounds.Width()) + "," +
                           std::to_string(second.bounds.Height()) + ";0,0," +
                           std::to_string(first.Width()) + "," + std::to_string(first.Height()));
    {
        // This process, which ran across the change, may not ask for the
        // monitors now (HeadsOverride): a fresh one's maximized window
        // shows where the second monitor lies.
        TestWin probe = TestWin::Start(
            WindowSpec().Title(L"pelnora e2e heads").At(100, 100, 400, 300).Maximized());
        ASSERT_EQ(WindowRect(probe.Window()),
                  (Rect{-cx, -cy, second.bounds.Width() + cx, second.bounds.Height() + cy}))
            << "Wine did not take the heads in the other order";
    }
    Pelnora docked = Pelnora::Start();
    // Its slot, moved along with it.
    const Rect slot{dropped.left - second.bounds.left, dropped.top,
                    dropped.right - second.bounds.left, dropped.bottom};
    {
        TestWin window =
            TestWin::Start(WindowSpec().Title(L"pelnora e2e docked").At(100, 100, 400, 300));
        EXPECT_TRUE(WaitUntil([&] {
            return IsZoomed(window.Window()) && WindowRect(window.Window()) == slot;
        })) << WindowRect(window.Window());
        Screenshot("slot-after-reorder");
    }
    // The editor opens on it too, named as the monitor is listed now.
    editor = OpenEditor(docked.MainWindow(), docked.ProcessId());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(WindowRect(editor), slot);
    EXPECT_EQ(Caption(editor), CaptionFor(1));
    SendMessageW(editor, WM_COMMAND, win32::kCmdEditorCancel, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(editor); }));
}

}  // namespace
}  // namespace pelnora::e2e
