// The desktop group has Wine's virtual desktop with a taskbar and its tray.
#include "support/E2e.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <cwchar>

namespace pelnora::e2e {
namespace {

TEST(HarnessDesktop, TheNotificationAreaTakesAnIcon) {
    LocalWindow owner(WindowSpec().Title(L"tray owner").Hidden().NoChild());
    NOTIFYICONDATAW icon{};
    // The shell tells the version of the structure by its size, so this must be set before the
    // call.
    icon.cbSize = sizeof icon;
    icon.hWnd = owner.Window();
    icon.uID = 1;
    // Only the members flagged here are read: hIcon, szTip and uCallbackMessage.
    icon.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
    icon.uCallbackMessage = WM_APP;
    icon.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    std::wcscpy(icon.szTip, L"harness");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &icon));
    PumpFor(Millis{200});
    Screenshot("tray-icon");
    // The icon is found again by hWnd and uID, so the owner window must still exist here.
    EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &icon));
}

TEST(HarnessDesktop, AMaximizedWindowFillsTheWorkAreaAboveTheTaskbar) {
    const std::vector<Monitor> monitors = Monitors();
    // Stops the test here on an empty list, as the first element is read next.
    ASSERT_EQ(monitors.size(), 1u);
    const Monitor& screen = monitors[0];
    EXPECT_EQ(screen.bounds, (Rect{0, 0, 1280, 800}));
    // The taskbar takes the bottom edge.
    EXPECT_EQ(screen.workArea.left, 0);
    EXPECT_EQ(screen.workArea.top, 0);
    EXPECT_EQ(screen.workArea.right, 1280);
    // The taskbar's height is left open: the bottom may be 701 to 799, a bar of 1 to 99 pixels.
    EXPECT_LT(screen.workArea.bottom, 800);
    EXPECT_GT(screen.workArea.bottom, 700);

    TestWin win = TestWin::Start(WindowSpec().Title(L"maximized").Maximized());
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(win.Window()) != FALSE; }));
    // A maximized window's frame lies just outside the work area.
    const long fx = GetSystemMetrics(SM_CXFRAME);
    const long fy = GetSystemMetrics(SM_CYFRAME);
    const Rect& work = screen.workArea;
    // With a frame of 4 and a work area down to 770, this expects {-4, -4, 1284, 774}.
    EXPECT_EQ(WindowRect(win.Window()),
              (Rect{work.left - fx, work.top - fy, work.right + fx, work.bottom + fy}));
    Screenshot("maximized");
    EXPECT_EQ(win.Close(), 0u);
}

}  // namespace
}  // namespace pelnora::e2e
