// Store (UWP) apps' frames on the real program. On Windows the top-level
// window of a store app is a frame of class ApplicationFrameWindow that
// belongs to ApplicationFrameHost.exe; the app's own window, of class
// Windows.UI.Core.CoreWindow and of the app's process, is put into it as a
// child, often after the frame was made. Wine 8 has no store apps, so two
// programs play them: testwin.exe shows a frame of that class, and 400 ms
// later a copy named second.exe makes a child of that class in it (a window
// of another process, whose create event reaches pelnora as one in the
// frame). An Exe rule for the second program decides the frame. What Wine
// lacks (the wait running out, an app put in without a create event, the
// cost) is tested on the fake desktop: tests/unit/app_frames_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "support/E2e.h"
#include "support/FreshPelnora.h"
#include "support/PelnoraUi.h"

namespace pelnora::e2e {
namespace {

std::string Settings(const std::string& rules) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><Tray></Tray><Rules><Log>True</Log>" +
           rules + "</Rules></root>\n";
}

bool Zoomed(HWND w) { return IsZoomed(w) != FALSE; }

using AppFramesE2e = FreshPelnoraTest;

TEST_F(AppFramesE2e, AFrameIsDecidedByTheProgramOfTheAppWindowPutIntoIt) {
    const std::wstring second = TestWinCopy(L"second.exe");
    for (const bool appsRule : {true, false}) {
        SCOPED_TRACE(appsRule ? "a rule for the second program" : "a rule for another program");
        DeleteFileW(LogFile().c_str());
        WriteSettingsText(Settings(std::string("<Rule><Exe>") +
                                   (appsRule ? "second.exe" : "other.exe") +
                                   "</Exe><Action>Ignore</Action></Rule>"));
        Pelnora pelnora = Pelnora::Start();
        ASSERT_TRUE(WaitUntilWatching());
        const std::wstring title = appsRule ? L"store app, its rule" : L"store app, no rule";
        TestWin frame = TestWin::Start(
            WindowSpec().Title(title).Class(L"ApplicationFrameWindow").At(60, 60, 400, 300));
        PumpFor(Millis{400});
        // The frame waits for its app: a rule names a program.
        EXPECT_FALSE(Zoomed(frame.Window()));
        TestWin app = TestWin::StartAs(second, WindowSpec()
                                                   .Title(L"app")
                                                   .Class(L"Windows.UI.Core.CoreWindow")
                                                   .ChildOf(frame.Window())
                                                   .At(0, 0, 300, 200));
        ASSERT_EQ(GetParent(app.Window()), frame.Window());

        const std::string line =
            "\t" + std::string(appsRule ? "store app, its rule" : "store app, no rule") +
            "\tApplicationFrameWindow\t";
        const std::string decided = line + "second.exe\t" +
                                    (appsRule ? "left alone: by rule 1" : "maximize requested") +
                                    " when its app came\r\n";
        std::string log;
        EXPECT_TRUE(WaitUntil([&] {
            log = ReadFileBytes(LogFile()).value_or("");
            return log.find(decided) != std::string::npos;
        })) << log;
        EXPECT_NE(log.find(line + "\twaits for its app\r\n"), std::string::npos) << log;
        if (appsRule) {
            EXPECT_FALSE(Zoomed(frame.Window()));
        } else {
            EXPECT_TRUE(WaitUntil([&] { return Zoomed(frame.Window()); }));
        }
        EXPECT_EQ(pelnora.Close(), 0u);
    }
}

}  // namespace
}  // namespace pelnora::e2e
