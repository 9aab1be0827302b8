// Window qualification and identity against real windows of another process,
// through the real desktop and system calls.
#include <gtest/gtest.h>

#include <cwctype>

#include "platform/Platform.h"
#include "platform/win32/Win32Desktop.h"
#include "platform/win32/Win32System.h"
#include "support/E2e.h"
#include "wintools/Quorvane.h"

namespace pelnora::e2e {
namespace {

using wintools::TargetCheck;

// Wires a Platform to the real desktop and system, and keeps the texts of the last Check so that a
// test can look at them after the verdict.
class QualificationE2e : public ::testing::Test {
protected:
    TargetCheck Check(HWND h) {
        // Preset on each call, so that texts left from an earlier Check cannot satisfy an
        // expectation.
        path = title = className = L"untouched";
        return wintools::CheckTargetWindow(platform, win32::FromHwnd(h), path, title, className);
    }

    // Order matters: members are constructed as declared, and screen takes desktop, while platform
    // takes the other three.
    win32::Win32Desktop desktop;
    win32::Win32System system;
    platform::Screen screen{desktop};
    platform::Platform platform{desktop, screen, system};
    std::wstring path, title, className;
};

// Windows paths may differ in case and still name the same file, so tests lower both sides before
// they compare them.
std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

TEST_F(QualificationE2e, IdentityOfARealWindowIsItsCleanedTextsAndLongDriveLetterPath) {
    // The title ends in a space, a tab and a space, and only "identity probe" may remain of it.
    TestWin win = TestWin::Start({.title = L"identity probe \t ",
                                  .className = L"PelnoraIdentity",
                                  .box = Box{50, 50, 400, 300}});
    ASSERT_EQ(Check(win.Window()), TargetCheck::Target);
    EXPECT_EQ(title, L"identity probe");
    EXPECT_EQ(className, L"PelnoraIdentity");
    EXPECT_EQ(Lower(path), Lower(TestWinPath()));
    ASSERT_GE(path.size(), 3u);
    EXPECT_TRUE(std::iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\') << path;
    win.Close();
}

TEST_F(QualificationE2e, AProcessStartedByItsShortPathReportsTheLongPath) {
    // A copy of testwin.exe under long names, started through their 8.3 form.
    wchar_t temp[MAX_PATH] = {};
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring folder = std::wstring(temp) + L"Pelnora Long Folder Name";
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring longExe = folder + L"\\Window Test Program.exe";
    ASSERT_TRUE(CopyFileW(TestWinPath().c_str(), longExe.c_str(), FALSE));
    wchar_t shortExe[MAX_PATH] = {};
    ASSERT_GT(GetShortPathNameW(longExe.c_str(), shortExe, MAX_PATH), 0u);
    // Where a drive makes no short names, both spellings would be equal and the test would prove
    // nothing, so it stops here.
    ASSERT_NE(Lower(shortExe), Lower(longExe)) << "no 8.3 names on this drive";
    // The expected path is expanded from the short one, not taken from longExe, because the temp
    // folder itself may come back in a short spelling.
    wchar_t fullLong[MAX_PATH] = {};
    ASSERT_GT(GetLongPathNameW(shortExe, fullLong, MAX_PATH), 0u);

    TestWin win =
        TestWin::StartAs(shortExe, {.title = L"short path", .box = Box{60, 60, 400, 300}});
    ASSERT_EQ(Check(win.Window()), TargetCheck::Target);
    EXPECT_EQ(path, std::wstring(fullLong));
    // The program must have ended before its file can be deleted, and the folder can go only once
    // it is empty.
    win.Close();
    DeleteFileW(longExe.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST_F(QualificationE2e, ARealDragImageIsExcludedAndOnlyWithItsClass) {
    TestWin drag = TestWin::Start(
        {.title = L"Drag", .className = L"SysDragImage", .box = Box{70, 70, 200, 120}});
    // Same title, other class: if the title alone led to exclusion, this window would be excluded
    // too.
    TestWin other = TestWin::Start(
        {.title = L"Drag", .className = L"PelnoraNotADragImage", .box = Box{90, 90, 200, 120}});
    EXPECT_EQ(Check(drag.Window()), TargetCheck::Excluded);
    EXPECT_EQ(Check(other.Window()), TargetCheck::Target);
    drag.Close();
    other.Close();
}

TEST_F(QualificationE2e, PositionAndSizeLimitsOfRealWindows) {
    // The size limits are the system's caption button metrics, so the rows are built from them at
    // run time instead of from fixed numbers.
    const int cx = GetSystemMetrics(SM_CXSIZE);
    const int cy = GetSystemMetrics(SM_CYSIZE);
    struct Row {
        const char* name;
        Box box;
        TargetCheck expected;
    };
    // Pop-ups without caption, so no minimum tracking size rounds them up.
    const Row rows[] = {
        {"left 9999", {9999, 10, 300, 200}, TargetCheck::Target},
        {"left 10000", {10000, 10, 300, 200}, TargetCheck::OutOfRange},
        {"top -10000", {10, -10000, 300, 200}, TargetCheck::OutOfRange},
        {"caption button size", {20, 20, cx, cy}, TargetCheck::Target},
        {"one pixel narrower", {20, 20, cx - 1, cy}, TargetCheck::TooNarrow},
        {"one pixel lower", {20, 20, cx, cy - 1}, TargetCheck::TooLow},
    };
    // The rows sit on both sides of each limit: left 9999 still passes and 10000 does not, a width
    // of cx passes and cx - 1 is too narrow.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestWin win = TestWin::Start(
            {.title = L"limits", .box = row.box, .caption = false, .childControl = false});
        const Rect r = WindowRect(win.Window());
        // Checked first, since a window that was moved or resized on creation would be judged by
        // another rectangle than the row names.
        ASSERT_EQ(
            r, (Rect{row.box.x, row.box.y, row.box.x + row.box.width, row.box.y + row.box.height}));
        EXPECT_EQ(Check(win.Window()), row.expected);
        win.Close();
    }
}

TEST_F(QualificationE2e, MonitorIndexFollowsTheLargestShare) {
    const std::vector<Rect> heads = ConfiguredHeads();
    ASSERT_EQ(heads.size(), 2u);
    // The second head's left edge, where the two monitors meet.
    const long seam = heads[1].left;
    struct Row {
        const char* name;
        Box box;
        int index;
    };
    // With a width of 400, a window at seam - 100 has 100 pixels on the first monitor and 300 on
    // the second, so index 1 is expected; at seam - 300 the shares are swapped and index 0 is
    // expected.
    const Row rows[] = {
        {"first monitor", {100, 100, 400, 300}, 0},
        {"second monitor", {static_cast<int>(seam) + 100, 100, 400, 300}, 1},
        {"mostly on the second", {static_cast<int>(seam) - 100, 100, 400, 300}, 1},
        {"mostly on the first", {static_cast<int>(seam) - 300, 100, 400, 300}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestWin win = TestWin::Start({.title = L"monitor index", .box = row.box});
        EXPECT_EQ(wintools::GetMonitorIndexOfWindow(platform, win32::FromHwnd(win.Window())),
                  row.index);
        win.Close();
    }
}

}  // namespace
}  // namespace pelnora::e2e
