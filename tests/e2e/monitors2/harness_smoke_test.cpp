// The monitors2 group really has two monitors and Wine tracks windows across them.
#include "support/E2e.h"

#include <gtest/gtest.h>

namespace pelnora::e2e {
namespace {

TEST(HarnessMonitors2, WineReportsTheConfiguredMonitors) {
    // ConfiguredHeads parses what the environment asked for, while Monitors asks Windows what it
    // sees, so the loop compares two independent sources entry by entry.
    const std::vector<Rect> heads = ConfiguredHeads();
    ASSERT_EQ(heads.size(), 2u);
    const std::vector<Monitor> monitors = Monitors();
    ASSERT_EQ(monitors.size(), heads.size());
    for (std::size_t i = 0; i < heads.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(monitors[i].bounds, heads[i]);
        // The head listed first must be the primary monitor, and no other.
        EXPECT_EQ(monitors[i].primary, i == 0);
    }
}

TEST(HarnessMonitors2, MonitorFromWindowFollowsATestWindowToTheSecondMonitor) {
    const std::vector<Rect> heads = ConfiguredHeads();
    ASSERT_EQ(heads.size(), 2u);
    TestWin win = TestWin::Start(WindowSpec().Title(L"two monitors").At(100, 100, 400, 300));
    EXPECT_EQ(MonitorIndexOf(win.Window()), 0);

    // From +100 to +500 and from +100 to +400 is 400 by 300, the size the window started with, so
    // only its position changes.
    const Rect target{heads[1].left + 100, heads[1].top + 100, heads[1].left + 500,
                      heads[1].top + 400};
    MoveWindow(win.Window(), target.left, target.top, target.Width(), target.Height(), TRUE);
    // Polled, as the window belongs to another process.
    EXPECT_TRUE(WaitUntil([&] { return MonitorIndexOf(win.Window()) == 1; }));
    EXPECT_EQ(WindowRect(win.Window()), target);
    Screenshot("on-second-monitor");
    EXPECT_EQ(win.Close(), 0u);
}

}  // namespace
}  // namespace pelnora::e2e
