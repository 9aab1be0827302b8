// Several monitors end to end: a new window maximized on the monitor under
// the mouse pointer (the rules' Monitor), and a slot that the editor stored
// for the second monitor used for it again after pelnora restarts with that
// monitor elsewhere on the desktop (in a group of its own, monitors2-moved,
// that this test makes). Not with the heads listed the other way: Wine
// names its monitors by their place in the list, so after that the name
// stored for the second monitor is the other one's.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "settings/XMLIniFiles.h"
#include "support/E2e.h"
#include "support/PelnoraUi.h"
#include "monitors2/TwoMonitors.h"
#include "ui/win32/Win32EditorWindow.h"

namespace pelnora::e2e {
namespace {

using MonitorTest = TwoMonitorsTest;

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

// Where the editor is dropped on the second monitor, from its top-left
// corner.
constexpr Rect kDropped{60, 40, 760, 540};
// How much wider the first head is at the restart.
constexpr long kWider = 320;

Rect Offset(const Rect& r, long dx, long dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

TEST_F(MonitorTest, ASlotStoredForTheSecondMonitorIsUsedForItWhenItLiesElsewhere) {
    // The editor stores a slot on the second monitor.
    Start();
    HWND editor = OpenEditor(Main(), Pid());
    ASSERT_NE(editor, nullptr);
    const Monitor second = monitors_[1];
    const Rect dropped = Offset(kDropped, second.bounds.left, second.bounds.top);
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

    // pelnora starts again with this settings file on a desktop whose first
    // head is wider, so that the second one, listed second as before, lies
    // further right. Wine takes its monitors once per server, so that
    // desktop is a group of its own.
    const Rect first = monitors_[0].bounds;
    const long wider = first.Width() + kWider;
    const std::string heads = "0,0," + std::to_string(wider) + "," +
                              std::to_string(first.Height()) + ";" + std::to_string(wider) + ",0," +
                              std::to_string(second.bounds.Width()) + "," +
                              std::to_string(second.bounds.Height());
    std::string output;
    const auto status = RunTestsInGroup(
        "monitors2-moved", heads, "MonitorTest.DISABLED_TheStoredSlotAfterTheHeadsChanged",
        {{"PELNORA_E2E_SETTINGS", UnixPath(SettingsFile())}}, &output);
    EXPECT_EQ(status, 0) << output;
    // A filter that matches nothing passes too.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

// Run by the test above, in the group whose first head is wider.
TEST_F(MonitorTest, DISABLED_TheStoredSlotAfterTheHeadsChanged) {
    const std::wstring from = Env(L"PELNORA_E2E_SETTINGS");
    ASSERT_FALSE(from.empty()) << "started by the test above";
    std::wstring windowsPath = L"Z:" + from;
    for (wchar_t& c : windowsPath) c = c == L'/' ? L'\\' : c;
    const auto settings = ReadFileBytes(windowsPath);
    ASSERT_TRUE(settings.has_value());
    WriteSettingsText(*settings);
    // The second monitor of the first test, listed second, further right.
    const Monitor moved = monitors_[1];
    const Rect head = ConfiguredHeads().at(1);
    ASSERT_EQ(moved.bounds, head);

    Start();
    // Its slot, moved along with it.
    const Rect slot = Offset(kDropped, moved.bounds.left, moved.bounds.top);
    {
        TestWin window = TestWin::Start(
            WindowSpec().Title(L"pelnora e2e moved").At(moved.bounds.left + 100, 100, 400, 300));
        EXPECT_TRUE(WaitUntil([&] {
            return IsZoomed(window.Window()) && WindowRect(window.Window()) == slot;
        })) << WindowRect(window.Window());
        Screenshot("slot-after-move");
    }
    // The editor, closed on that monitor, opens on it there too.
    HWND editor = OpenEditor(Main(), Pid());
    ASSERT_NE(editor, nullptr);
    SetWindowPos(editor, nullptr, moved.bounds.left + 200, 200, 0, 0,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    SendMessageW(editor, WM_COMMAND, win32::kCmdEditorCancel, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(editor); }));
    ASSERT_EQ(OpenEditor(Main(), Pid()), editor);
    EXPECT_EQ(WindowRect(editor), slot);
    EXPECT_EQ(Caption(editor), CaptionFor(2));
    SendMessageW(editor, WM_COMMAND, win32::kCmdEditorCancel, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(editor); }));
}

}  // namespace
}  // namespace pelnora::e2e
