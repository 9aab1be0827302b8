// The integrity level of real windows' processes through the real system
// calls, and what a look-up costs, first and kept.
//
// Wine 8 runs every process with the same elevated token (0x3000), so every
// test window can be changed here; higher levels, unreadable tokens and
// refused posts are tested on the fake desktop.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <windows.h>

#include "platform/win32/Handles.h"
#include "platform/win32/Win32System.h"
#include "support/E2e.h"
#include "watch/Elevation.h"

namespace pelnora::e2e {
namespace {

using platform::TokenIntegrity;
using watch::ChangeRights;
using watch::Elevation;

bool IsMandatoryLevel(std::uint32_t level) {
    return level >= platform::kIntegrityLow && level <= platform::kIntegritySystem;
}

TEST(IntegrityE2e, ARealWindowsProcessReportsALevelAndItsWindowCanBeChanged) {
    win32::Win32System system;
    const auto own = system.OwnIntegrityLevel();
    ASSERT_TRUE(own);
    EXPECT_TRUE(IsMandatoryLevel(*own)) << std::hex << *own;

    TestWin other = TestWin::Start(WindowSpec().Title(L"integrity probe").At(60, 60, 400, 300));
    const auto open = system.OpenProcessLimited(other.ProcessId());
    ASSERT_TRUE(open.process);
    const TokenIntegrity token = open.process->Integrity();
    ASSERT_EQ(token.kind, TokenIntegrity::Kind::Level);
    EXPECT_TRUE(IsMandatoryLevel(token.level)) << std::hex << token.level;
    const auto image = open.process->ImagePath();
    ASSERT_TRUE(image);
    EXPECT_EQ(CompareStringOrdinal(image->c_str(), -1, TestWinPath().c_str(), -1, TRUE),
              CSTR_EQUAL);
    RecordProperty("own_level", std::to_string(*own));
    RecordProperty("window_process_level", std::to_string(token.level));

    Elevation elevation(system);
    EXPECT_EQ(elevation.ForWindow(win32::FromHwnd(other.Window())).rights, ChangeRights::CanChange);
    LocalWindow mine(WindowSpec().Title(L"integrity probe, own process").At(80, 80, 400, 300));
    EXPECT_EQ(elevation.ForWindow(win32::FromHwnd(mine.Window())).rights, ChangeRights::CanChange);
    other.Close();
}

TEST(IntegrityE2e, AProcessThatEndedIsANegativeAnswer) {
    win32::Win32System system;
    DWORD pid = 0;
    HWND window = nullptr;
    platform::LimitedOpen open;
    std::optional<std::wstring> image;
    {
        TestWin other =
            TestWin::Start(WindowSpec().Title(L"integrity probe, ending").At(60, 60, 400, 300));
        pid = other.ProcessId();
        window = other.Window();
        open = system.OpenProcessLimited(pid);
        ASSERT_TRUE(open.process);
        image = open.process->ImagePath();
        ASSERT_TRUE(image);
        ASSERT_TRUE(other.Close());
    }
    // Opened before it ended: its token is gone or still readable, never
    // "refused".
    const TokenIntegrity token = open.process->Integrity();
    EXPECT_NE(token.kind, TokenIntegrity::Kind::Refused);
    RecordProperty("token_after_exit",
                   token.kind == TokenIntegrity::Kind::Exited ? "exited" : "still readable");
    open.process.reset();

    // With the last handle closed the id names no process, or, for a while
    // (Wine), still the ended one: never a refusal.
    const auto gone = system.OpenProcessLimited(pid);
    EXPECT_FALSE(gone.refused);
    if (gone.process) {
        EXPECT_EQ(gone.process->ImagePath(), image);
        RecordProperty("ended_process", "still opens");
    }
    Elevation elevation(system);
    EXPECT_EQ(elevation.ForProcess(pid).rights, ChangeRights::CanChange);
    EXPECT_EQ(elevation.ForWindow(win32::FromHwnd(window)).rights, ChangeRights::CanChange);
}

}  // namespace
}  // namespace pelnora::e2e
