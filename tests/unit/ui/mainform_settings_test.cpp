// The main form and the settings file: the two switches read at creation
// and written by the close query, and what a broken file leaves behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "ui/Application.h"
#include "ui/main.h"
#include "unit/support/FormFakes.h"
#include "watch/Hook.h"
#include "wintools/Quorvane.h"

namespace pelnora {
namespace {

namespace fs = std::filesystem;

// A settings folder of its own for each test.
class MainFormSettingsTest : public ::testing::Test {
protected:
    // The test's name and a clock count together make a clash unlikely with folders of tests
    // running side by side or left behind by an earlier run.
    MainFormSettingsTest() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::temp_directory_path() /
               ("pelnora-mainform-" + std::string(test->name()) + "-" +
                std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dir_);
    }
    // The error_code overload is used because a throw from a destructor would end the whole test
    // program.
    ~MainFormSettingsTest() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path File() const { return dir_ / "pelnora.xml"; }
    // Binary mode keeps "\n" as one byte on Windows, so ReadFile gives back exactly the text
    // written. The temporary stream closes at the end of the statement, so the text is on disk
    // before a form reads it.
    void WriteFile(const std::string& text) const {
        std::ofstream(File(), std::ios::binary) << text;
    }
    // A file that cannot be opened gives an empty string, not an error, because the iterator
    // starts at its end.
    std::string ReadFile() const {
        std::ifstream in(File(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The forms of a test share this platform, so the hook count runs on from row to row: a hook
    // left by one form would still be counted when the next is checked.
    platform::fake::FakePlatform f;
    slots::SlotTable slots;

private:
    fs::path dir_;
};

// The same file text with a Tray node of the given content.
std::string TrayFile(const std::string& content) {
    // The content goes in unescaped, so a row can pass whole elements, even ones nested where a
    // value belongs.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><Tray>" + content +
           "</Tray></root>\n";
}

TEST_F(MainFormSettingsTest, FirstStartWithoutAFileWatchesWithBothSwitchesOff) {
    testing::FakeMainFormComponents parts;
    settings::SettingsFile settingsFile(f.system, File().wstring());
    // Declared last and so destroyed first, while the parts and the settings object handed to it
    // still exist.
    ui::TmainForm form(f.platform, parts.Refs(), slots, settingsFile);

    form.FormCreate();

    EXPECT_FALSE(form.PPStop.Checked());
    EXPECT_FALSE(form.PPChange.Checked());
    EXPECT_FALSE(form.PPAlways.Checked());
    EXPECT_FALSE(form.PPAlways.Enabled());
    EXPECT_EQ(parts.TrayIcon.Hint(), L"pelnora");
    // The hook is checked from both sides: the form holds a handle, and the desktop counts one
    // hook. After FormDestroy both must be back at zero.
    EXPECT_NE(form.Hook.HookHandle(), 0u);
    EXPECT_EQ(f.desktop.HookCount(), 1);
    EXPECT_TRUE(parts.Timer.Enabled());
    // Creation only reads: the switches are not written.
    EXPECT_EQ(ReadFile().find("Change"), std::string::npos);

    form.FormDestroy();
    EXPECT_EQ(form.Hook.HookHandle(), 0u);
    EXPECT_EQ(f.desktop.HookCount(), 0);
}

// Each row saves with one form and loads with a second. The file is kept between rows, so a row
// must also overwrite the previous one: the third has to turn off the Change that the second saved
// as on.
TEST_F(MainFormSettingsTest, SwitchesSavedByTheCloseQueryComeBackButStopNever) {
    struct Row {
        const char* name;
        bool change;
        bool always;
        bool stop;
    };
    const Row rows[] = {
        {"both off", false, false, false},
        {"change only, stopped", true, false, true},
        {"always kept while change is off", false, true, false},
        {"both on, stopped", true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        {
            testing::FakeMainFormComponents parts;
            settings::SettingsFile settingsFile(f.system, File().wstring());
            ui::TmainForm form(f.platform, parts.Refs(), slots, settingsFile);
            form.FormCreate();
            form.PPChange.SetChecked(row.change);
            // Setting the mark directly allows the third row's state, always on with change off,
            // which the menu cannot produce in one step because the item is then disabled.
            form.PPAlways.SetChecked(row.always);
            form.PPStop.SetChecked(row.stop);
            bool canClose = true;
            form.FormCloseQuery(canClose);
            EXPECT_TRUE(canClose);
            form.FormDestroy();
        }
        // The first form and its settings object are gone by now, so the second has to get the
        // switches from the file.
        testing::FakeMainFormComponents parts;
        settings::SettingsFile settingsFile(f.system, File().wstring());
        ui::TmainForm form(f.platform, parts.Refs(), slots, settingsFile);
        form.FormCreate();
        EXPECT_EQ(form.PPChange.Checked(), row.change);
        EXPECT_EQ(form.PPAlways.Checked(), row.always);
        // Enabled follows change and not the item's own mark: in the third row always comes back
        // checked but disabled.
        EXPECT_EQ(form.PPAlways.Enabled(), row.change);
        EXPECT_FALSE(form.PPStop.Checked());
        EXPECT_EQ(parts.TrayIcon.Hint(), L"pelnora");
        form.FormDestroy();
    }
}

struct BrokenFile {
    const char* name;
    std::string text;
    // True for the third row only: its Change of -1 is taken before "maybe" in Always raises the
    // error.
    bool changeAfterCreate;  // a good Change is read before Always fails
    // Set where the structure is wrong: a document cut off inside Tray, or an element where Change
    // should hold text. A wrong text such as "yes" can be replaced.
    bool breaksWriting;      // the close query cannot write over it either
};

const BrokenFile kBrokenFiles[] = {
    {"not well-formed", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root><Tray>", false, true},
    {"change is no truth value", TrayFile("<Change Type=\"2\">yes</Change>"), false, false},
    {"always is no truth value",
     TrayFile("<Change Type=\"2\">-1</Change><Always Type=\"2\">maybe</Always>"), true, false},
    {"change holds an element", TrayFile("<Change><On/></Change>"), false, true},
};

TEST_F(MainFormSettingsTest, CreationWithABrokenFileRaisesAndLeavesNoWatching) {
    for (const BrokenFile& row : kBrokenFiles) {
        SCOPED_TRACE(row.name);
        WriteFile(row.text);
        testing::FakeMainFormComponents parts;
        settings::SettingsFile settingsFile(f.system, File().wstring());
        ui::TmainForm form(f.platform, parts.Refs(), slots, settingsFile);

        // The switches are read before watching starts, so an error here leaves no hook and no
        // running timer, and the test needs no FormDestroy.
        EXPECT_THROW(form.FormCreate(), std::exception);

        EXPECT_EQ(form.PPChange.Checked(), row.changeAfterCreate);
        EXPECT_FALSE(form.PPAlways.Checked());
        EXPECT_FALSE(form.PPAlways.Enabled());
        EXPECT_EQ(form.Hook.HookHandle(), 0u);
        EXPECT_EQ(f.desktop.HookCount(), 0);
        EXPECT_FALSE(parts.Timer.Enabled());
        // A failed creation must leave the file byte for byte as it was.
        EXPECT_EQ(ReadFile(), row.text);
    }
}

TEST_F(MainFormSettingsTest, CloseQueryOnABrokenFileRaisesOrRepairsIt) {
    for (const BrokenFile& row : kBrokenFiles) {
        SCOPED_TRACE(row.name);
        WriteFile(row.text);
        {
            testing::FakeMainFormComponents parts;
            settings::SettingsFile settingsFile(f.system, File().wstring());
            ui::TmainForm form(f.platform, parts.Refs(), slots, settingsFile);
            // FormCreate is not run, so the query starts from the form's initial switches with
            // change turned on, and is the first to meet the broken file.
            form.PPChange.SetChecked(true);
            bool canClose = true;
            if (row.breaksWriting) {
                EXPECT_THROW(form.FormCloseQuery(canClose), std::exception);
                EXPECT_EQ(ReadFile(), row.text);
                // Leaves the whole row, not just the inner block: nothing was repaired, so there
                // is nothing to load again.
                continue;
            }
            // An unreadable value is simply written over.
            form.FormCloseQuery(canClose);
        }
        testing::FakeMainFormComponents parts;
        settings::SettingsFile settingsFile(f.system, File().wstring());
        ui::TmainForm form(f.platform, parts.Refs(), slots, settingsFile);
        form.FormCreate();
        EXPECT_TRUE(form.PPChange.Checked());
        // For the "maybe" row this shows that Always was written over too; otherwise FormCreate
        // would have raised.
        EXPECT_FALSE(form.PPAlways.Checked());
        form.FormDestroy();
    }
}

// Exit over a settings file that cannot be saved: the error is shown once
// and pelnora ends all the same, without the switches; the file stays as it
// was. A refused Exit would leave only the Task Manager to end it.
TEST_F(MainFormSettingsTest, ExitOverAFileThatCannotBeSavedShowsTheErrorOnceAndEnds) {
    struct Row {
        const char* name;
        // A function and not a text, so that a row can also put a folder at the file's path.
        std::function<void()> breakFile;
    };
    std::vector<Row> rows;
    for (const BrokenFile& file : kBrokenFiles) {
        if (file.breaksWriting) {
            // The text is copied into the lambda, which therefore does not depend on the loop
            // variable.
            rows.push_back({file.name, [this, text = file.text] { WriteFile(text); }});
        }
    }
    rows.push_back({"a folder in its place", [this] { fs::create_directory(File()); }});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::error_code ignored;
        // Clears what the previous row left. The folder row needs this, since create_directory
        // cannot make a folder where a file still stands.
        fs::remove(File(), ignored);
        row.breakFile();
        const std::string before = fs::is_regular_file(File()) ? ReadFile() : "";
        testing::FakeMainFormComponents parts;
        testing::FakeErrorBox errors;
        settings::SettingsFile settingsFile(f.system, File().wstring());
        ui::TmainForm form(f.platform, parts.Refs(), slots, settingsFile);
        form.PPChange.SetChecked(true);
        // As the window host closes: the close query inside the error box's
        // handler; the window goes when the query agrees, whatever it raised.
        bool closed = false;
        parts.Window.onClose = [&] {
            bool canClose = true;
            // RunHandler passes the exception to the error box and returns, so the next line still
            // runs and takes over canClose even after a failed save.
            ui::RunHandler(errors, [&] { form.FormCloseQuery(canClose); });
            closed = canClose;
        };
        // The close handler runs within this call, so the results can be checked straight after
        // it.
        form.PPCloseClick();
        EXPECT_TRUE(closed);
        EXPECT_EQ(errors.messages.size(), 1u);
        EXPECT_EQ(parts.Window.closeRequests, 1);
        if (!before.empty()) {
            EXPECT_EQ(ReadFile(), before);
        }
        // The string_view makes this compare the characters; two plain char pointers would compare
        // addresses. The folder must still stand in its own row and must not appear in the others.
        EXPECT_EQ(fs::is_directory(File()), std::string_view(row.name) == "a folder in its place");
    }
}

}  // namespace
}  // namespace pelnora
