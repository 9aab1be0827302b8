// The main form's switches as the menu drives them: the menu's table, and
// what choosing each item does.
#include <gtest/gtest.h>

#include "platform/fake/FakePlatform.h"
#include "ui/MaxConfig.h"
#include "ui/main.h"
#include "unit/support/FormFakes.h"

namespace pelnora {
namespace {

constexpr std::size_t kCloseItem = 6;

class MainFormSwitchesTest : public ::testing::Test {
protected:
    // The switches are only read and written by the creation handler and the
    // close query, which no test here runs.
    MainFormSwitchesTest() : form(f.platform, parts.Refs(), slots, noFile) {}

    platform::fake::FakePlatform f;
    testing::FakeMainFormComponents parts;
    // No test here loads or saves the settings file.
    settings::SettingsFile noFile{f.system, L""};
    slots::SlotTable slots;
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
        form.Watcher.Handled().Add(65552);
        form.Watcher.Handled().Add(65568);
        form.Choose(ui::kStopItem);
        EXPECT_EQ(form.Watcher.Handled().Count(), 0u);
        EXPECT_EQ(form.PPStop.Checked(), step.stoppedAfter);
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
        if (form.PPChange.Checked() != step.changeChecked) form.Choose(ui::kChangeItem);
        if (step.alwaysChosen) form.Choose(ui::kAlwaysItem);
        EXPECT_EQ(form.PPAlways.Enabled(), step.alwaysEnabled);
        EXPECT_EQ(form.PPAlways.Checked(), step.alwaysChecked);
    }
}

TEST_F(MainFormSwitchesTest, TheMenuIsItsTableAndADisabledItemOrASeparatorDoesNothing) {
    std::vector<std::wstring> captions;
    for (const ui::TrayMenuItem& item : ui::kTrayMenu) {
        captions.push_back(item.caption == nullptr ? L"-" : item.caption);
    }
    EXPECT_EQ(captions,
              (std::vector<std::wstring>{L"停止", L"-", L"最大化サイズを変更", L"\u3000常時",
                                         L"最大化サイズを指定", L"-", L"終了"}));
    EXPECT_EQ(ui::TmainForm::DefaultItem(), ui::kStopItem);

    // 常時 while the custom size is off, a separator, a position past the end.
    for (const std::size_t item : {ui::kAlwaysItem, std::size_t{1}, ui::kTrayMenu.size()}) {
        SCOPED_TRACE(item);
        form.Choose(item);
        EXPECT_FALSE(form.State().stop || form.State().change || form.State().always);
        EXPECT_EQ(parts.Window.closeRequests, 0);
    }
    // Exit asks the window to close; the double-click's item flips 停止.
    form.Choose(kCloseItem);
    EXPECT_EQ(parts.Window.closeRequests, 1);
    form.Choose(*ui::TmainForm::DefaultItem());
    EXPECT_TRUE(form.State().stop);
    EXPECT_TRUE(form.PPStop.Checked());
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
    ui::TMaxConfigForm editor(f.platform, editorWindow, slots, noFile);
    form.AttachEditor(&editor);

    form.PPConfigClick();
    form.PPConfigClick();

    EXPECT_EQ(editorWindow.trayEnabledWhileShown, (std::vector<bool>{false, false}));
    EXPECT_TRUE(parts.TrayIcon.Enabled());
    EXPECT_EQ(parts.TrayIcon.enabledHistory, (std::vector<bool>{false, true, false, true}));
}

}  // namespace
}  // namespace pelnora
