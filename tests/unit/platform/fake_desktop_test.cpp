// The fake desktop and system behave as the real ones do in the ways the
// logic's tests rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeSystem.h"

namespace pelnora::platform::fake {
namespace {

// The window is made with a parent, an owner and a process id, so each zero asked for after the
// destroy can only come from the window being gone, not from fields that were never set. The
// handle itself keeps its old value, as a caller's stored handle would.
TEST(FakeDesktop, HandleThatNamesNoWindowAnswersFalseZeroEmpty) {
    FakeDesktop d;
    const auto h = d.AddWindow({.parent = 0x500, .owner = 0x600, .processId = 9});
    d.DestroyWindow(h);
    Rect r;
    EXPECT_FALSE(d.IsWindow(h));
    EXPECT_FALSE(d.IsVisible(h));
    EXPECT_FALSE(d.IsEnabled(h));
    EXPECT_FALSE(d.IsIconic(h));
    EXPECT_FALSE(d.IsZoomed(h));
    EXPECT_FALSE(d.WindowRect(h, r));
    EXPECT_EQ(d.Style(h), 0u);
    EXPECT_EQ(d.Parent(h), WindowHandle{0});
    EXPECT_EQ(d.ParentOfChild(h), WindowHandle{0});
    EXPECT_EQ(d.Owner(h), WindowHandle{0});
    EXPECT_EQ(d.WindowText(h), L"");
    EXPECT_EQ(d.WindowTextLength(h), 0);
    EXPECT_EQ(d.ClassName(h), L"");
    // A monitor is added before the question, so the zero answer means the handle names no window.
    // With an empty monitor list the check would pass for the wrong reason.
    d.AddMonitor({0, 0, 1280, 800});
    EXPECT_EQ(d.MonitorFromWindow(h), MonitorId{0});
    FakeSystem s(d);
    EXPECT_EQ(s.WindowProcessId(h), 0u);
}

// Destroying one window has to reach down through children of children and across to owned
// windows, while a window with no tie to it stays. The top window is also the foreground one, so
// the destroy must clear that as well and not leave a dead handle there.
TEST(FakeDesktop, DestroyTakesChildrenAndOwnedWindowsAlong) {
    FakeDesktop d;
    const auto top = d.AddWindow();
    const auto child = d.AddWindow({.parent = top, .style = kWsChild});
    const auto grandchild = d.AddWindow({.parent = child, .style = kWsChild});
    const auto owned = d.AddWindow({.parent = top, .owner = top});
    const auto other = d.AddWindow();
    d.SetForeground(top);
    d.DestroyWindow(top);
    for (const auto h : {top, child, grandchild, owned}) EXPECT_FALSE(d.IsWindow(h));
    EXPECT_TRUE(d.IsWindow(other));
    EXPECT_EQ(d.ForegroundWindow(), WindowHandle{0});
}

// A buffer of 260 characters holds 259 and the closing null, so the 300-character title and the
// 270-character class name both come back cut to 259. The length question does not go through that
// buffer and still reports 300, so a title's length and the text read from it can differ.
TEST(FakeDesktop, TextsReadThroughA260CharacterBuffer) {
    FakeDesktop d;
    const auto h =
        d.AddWindow({.title = std::wstring(300, L't'), .className = std::wstring(270, L'c')});
    EXPECT_EQ(d.WindowText(h), std::wstring(259, L't'));
    EXPECT_EQ(d.WindowTextLength(h), 300);
    EXPECT_EQ(d.ClassName(h), std::wstring(259, L'c'));
}

TEST(FakeDesktop, StyleCarriesTheStateFlagsAndChildrenHideWithTheirParent) {
    FakeDesktop d;
    const auto top = d.AddWindow({.style = kWsOverlappedWindow | kWsVisible,
                                  .visible = false,
                                  .enabled = false,
                                  .maximized = true});
    // The state fields win over the style bits passed in: the visible bit was given but is taken
    // out because visible is false, while the disabled and maximize bits were not given and are
    // added from enabled and maximized.
    EXPECT_EQ(d.Style(top), kWsOverlappedWindow | kWsDisabled | kWsMaximize);
    const auto child = d.AddWindow({.parent = top, .style = kWsChild});
    const auto popup = d.AddWindow({.parent = top, .owner = top, .style = kWsPopup});
    // The child's own visible field is still true, and it is hidden only because its parent is.
    // The pop-up names the same window as parent and owner but lacks the child style, so the
    // hidden window does not hide it.
    EXPECT_FALSE(d.IsVisible(child));
    EXPECT_TRUE(d.IsVisible(popup));
    // Only the parent's field changes here. The child becomes visible with it because its answer
    // is worked out from the parent at each question.
    d.Window(top)->visible = true;
    EXPECT_TRUE(d.IsVisible(child));
}

// Microsoft Learn, "FindWindowExW function (winuser.h)": with a parent and
// no child to start after, the search begins with the parent's first child;
// it searches only direct child windows, not other descendants; it does not
// perform a case-sensitive search; with no title given every title matches.
// "GetAncestor" (GA_PARENT) names a window put into another with SetParent
// as its parent, though it lacks WS_CHILD; "GetWindowThreadProcessId": the
// child belongs to the process that made it. So a store app's window
// (another process's) is found in its frame.
TEST(FakeDesktop, FindChildFindsADirectChildOfTheClassWhateverItsCaseAndProcess) {
    FakeDesktop d;
    const auto frame = d.AddWindow({.className = L"ApplicationFrameWindow", .processId = 1});
    const auto titleBar = d.AddWindow({.parent = frame,
                                       .style = kWsChild,
                                       .title = L"",
                                       .className = L"ApplicationFrameTitleBarWindow",
                                       .processId = 1});
    // This window has the class searched for but sits one level too deep for a search from the
    // frame, so a search that went below direct children would find it and fail the first row.
    const auto inTitleBar = d.AddWindow({.parent = titleBar,
                                         .style = kWsChild,
                                         .className = L"Windows.UI.Core.CoreWindow",
                                         .processId = 2});
    const auto other = d.AddWindow({.className = L"ApplicationFrameWindow"});
    d.AddWindow({.parent = other,
                 .owner = other,
                 .style = kWsPopup,
                 .className = L"Windows.UI.Core.CoreWindow"});
    struct Row {
        const char* name;
        WindowHandle parent;
        const wchar_t* className;
        WindowHandle found;
    };
    const Row before[] = {
        // The title bar is a child of another class; the window in it is a
        // grandchild.
        {"only direct children of the class", frame, L"Windows.UI.Core.CoreWindow", 0},
        {"an owned pop-up is no child", other, L"Windows.UI.Core.CoreWindow", 0},
        {"the child of the class", frame, L"ApplicationFrameTitleBarWindow", titleBar},
        {"in the child", titleBar, L"Windows.UI.Core.CoreWindow", inTitleBar},
        {"no window", 0, L"Windows.UI.Core.CoreWindow", 0},
    };
    for (const Row& row : before) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(d.FindChild(row.parent, row.className), row.found);
    }
    // Made by another process, later, with WS_CHILD; and one put in with
    // SetParent, without WS_CHILD.
    const auto app = d.AddWindow({.parent = frame,
                                  .style = kWsChild,
                                  .className = L"Windows.UI.Core.CoreWindow",
                                  .processId = 2});
    const auto putIn = d.AddWindow({.container = other,
                                    .style = kWsPopup,
                                    .className = L"Windows.UI.Core.CoreWindow",
                                    .processId = 3});
    EXPECT_EQ(d.FindChild(frame, L"Windows.UI.Core.CoreWindow"), app);
    EXPECT_EQ(d.FindChild(frame, L"windows.ui.core.corewindow"), app);
    // The whole class name has to match apart from case; a leading part of it finds nothing.
    EXPECT_EQ(d.FindChild(frame, L"Windows.UI.Core"), WindowHandle{0});
    // The window named through container is found, while the owned pop-up of the same class, added
    // to this window earlier, is still passed over.
    EXPECT_EQ(d.FindChild(other, L"WINDOWS.UI.CORE.COREWINDOW"), putIn);
    // Two rows of the table and the three searches just above name the frame as parent, which
    // makes five. Searches from other parents are not counted here.
    EXPECT_EQ(d.CountsOf(frame).findChild, 5);
    d.DestroyWindow(app);
    EXPECT_EQ(d.FindChild(frame, L"Windows.UI.Core.CoreWindow"), WindowHandle{0});
}

TEST(FakeDesktop, ShowAndMoveChangeTheWindowAsOnARealDesktop) {
    FakeDesktop d;
    d.AddMonitor({0, 0, 1280, 800}, {0, 0, 1280, 780});
    d.AddMonitor({1280, 0, 2304, 768}, {1280, 0, 2304, 740});
    // The window straddles both monitors: 80 of its 600 columns lie on the first and 520 on the
    // second, so maximizing has to choose the second.
    const auto h = d.AddWindow({.rect = {1200, 100, 1800, 500}, .visible = false});

    d.ShowWindowAsync(h, kSwShowMaximized);
    Rect r;
    ASSERT_TRUE(d.WindowRect(h, r));
    EXPECT_EQ(r, (Rect{1276, -4, 2308, 744}));  // second monitor's work area + frame 4
    EXPECT_TRUE(d.IsZoomed(h));
    EXPECT_TRUE(d.IsVisible(h));

    d.MoveWindowAsync(h, 1300, 10, 600, 400);
    ASSERT_TRUE(d.WindowRect(h, r));
    EXPECT_EQ(r, (Rect{1300, 10, 1900, 410}));
    // A move changes the rectangle but leaves the window maximized. It does not replace the
    // restore rectangle either, which is why the restore below returns to 1200, 100 and not to
    // 1300, 10.
    EXPECT_TRUE(d.IsZoomed(h));

    d.ShowWindowAsync(h, kSwRestore);
    ASSERT_TRUE(d.WindowRect(h, r));
    EXPECT_EQ(r, (Rect{1200, 100, 1800, 500}));
    EXPECT_FALSE(d.IsZoomed(h));

    d.ShowWindowAsync(h, kSwMinimize);
    EXPECT_TRUE(d.IsIconic(h));
    ASSERT_TRUE(d.WindowRect(h, r));
    EXPECT_EQ(r.left, -32000);
    EXPECT_EQ(r.top, -32000);
    EXPECT_EQ(d.MonitorFromWindow(h), d.EnumMonitors()[1].id);  // by its restore rectangle

    d.ShowWindowAsync(h, kSwHide);
    EXPECT_FALSE(d.IsVisible(h));

    d.SetMetric(Metric::CxFrame, 8);
    d.ShowWindowAsync(h, kSwShowMaximized);
    ASSERT_TRUE(d.WindowRect(h, r));
    // Only the sideways frame grew to 8, so left is 1280 - 8 = 1272 and right is 2304 + 8 = 2312,
    // while top and bottom keep the frame of 4.
    EXPECT_EQ(r, (Rect{1272, -4, 2312, 744}));

    // A change posted to a handle that names no window does nothing, yet it is recorded like the
    // others, as the last entry below shows.
    d.ShowWindowAsync(0xDEAD0, kSwShowMaximized);
    EXPECT_EQ(d.Calls(), (std::vector<WindowCall>{
                             WindowCall::Show(h, kSwShowMaximized),
                             WindowCall::Move(h, 1300, 10, 600, 400),
                             WindowCall::Show(h, kSwRestore),
                             WindowCall::Show(h, kSwMinimize),
                             WindowCall::Show(h, kSwHide),
                             WindowCall::Show(h, kSwShowMaximized),
                             WindowCall::Show(0xDEAD0, kSwShowMaximized),
                         }));
}

TEST(FakeDesktop, ChangesPostedToAWindowOfHigherRightsAreRecordedButDropped) {
    FakeDesktop d;
    d.AddMonitor({0, 0, 1280, 800});
    const Rect rect{100, 100, 740, 580};
    const auto h = d.AddWindow({.rect = rect, .refusesPosts = true});

    d.ShowWindowAsync(h, kSwShowMaximized);
    d.MoveWindowAsync(h, 0, 0, 300, 200);
    EXPECT_FALSE(d.IsZoomed(h));
    Rect r;
    ASSERT_TRUE(d.WindowRect(h, r));
    EXPECT_EQ(r, rect);
    EXPECT_FALSE(d.ChangePending(h));  // dropped, not waiting
    EXPECT_EQ(d.Calls(), (std::vector<WindowCall>{WindowCall::Show(h, kSwShowMaximized),
                                                  WindowCall::Move(h, 0, 0, 300, 200)}));
    // Its own program still changes it.
    d.ShowWindow(h, kSwShowMaximized);
    // ShowWindow takes effect at once on the window that dropped the posted changes, so
    // refusesPosts stops only the Async calls.
    EXPECT_TRUE(d.IsZoomed(h));
}

TEST(FakeDesktop, MonitorsAttachAndDetachInAStableOrder) {
    FakeDesktop d;
    const auto a = d.AddMonitor({0, 0, 1280, 800});
    const auto b = d.AddMonitor({-1024, 0, 0, 768});
    // A monitor's right and bottom edges lie outside it: x = -1 is the last column of the left
    // monitor, 1279, 799 is the last pixel of the other, and x = 1280 belongs to neither.
    EXPECT_EQ(d.MonitorFromPoint({-1, 0}), b);
    EXPECT_EQ(d.MonitorFromPoint({1279, 799}), a);
    EXPECT_EQ(d.MonitorFromPoint({1280, 0}), MonitorId{0});
    d.RemoveMonitor(a);
    const auto c = d.AddMonitor({0, 0, 1920, 1080});
    const auto list = d.EnumMonitors();
    ASSERT_EQ(list.size(), 2u);
    // Removing the first monitor moves the remaining one to the front, and the new one goes to the
    // end with an id of its own, so an id kept for the removed monitor cannot come to mean
    // another.
    EXPECT_EQ(list[0].id, b);
    EXPECT_EQ(list[1].id, c);
    EXPECT_NE(c, a);
}

// Keeps the event and window of each call in order of arrival and ignores the other arguments.
struct RecordingSink final : platform::WinEventSink {
    void WinEventProc(HookId, std::uint32_t event, WindowHandle hwnd, std::int32_t, std::int32_t,
                      std::uint32_t, std::uint32_t) noexcept override {
        events.emplace_back(event, hwnd);
    }
    std::vector<std::pair<std::uint32_t, WindowHandle>> events;
};

TEST(FakeDesktop, HooksAreRecordedAndFired) {
    RecordingSink sink;
    FakeDesktop d;
    const auto hook = d.SetWinEventHook(sink);
    ASSERT_NE(hook, HookId{0});
    EXPECT_EQ(d.HookCount(), 1);
    // The handle names no window in this desktop; Fire passes it on to the sink all the same.
    d.Fire(kEventObjectCreate, 0x42);
    d.UnhookWinEvent(hook);
    EXPECT_EQ(d.HookCount(), 0);
    d.Fire(kEventObjectDestroy, 0x42);
    const std::vector<std::pair<std::uint32_t, WindowHandle>> expected{{kEventObjectCreate, 0x42}};
    EXPECT_EQ(sink.events, expected);
    // A failed hook returns id zero and adds nothing to the count, so there is nothing to unhook
    // afterwards.
    d.SetHookFails(true);
    EXPECT_EQ(d.SetWinEventHook(sink), HookId{0});
    EXPECT_EQ(d.HookCount(), 0);
}

TEST(FakeSystem, SecondMutexOfTheSameNameFailsWhileTheFirstIsHeld) {
    FakeDesktop d;
    FakeSystem s(d);
    auto first = s.CreateSingleInstanceMutex(L"pelnora/Quorvane");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(s.CreateSingleInstanceMutex(L"pelnora/Quorvane"), nullptr);
    // The mutex made inside this check is a temporary and is released when the statement ends, as
    // is the one made after the reset. That is why none is live at the end.
    EXPECT_NE(s.CreateSingleInstanceMutex(L"other"), nullptr);
    first.reset();
    EXPECT_FALSE(s.MutexHeld(L"pelnora/Quorvane"));
    EXPECT_NE(s.CreateSingleInstanceMutex(L"pelnora/Quorvane"), nullptr);
    EXPECT_EQ(s.LiveMutexes(), 0);
}

TEST(FakeSystem, FileSystemKnowsLongAndShortNames) {
    FakeDesktop d;
    FakeSystem s(d);
    s.AddDrive(L'C', L"\\Device\\HarddiskVolume1");
    s.AddFile(L"C:\\Program Files\\App\\application.exe", L"APPLIC~1.EXE");
    s.AddFolder(L"C:\\Program Files", L"PROGRA~1");
    // The answer is the long name of the last part of the path only, whichever form and case each
    // part was asked in. A trailing backslash or a bare drive root leaves no last part to look up,
    // so both give nothing.
    EXPECT_EQ(s.FindFirstFileName(L"C:\\progra~1"), L"Program Files");
    EXPECT_EQ(s.FindFirstFileName(L"c:\\PROGRA~1\\app\\APPLIC~1.EXE"), L"application.exe");
    EXPECT_EQ(s.FindFirstFileName(L"C:\\Program Files\\"), std::nullopt);
    EXPECT_EQ(s.FindFirstFileName(L"C:\\"), std::nullopt);
    EXPECT_TRUE(s.DirectoryExists(L"C:\\Program Files\\"));
    EXPECT_TRUE(s.DirectoryExists(L"C:\\"));
    EXPECT_FALSE(s.FileExists(L"C:\\Program Files"));
    // A folder can be made only inside one that exists, and not where one exists already, even
    // when it is named by its short name.
    EXPECT_FALSE(s.MakeDirectory(L"C:\\missing\\child"));
    EXPECT_FALSE(s.MakeDirectory(L"C:\\PROGRA~1"));
    EXPECT_TRUE(s.MakeDirectory(L"C:\\PROGRA~1\\New"));
    // The folder was made through the short path and is found through the long one in another
    // case, so both spellings lead to the same folder.
    EXPECT_TRUE(s.DirectoryExists(L"C:\\Program Files\\new"));
    // Slashes become backslashes, the single dot is dropped, and the double dot removes b, leaving
    // a and c. A path that starts with a backslash but names no drive gets C: in front.
    EXPECT_EQ(s.FullPathName(L"C:/a/./b/../c"), L"C:\\a\\c");
    EXPECT_EQ(s.FullPathName(L"\\Device\\X"), L"C:\\Device\\X");
    // A drive that is not ready hides its files and its own root, though nothing was removed from
    // it.
    s.SetDriveReady(L'C', false);
    EXPECT_FALSE(s.FileExists(L"C:\\Program Files\\App\\application.exe"));
    EXPECT_FALSE(s.DirectoryExists(L"C:\\"));
}

}  // namespace
}  // namespace pelnora::platform::fake
