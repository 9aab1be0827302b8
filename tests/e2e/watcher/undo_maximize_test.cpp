// Programs that undo the maximize or hide again, on the real program: one
// that puts back its own size 300 ms after it finds itself maximized, and
// one that shows its window and hides it again 150 ms later.
#include <gtest/gtest.h>

#include <string>

#include "support/E2e.h"
#include "support/FreshPelnora.h"
#include "support/PelnoraUi.h"

namespace pelnora::e2e {
namespace {

// Several of pelnora's ticks, and the test program's restore among them.
constexpr Millis kSettle{2500};

std::string Settings(const std::string& rules) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><Tray></Tray><Rules>" + rules +
           "</Rules></root>\n";
}

bool Zoomed(HWND w) { return IsZoomed(w) != FALSE; }

using UndoMaximizeE2e = FreshPelnoraTest;

// pelnora leaves a window the user may have restored: one restored after
// the last input of the desktop. Wine 8 moves that input clock when a
// program restores its own window (measured here: no key or mouse was
// used), so under Wine the test can only check that pelnora goes by the
// clock; the fake desktop's tables check the maximize again.
TEST_F(UndoMaximizeE2e, AWindowItsProgramRestoresEndsMaximizedOnlyWithReapply) {
    for (const bool reapply : {true, false}) {
        SCOPED_TRACE(reapply ? "Reapply 2000" : "no Reapply");
        WriteSettingsText(Settings(reapply ? "<Reapply>2000</Reapply>" : ""));
        Pelnora pelnora = Pelnora::Start();
        ASSERT_TRUE(WaitUntilWatching());
        TestWin win = TestWin::Start(WindowSpec()
                                         .Title(reapply ? L"restores, Reapply" : L"restores")
                                         .At(60, 60, 400, 300)
                                         .RestoreAfterMaximize(300));
        ASSERT_TRUE(WaitUntil([&] { return Zoomed(win.Window()); }));
        LASTINPUTINFO before{sizeof before, 0};
        GetLastInputInfo(&before);
        PumpFor(kSettle);
        LASTINPUTINFO after{sizeof after, 0};
        GetLastInputInfo(&after);
        const bool inputClockMoved = after.dwTime != before.dwTime;
        RecordProperty("input_clock_moved_by_the_restore", inputClockMoved ? "yes" : "no");
        EXPECT_EQ(Zoomed(win.Window()), reapply && !inputClockMoved);
        EXPECT_EQ(pelnora.Close(), 0u);
    }
}

TEST_F(UndoMaximizeE2e, AWindowHiddenAgainStaysHiddenWithDelayWhileASteadyOneIsMaximized) {
    // The probe of WaitUntilWatching is not delayed.
    WriteSettingsText(Settings(
        "<Rule><Title>delayed *</Title><Action>Maximize</Action><Delay>600</Delay></Rule>"));
    Pelnora pelnora = Pelnora::Start();
    ASSERT_TRUE(WaitUntilWatching());
    TestWin splash = TestWin::Start(
        WindowSpec().Title(L"delayed splash").At(60, 60, 400, 300).HideAfterShow(150));
    TestWin steady = TestWin::Start(WindowSpec().Title(L"delayed steady").At(80, 80, 400, 300));
    EXPECT_TRUE(WaitUntil([&] { return Zoomed(steady.Window()); }));
    PumpFor(kSettle);
    EXPECT_FALSE(IsWindowVisible(splash.Window()));
    EXPECT_FALSE(Zoomed(splash.Window()));
    EXPECT_EQ(pelnora.Close(), 0u);
}

}  // namespace
}  // namespace pelnora::e2e
