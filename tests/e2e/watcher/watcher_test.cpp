// pelnora.exe against real windows of other processes: what it maximizes,
// what it leaves alone, and how it starts.
#include <gtest/gtest.h>

#include <shlobj.h>

#include "support/E2e.h"

namespace pelnora::e2e {
namespace {

// Long enough for many hook events to have been handled.
constexpr Millis kSettle{1500};

// Each test starts with no pelnora running and no settings. An instance still running would make
// the next start end at once, as the second-instance test shows. TearDown also runs after a failed
// ASSERT, when the test body never reached its own Close.
class WatcherE2e : public ::testing::Test {
protected:
    void SetUp() override {
        EndStrayPelnora();
        RemoveSettings();
    }
    void TearDown() override { EndStrayPelnora(); }
};

TEST_F(WatcherE2e, AnOrdinaryWindowOfAnotherProcessIsMaximized) {
    Pelnora pelnora = Pelnora::Start();
    TestWin win = TestWin::Start({.title = L"ordinary", .box = Box{60, 50, 500, 300}});
    EXPECT_TRUE(WaitUntil([&] { return IsZoomed(win.Window()) != FALSE; }));
    Screenshot("maximized");
    EXPECT_EQ(win.Close(), 0u);
    EXPECT_EQ(pelnora.Close(), 0u);
}

TEST_F(WatcherE2e, WindowsThatDoNotQualifyStayAsTheyWere) {
    Pelnora pelnora = Pelnora::Start();
    struct Row {
        const char* name;
        WindowSpec spec;
        bool visible;
        bool iconic;
    };
    const Box box{80, 60, 420, 280};
    // Each row departs from an ordinary window in one respect; the last one only by its title.
    const Row rows[] = {
        {"no maximize box",
         {.title = L"no maximize box", .box = box, .maximizeBox = false},
         true,
         false},
        {"hidden", {.title = L"hidden", .box = box, .show = ShowAs::Hidden}, false, false},
        {"minimized", {.title = L"minimized", .box = box, .show = ShowAs::Minimized}, true, true},
        {"disabled", {.title = L"disabled", .box = box, .disabled = true}, true, false},
        {"Program Manager", {.title = L"Program Manager", .box = box}, true, false},
    };
    std::vector<TestWin> windows;
    // All the windows are up before the one wait, so a single kSettle serves every row. Nothing
    // signals that a window was left alone, hence a fixed time.
    for (const Row& row : rows) windows.push_back(TestWin::Start(row.spec));
    PumpFor(kSettle);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        HWND h = windows[i].Window();
        EXPECT_FALSE(IsZoomed(h));
        EXPECT_EQ(IsWindowVisible(h) != FALSE, rows[i].visible);
        EXPECT_EQ(IsIconic(h) != FALSE, rows[i].iconic);
        // While a window is minimized its rectangle is not its normal one, so the width of 420 is
        // compared only for the others, the hidden one included.
        if (!rows[i].iconic) {
            EXPECT_EQ(WindowRect(h).Width(), box.width);
        }
    }
    for (auto& w : windows) w.Close();
    EXPECT_EQ(pelnora.Close(), 0u);
}

TEST_F(WatcherE2e, AWindowThatTheUserRestoredStaysRestored) {
    Pelnora pelnora = Pelnora::Start();
    TestWin win = TestWin::Start({.title = L"restored by the user", .box = Box{60, 50, 500, 300}});
    // Without this wait the restore could come before the maximize, and the check after it would
    // pass on a window not yet touched.
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(win.Window()) != FALSE; }));

    ShowWindow(win.Window(), SW_RESTORE);
    ASSERT_TRUE(WaitUntil([&] { return IsZoomed(win.Window()) == FALSE; }));
    // New controls inside it raise create events that name it again.
    for (int i = 0; i < 3; ++i) {
        // The button belongs to this thread although its parent is in another process, so this
        // thread has to pump its messages and destroy it.
        HWND button = CreateWindowExW(0, L"BUTTON", L"new", WS_CHILD | WS_VISIBLE, 10 + 40 * i, 10,
                                      36, 24, win.Window(), nullptr, nullptr, nullptr);
        EXPECT_NE(button, nullptr);
        PumpFor(Millis{300});
        if (button) DestroyWindow(button);
    }
    PumpFor(kSettle);
    EXPECT_FALSE(IsZoomed(win.Window()));
    // The width from the box shows that the window was not resized in some other way either.
    EXPECT_EQ(WindowRect(win.Window()).Width(), 500);
    EXPECT_EQ(win.Close(), 0u);
    EXPECT_EQ(pelnora.Close(), 0u);
}

TEST_F(WatcherE2e, FirstStartCreatesTheSettingsFoldersAndASecondInstanceEndsAtOnce) {
    wchar_t appData[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData), S_OK);
    const std::wstring quorvane = std::wstring(appData) + L"\\Quorvane";
    // RemoveDirectoryW takes only empty folders, so the inner one goes first. Failure is ignored
    // because the folders may not exist yet.
    RemoveDirectoryW((quorvane + L"\\pelnora").c_str());
    RemoveDirectoryW(quorvane.c_str());

    Pelnora first = Pelnora::Start();
    const DWORD attributes = GetFileAttributesW((quorvane + L"\\pelnora").c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so for a missing folder the directory bit tested
    // next would look present.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);

    Process second = Process::Start(PelnoraPath());
    EXPECT_EQ(second.WaitForExit(), 0u);
    EXPECT_TRUE(first.GetProcess().Running());
    EXPECT_EQ(first.Close(), 0u);

    // After the first has ended a start runs normally again.
    Pelnora third = Pelnora::Start();
    EXPECT_TRUE(third.GetProcess().Running());
    EXPECT_EQ(third.Close(), 0u);
}

TEST_F(WatcherE2e, AFileWhereTheSettingsFolderBelongsEndsTheProgramSilently) {
    wchar_t appData[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, appData), S_OK);
    const std::wstring quorvane = std::wstring(appData) + L"\\Quorvane";
    RemoveSettings();
    RemoveDirectoryW((quorvane + L"\\pelnora").c_str());
    // A folder that never existed is as good as one removed. Anything else left at this path would
    // keep the file from being made there.
    ASSERT_TRUE(RemoveDirectoryW(quorvane.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND);
    WriteFileBytes(quorvane, "not a folder");

    Process blocked = Process::Start(PelnoraPath());
    // A message box would hold the process open, so its ending unaided is what shows the silence.
    EXPECT_EQ(blocked.WaitForExit(), 0u);
    EXPECT_EQ(FindProcessWindow(blocked.Id(), Pelnora::kMainWindowClass), nullptr);

    // Left in place, the file would block the settings folder for every later start.
    DeleteFileW(quorvane.c_str());
}

}  // namespace
}  // namespace pelnora::e2e
