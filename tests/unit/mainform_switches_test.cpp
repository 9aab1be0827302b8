// The main form's switches as the menu drives them: the host flips an
// item's check mark, then runs its handler.
#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"
#include "ui/MaxConfig.h"
#include "ui/main.h"
#include "unit/UiFakes.h"

namespace pelnora {
namespace {

class MainFormSwitchesTest : public ::testing::Test {
protected:
    // The switches are only read and written by the creation handler and the
    // close query, which no test here runs.
    MainFormSwitchesTest() : form(f.platform, parts.Refs(), slots, L"") {}

    // What the host does for an item with a check mark of its own.
    static void Flip(platform::MenuItem& item) { item.SetChecked(!item.Checked()); }

    platform::fake::FakePlatform f;
    testing::FakeMainFormComponents parts;
    ui::SlotTable slots;
    ui::TmainForm form;
};

TEST_F(MainFormSwitchesTest, StopEmptiesTheListInBothDirectionsAndSetsTheHint) {
    struct Step {
        const char* name;
        bool stoppedAfter;
        const wchar_t* hint;
    };
    const Step steps[] = {
        {"to stopped", true, L"pelnora - 停止"},
        {"back to watching", false, L"pelnora"},
        {"stopped again", true, L"pelnora - 停止"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        form.ListBoxHandle.Add(L"65552");
        form.ListBoxHandle.Add(L"65568");
        Flip(parts.PPStop);
        form.PPStopClick();
        EXPECT_EQ(form.ListBoxHandle.Count(), 0u);
        EXPECT_EQ(parts.PPStop.Checked(), step.stoppedAfter);
        EXPECT_EQ(parts.TrayIcon.Hint(), step.hint);
    }
}

TEST_F(MainFormSwitchesTest, ChangeEnablesAlwaysAndNeverTouchesItsCheckMark) {
    struct Step {
        const char* name;
        bool changeChecked;
        bool alwaysChosen;  // the user chooses the always item afterwards
        bool alwaysEnabled;
        bool alwaysChecked;
    };
    const Step steps[] = {
        {"change on", true, false, true, false},
        {"always chosen", true, true, true, true},
        {"change off keeps the always mark", false, false, false, true},
        {"change on brings it back", true, false, true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (parts.PPChange.Checked() != step.changeChecked) {
            Flip(parts.PPChange);
            form.PPChangeClick();
        }
        if (step.alwaysChosen) Flip(parts.PPAlways);
        EXPECT_EQ(parts.PPAlways.Enabled(), step.alwaysEnabled);
        EXPECT_EQ(parts.PPAlways.Checked(), step.alwaysChecked);
    }
}

// The editor's window noting whether the tray icon took mouse actions while
// it was shown.
class TrayWatchingEditorWindow : public testing::FakeEditorWindow {
public:
    explicit TrayWatchingEditorWindow(platform::TrayIcon& tray) : tray_(tray) {}
    void ShowModal() override {
        trayEnabledWhileShown.push_back(tray_.Enabled());
        FakeEditorWindow::ShowModal();
    }
    std::vector<bool> trayEnabledWhileShown;

private:
    platform::TrayIcon& tray_;
};

TEST_F(MainFormSwitchesTest, ConfigShowsTheEditorWithTheTrayIconDisabled) {
    f.desktop.AddMonitor({0, 0, 1280, 800}, {0, 0, 1280, 760});
    TrayWatchingEditorWindow editorWindow(parts.TrayIcon);
    ui::TMaxConfigForm editor(f.platform, editorWindow, slots, L"");
    form.AttachEditor(&editor);

    form.PPConfigClick();
    form.PPConfigClick();

    EXPECT_EQ(editorWindow.trayEnabledWhileShown, (std::vector<bool>{false, false}));
    EXPECT_TRUE(parts.TrayIcon.Enabled());
    EXPECT_EQ(parts.TrayIcon.enabledHistory, (std::vector<bool>{false, true, false, true}));
}

}  // namespace
}  // namespace pelnora
