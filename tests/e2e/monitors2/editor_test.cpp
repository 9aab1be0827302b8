// The maximized-size editor of the real program on two monitors: opened
// through the menu command, its tool bar clicked, dragged onto the second
// monitor, OK stored into that monitor's slot; and the stored slots applied
// to new windows and, in the always mode, to the maximized foreground window.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "settings/XMLIniFiles.h"
#include "support/E2e.h"
#include "support/PelnoraUi.h"
#include "monitors2/TwoMonitors.h"
#include "ui/win32/CommandIds.h"
#include "ui/win32/Win32EditorWindow.h"

namespace pelnora::e2e {
namespace {

using win32::kCmdAlways;
using win32::kCmdChange;

struct Slot {
    bool initial = true;
    Rect rect;
    friend bool operator==(const Slot&, const Slot&) = default;
};
std::ostream& operator<<(std::ostream& out, const Slot& s) {
    return out << "{initial " << s.initial << ", " << s.rect << "}";
}

Slot SavedSlot(int i) {
    settings::TXMLIniFile ini(SettingsFile());
    ini.OpenNode(L"/Window", true);
    const std::wstring n = std::to_wstring(i);
    Slot s;
    s.initial = ini.ReadBool(L"Initial" + n, true);
    s.rect.left = ini.ReadInteger(L"Left" + n, -1);
    s.rect.top = ini.ReadInteger(L"Top" + n, -1);
    s.rect.right = s.rect.left + ini.ReadInteger(L"Width" + n, -1);
    s.rect.bottom = s.rect.top + ini.ReadInteger(L"Height" + n, -1);
    return s;
}

void WriteFixedSlots(const std::vector<Rect>& slots) {
    // The folders pelnora makes at its first start.
    const std::wstring dir = SettingsDir();
    CreateDirectoryW(dir.substr(0, dir.find_last_of(L'\\', dir.size() - 2)).c_str(), nullptr);
    CreateDirectoryW(dir.c_str(), nullptr);
    settings::TXMLIniFile ini(SettingsFile());
    ini.OpenNode(L"/Window", true);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::wstring n = std::to_wstring(i);
        ini.WriteBool(L"Initial" + n, false);
        ini.WriteInteger(L"Left" + n, slots[i].left);
        ini.WriteInteger(L"Top" + n, slots[i].top);
        ini.WriteInteger(L"Width" + n, slots[i].Width());
        ini.WriteInteger(L"Height" + n, slots[i].Height());
    }
    ini.CloseNode();
    ini.UpdateFile();
}

// A tool-bar button's rectangle in the tool bar's client area, read with
// TB_GETITEMRECT through a buffer in pelnora's own memory.
class RemoteRect {
public:
    explicit RemoteRect(DWORD processId)
        : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                               processId)) {
        if (process_) {
            memory_ = VirtualAllocEx(process_.get(), nullptr, sizeof(RECT),
                                     MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        }
    }
    ~RemoteRect() {
        if (memory_ != nullptr) VirtualFreeEx(process_.get(), memory_, 0, MEM_RELEASE);
    }
    RemoteRect(const RemoteRect&) = delete;
    RemoteRect& operator=(const RemoteRect&) = delete;

    std::optional<Rect> ItemRect(HWND toolBar, int index) {
        if (memory_ == nullptr) return std::nullopt;
        if (!SendMessageW(toolBar, TB_GETITEMRECT, static_cast<WPARAM>(index),
                          reinterpret_cast<LPARAM>(memory_))) {
            return std::nullopt;
        }
        RECT r{};
        SIZE_T read = 0;
        if (!ReadProcessMemory(process_.get(), memory_, &r, sizeof r, &read) || read != sizeof r)
            return std::nullopt;
        return Rect::Of(r);
    }

private:
    win32::UniqueHandle process_;
    void* memory_ = nullptr;
};

// A left click at a point of a window's client area, as the user's mouse.
void ClickAt(HWND window, POINT client) {
    ClientToScreen(window, &client);
    SetCursorPos(client.x, client.y);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, click, sizeof(INPUT));
}

class EditorTest : public TwoMonitorsTest {
protected:
    // Opens the editor through the menu command and waits until it shows.
    HWND OpenEditor() { return e2e::OpenEditor(Main(), Pid()); }
    // A command to the editor; returns when pelnora has handled it.
    static void Press(HWND editor, unsigned id) { SendMessageW(editor, WM_COMMAND, id, 0); }
};

TEST_F(EditorTest, OpensOnTheFirstMonitorWithItsToolBarAndStepsAndResetChangeOnlyTheWindow) {
    Start();
    HWND editor = OpenEditor();
    ASSERT_NE(editor, nullptr);

    const Rect workAreaRect = WorkAreaRect(monitors_[0]);
    EXPECT_EQ(WindowRect(editor), workAreaRect);
    EXPECT_EQ(Caption(editor), CaptionFor(1));
    const LONG style = GetWindowLongW(editor, GWL_STYLE);
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME), WS_CAPTION | WS_THICKFRAME);
    EXPECT_EQ(style & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);

    // The tool bar across the top, 29 high, buttons 64 x 24 at their places.
    HWND toolBar = FindWindowExW(editor, nullptr, TOOLBARCLASSNAMEW, nullptr);
    ASSERT_NE(toolBar, nullptr);
    RECT client{}, bar{};
    GetClientRect(editor, &client);
    GetWindowRect(toolBar, &bar);
    MapWindowPoints(nullptr, editor, reinterpret_cast<POINT*>(&bar), 2);
    EXPECT_EQ(Rect::Of(bar), (Rect{0, 0, client.right, 29}));
    const std::array<long, 9> lefts{0, 64, 72, 136, 200, 264, 328, 336, 400};
    const std::array<long, 9> widths{64, 8, 64, 64, 64, 64, 8, 64, 64};
    RemoteRect remote(Pid());
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        const auto r = remote.ItemRect(toolBar, i);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->left, lefts[i]);
        EXPECT_EQ(r->Width(), widths[i]);
        if (widths[i] == 64) {
            EXPECT_EQ(r->Height(), 24);
        }
    }
    Screenshot("opened");

    // 縦-50 three times by the mouse: 150 less high, the top edge kept.
    SetForegroundWindow(editor);
    for (int i = 0; i < 3; ++i) {
        const long before = WindowRect(editor).Height();
        ClickAt(toolBar, POINT{72 + 32, 12});
        ASSERT_TRUE(WaitUntil([&] { return WindowRect(editor).Height() == before - 50; }))
            << "click " << i;
    }
    Rect expected = workAreaRect;
    expected.bottom -= 150;
    EXPECT_EQ(WindowRect(editor), expected);

    struct Step {
        unsigned id;
        long dWidth, dHeight;
    };
    for (const Step step :
         {Step{win32::kCmdEditorHeightP50, 0, 50}, Step{win32::kCmdEditorWidthM50, -50, 0},
          Step{win32::kCmdEditorWidthM50, -50, 0}, Step{win32::kCmdEditorWidthP50, 50, 0}}) {
        SCOPED_TRACE(step.id);
        Press(editor, step.id);
        expected.right += step.dWidth;
        expected.bottom += step.dHeight;
        EXPECT_EQ(WindowRect(editor), expected);
    }
    Screenshot("after-steps");

    // The steps set no limit of their own: the window manager's minimum
    // tracking size is the smallest they produce, the top-left corner kept.
    for (int i = 0; i < 30; ++i) Press(editor, win32::kCmdEditorHeightM50);
    for (int i = 0; i < 30; ++i) Press(editor, win32::kCmdEditorWidthM50);
    EXPECT_EQ(WindowRect(editor),
              (Rect{expected.left, expected.top, expected.left + GetSystemMetrics(SM_CXMINTRACK),
                    expected.top + GetSystemMetrics(SM_CYMINTRACK)}));

    Press(editor, win32::kCmdEditorReset);
    EXPECT_EQ(WindowRect(editor), workAreaRect);
    EXPECT_EQ(Caption(editor), CaptionFor(1));

    // Cancel: hidden, and still all 50 keys written; the slot of monitor 0
    // follows the work area, slots of absent monitors keep the defaults:
    // the editor's creation bounds, a client area of 535 x 250 at (0, 0).
    Press(editor, win32::kCmdEditorCancel);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(editor); }));
    EXPECT_TRUE(IsWindow(editor));
    EXPECT_EQ(SavedSlot(0), (Slot{true, workAreaRect}));
    EXPECT_EQ(SavedSlot(1), (Slot{true, WorkAreaRect(monitors_[1])}));
    RECT created{0, 0, 535, 250};
    AdjustWindowRectEx(&created, WS_CAPTION | WS_THICKFRAME, FALSE, 0);
    const Rect defaults{0, 0, created.right - created.left, created.bottom - created.top};
    for (int i = 2; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(SavedSlot(i), (Slot{true, defaults}));
    }
}

TEST_F(EditorTest, DraggedOntoTheSecondMonitorItNamesItAndOKStoresIntoItsSlot) {
    Start();
    HWND editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(Caption(editor), CaptionFor(1));

    // The user's drag: a move, then the end of the move-size loop.
    const Rect dropped{monitors_[1].bounds.left + 60, monitors_[1].bounds.top + 40,
                       monitors_[1].bounds.left + 760, monitors_[1].bounds.top + 540};
    SetWindowPos(editor, nullptr, dropped.left, dropped.top, dropped.Width(), dropped.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(editor, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(Caption(editor), CaptionFor(2));
    EXPECT_EQ(WindowRect(editor), dropped);
    Screenshot("on-second-monitor");

    Press(editor, win32::kCmdEditorOK);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(editor); }));
    EXPECT_EQ(SavedSlot(1), (Slot{false, dropped}));
    EXPECT_EQ(SavedSlot(0), (Slot{true, WorkAreaRect(monitors_[0])}));

    // Reopened where it was closed, at that monitor's slot.
    ASSERT_EQ(OpenEditor(), editor);
    EXPECT_EQ(WindowRect(editor), dropped);
    EXPECT_EQ(Caption(editor), CaptionFor(2));
    // Alt+F4 acts as Cancel: hidden, not destroyed.
    SendMessageW(editor, WM_CLOSE, 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindowVisible(editor); }));
    EXPECT_TRUE(IsWindow(editor));
    EXPECT_EQ(SavedSlot(1), (Slot{false, dropped}));
}

TEST_F(EditorTest, WithTheCustomSizeANewWindowTakesTheSlotOfItsOwnMonitor) {
    const Rect slot0{40, 30, 940, 630};
    const Rect slot1{monitors_[1].bounds.left + 50, 20, monitors_[1].bounds.left + 850, 620};
    WriteFixedSlots({slot0, slot1});
    Start();
    ASSERT_NE(WaitUntilWatching(), nullptr);
    PostCommand(Main(), kCmdChange);

    struct Row {
        const char* name;
        Box box;
        Rect slot;
    };
    const Row rows[] = {
        {"first monitor", Box{100, 100, 400, 300}, slot0},
        {"second monitor", Box{static_cast<int>(monitors_[1].bounds.left) + 100, 100, 400, 300},
         slot1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LocalWindow window(WindowSpec()
                               .Title(L"pelnora e2e custom size")
                               .At(row.box.x, row.box.y, row.box.width, row.box.height));
        EXPECT_TRUE(WaitUntil([&] { return WindowRect(window.Window()) == row.slot; }))
            << WindowRect(window.Window());
        EXPECT_TRUE(IsZoomed(window.Window()));
    }
}

TEST_F(EditorTest, TheAlwaysModeBringsTheMaximizedForegroundWindowBackToItsSlot) {
    const Rect slot0{40, 30, 940, 630};
    WriteFixedSlots({slot0});
    Start();
    ASSERT_NE(WaitUntilWatching(), nullptr);
    PostCommand(Main(), kCmdChange);
    PostCommand(Main(), kCmdAlways);

    LocalWindow window(WindowSpec().Title(L"pelnora e2e always").At(100, 100, 400, 300));
    ASSERT_TRUE(WaitUntil([&] { return WindowRect(window.Window()) == slot0; }));
    SetForegroundWindow(window.Window());

    // Something gives the maximized window another rectangle.
    const Rect elsewhere{0, 0, 700, 500};
    MoveWindow(window.Window(), elsewhere.left, elsewhere.top, elsewhere.Width(),
               elsewhere.Height(), TRUE);
    ASSERT_TRUE(IsZoomed(window.Window()));
    EXPECT_TRUE(WaitUntil([&] { return WindowRect(window.Window()) == slot0; }))
        << WindowRect(window.Window());
    EXPECT_TRUE(IsZoomed(window.Window()));
}

}  // namespace
}  // namespace pelnora::e2e
