// The integrity level of real windows' processes through the real system
// calls, and what a look-up costs, first and kept.
//
// Wine 8 runs every process with the same elevated token (0x3000), so every
// test window can be changed here; higher levels, unreadable tokens and
// refused posts are tested on the fake desktop.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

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
    EXPECT_NE(open.process->CreationTime(), 0u);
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
    std::uint64_t created = 0;
    {
        TestWin other =
            TestWin::Start(WindowSpec().Title(L"integrity probe, ending").At(60, 60, 400, 300));
        pid = other.ProcessId();
        window = other.Window();
        open = system.OpenProcessLimited(pid);
        ASSERT_TRUE(open.process);
        created = open.process->CreationTime();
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
        EXPECT_EQ(gone.process->CreationTime(), created);
        RecordProperty("ended_process", "still opens");
    }
    Elevation elevation(system);
    EXPECT_EQ(elevation.ForProcess(pid).rights, ChangeRights::CanChange);
    EXPECT_EQ(elevation.ForWindow(win32::FromHwnd(window)).rights, ChangeRights::CanChange);
}

// Not a speed test: prints the cost of one look-up, for the record.
TEST(IntegrityE2e, CostOfALookUpFirstAndKept) {
    win32::Win32System system;
    TestWin other = TestWin::Start(WindowSpec().Title(L"integrity cost").At(60, 60, 400, 300));
    const auto window = win32::FromHwnd(other.Window());
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const auto micros = [&](auto&& step) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        step();
        QueryPerformanceCounter(&end);
        return static_cast<double>(end.QuadPart - start.QuadPart) * 1e6 /
               static_cast<double>(frequency.QuadPart);
    };
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };

    constexpr int kRounds = 200;
    std::vector<double> first, kept, processId, open, openCreated;
    const DWORD pid = other.ProcessId();
    Elevation warm(system);
    warm.OwnLevel();
    warm.ForWindow(window);
    for (int i = 0; i < kRounds; ++i) {
        Elevation fresh(system);
        fresh.OwnLevel();  // read once per run of pelnora, not per window
        first.push_back(micros([&] { fresh.ForWindow(window); }));
        kept.push_back(micros([&] { warm.ForWindow(window); }));
        // Its parts: the window's process id, the open and close, the
        // creation time.
        processId.push_back(micros([&] { system.WindowProcessId(window); }));
        open.push_back(micros([&] { system.OpenProcessLimited(pid); }));
        openCreated.push_back(
            micros([&] { system.OpenProcessLimited(pid).process->CreationTime(); }));
    }
    const double firstUs = median(first);
    const double keptUs = median(kept);
    std::printf(
        "elevation look-up: first %.1f us, kept %.1f us; parts: window process id %.1f us, open "
        "and close %.1f us, with the creation time %.1f us (medians of %d)\n",
        firstUs, keptUs, median(processId), median(open), median(openCreated), kRounds);
    RecordProperty("first_us", std::to_string(firstUs));
    RecordProperty("kept_us", std::to_string(keptUs));
    EXPECT_EQ(warm.ForWindow(window).rights, ChangeRights::CanChange);
    other.Close();
}

}  // namespace
}  // namespace pelnora::e2e
