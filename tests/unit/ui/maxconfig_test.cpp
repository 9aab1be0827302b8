// The maximized-size table and the editor form: loading at creation, the
// recompute from the work areas at each showing, OK, Reset, the size steps,
// the save at every close, and monitors beyond the table's ten slots.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <pugixml.hpp>

#include "platform/fake/FakePlatform.h"
#include "ui/Application.h"
#include "ui/MaxConfig.h"
#include "ui/main.h"
#include "unit/support/UiFakes.h"
#include "common/Utf8.h"
#include "settings/XMLIniFiles.h"
#include "wintools/Quorvane.h"

namespace pelnora {
namespace {

namespace fs = std::filesystem;
using platform::Bounds;
using platform::Metric;
using platform::Rect;
using platform::WindowHandle;
using Form = ui::TMaxConfigForm;

// The outer size that a client area of 535 x 250 gets at 96 DPI.
constexpr Bounds kCreated{0, 0, 551, 289};

// The editor's window as a window of the fake desktop, so that the monitor
// lookups of the form see where it stands. Drag is what the user's mouse
// does; ShowModal runs the test's script as the user's actions.
class DesktopEditorWindow : public platform::EditorWindow {
public:
    explicit DesktopEditorWindow(platform::fake::FakeDesktop& desktop) : desktop_(desktop) {
        handle_ = desktop_.AddWindow({.style = platform::kWsCaption | platform::fake::kWsThickFrame,
                                      .title = L"",
                                      .className = L"TMaxConfigForm",
                                      .rect = ToRect(kCreated),
                                      .visible = false});
    }

    WindowHandle Handle() const override { return handle_; }
    Bounds GetBounds() const override {
        const Rect r = Data().rect;
        return {r.left, r.top, r.right - r.left, r.bottom - r.top};
    }
    void SetLeft(int left) override {
        Change([&](Bounds& b) { b.left = left; });
    }
    void SetTop(int top) override {
        Change([&](Bounds& b) { b.top = top; });
    }
    void SetWidth(int width) override {
        Change([&](Bounds& b) { b.width = width; });
    }
    void SetHeight(int height) override {
        Change([&](Bounds& b) { b.height = height; });
    }
    void SetCaption(const std::wstring& text) override { caption = text; }
    void UseMenuFontFace() override { menuFontFace = true; }
    void ShowModal() override {
        ++showings;
        Data().visible = true;
        if (whileShown) whileShown();
        Data().visible = false;
    }
    void Close() override {
        ++closes;
        Data().visible = false;
    }

    void Drag(Bounds b) { Data().rect = ToRect(b); }

    std::wstring caption;
    bool menuFontFace = false;
    int showings = 0;
    int closes = 0;
    std::function<void()> whileShown;

private:
    static Rect ToRect(Bounds b) { return {b.left, b.top, b.left + b.width, b.top + b.height}; }
    platform::fake::FakeWindow& Data() const { return *desktop_.Window(handle_); }
    template <typename Edit>
    void Change(Edit edit) {
        Bounds b = GetBounds();
        edit(b);
        Data().rect = ToRect(b);
    }

    platform::fake::FakeDesktop& desktop_;
    WindowHandle handle_ = 0;
};

std::wstring Caption(int number) {
    return L"pelnora - モニタ" + std::to_wstring(number) + L"の最大化サイズを指定";
}

// A desktop with the editor on it, made as start-up makes it.
struct Editor {
    // The reference first, then the creation handler, whose error goes to
    // the error box as the window host shows it.
    void Create(const fs::path& settingsFile) {
        window = std::make_unique<DesktopEditorWindow>(f.desktop);
        file = std::make_unique<settings::SettingsFile>(f.system, settingsFile.wstring());
        form = std::make_unique<Form>(f.platform, *window, table, *file);
        ui::RunHandler(errors, [&] { form->FormCreate(); });
    }
    // The tray menu's opening: the modal showing with the user's actions.
    void Open(std::function<void()> actions = {}) {
        window->whileShown = std::move(actions);
        ui::RunHandler(errors, [&] { form->ShowModal(); });
    }
    // A tool-bar click as the window host runs it.
    void Click(void (Form::*handler)()) {
        ui::RunHandler(errors, [&] { (form.get()->*handler)(); });
    }
    // The table's entries as stored, whatever Slot() makes of them.
    Bounds SlotOf(int i) const {
        const auto at = static_cast<std::size_t>(i);
        return {form->MLeft.at(at), form->MTop.at(at), form->MWidth.at(at), form->MHeight.at(at)};
    }

    platform::fake::FakePlatform f;
    testing::FakeErrorBox errors;
    slots::SlotTable table;
    std::unique_ptr<DesktopEditorWindow> window;
    std::unique_ptr<settings::SettingsFile> file;
    std::unique_ptr<Form> form;
};

// The 50 keys in the order in which a first save appends them.
std::vector<std::string> KeysInSaveOrder() {
    std::vector<std::string> keys;
    for (int i = 0; i < 10; ++i) {
        for (const char* word : {"Initial", "Left", "Top", "Width", "Height"}) {
            keys.push_back(word + std::to_string(i));
        }
    }
    return keys;
}

class MaxConfigTest : public ::testing::Test {
protected:
    MaxConfigTest() {
        std::random_device random;
        dir_ = fs::temp_directory_path() /
               ("pelnora-maxconfig-" + std::to_string(random()) + "-" + std::to_string(random()));
        fs::create_directories(dir_);
    }
    ~MaxConfigTest() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    fs::path SettingsFile() const { return dir_ / "pelnora.xml"; }

    void WriteSettings(const std::string& content) const {
        std::ofstream out(SettingsFile(), std::ios::binary);
        out << content;
    }
    // A settings file whose "/Window" node holds these elements.
    void WriteWindowNode(const std::string& elements) const {
        WriteSettings("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><Window>" + elements +
                      "</Window></root>\n");
    }

    // The children of "/Window" in the saved file, as name and text.
    std::vector<std::pair<std::string, std::string>> SavedWindowNode() const {
        pugi::xml_document doc;
        EXPECT_TRUE(doc.load_file(SettingsFile().c_str()));
        std::vector<std::pair<std::string, std::string>> values;
        for (const auto& e : doc.document_element().child("Window").children()) {
            if (e.type() == pugi::node_element) values.emplace_back(e.name(), e.text().get());
        }
        return values;
    }
    std::vector<std::string> SavedKeys() const {
        std::vector<std::string> keys;
        for (const auto& [name, text] : SavedWindowNode()) keys.push_back(name);
        return keys;
    }
    // Initial, Left, Top, Width and Height of a slot as saved.
    std::vector<std::string> SavedSlot(int i) const {
        std::vector<std::string> values;
        for (const char* word : {"Initial", "Left", "Top", "Width", "Height"}) {
            const std::string key = word + std::to_string(i);
            std::string found = "(absent)";
            for (const auto& [name, text] : SavedWindowNode()) {
                if (name == key) {
                    found = text;
                    break;
                }
            }
            values.push_back(found);
        }
        return values;
    }

    fs::path dir_;
    Editor e;
};

TEST_F(MaxConfigTest, WithoutSettingsFileEverySlotHoldsTheCreationBoundsAndFollowsTheWorkArea) {
    e.f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
    e.Create(SettingsFile());

    EXPECT_TRUE(e.errors.messages.empty());
    EXPECT_TRUE(e.window->menuFontFace);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(e.form->Initial(i));
        EXPECT_EQ(e.SlotOf(i), kCreated);
    }
    // Loading writes no value.
    EXPECT_TRUE(SavedWindowNode().empty());
}

TEST_F(MaxConfigTest, ShowingRecomputesPresentMonitorsFromTheirWorkAreaGrownByTheFrame) {
    struct Row {
        const char* name;
        Rect workArea;
        int cxFrame, cyFrame;
        Bounds expected;
    };
    const Row rows[] = {
        {"taskbar at the bottom", {0, 0, 1920, 1040}, 4, 4, {-4, -4, 1928, 1048}},
        {"taskbar at the left", {60, 0, 1920, 1080}, 4, 4, {56, -4, 1868, 1088}},
        {"other frame metrics", {0, 0, 1920, 1040}, 8, 3, {-8, -3, 1936, 1046}},
        {"no frame", {0, 0, 1280, 800}, 0, 0, {0, 0, 1280, 800}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(SettingsFile());
        Editor editor;
        editor.f.desktop.AddMonitor({0, 0, 1920, 1080}, row.workArea);
        editor.f.desktop.AddMonitor({1920, 0, 3200, 1024}, {1920, 0, 3200, 1024});
        editor.f.desktop.SetMetric(Metric::CxFrame, row.cxFrame);
        editor.f.desktop.SetMetric(Metric::CyFrame, row.cyFrame);
        editor.Create(SettingsFile());
        editor.Open();

        EXPECT_EQ(editor.SlotOf(0), row.expected);
        EXPECT_EQ(editor.SlotOf(1), (Bounds{1920 - row.cxFrame, -row.cyFrame,
                                            1280 + 2 * row.cxFrame, 1024 + 2 * row.cyFrame}));
        // Slots of absent monitors keep what they held.
        EXPECT_EQ(editor.SlotOf(2), kCreated);
        // The editor opens on its monitor's slot, named in the caption.
        EXPECT_EQ(editor.window->GetBounds(), row.expected);
        EXPECT_EQ(editor.window->caption, Caption(1));
        EXPECT_TRUE(editor.errors.messages.empty());
    }
}

TEST_F(MaxConfigTest, FirstOpeningIsOnTheMonitorHoldingTheOrigin) {
    // The monitor left of the primary comes first in the list.
    e.f.desktop.AddMonitor({-1280, 0, 0, 1024}, {-1280, 0, 0, 984});
    e.f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
    e.Create(SettingsFile());
    e.Open();

    EXPECT_EQ(e.window->showings, 1);
    EXPECT_EQ(e.window->GetBounds(), (Bounds{-4, -4, 1928, 1048}));
    EXPECT_EQ(e.window->caption, Caption(2));
}

TEST_F(MaxConfigTest, CancelStillWritesAllFiftyKeysInOrder) {
    e.f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
    e.f.desktop.AddMonitor({1920, 0, 3200, 1024}, {1920, 0, 3200, 1024});
    e.Create(SettingsFile());
    e.Open([&] {
        e.window->Drag({100, 100, 800, 600});
        e.Click(&Form::TBCancelClick);
    });

    EXPECT_TRUE(e.errors.messages.empty());
    EXPECT_EQ(e.window->closes, 1);
    EXPECT_EQ(SavedKeys(), KeysInSaveOrder());
    // The following slots with the rectangles just computed, the others
    // with their loaded values; the move is not stored.
    EXPECT_EQ(SavedSlot(0), (std::vector<std::string>{"-1", "-4", "-4", "1928", "1048"}));
    EXPECT_EQ(SavedSlot(1), (std::vector<std::string>{"-1", "1916", "-4", "1288", "1032"}));
    for (int i = 2; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(SavedSlot(i), (std::vector<std::string>{"-1", "0", "0", "551", "289"}));
    }
    EXPECT_TRUE(e.form->Initial(0));
    EXPECT_EQ(e.SlotOf(0), (Bounds{-4, -4, 1928, 1048}));
}

TEST_F(MaxConfigTest, LoadReadsTheStoredTableAndASlotWithoutInitialFollowsTheWorkArea) {
    WriteWindowNode(
        "<Initial0 Type=\"2\">0</Initial0><Left0 Type=\"9\">10</Left0><Top0 Type=\"9\">20</Top0>"
        "<Width0 Type=\"9\">30</Width0><Height0 Type=\"9\">40</Height0>"
        // Slot 1: numbers without an Initial key.
        "<Left1 Type=\"9\">1</Left1><Top1 Type=\"9\">2</Top1>"
        "<Width1 Type=\"9\">3</Width1><Height1 Type=\"9\">4</Height1>");
    e.f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
    e.f.desktop.AddMonitor({1920, 0, 3200, 1024}, {1920, 0, 3200, 1024});
    e.Create(SettingsFile());

    EXPECT_TRUE(e.errors.messages.empty());
    EXPECT_FALSE(e.form->Initial(0));
    EXPECT_EQ(e.SlotOf(0), (Bounds{10, 20, 30, 40}));
    EXPECT_TRUE(e.form->Initial(1));
    EXPECT_EQ(e.SlotOf(1), (Bounds{1, 2, 3, 4}));
    EXPECT_EQ(e.SlotOf(2), kCreated);

    e.Open([&] { e.Click(&Form::TBCancelClick); });
    EXPECT_EQ(e.SlotOf(0), (Bounds{10, 20, 30, 40}));
    EXPECT_EQ(e.SlotOf(1), (Bounds{1916, -4, 1288, 1032}));
}

TEST_F(MaxConfigTest, AValueThatCannotBeReadStopsTheLoadAtThatKey) {
    struct Row {
        const char* name;
        std::string slot1;  // the elements of slot 1 in the file
        bool init1;         // FInit[1] after the load
        Bounds slot1Expected;
    };
    const std::string slot0 =
        "<Initial0 Type=\"2\">0</Initial0><Left0 Type=\"9\">10</Left0><Top0 Type=\"9\">20</Top0>"
        "<Width0 Type=\"9\">30</Width0><Height0 Type=\"9\">40</Height0>";
    const Row rows[] = {
        // Read order per slot: Initial, Top, Left, Height, Width.
        {"text in Left1",
         "<Initial1>0</Initial1><Top1>7</Top1><Left1>seven</Left1><Height1>8</Height1>"
         "<Width1>9</Width1>",
         false,
         {0, 7, 0, 0}},
        {"text in Initial1", "<Initial1>maybe</Initial1><Top1>7</Top1>", false, {0, 0, 0, 0}},
        {"number too large for 32 bits in Width1",
         "<Initial1>-1</Initial1><Top1>7</Top1><Left1>6</Left1><Height1>8</Height1>"
         "<Width1>99999999999</Width1>",
         true,
         {6, 7, 0, 8}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteWindowNode(slot0 + row.slot1);
        Editor editor;
        editor.f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        editor.Create(SettingsFile());

        EXPECT_EQ(editor.errors.messages.size(), 1u);
        // The form is still made; it keeps the font of its definition.
        EXPECT_FALSE(editor.window->menuFontFace);
        EXPECT_FALSE(editor.form->Initial(0));
        EXPECT_EQ(editor.SlotOf(0), (Bounds{10, 20, 30, 40}));
        EXPECT_EQ(editor.form->Initial(1), row.init1);
        EXPECT_EQ(editor.SlotOf(1), row.slot1Expected);
        for (int i = 2; i < 10; ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(editor.form->Initial(i));
            EXPECT_EQ(editor.SlotOf(i), (Bounds{0, 0, 0, 0}));
        }
        // Slots left empty give windows no custom size.
        Bounds unused;
        EXPECT_FALSE(editor.form->Slot(2, unused));
    }
}

TEST_F(MaxConfigTest, AFileThatIsNotXmlLoadsNothingAndCannotBeSavedButTheEditorCloses) {
    WriteSettings("this is not XML <");
    e.f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
    e.Create(SettingsFile());
    ASSERT_EQ(e.errors.messages.size(), 1u);
    EXPECT_FALSE(e.window->menuFontFace);
    EXPECT_FALSE(e.form->Initial(0));
    EXPECT_EQ(e.SlotOf(0), (Bounds{0, 0, 0, 0}));

    Bounds slot;
    // Nothing to enforce from an empty slot.
    EXPECT_FALSE(e.form->Slot(0, slot));
    e.Open([&] {
        // Nor to open on: the editor takes the work area.
        EXPECT_EQ(e.window->GetBounds(), (Bounds{-4, -4, 1928, 1048}));
        e.window->Drag({100, 50, 900, 700});
        e.Click(&Form::TBOKClick);
    });

    // The failed save is reported and the editor closes all the same; the
    // slot just stored stays in memory for the enforcement.
    EXPECT_EQ(e.errors.messages.size(), 2u);
    EXPECT_EQ(e.window->closes, 1);
    ASSERT_TRUE(e.form->Slot(0, slot));
    EXPECT_EQ(slot, (Bounds{100, 50, 900, 700}));
    EXPECT_FALSE(e.form->Initial(0));
}

// A file that could not be read at start and is mended while pelnora runs:
// the next save writes the table pelnora holds (nothing was read of it), but
// keeps the monitors of the slots, which it never read, as the file holds
// them.
TEST_F(MaxConfigTest, MonitorsNeverReadAreKeptByTheNextSave) {
    WriteSettings("this is not XML <");
    e.f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
    e.Create(SettingsFile());
    ASSERT_EQ(e.errors.messages.size(), 1u);
    const std::string monitors =
        "<WindowMonitors><Slot1><Interface>\\\\?\\DISPLAY#X</Interface><Left>0</Left><Top>0</Top>"
        "<Width>1920</Width><Height>1080</Height></Slot1></WindowMonitors>";
    WriteSettings("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>" + monitors + "</root>\n");
    e.Open([&] { e.Click(&Form::TBCancelClick); });
    EXPECT_EQ(e.errors.messages.size(), 1u) << "saved";
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(SettingsFile().c_str()));
    EXPECT_STREQ(doc.document_element()
                     .child("WindowMonitors")
                     .child("Slot1")
                     .child("Interface")
                     .text()
                     .get(),
                 "\\\\?\\DISPLAY#X");
    EXPECT_EQ(SavedKeys(), KeysInSaveOrder()) << "the table written as pelnora holds it";
}

// A rectangle in the file that lies off its monitor's work area counts as
// not set: the editor opens on the work area, where the user can reach it,
// and windows get no custom size. Until then the table keeps it as it was.
TEST_F(MaxConfigTest, AStoredSlotOffItsMonitorOpensTheEditorOnTheWorkArea) {
    struct Row {
        const char* name;
        const char* initial;  // fixed: not recomputed when the editor is shown
        const char* left;
        const char* top;
        const char* width;
        const char* height;
    };
    const Row rows[] = {
        {"fixed, at the extremes", "0", "-2147483648", "-2147483648", "2147483647", "2147483647"},
        {"fixed, on no monitor", "0", "5000", "5000", "800", "600"},
        {"fixed, without size", "0", "100", "100", "0", "600"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Editor editor;
        editor.f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        WriteWindowNode(std::string("<Initial0 Type=\"2\">") + row.initial + "</Initial0>" +
                        "<Left0 Type=\"9\">" + row.left + "</Left0><Top0 Type=\"9\">" + row.top +
                        "</Top0><Width0 Type=\"9\">" + row.width + "</Width0><Height0 Type=\"9\">" +
                        row.height + "</Height0>");
        editor.Create(SettingsFile());
        ASSERT_TRUE(editor.errors.messages.empty());
        Bounds slot;
        EXPECT_FALSE(editor.form->Slot(0, slot));
        editor.Open([&] {
            EXPECT_EQ(editor.window->GetBounds(), (Bounds{-4, -4, 1928, 1048}));
            editor.Click(&Form::TBCancelClick);
        });
        EXPECT_TRUE(editor.errors.messages.empty());
    }
}

TEST_F(MaxConfigTest, OKStoresIntoTheSlotOfTheMonitorTheEditorLiesOnAndKeepsItFixed) {
    auto& d = e.f.desktop;
    const auto primary = d.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
    d.AddMonitor({1920, 0, 3200, 1024}, {1920, 0, 3200, 1024});
    e.Create(SettingsFile());
    const Bounds dropped{2000, 100, 1000, 700};
    e.Open([&] {
        // Dragged onto the second monitor: only the caption follows.
        e.window->Drag(dropped);
        e.Click(&Form::WMEXITSIZEMOVE);
        EXPECT_EQ(e.window->caption, Caption(2));
        EXPECT_EQ(e.window->GetBounds(), dropped);
        e.Click(&Form::TBOKClick);
    });

    EXPECT_TRUE(e.errors.messages.empty());
    EXPECT_FALSE(e.form->Initial(1));
    EXPECT_EQ(e.SlotOf(1), dropped);
    EXPECT_TRUE(e.form->Initial(0));
    EXPECT_EQ(SavedSlot(1), (std::vector<std::string>{"0", "2000", "100", "1000", "700"}));
    EXPECT_EQ(SavedKeys(), KeysInSaveOrder());

    // Work areas change; the stored slot does not follow, the other does.
    d.Monitor(primary)->workArea = {0, 40, 1920, 1080};
    d.Monitor(d.EnumMonitors()[1].id)->workArea = {1920, 0, 3200, 984};
    e.Open([&] {
        // Reopened on the monitor where it was closed, at that slot.
        EXPECT_EQ(e.window->GetBounds(), dropped);
        EXPECT_EQ(e.window->caption, Caption(2));
        e.Click(&Form::TBCancelClick);
    });
    EXPECT_EQ(e.SlotOf(1), dropped);
    EXPECT_EQ(e.SlotOf(0), (Bounds{-4, 36, 1928, 1048}));

    // A fresh run loads the stored slot as fixed.
    Editor next;
    next.f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
    next.f.desktop.AddMonitor({1920, 0, 3200, 1024}, {1920, 0, 3200, 1024});
    next.Create(SettingsFile());
    EXPECT_FALSE(next.form->Initial(1));
    EXPECT_EQ(next.SlotOf(1), dropped);
}

TEST_F(MaxConfigTest, ResetPutsTheEditorOnItsWorkAreaAndOnlyOKStoresIt) {
    struct Row {
        const char* name;
        void (Form::*close)();
        bool fixed;
    };
    const Row rows[] = {
        {"Reset, then Cancel", &Form::TBCancelClick, false},
        {"Reset, then OK", &Form::TBOKClick, true},
    };
    const Bounds workAreaRect{1916, -4, 1288, 992};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(SettingsFile());
        Editor editor;
        auto& d = editor.f.desktop;
        d.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        const auto second = d.AddMonitor({1920, 0, 3200, 1024}, {1920, 0, 3200, 1024});
        editor.Create(SettingsFile());
        editor.Open([&] {
            editor.window->Drag({2100, 200, 640, 480});
            editor.Click(&Form::WMEXITSIZEMOVE);
            // The taskbar appears on the second monitor while the editor is open.
            d.Monitor(second)->workArea = {1920, 0, 3200, 984};
            editor.Click(&Form::TBResetClick);
            EXPECT_EQ(editor.window->GetBounds(), workAreaRect);
            EXPECT_EQ(editor.window->caption, Caption(2));
            // The table is untouched until OK.
            EXPECT_EQ(editor.SlotOf(1), (Bounds{1916, -4, 1288, 1032}));
            editor.Click(row.close);
        });

        EXPECT_TRUE(editor.errors.messages.empty());
        EXPECT_EQ(editor.form->Initial(1), !row.fixed);
        EXPECT_EQ(editor.SlotOf(1), (row.fixed ? workAreaRect : Bounds{1916, -4, 1288, 1032}));
        EXPECT_EQ(SavedSlot(1)[0], row.fixed ? "0" : "-1");
    }
}

TEST_F(MaxConfigTest, SizeStepsChangeOneSizeByFiftyAndKeepTheEdges) {
    struct Row {
        const char* name;
        void (Form::*step)();
        int times;
        Bounds expected;
    };
    const Bounds start{100, 80, 900, 600};
    const Row rows[] = {
        {"縦-50 three times", &Form::TBHeightM50Click, 3, {100, 80, 900, 450}},
        {"縦+50", &Form::TBHeightP50Click, 1, {100, 80, 900, 650}},
        {"横-50 twice", &Form::TBWidthM50Click, 2, {100, 80, 800, 600}},
        {"横+50", &Form::TBWidthP50Click, 1, {100, 80, 950, 600}},
        // The form never asks for a negative size; the window manager's
        // minimum tracking size is the real limit.
        {"縦-50 past zero", &Form::TBHeightM50Click, 13, {100, 80, 900, 0}},
    };
    e.f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
    e.Create(SettingsFile());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        e.window->Drag(start);
        for (int i = 0; i < row.times; ++i) e.Click(row.step);
        EXPECT_EQ(e.window->GetBounds(), row.expected);
    }
    // Steps touch the window only.
    EXPECT_EQ(e.SlotOf(0), kCreated);
    EXPECT_TRUE(SavedWindowNode().empty());
}

TEST_F(MaxConfigTest, MonitorsBeyondTheTenSlotsHaveNoSlotAndOKStoresNothing) {
    auto& d = e.f.desktop;
    for (int i = 0; i < 11; ++i) {
        const int left = 1000 * i;
        d.AddMonitor({left, 0, left + 1000, 800}, {left, 0, left + 1000, 760});
    }
    e.Create(SettingsFile());

    struct Row {
        int index;
        bool has;
    };
    for (const Row row :
         {Row{0, true}, Row{9, true}, Row{10, false}, Row{-1, false}, Row{1000, false}}) {
        SCOPED_TRACE(row.index);
        Bounds slot{1, 2, 3, 4};
        EXPECT_EQ(e.form->Slot(row.index, slot), row.has);
        EXPECT_EQ(slot, (row.has ? kCreated : Bounds{1, 2, 3, 4}));
    }

    // Closed last on the eleventh monitor: reopened there, on its work area.
    e.window->Drag({10100, 100, 600, 400});
    e.Open([&] {
        EXPECT_EQ(e.window->GetBounds(), (Bounds{9996, -4, 1008, 768}));
        EXPECT_EQ(e.window->caption, Caption(11));
        e.window->Drag({10200, 50, 500, 300});
        e.Click(&Form::TBResetClick);
        EXPECT_EQ(e.window->GetBounds(), (Bounds{9996, -4, 1008, 768}));
        e.Click(&Form::TBOKClick);
    });

    EXPECT_TRUE(e.errors.messages.empty());
    EXPECT_EQ(e.window->closes, 1);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(e.form->Initial(i));
        EXPECT_EQ(e.SlotOf(i), (Bounds{1000 * i - 4, -4, 1008, 768}));
    }
    EXPECT_EQ(SavedKeys(), KeysInSaveOrder());
}

TEST_F(MaxConfigTest, ASecondOpeningWhileShownDoesNothing) {
    e.f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
    e.Create(SettingsFile());
    e.Open([&] {
        e.window->Drag({300, 300, 500, 400});
        e.Click(&Form::ShowModal);
        EXPECT_EQ(e.window->GetBounds(), (Bounds{300, 300, 500, 400}));
    });
    EXPECT_EQ(e.window->showings, 1);
    // Closed by the host's close query path later; the flag is down again.
    e.Open();
    EXPECT_EQ(e.window->showings, 2);
}

// --- Slots that stay with their monitor -------------------------------------

constexpr Rect kLeftMonitor{0, 0, 1920, 1080};
constexpr Rect kRightMonitor{1920, 0, 3200, 1024};
const wchar_t* const kLeftName = L"\\\\?\\DISPLAY#DEL4107#5&2a4f3b8b&0&UID4352#{e6f07b5f}";
const wchar_t* const kRightName = L"\\\\?\\DISPLAY#LEN61B8#5&2a4f3b8b&0&UID4353#{e6f07b5f}";

// The values of "/WindowMonitors/SlotN" in the saved file as pelnora reads
// them, as name and text; empty when there is no such slot.
std::vector<std::pair<std::string, std::string>> SavedMonitorOf(const fs::path& file, int slot) {
    settings::TXMLIniFile ini(file.wstring());
    std::vector<std::pair<std::string, std::string>> values;
    if (!ini.OpenNode(L"/WindowMonitors/Slot" + std::to_wstring(slot), false)) return values;
    for (const char* key : {"Interface", "Left", "Top", "Width", "Height"}) {
        const std::wstring text = ini.ReadString(pelnora::Utf8ToWide(key), L"(absent)");
        values.emplace_back(key, pelnora::WideToUtf8Lossy(text));
    }
    return values;
}

// An interface name as the file's text: its "&" escaped.
std::string XmlText(const wchar_t* name) {
    std::string escaped;
    for (const char c : pelnora::WideToUtf8Lossy(name))
        escaped += c == '&' ? "&amp;" : std::string(1, c);
    return escaped;
}

// What SavedMonitorOf gives for a monitor stored with this name and place.
std::vector<std::pair<std::string, std::string>> AsSaved(const wchar_t* name, Rect bounds) {
    return {{"Interface", pelnora::WideToUtf8Lossy(name)},
            {"Left", std::to_string(bounds.left)},
            {"Top", std::to_string(bounds.top)},
            {"Width", std::to_string(bounds.Width())},
            {"Height", std::to_string(bounds.Height())}};
}

bool SavedWithMonitors(const fs::path& file) {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(file.c_str()));
    return !doc.document_element().child("WindowMonitors").empty();
}

TEST_F(MaxConfigTest, ASlotStaysWithItsMonitorWhenTheListIsReordered) {
    e.f.desktop.AddMonitor(kLeftMonitor, {0, 0, 1920, 1040}, kLeftName);
    e.f.desktop.AddMonitor(kRightMonitor, kRightMonitor, kRightName);
    e.Create(SettingsFile());
    const Bounds dropped{2000, 100, 1000, 700};
    e.Open([&] {
        e.window->Drag(dropped);
        e.Click(&Form::TBOKClick);
    });
    ASSERT_TRUE(e.errors.messages.empty());
    // The table's node as before; the monitor beside it.
    EXPECT_EQ(SavedKeys(), KeysInSaveOrder());
    EXPECT_EQ(SavedSlot(1), (std::vector<std::string>{"0", "2000", "100", "1000", "700"}));
    const std::vector<std::pair<std::string, std::string>> monitor{
        {"Interface", pelnora::WideToUtf8Lossy(kRightName)},
        {"Left", "1920"},
        {"Top", "0"},
        {"Width", "1280"},
        {"Height", "1024"}};
    EXPECT_EQ(SavedMonitorOf(SettingsFile(), 1), monitor);
    EXPECT_TRUE(SavedMonitorOf(SettingsFile(), 0).empty());

    // The next run lists the right monitor first, the left one at (-1920, 0).
    Editor next;
    next.f.desktop.AddMonitor({0, 0, 1280, 1024}, {0, 0, 1280, 1024}, kRightName);
    next.f.desktop.AddMonitor({-1920, 0, 0, 1080}, {-1920, 0, 0, 1040}, kLeftName);
    next.Create(SettingsFile());
    next.window->Drag({300, 300, 500, 400});
    next.Open([&] {
        // On the rectangle stored for it, moved with it; named as listed.
        EXPECT_EQ(next.window->GetBounds(), (Bounds{80, 100, 1000, 700}));
        EXPECT_EQ(next.window->caption, Caption(1));
        next.Click(&Form::TBCancelClick);
    });
    EXPECT_EQ(SavedMonitorOf(SettingsFile(), 1), monitor);
    // The left monitor, now listed second, was never set up: its position's
    // slot is the right one's, so it opens on its work area, and OK stores
    // into a slot nobody uses.
    next.window->Drag({-1800, 100, 500, 400});
    next.Open([&] {
        EXPECT_EQ(next.window->GetBounds(), (Bounds{-1924, -4, 1928, 1048}));
        EXPECT_EQ(next.window->caption, Caption(2));
        next.window->Drag({-1900, 0, 1500, 1000});
        next.Click(&Form::TBOKClick);
    });
    EXPECT_FALSE(next.form->Initial(0));
    EXPECT_EQ(next.SlotOf(0), (Bounds{-1900, 0, 1500, 1000}));
    EXPECT_EQ(next.SlotOf(1), dropped);
    EXPECT_EQ(SavedMonitorOf(SettingsFile(), 0).front().second,
              pelnora::WideToUtf8Lossy(kLeftName));
    EXPECT_EQ(SavedMonitorOf(SettingsFile(), 1), monitor);
}

TEST_F(MaxConfigTest, AFileWithoutMonitorsGoesByPositionAndGetsNoneUntilOK) {
    WriteWindowNode(
        "<Initial0 Type=\"2\">0</Initial0><Left0 Type=\"9\">1930</Left0><Top0 Type=\"9\">20</Top0>"
        "<Width0 Type=\"9\">30</Width0><Height0 Type=\"9\">40</Height0>");
    auto& d = e.f.desktop;
    const auto left = d.AddMonitor(kLeftMonitor, {0, 0, 1920, 1040}, kLeftName);
    const auto right = d.AddMonitor(kRightMonitor, kRightMonitor, kRightName);
    d.ReorderMonitors({right, left});
    e.Create(SettingsFile());
    e.window->Drag({2000, 100, 500, 400});
    e.Open([&] {
        // The right monitor, listed first, uses slot 0.
        EXPECT_EQ(e.window->GetBounds(), (Bounds{1930, 20, 30, 40}));
        e.Click(&Form::TBCancelClick);
    });
    EXPECT_EQ(SavedKeys(), KeysInSaveOrder());
    EXPECT_FALSE(SavedWithMonitors(SettingsFile()));

    // On the left monitor, listed second, OK stores slot 1, now the left
    // monitor's; slot 0 stays the position's.
    e.window->Drag({100, 100, 500, 400});
    e.Open([&] {
        EXPECT_EQ(e.window->caption, Caption(2));
        e.Click(&Form::TBOKClick);
    });
    EXPECT_TRUE(SavedMonitorOf(SettingsFile(), 0).empty());
    const auto saved = SavedMonitorOf(SettingsFile(), 1);
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.front().second, pelnora::WideToUtf8Lossy(kLeftName));
}

TEST_F(MaxConfigTest, AnUnreadableMonitorOfASlotIsReportedAfterTheTableAndTheFont) {
    WriteSettings(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><Window><Initial1 "
        "Type=\"2\">0</Initial1>"
        "<Left1 Type=\"9\">2000</Left1></Window><WindowMonitors><Slot0><Interface>x</Interface>"
        "</Slot0><Slot1><Interface>y</Interface><Left>left</Left></Slot1></WindowMonitors></"
        "root>\n");
    e.f.desktop.AddMonitor(kLeftMonitor, {0, 0, 1920, 1040});
    e.Create(SettingsFile());
    ASSERT_EQ(e.errors.messages.size(), 1u);
    EXPECT_NE(e.errors.messages[0].find(L"left"), std::wstring::npos) << e.errors.messages[0];
    EXPECT_TRUE(e.window->menuFontFace);
    EXPECT_FALSE(e.form->Initial(1));
    EXPECT_EQ(e.SlotOf(1).left, 2000);
    EXPECT_EQ(e.table.MIdentity[0], (slots::MonitorIdentity{L"x", {}}));
    // What could be read of it.
    EXPECT_EQ(e.table.MIdentity[1], (slots::MonitorIdentity{L"y", {}}));
}

// The table's entries after an unreadable value are lost, but never the
// monitors beside it: they are read all the same and written back at the
// next close. With a monitor's value unreadable too, the one box says both.
TEST_F(MaxConfigTest, AnUnreadableValueOfTheTableKeepsTheStoredMonitors) {
    struct Row {
        const char* name;
        const char* slot5;                 // the element of slot 5's monitor
        std::vector<std::wstring> quoted;  // the texts the box quotes, in order
    };
    const Row rows[] = {
        {"the table's value alone", "", {L"'seven'"}},
        {"and a monitor's value", "<Slot5><Width>wide</Width></Slot5>", {L"'seven'", L"'wide'"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteSettings(
            std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><Window>"
                        "<Initial0>0</Initial0><Left0>seven</Left0></Window><WindowMonitors>"
                        "<Slot0><Interface>") +
            XmlText(kLeftName) +
            "</Interface><Left>0</Left><Top>0</Top><Width>1920</Width><Height>1080</Height>"
            "</Slot0><Slot3><Interface>" +
            XmlText(kRightName) +
            "</Interface><Left>1920</Left><Top>0</Top><Width>1280</Width><Height>1024</Height>"
            "</Slot3>" +
            row.slot5 + "</WindowMonitors></root>\n");
        Editor editor;
        editor.f.desktop.AddMonitor(kLeftMonitor, {0, 0, 1920, 1040}, kLeftName);
        editor.Create(SettingsFile());
        ASSERT_EQ(editor.errors.messages.size(), 1u);
        const std::wstring& message = editor.errors.messages[0];
        std::size_t from = 0;
        for (const std::wstring& text : row.quoted) {
            from = message.find(text, from);
            EXPECT_NE(from, std::wstring::npos) << text << " in " << message;
        }
        EXPECT_FALSE(editor.window->menuFontFace);
        EXPECT_EQ(editor.table.MIdentity[0], (slots::MonitorIdentity{kLeftName, kLeftMonitor}));
        EXPECT_EQ(editor.table.MIdentity[3], (slots::MonitorIdentity{kRightName, kRightMonitor}));

        editor.Open([&] { editor.Click(&Form::TBCancelClick); });
        EXPECT_EQ(SavedMonitorOf(SettingsFile(), 0), AsSaved(kLeftName, kLeftMonitor));
        EXPECT_EQ(SavedMonitorOf(SettingsFile(), 3), AsSaved(kRightName, kRightMonitor));
    }
}

// The raw XML of an element, for comparing what was written with what
// was saved.
std::string RawXml(pugi::xml_node node) {
    // Through a writer of its own: the Windows build's pugixml has no streams.
    struct Text : pugi::xml_writer {
        void write(const void* data, std::size_t size) override {
            text.append(static_cast<const char*>(data), size);
        }
        std::string text;
    } out;
    node.print(out, "", pugi::format_raw);
    return out.text;
}

// A value of a stored monitor that cannot be read is named with its place,
// and its slot keeps the rest: the values read, for finding its monitor,
// and its element as it stands in the file until OK stores into that slot.
TEST_F(MaxConfigTest, AnUnreadableValueOfAMonitorIsNamedAndItsSlotKeepsTheRest) {
    struct Row {
        const char* name;
        std::string interface;  // the elements of Slot3 in the file
        std::string bounds;
        const char* key;
        std::string error;
        slots::MonitorIdentity read;
        int rightSlot;  // where OK on the right monitor stores
    };
    const std::string right = "<Interface>" + XmlText(kRightName) + "</Interface>";
    const Row rows[] = {
        {"a number beyond 32 bits",
         right,
         "<Left>1920</Left><Top>0</Top><Width>99999999999</Width><Height>1024</Height>",
         "Width",
         "'99999999999' is not a valid integer value",
         {kRightName, {1920, 0, 1920, 1024}},
         3},
        {"a text for a number",
         right,
         "<Left>left</Left><Top>0</Top><Width>1280</Width><Height>1024</Height>",
         "Left",
         "'left' is not a valid integer value",
         {kRightName, {0, 0, 1280, 1024}},
         3},
        {"an element for the name",
         "<Interface><x/></Interface>",
         "<Left>1920</Left><Top>0</Top><Width>1280</Width><Height>1024</Height>",
         "Interface",
         "Element \"Interface\" does not contain a single text node",
         {L"", kRightMonitor},
         1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string slot3 = "<Slot3>" + row.interface + row.bounds + "</Slot3>";
        WriteSettings("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><WindowMonitors>" + slot3 +
                      "</WindowMonitors></root>\n");
        Editor editor;
        editor.f.desktop.AddMonitor(kLeftMonitor, {0, 0, 1920, 1040}, kLeftName);
        editor.f.desktop.AddMonitor(kRightMonitor, kRightMonitor, kRightName);
        editor.Create(SettingsFile());
        ASSERT_EQ(editor.errors.messages.size(), 1u);
        EXPECT_EQ(pelnora::WideToUtf8Lossy(editor.errors.messages[0]),
                  std::string("The ") + row.key +
                      " of Slot3 of WindowMonitors in the settings file \"" +
                      SettingsFile().string() + "\": " + row.error);
        EXPECT_TRUE(editor.window->menuFontFace);
        EXPECT_EQ(editor.table.MIdentity[3], row.read);

        // OK on the left monitor saves its slot and leaves slot 3 as it was.
        editor.Open([&] {
            editor.window->Drag({100, 100, 500, 400});
            editor.Click(&Form::TBOKClick);
        });
        EXPECT_EQ(SavedMonitorOf(SettingsFile(), 0), AsSaved(kLeftName, kLeftMonitor));
        pugi::xml_document written;
        ASSERT_TRUE(written.load_string(slot3.c_str()));
        pugi::xml_document saved;
        ASSERT_TRUE(saved.load_file(SettingsFile().c_str()));
        EXPECT_EQ(RawXml(saved.document_element().child("WindowMonitors").child("Slot3")),
                  RawXml(written.first_child()));

        // OK on the right monitor stores its slot whole.
        editor.Open([&] {
            editor.window->Drag({2000, 100, 500, 400});
            editor.Click(&Form::TBOKClick);
        });
        EXPECT_EQ(SavedMonitorOf(SettingsFile(), row.rightSlot),
                  AsSaved(kRightName, kRightMonitor));
        EXPECT_EQ(editor.errors.messages.size(), 1u);
    }
}

}  // namespace
}  // namespace pelnora
