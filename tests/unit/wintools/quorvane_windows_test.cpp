// Window tests: the climb to the top-level window, bounds, off-screen,
// normal and target windows, the exclusion table, owner and monitor index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "wintools/Quorvane.h"

namespace pelnora::wintools {
namespace {

using platform::Metric;
using platform::MonitorId;
using platform::Rect;
using platform::WindowHandle;
using platform::fake::FakePlatform;
using platform::fake::FakeProcess;
using platform::fake::FakeWindow;
using platform::fake::kWsBorder;
using platform::fake::kWsChild;
using platform::fake::kWsOverlappedWindow;
using platform::fake::kWsPopup;

constexpr std::uint32_t kWsCaption = platform::kWsCaption;
constexpr std::uint32_t kWsVisible = platform::kWsVisible;

class WindowTests : public ::testing::Test {
protected:
    WindowTests() { f.desktop.AddMonitor({0, 0, 1280, 800}, {0, 0, 1280, 760}); }

    // Takes the description by value, so that a test can name just the fields that matter and
    // leave the others at the fake's defaults.
    WindowHandle Add(FakeWindow w = {}) { return f.desktop.AddWindow(std::move(w)); }

    FakePlatform f;
    // Refers into f, so f must stay declared above it.
    Platform& p = f.platform;
};

// --- FindTopLevelWindow -------------------------------------------------

TEST_F(WindowTests, FindTopLevelWindowStopsAtFirstParentedCaptionedVisibleWindow) {
    // Positions in the chain that each row builds: child, the dialog above it, and the window that
    // owns the dialog.
    enum Expect { Self, Middle, Top };
    struct Row {
        const char* name;
        std::uint32_t middleStyle;
        bool middleVisible;
        std::uint32_t childStyle;
        Expect expect;
    };
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. Testing for a non-zero overlap
    // would accept a window with just one of them; the second and third rows require both.
    const Row rows[] = {
        {"child control under a captioned dialog", kWsCaption, true, kWsChild, Middle},
        {"only WS_BORDER of the caption bits is climbed past", kWsBorder, true, kWsChild, Top},
        {"only WS_DLGFRAME of the caption bits is climbed past", 0x00400000, true, kWsChild, Top},
        {"a hidden captioned window is climbed past", kWsCaption, false, kWsChild, Top},
        {"the reported window itself qualifies", kWsCaption, true, kWsChild | kWsCaption, Self},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatform g;
        // Neither captioned nor visible, so it cannot stop the climb by its style. It is returned
        // only because nothing lies above it.
        const auto top = g.desktop.AddWindow({.style = 0, .visible = false});
        // A dialog: a pop-up, whose owner is what GetParent names.
        const auto middle = g.desktop.AddWindow(
            {.owner = top, .style = kWsPopup | row.middleStyle, .visible = row.middleVisible});
        const auto child = g.desktop.AddWindow({.parent = middle, .style = row.childStyle});
        const WindowHandle expected = row.expect == Self     ? child
                                      : row.expect == Middle ? middle
                                                             : top;
        EXPECT_EQ(FindTopLevelWindow(g.platform, child), expected);
    }
}

// GetParent names a pop-up's owner and a child's parent, and no window for
// any other ("GetParent function" on Microsoft Learn): the climb reads that
// off the style it has read, and asks the owner or the parent alone.
TEST_F(WindowTests, FindTopLevelWindowAsksForAParentOnlyWhereTheStyleLeavesItOpen) {
    struct Row {
        const char* name;
        std::uint32_t style;
        bool ownedOrContained;
        // Expected calls of each kind for the tested window: the general parent query, the parent
        // of a child, and the owner. At most one of them is 1 in a row, as the style already tells
        // which question applies.
        int parentQuestions, parentOfChildQuestions, ownerQuestions;
    };
    const Row rows[] = {
        {"an overlapped window, owned or not, has none", kWsOverlappedWindow, true, 0, 0, 0},
        {"a pop-up's owner: GetWindow", kWsPopup, true, 0, 0, 1},
        {"a pop-up without owner", kWsPopup, false, 0, 0, 1},
        {"a child's parent: GetAncestor", kWsChild, true, 0, 1, 0},
        {"a pop-up that is a child too: GetParent", kWsPopup | kWsChild, true, 1, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatform g;
        const auto above = g.desktop.AddWindow();
        const WindowHandle parent = row.ownedOrContained ? above : 0;
        // Hidden, so that the window cannot qualify as a captioned visible one and end the climb
        // before the parent question comes up. The overlapped style does include a caption.
        const auto h = g.desktop.AddWindow(
            {.parent = parent, .owner = parent, .style = row.style, .visible = false});
        // Creating the windows may not count: the figures below are for the climb alone.
        g.desktop.ResetCounts();
        // An overlapped window stays where it is even when it has an owner, since an owner is not
        // a parent for that style.
        const bool climbs = row.ownedOrContained && row.style != kWsOverlappedWindow;
        EXPECT_EQ(FindTopLevelWindow(g.platform, h), climbs ? above : h);
        // Counted for this handle alone. Questions about the window above, which the climb goes on
        // to examine, do not enter.
        EXPECT_EQ(g.desktop.CountsOf(h).parent, row.parentQuestions);
        EXPECT_EQ(g.desktop.CountsOf(h).parentOfChild, row.parentOfChildQuestions);
        EXPECT_EQ(g.desktop.CountsOf(h).owner, row.ownerQuestions);
    }
}

TEST_F(WindowTests, FindTopLevelWindowReturnsParentlessOrVanishedWindowUnchanged) {
    const auto hidden = Add({.style = 0, .title = L"", .visible = false});
    EXPECT_EQ(FindTopLevelWindow(p, hidden), hidden);
    // A vanished window and a null handle come back as they were given, so a caller cannot take a
    // non-zero result as proof that the window exists.
    EXPECT_EQ(FindTopLevelWindow(p, 0xDEAD0), WindowHandle{0xDEAD0});
    EXPECT_EQ(FindTopLevelWindow(p, 0), WindowHandle{0});
}

// --- GetWindowBounds ----------------------------------------------------

TEST_F(WindowTests, GetWindowBoundsRejectsOnlyTheMinimizedParkingPlace) {
    struct Row {
        const char* name;
        Rect rect;
        bool ok;
    };
    // Windows moves a minimized window to -32000, -32000. Both coordinates have to match; one of
    // them alone may be a real position and is accepted.
    const Row rows[] = {
        {"ordinary", {10, 20, 300, 400}, true},
        {"parked at -32000, -32000", {-32000, -32000, -31840, -31972}, false},
        {"left -32000 alone", {-32000, 0, -31000, 500}, true},
        {"top -32000 alone", {0, -32000, 500, -31000}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto h = Add({.rect = row.rect});
        Rect out;
        EXPECT_EQ(GetWindowBounds(p, h, out), row.ok);
        // Checked for the rejected row as well: the rectangle is filled in even when the function
        // returns false, so a caller must go by the return value and not by whether the output
        // changed.
        EXPECT_EQ(out, row.rect);
    }
    Rect out;
    EXPECT_FALSE(GetWindowBounds(p, 0xDEAD0, out));
}

// --- IsOffScreen --------------------------------------------------------

TEST_F(WindowTests, IsOffScreenWhenNoCornerNorTheCentreLiesOnAMonitor) {
    struct Row {
        const char* name;
        int left, top, width, height;
        bool off;
    };
    // The monitor covers x 0 to 1279 and y 0 to 799. In the centre row the corners are at -100,
    // -100 and 1380, 900, all outside, while the centre is -100 + 740 = 640 and -100 + 500 = 400.
    // The last row starts at 1280, 800, which is already one past the edge.
    const Row rows[] = {
        {"wholly on the monitor", 100, 100, 400, 300, false},
        {"only the top-left corner on it", 1270, 790, 100, 100, false},
        {"only the bottom-right corner on it", -100, -100, 110, 110, false},
        {"only the centre on it", -100, -100, 1480, 1000, false},
        {"wholly right of the rightmost monitor", 1280, 0, 300, 300, true},
        {"wholly below", 0, 800, 300, 300, true},
        {"the right and bottom edges lie outside", 1280, 800, 10, 10, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(IsOffScreen(p, row.left, row.top, row.width, row.height), row.off);
    }
}

TEST(WindowCentre, IsOffScreenTakesTheCentreWithTruncationTowardZero) {
    // A monitor of one pixel at (0, 0) makes the centre the only point that
    // can hit.
    FakePlatform f;
    f.desktop.AddMonitor({0, 0, 1, 1});
    // -3 / 2 truncates to -1, so the centre is 1 - 1 = 0 and hits the pixel. Rounding down would
    // give -2 and a centre of -1, a miss. In the third call the centre is 2 - 1 = 1, just beside
    // the pixel.
    EXPECT_FALSE(IsOffScreen(f.platform, 1, 0, -3, 0));  // centre at left - 1
    EXPECT_FALSE(IsOffScreen(f.platform, -1, 0, 3, 0));  // centre at left + 1
    EXPECT_TRUE(IsOffScreen(f.platform, 2, 0, -3, 0));
}

TEST(WindowCentre, IsOffScreenWithoutMonitorsAndAtTheEndsOfTheRange) {
    FakePlatform f;
    // With no monitor there is nothing a point could lie on, so each window counts as off-screen.
    EXPECT_TRUE(IsOffScreen(f.platform, 0, 0, 100, 100));
    f.desktop.AddMonitor({0, 0, 1280, 800});
    // The right edge would be 1000 + 2147483000 = 2147484000, past the largest 32-bit int,
    // 2147483647. The top-left corner at 1000, 0 is on the monitor and decides the result.
    EXPECT_FALSE(IsOffScreen(f.platform, 1000, 0, 2147483000, 2147483000));
    // Corners past the coordinate range lie on no monitor; nothing wraps.
    EXPECT_TRUE(IsOffScreen(f.platform, 2147483000, 2147483000, 2147483000, 2147483000));
}

// --- IsNormalWindow -----------------------------------------------------

TEST_F(WindowTests, CheckNormalWindowNamesTheFirstFailedStep) {
    struct Row {
        const char* name;
        FakeWindow window;
        // The flag passed to the check. Set, it demands usable bounds and a place on a monitor;
        // clear, it skips both, so the same rectangle can give OffScreen in one row and Normal in
        // the next.
        bool onScreen;
        NormalCheck expect;
    };
    // Far from the 1280 by 800 monitor but not the minimized parking place, so that OffScreen and
    // NoBounds can be told apart.
    const Rect offEveryMonitor{3000, 3000, 3500, 3400};
    // Some rows fix the order of steps: a hidden Program Manager is reported by its title, so that
    // test precedes visibility. The title is compared uncleaned and with letter case, and a
    // maximized window is exempt from the position test.
    const Row rows[] = {
        {"ordinary", {}, true, NormalCheck::Normal},
        {"Program Manager", {.title = L"Program Manager"}, false, NormalCheck::ProgramManager},
        {"Program Manager even when hidden",
         {.title = L"Program Manager", .visible = false},
         false,
         NormalCheck::ProgramManager},
        {"Program Manager with a trailing blank",
         {.title = L"Program Manager "},
         true,
         NormalCheck::Normal},
        {"program manager in other case", {.title = L"program manager"}, true, NormalCheck::Normal},
        {"hidden", {.visible = false}, false, NormalCheck::Hidden},
        {"untitled", {.title = L""}, false, NormalCheck::Untitled},
        {"minimized", {.minimized = true}, false, NormalCheck::Minimized},
        {"off every monitor, flag set", {.rect = offEveryMonitor}, true, NormalCheck::OffScreen},
        {"off every monitor, flag clear", {.rect = offEveryMonitor}, false, NormalCheck::Normal},
        {"maximized off every monitor, flag set",
         {.rect = offEveryMonitor, .maximized = true},
         true,
         NormalCheck::Normal},
        {"parked but not minimized, flag set",
         {.rect = {-32000, -32000, -31840, -31972}},
         true,
         NormalCheck::NoBounds},
        {"parked but not minimized, flag clear",
         {.rect = {-32000, -32000, -31840, -31972}},
         false,
         NormalCheck::Normal},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto h = Add(row.window);
        EXPECT_EQ(CheckNormalWindow(p, h, row.onScreen), row.expect);
        // The boolean form must agree with the detailed one in each row, being true for Normal and
        // for no other answer.
        EXPECT_EQ(IsNormalWindow(p, h, row.onScreen), row.expect == NormalCheck::Normal);
    }
    EXPECT_EQ(CheckNormalWindow(p, 0, true), NormalCheck::Null);
    // A handle that names no window is not recognised as such but reported as Hidden; just the
    // null handle has an answer of its own.
    EXPECT_EQ(CheckNormalWindow(p, 0xDEAD0, true), NormalCheck::Hidden);
}

// --- IsTargetWindow: the cheap steps ----------------------------------

TEST_F(WindowTests, CheckTargetWindowLimitsPositionAndSize) {
    struct Row {
        const char* name;
        Rect rect;
        TargetCheck expect;
    };
    // Position must lie strictly between -10000 and 10000 on both axes; the right and bottom edges
    // have no such limit. Size is compared with a caption button of 18 by 18, and equality passes.
    // The inverted rectangle has height -500 and width -500, so TooLow shows that height is tested
    // before width.
    const Row rows[] = {
        {"left 9999, top -9999", {9999, -9999, 10500, -9500}, TargetCheck::Target},
        {"left -9999, top 9999", {-9999, 9999, -9500, 10500}, TargetCheck::Target},
        {"left 10000", {10000, 0, 10500, 500}, TargetCheck::OutOfRange},
        {"left -10000", {-10000, 0, -9500, 500}, TargetCheck::OutOfRange},
        {"top 10000", {0, 10000, 500, 10500}, TargetCheck::OutOfRange},
        {"top -10000", {0, -10000, 500, -9500}, TargetCheck::OutOfRange},
        {"left 9999 and 5000 wide: right is not limited",
         {9999, 0, 14999, 500},
         TargetCheck::Target},
        {"exactly a caption button", {0, 0, 18, 18}, TargetCheck::Target},
        {"one pixel too low", {0, 0, 18, 17}, TargetCheck::TooLow},
        {"one pixel too narrow", {0, 0, 17, 18}, TargetCheck::TooNarrow},
        {"inverted rectangle", {500, 500, 0, 0}, TargetCheck::TooLow},
        {"off every monitor but within the limits", {3000, 3000, 3500, 3400}, TargetCheck::Target},
        {"parked at -32000 without being minimized",
         {-32000, -32000, -31840, -31972},
         TargetCheck::NoBounds},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto h = Add({.rect = row.rect});
        std::wstring path, title, className;
        EXPECT_EQ(CheckTargetWindow(p, h, path, title, className), row.expect);
    }
}

TEST_F(WindowTests, CheckTargetWindowReadsTheCaptionButtonSizeAtEachTest) {
    // Exactly 30 by 30, so that raising one metric to 31 is enough to reject the window.
    const auto h = Add({.rect = {0, 0, 30, 30}});
    std::wstring path, title, className;
    EXPECT_EQ(CheckTargetWindow(p, h, path, title, className), TargetCheck::Target);
    // The same window now fails, so the metric has to be read at each call. A value kept from the
    // first call would miss a change of the user's display settings.
    f.desktop.SetMetric(Metric::CySize, 31);
    EXPECT_EQ(CheckTargetWindow(p, h, path, title, className), TargetCheck::TooLow);
    // Back to the window's height, which passes again; otherwise TooLow would be reported first
    // and hide the width test.
    f.desktop.SetMetric(Metric::CySize, 30);
    f.desktop.SetMetric(Metric::CxSize, 31);
    EXPECT_EQ(CheckTargetWindow(p, h, path, title, className), TargetCheck::TooNarrow);
}

TEST_F(WindowTests, IdentityStepIsNotReachedForAWindowFailingACheapStep) {
    struct Row {
        const char* name;
        FakeWindow window;
        TargetCheck expect;
    };
    // Each row names process 7, which exists and can be opened. If the identity step were reached
    // it would succeed and show up in the counters and outputs.
    const Row rows[] = {
        {"not normal", {.visible = false, .processId = 7}, TargetCheck::NotNormal},
        {"disabled", {.enabled = false, .processId = 7}, TargetCheck::Disabled},
        {"no bounds",
         {.rect = {-32000, -32000, -31840, -31972}, .processId = 7},
         TargetCheck::NoBounds},
        {"out of range", {.rect = {10000, 0, 10500, 500}, .processId = 7}, TargetCheck::OutOfRange},
        {"too low", {.rect = {0, 0, 100, 17}, .processId = 7}, TargetCheck::TooLow},
        {"too narrow", {.rect = {0, 0, 17, 100}, .processId = 7}, TargetCheck::TooNarrow},
    };
    f.system.AddDrive(L'C', L"\\Device\\HarddiskVolume1");
    f.system.AddProcess(7, L"\\Device\\HarddiskVolume1\\apps\\app.exe");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto h = Add(row.window);
        f.system.ResetCounts();
        f.desktop.ResetCounts();
        // Markers that must survive. On a cheap failure the three outputs are not cleared, so a
        // caller may read them only when the check got as far as the identity step.
        std::wstring path = L"kept path", title = L"kept title", className = L"kept class";
        EXPECT_EQ(CheckTargetWindow(p, h, path, title, className), row.expect);
        EXPECT_EQ(path, L"kept path");
        EXPECT_EQ(title, L"kept title");
        EXPECT_EQ(className, L"kept class");
        // The zeros cover each costly part of the identity step: class name, process id, process
        // handle and library. This check matters because the cheap steps are there to avoid that
        // work.
        EXPECT_EQ(f.desktop.Counts().className, 0);
        EXPECT_EQ(f.system.Counts().windowProcessId, 0);
        EXPECT_EQ(f.system.Counts().openProcess, 0);
        EXPECT_EQ(f.system.Counts().loadLibrary, 0);
    }

    // A window that passes them is identified, once.
    const auto target = Add({.title = L"Editor ", .className = L"Edit", .processId = 7});
    f.system.ResetCounts();
    std::wstring path = L"kept path", title = L"kept title", className = L"kept class";
    EXPECT_EQ(CheckTargetWindow(p, target, path, title, className), TargetCheck::Target);
    EXPECT_EQ(title, L"Editor");
    EXPECT_EQ(className, L"Edit");
    EXPECT_EQ(path, L"C:\\apps\\app.exe");
    // One process and one library for the whole check: path, title and class come from a single
    // identity query.
    EXPECT_EQ(f.system.Counts().openProcess, 1);
    EXPECT_EQ(f.system.Counts().loadLibrary, 1);
}

// --- The window exclusion table -----------------------------------------

TEST_F(WindowTests, ExclusionTableMatchesCleanedTitleClassAndExecutable) {
    const std::wstring start = L"\u30B9\u30BF\u30FC\u30C8";  // スタート
    struct Row {
        const char* name;
        std::wstring title;
        std::wstring className;
        std::wstring image;  // device form; empty: the process refuses access
        // The table row expected to match, counted from 1, as 0 is needed for no match.
        int row;             // 0: not excluded
    };
    const std::wstring app = L"\\Device\\HarddiskVolume1\\apps\\app.exe";
    const std::wstring explorer = L"\\Device\\HarddiskVolume1\\Windows\\explorer.exe";
    // Title and class must match whole and with letter case, after trailing blanks and controls
    // are cleaned off. Row 3 also needs the executable to be explorer.exe, compared by file name
    // without letter case. A path that stayed in device form still matches, as its last component
    // is unchanged, but an empty path does not.
    const Row rows[] = {
        {"view slider",
         L"\u8868\u793A\u30B9\u30E9\u30A4\u30C0\u30FC \u30B3\u30F3\u30C8\u30ED\u30FC\u30EB",
         L"ViewControlClass", app, 1},
        {"drag image", L"Drag", L"SysDragImage", app, 2},
        {"drag image, trailing blank", L"Drag ", L"SysDragImage", app, 2},
        {"drag image, trailing tab", L"Drag\t", L"SysDragImage", app, 2},
        {"drag image, class with trailing line break", L"Drag", L"SysDragImage\r\n", app, 2},
        {"Drag with another class", L"Drag", L"SysDragImage2", app, 0},
        {"Drag with a leading blank", L" Drag", L"SysDragImage", app, 0},
        {"drag in other case", L"drag", L"SysDragImage", app, 0},
        {"start button of explorer", start, L"Button", explorer, 3},
        {"start button, EXPLORER.EXE in mixed case", start, L"Button",
         L"\\Device\\HarddiskVolume1\\other\\ExPlOrEr.ExE", 3},
        {"start button, explorer in an unmapped volume", start, L"Button",
         L"\\Device\\HarddiskVolume9\\explorer.exe", 3},
        {"start button of another executable", start, L"Button", app, 0},
        {"start button of explorer2.exe", start, L"Button",
         L"\\Device\\HarddiskVolume1\\Windows\\explorer.exe2", 0},
        {"start button, process refuses access", start, L"Button", L"", 0},
        {"start button, class in other case", start, L"button", explorer, 0},
        {"start menu", L"\u30B9\u30BF\u30FC\u30C8 \u30E1\u30CB\u30E5\u30FC", L"DV2ControlHost", app,
         4},
        {"start menu with an ideographic space",
         L"\u30B9\u30BF\u30FC\u30C8\u3000\u30E1\u30CB\u30E5\u30FC", L"DV2ControlHost", app, 0},
        {"networks tooltip", L"View Available Networks (Tooltip)", L"VANUITooltip", app, 5},
        {"jump list", L"\u30B8\u30E3\u30F3\u30D7 \u30EA\u30B9\u30C8", L"DV2ControlHost", app, 6},
        {"jump list without its blank", L"\u30B8\u30E3\u30F3\u30D7\u30EA\u30B9\u30C8",
         L"DV2ControlHost", app, 0},
        {"start with a hyphen for the long-vowel mark", L"\u30B9\u30BF-\u30C8", L"Button", explorer,
         0},
    };
    f.system.AddDrive(L'C', L"\\Device\\HarddiskVolume1");
    // Raised before use, so the first row gets 101. Each row has its own process, and so its own
    // image path.
    std::uint32_t pid = 100;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ++pid;
        f.system.AddProcess(pid,
                            FakeProcess{.imagePath = row.image, .accessDenied = row.image.empty()});
        // Visible, enabled and of ordinary size by the fake's defaults, so that each row gets past
        // the cheap steps and reaches the table.
        const auto h = Add({.title = row.title, .className = row.className, .processId = pid});
        std::wstring path, title, className;
        EXPECT_EQ(CheckTargetWindow(p, h, path, title, className),
                  row.row != 0 ? TargetCheck::Excluded : TargetCheck::Target);
        // Uses the outputs of the check above, so it must follow it. They are filled in for an
        // excluded window too, which lets the row number be looked up afterwards.
        EXPECT_EQ(FindExclusionRow(title, className, path), row.row);
    }
}

// --- GetApplicationOwnerWindow ------------------------------------------

TEST_F(WindowTests, GetApplicationOwnerWindowWantsExactlyTApplication) {
    struct Row {
        const char* name;
        std::wstring ownerClass;
        bool found;
    };
    // The class name is compared raw, unlike in the exclusion table: a trailing blank makes it a
    // different class.
    const Row rows[] = {
        {"TApplication", L"TApplication", true},
        {"other letter case", L"tapplication", false},
        {"trailing blank is not cleaned", L"TApplication ", false},
        {"another class", L"TForm1", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Hidden, as the owner's visibility must not matter to the search.
        const auto owner = Add({.className = row.ownerClass, .visible = false});
        const auto h = Add({.parent = owner, .owner = owner});
        EXPECT_EQ(GetApplicationOwnerWindow(p, h), row.found ? owner : 0);
    }
    EXPECT_EQ(GetApplicationOwnerWindow(p, Add()), WindowHandle{0});
    EXPECT_EQ(GetApplicationOwnerWindow(p, 0xDEAD0), WindowHandle{0});
    // An owner that has vanished has no class name.
    const auto gone = Add({.className = L"TApplication"});
    const auto orphan = Add();
    f.desktop.DestroyWindow(gone);
    // The owner is set directly after the destruction, which leaves the orphan with a handle that
    // names no window. The class name is correct for TApplication, so only the owner's absence can
    // give zero.
    f.desktop.Window(orphan)->owner = gone;
    EXPECT_EQ(GetApplicationOwnerWindow(p, orphan), WindowHandle{0});
}

// --- GetMonitorIndexOfWindow --------------------------------------------

TEST(MonitorIndex, GetMonitorIndexOfWindowGivesTheListPositionOfTheLargestShare) {
    struct Row {
        const char* name;
        std::vector<Rect> monitors;
        Rect window;
        // Position in the order in which the monitors are added, starting at 0, and not a position
        // from left to right.
        int index;
    };
    std::vector<Rect> twelve;
    // Twelve monitors side by side, each 1000 wide. The window at x 11100 to 11500 lies on the one
    // from 11000 to 12000, index 11, and so past ten entries.
    for (int i = 0; i < 12; ++i) twelve.push_back({i * 1000, 0, i * 1000 + 1000, 800});
    // In the first spanning row, x 1200 to 1800 puts 80 pixels on the first monitor and 520 on the
    // second, hence 1. In the next, 700 to 1400 puts 580 on the first and 120 on the second, hence
    // 0. A window off both goes to the nearest: 2400 is 96 pixels right of the second.
    const Row rows[] = {
        {"single monitor", {{0, 0, 1280, 800}}, {100, 100, 500, 500}, 0},
        {"single monitor, window off it", {{0, 0, 1280, 800}}, {5000, 5000, 5100, 5100}, 0},
        {"spans two, mostly the second",
         {{0, 0, 1280, 800}, {1280, 0, 2304, 768}},
         {1200, 100, 1800, 500},
         1},
        {"spans two, mostly the first",
         {{0, 0, 1280, 800}, {1280, 0, 2304, 768}},
         {700, 100, 1400, 500},
         0},
        {"left of a monitor listed second",
         {{0, 0, 1280, 800}, {-1024, 0, 0, 768}},
         {-900, 100, -100, 500},
         1},
        {"nearest when off every monitor",
         {{0, 0, 1280, 800}, {1280, 0, 2304, 768}},
         {2400, 100, 2600, 300},
         1},
        {"beyond the ten slots", twelve, {11100, 100, 11500, 500}, 11},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatform f;
        for (const auto& m : row.monitors) f.desktop.AddMonitor(m);
        const auto h = f.desktop.AddWindow({.rect = row.window});
        EXPECT_EQ(GetMonitorIndexOfWindow(f.platform, h), row.index);
    }
}

TEST(MonitorIndex, GetMonitorIndexOfWindowFindsAMonitorAttachedMeanwhile) {
    FakePlatform f;
    f.desktop.AddMonitor({0, 0, 1280, 800});
    const auto h = f.desktop.AddWindow({.rect = {1400, 100, 1800, 500}});
    // The window lies wholly to the right of the single monitor, so index 0 is the nearest one.
    // This call reads the monitor list for the first time.
    EXPECT_EQ(GetMonitorIndexOfWindow(f.platform, h), 0);
    EXPECT_EQ(f.desktop.Counts().enumMonitors, 1);

    f.desktop.AddMonitor({1280, 0, 2304, 768});
    // The window's monitor is now one that the stored list does not contain. The miss causes one
    // more enumeration, after which the index is found; without it the answer would stay 0.
    EXPECT_EQ(GetMonitorIndexOfWindow(f.platform, h), 1);
    EXPECT_EQ(f.desktop.Counts().enumMonitors, 2);
    // The new list is kept in the screen object, so later users of it see both monitors.
    EXPECT_EQ(f.platform.screen.MonitorCount(), 2);
}

TEST(MonitorIndex, GetMonitorIndexOfWindowIsZeroWhenTheMonitorIsNotFound) {
    FakePlatform f;
    EXPECT_EQ(GetMonitorIndexOfWindow(f.platform, f.desktop.AddWindow()), 0);  // no monitors
    f.desktop.AddMonitor({0, 0, 1280, 800});
    f.desktop.AddMonitor({1280, 0, 2304, 768});
    // Zero is also the index of the first monitor, so the caller cannot tell a failed lookup from
    // a window on that monitor.
    EXPECT_EQ(GetMonitorIndexOfWindow(f.platform, 0xDEAD0), 0);
}

}  // namespace
}  // namespace pelnora::wintools
