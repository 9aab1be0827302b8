// Windows that become ready after they are made, on the real program: made
// hidden with all their controls and shown later, or shown untitled and
// named later, and Wine's own notepad. Wine raises no show or title event,
// so the focus event or the 500 ms tick decides them here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/E2e.h"
#include "support/FreshPelnora.h"
#include "support/PelnoraUi.h"

namespace pelnora::e2e {
namespace {

// Long enough for several of pelnora's ticks.
constexpr Millis kSettle{2000};

std::string Settings(const std::string& rules) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><Tray></Tray><Rules>" + rules +
           "</Rules></root>\n";
}
constexpr char kLateWindows[] = "<LateWindows>True</LateWindows>";

bool Zoomed(HWND w) { return IsZoomed(w) != FALSE; }

using LateWindowsE2e = FreshPelnoraTest;

TEST_F(LateWindowsE2e, AWindowBuiltHiddenAndShownLaterIsMaximizedOnlyWithTheSwitch) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "switch on" : "switch off");
        WriteSettingsText(Settings(on ? kLateWindows : ""));
        Pelnora pelnora = Pelnora::Start();
        ASSERT_TRUE(WaitUntilWatching());
        TestWin late = TestWin::Start(WindowSpec()
                                          .Title(on ? L"late, on" : L"late, off")
                                          .At(60, 60, 400, 300)
                                          .ControlsFirst()
                                          .ShowDelay(500));
        if (on) {
            EXPECT_TRUE(WaitUntil([&] { return Zoomed(late.Window()); }));
        } else {
            PumpFor(kSettle);
            EXPECT_FALSE(Zoomed(late.Window()));
        }
        EXPECT_EQ(pelnora.Close(), 0u);
    }
}

TEST_F(LateWindowsE2e, AWindowNamedLateIsDecidedByItsTitle) {
    struct Row {
        const char* action;
        bool maximized;
    };
    for (const Row row : {Row{"Ignore", false}, Row{"Maximize", true}}) {
        SCOPED_TRACE(row.action);
        WriteSettingsText(Settings(std::string(kLateWindows) +
                                   "<Rule><Title>* - Late Viewer</Title><Action>" + row.action +
                                   "</Action></Rule>"));
        Pelnora pelnora = Pelnora::Start();
        ASSERT_TRUE(WaitUntilWatching());
        TestWin named = TestWin::Start(WindowSpec()
                                           .Title(L"Report - Late Viewer")
                                           .At(60, 60, 400, 300)
                                           .NoChild()
                                           .TitleDelay(500));
        if (row.maximized) {
            EXPECT_TRUE(WaitUntil([&] { return Zoomed(named.Window()); }));
        } else {
            PumpFor(kSettle);
            EXPECT_FALSE(Zoomed(named.Window()));
        }
        EXPECT_EQ(pelnora.Close(), 0u);
    }
}

// Wine's notepad makes every control before it shows its window: without
// the switch it is left alone (see the README), with it maximized.
TEST_F(LateWindowsE2e, WinesNotepadIsMaximizedWithTheSwitch) {
    WriteSettingsText(Settings(kLateWindows));
    Pelnora pelnora = Pelnora::Start();
    ASSERT_TRUE(WaitUntilWatching());
    Process notepad = Process::Start(L"C:\\windows\\system32\\notepad.exe");
    HWND window = nullptr;
    ASSERT_TRUE(
        WaitUntil([&] { return (window = VisibleWindowOf(notepad.Id(), L"Notepad")) != nullptr; }));
    EXPECT_TRUE(WaitUntil([&] { return Zoomed(window); }));
    Screenshot("notepad-maximized");
    notepad.Kill();
    EXPECT_EQ(pelnora.Close(), 0u);
}

// A program that leaves hundreds of windows hidden: they wait, and a new
// window is still maximized at its create event.
TEST_F(LateWindowsE2e, ANewWindowIsMaximizedWhileHundredsOfWindowsWait) {
    WriteSettingsText(Settings(kLateWindows));
    Pelnora pelnora = Pelnora::Start();
    ASSERT_TRUE(WaitUntilWatching());
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PelnoraE2eWaitingWindow";
    RegisterClassExW(&wc);
    std::vector<HWND> waiting;
    for (int i = 0; i < 400; ++i) {
        waiting.push_back(CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 40, 40,
                                          300, 200, nullptr, nullptr, wc.hInstance, nullptr));
        ASSERT_NE(waiting.back(), nullptr);
    }
    PumpFor(Millis{1500});  // several ticks look at them

    TestWin fresh =
        TestWin::Start(WindowSpec().Title(L"new among the waiting").At(60, 60, 400, 300));
    EXPECT_TRUE(WaitUntil([&] { return Zoomed(fresh.Window()); }));
    EXPECT_TRUE(Answers(pelnora.MainWindow()));
    for (HWND w : waiting) DestroyWindow(w);
    EXPECT_EQ(pelnora.Close(), 0u);
}

}  // namespace
}  // namespace pelnora::e2e
