// A program that stops answering must not stop pelnora: its tray menu still
// opens, Exit still ends it, other windows are still maximized, and the hung
// window gets what was asked for once it answers again.
//
// The hung window is made by testwin with no child, so no create event comes
// between its showing and its hang; the one that reaches pelnora during the
// hang comes from a control this test makes in it. WS_EX_NOPARENTNOTIFY keeps
// that creation from waiting on the hung program itself.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "platform/win32/Handles.h"
#include "support/E2e.h"
#include "support/PelnoraUi.h"
#include "ui/win32/CommandIds.h"

namespace pelnora::e2e {
namespace {

constexpr Rect kSlot{120, 80, 820, 580};

// A testwin window that stops answering shortly after it is ready.
TestWin StartHanging(int hangForMs) {
    TestWinOptions options;
    options.window = WindowSpec().Title(L"pelnora e2e hung").At(100, 100, 500, 350).NoChild();
    options.hangAfterMs = 300;
    options.hangForMs = hangForMs;
    return TestWin::Start(options);
}

// A control made by this process inside the window: its create event is the
// first that pelnora gets for the window.
win32::UniqueWindow MakeLateControl(HWND parent) {
    return win32::UniqueWindow(CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"BUTTON", L"Late",
                                               WS_CHILD | WS_VISIBLE, 8, 8, 80, 24, parent, nullptr,
                                               GetModuleHandleW(nullptr), nullptr));
}

class UnansweringProgramTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveSettings(); }
    void TearDown() override { RemoveSettings(); }
};

TEST_F(UnansweringProgramTest, PelnoraStaysInTheUsersHandsWhileAnotherProgramHangs) {
    Pelnora pelnora = Pelnora::Start();
    ASSERT_TRUE(WaitUntilWatching());
    // Longer than the waits below for the menu and for Exit together, so a
    // pelnora that waits for the hung program fails both.
    TestWin hung = StartHanging(40000);
    ASSERT_TRUE(WaitUntil([&] { return !Answers(hung.Window()); }));
    const win32::UniqueWindow control = MakeLateControl(hung.Window());
    ASSERT_TRUE(control);

    TestWin next = TestWin::Start(WindowSpec().Title(L"pelnora e2e next").At(150, 150, 400, 300));
    EXPECT_TRUE(WaitUntil([&] { return IsZoomed(next.Window()) != FALSE; }))
        << "a window of another program was not maximized";

    const HWND main = pelnora.MainWindow();
    PostTray(main, WM_RBUTTONUP);
    const bool menu = WaitUntil([&] { return MenuOpen(main, pelnora.ProcessId()); });
    EXPECT_TRUE(menu) << "the tray menu did not open";
    if (menu) {
        // Closed by the message a click elsewhere would end it with: with a
        // hung window on the screen, Wine under load does not always turn a
        // click into the end of another program's menu.
        PostMessageW(main, WM_CANCELMODE, 0, 0);
        EXPECT_TRUE(WaitUntil([&] { return OpenMenu(pelnora.ProcessId()) == nullptr; }));
    }

    PostCommand(main, win32::kCmdClose);
    EXPECT_EQ(pelnora.GetProcess().WaitForExit(), 0u) << "Exit did not end pelnora";

    // The maximize posted to it waited in its queue.
    ASSERT_TRUE(WaitUntil([&] { return Answers(hung.Window()); }, Millis{60000}));
    EXPECT_TRUE(WaitUntil([&] { return IsZoomed(hung.Window()) != FALSE; }));
}

TEST_F(UnansweringProgramTest, AHungWindowGetsItsSlotOnceItAnswers) {
    WriteSlot0(kSlot);
    WriteSwitches(true, false);
    Pelnora pelnora = Pelnora::Start();
    ASSERT_TRUE(WaitUntilWatching());
    TestWin hung = StartHanging(3000);
    ASSERT_TRUE(WaitUntil([&] { return !Answers(hung.Window()); }));
    const win32::UniqueWindow control = MakeLateControl(hung.Window());
    ASSERT_TRUE(control);

    ASSERT_TRUE(WaitUntil([&] { return Answers(hung.Window()); }));
    EXPECT_TRUE(WaitUntil([&] {
        return IsZoomed(hung.Window()) != FALSE && WindowRect(hung.Window()) == kSlot;
    })) << WindowRect(hung.Window());
    EXPECT_EQ(pelnora.Close(), 0u);
}

}  // namespace
}  // namespace pelnora::e2e
