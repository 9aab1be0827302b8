// The sample settings file that ships in the release zip: copied in place it
// loads with no error and pelnora starts as without a file, pelnora's own
// saves keep its examples, and each example is a valid rule set once its
// comment markers are deleted.
#include <SampleSettingsFile.h>  // made by CMake from packaging/pelnora.sample.xml
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "ui/Application.h"
#include "ui/MaxConfig.h"
#include "ui/main.h"
#include "unit/support/FormFakes.h"
#include "unit/support/settings_support.h"
#include "rules/Rules.h"

namespace pelnora {
namespace {

using settings::testing::FolderEntries;
using settings::testing::SettingsFileTest;

// The sample as the zip holds it: CRLF line ends after a UTF-8 byte-order
// mark, so that Notepad shows it well.
std::string AsPackaged(std::string_view text) {
    std::string out = "\xEF\xBB\xBF";
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// What pelnora has made of its settings once both forms are created.
struct StartedState {
    bool change = false;
    bool always = false;
    bool alwaysEnabled = false;
    bool rulesActive = false;
    bool logging = false;
    std::array<bool, slots::SlotTable::kSlotCount> init{};
    std::array<std::int32_t, slots::SlotTable::kSlotCount> left{}, top{}, width{}, height{};
    std::vector<std::wstring> errors;
    friend bool operator==(const StartedState&, const StartedState&) = default;
};

void PrintTo(const StartedState& s, std::ostream* os) {
    *os << "change " << s.change << ", always " << s.always << " (enabled " << s.alwaysEnabled
        << "), rules active " << s.rulesActive << ", logging " << s.logging << ", slot 0 init "
        << s.init[0] << " at " << s.left[0] << "," << s.top[0] << " " << s.width[0] << "x"
        << s.height[0] << ", " << s.errors.size() << " error(s)";
}

// The two forms made and created as start-up does, on one settings file.
struct Started {
    explicit Started(const std::wstring& file) : settingsFile(f.system, file) {
        f.system.UseRealFileStamps(true);
        main = std::make_unique<ui::TmainForm>(f.platform, parts.Refs(), slots, settingsFile);
        editor =
            std::make_unique<ui::TMaxConfigForm>(f.platform, editorWindow, slots, settingsFile);
        main->AttachEditor(editor.get());
        ui::RunHandler(errors, [&] { main->FormCreate(); });
        ui::RunHandler(errors, [&] { editor->FormCreate(); });
    }

    StartedState State() const {
        StartedState s;
        s.change = main->PPChange.Checked();
        s.always = main->PPAlways.Checked();
        s.alwaysEnabled = main->PPAlways.Enabled();
        s.rulesActive = main->Watcher.Book().Rules().Active();
        s.logging = main->Watcher.Logging();
        s.init = slots.FInit;
        s.left = slots.MLeft;
        s.top = slots.MTop;
        s.width = slots.MWidth;
        s.height = slots.MHeight;
        // The box's errors, then the balloons'.
        s.errors = errors.messages;
        s.errors.insert(s.errors.end(), parts.TrayIcon.notices.begin(),
                        parts.TrayIcon.notices.end());
        return s;
    }

    // Exit as the tray menu's 終了 runs it, with the editor's close query too.
    void Exit() {
        bool canClose = false;
        ui::RunHandler(errors, [&] { editor->FormCloseQuery(canClose); });
        ui::RunHandler(errors, [&] { main->FormCloseQuery(canClose); });
    }

    platform::fake::FakePlatform f;
    testing::FakeMainFormComponents parts;
    testing::FakeErrorBox errors;
    testing::FakeEditorWindow editorWindow;
    slots::SlotTable slots;
    settings::SettingsFile settingsFile;
    std::unique_ptr<ui::TmainForm> main;
    std::unique_ptr<ui::TMaxConfigForm> editor;
};

// The sample's comments that hold an example: their text starts with "<".
struct Example {
    std::size_t at;      // where "<!--" starts
    std::size_t length;  // through "-->"
    std::string inner;
};

std::vector<Example> Examples(std::string_view sample) {
    std::vector<Example> found;
    for (std::size_t at = sample.find("<!--"); at != std::string_view::npos;
         at = sample.find("<!--", at + 4)) {
        const std::size_t end = sample.find("-->", at);
        if (end == std::string_view::npos) break;
        const std::string inner(sample.substr(at + 4, end - at - 4));
        const std::size_t first = inner.find_first_not_of(" \t\r\n");
        if (first != std::string::npos && inner[first] == '<')
            found.push_back({at, end + 3 - at, inner});
    }
    return found;
}

class SampleSettingsTest : public SettingsFileTest {};

TEST_F(SampleSettingsTest, LoadsWithNoErrorAndStartsAsWithoutAFile) {
    StartedState withoutFile;
    {
        const Started started(FileName());
        withoutFile = started.State();
    }
    ASSERT_TRUE(withoutFile.errors.empty());

    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {
        {"as in the repository", std::string(kSampleSettingsFile)},
        {"as packaged, CRLF after a byte-order mark", AsPackaged(kSampleSettingsFile)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetFile(row.bytes);
        const Started started(FileName());
        EXPECT_EQ(started.State(), withoutFile);
        // The rules were read, and there are none: no Rules element at all
        // would give the same state without this.
        EXPECT_EQ(started.main->Watcher.Book().Loads(), 1);
        EXPECT_EQ(rules::LoadRulesFile(FileName()), rules::RuleSet{});
        // Starting writes nothing: not the file, and no log beside it.
        EXPECT_EQ(FileBytes(), row.bytes);
        EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"pelnora.xml"});
    }
}

TEST_F(SampleSettingsTest, PelnorasSavesAtExitKeepTheExamples) {
    SetFile(AsPackaged(kSampleSettingsFile));
    {
        Started started(FileName());
        started.Exit();
        ASSERT_TRUE(started.errors.messages.empty() && started.parts.TrayIcon.notices.empty());
    }
    const std::string saved = FileBytes();
    EXPECT_NE(saved.find("<Window>"), std::string::npos) << saved;
    const std::vector<Example> examples = Examples(kSampleSettingsFile);
    ASSERT_FALSE(examples.empty());
    for (const Example& example : examples) EXPECT_NE(saved.find(example.inner), std::string::npos);

    // And the saved file starts pelnora again with no error and no rules.
    const Started again(FileName());
    EXPECT_TRUE(again.errors.messages.empty() && again.parts.TrayIcon.notices.empty());
    EXPECT_FALSE(again.main->Watcher.Book().Rules().Active());
}

rules::Rule RuleOf(std::optional<std::wstring> exe, std::optional<std::wstring> title,
                   rules::RuleAction action) {
    rules::Rule rule;
    rule.exe = std::move(exe);
    rule.title = std::move(title);
    rule.action = action;
    return rule;
}

// What each example sets once it alone is uncommented, in the sample's order.
std::vector<rules::RuleSet> ExpectedExamples() {
    using rules::RuleAction;
    std::vector<rules::RuleSet> sets(9);
    sets[0].defaults.monitor = rules::MonitorChoice{rules::MonitorChoice::Kind::Cursor};
    sets[1].lateWindows = true;
    sets[2].notices = false;
    sets[3].rules = {RuleOf(L"vlc.exe", {}, RuleAction::Ignore)};
    sets[4].defaultAction = RuleAction::Ignore;
    sets[4].rules = {RuleOf(L"notepad.exe", {}, RuleAction::Maximize),
                     RuleOf(L"winword.exe", {}, RuleAction::Maximize)};
    sets[5].rules = {RuleOf(L"explorer.exe", {}, RuleAction::MaximizeOnly)};
    sets[5].rules[0].className = L"CabinetWClass";
    sets[6].rules = {RuleOf(L"firefox.exe", L"Picture-in-Picture", RuleAction::Ignore),
                     RuleOf({}, L"* - Mozilla Firefox", RuleAction::Maximize)};
    sets[7].rules = {RuleOf(L"slack.exe", {}, RuleAction::Maximize)};
    sets[7].rules[0].options.delayMs = 500;
    sets[7].rules[0].options.reapplyMs = 3000;
    constexpr std::uint32_t kCtrlAlt = platform::kModControl | platform::kModAlt;
    sets[8].hotkeys[rules::KeyAction::Stop] = platform::Hotkey{kCtrlAlt, 'S'};
    sets[8].hotkeys[rules::KeyAction::Maximize] = platform::Hotkey{kCtrlAlt, 'M'};
    sets[8].hotkeys[rules::KeyAction::LeaveAlone] = platform::Hotkey{kCtrlAlt, 'L'};
    sets[8].hotkeys[rules::KeyAction::AddRule] = platform::Hotkey{kCtrlAlt, 'R'};
    return sets;
}

TEST_F(SampleSettingsTest, EachExampleIsAValidRuleSetOnceUncommented) {
    const std::string sample(kSampleSettingsFile);
    const std::vector<Example> examples = Examples(sample);
    // The examples of the README's rules sections, of Monitor, LateWindows,
    // Notices, Delay and Reapply, and the keys.
    const std::vector<rules::RuleSet> expected = ExpectedExamples();
    ASSERT_EQ(examples.size(), expected.size());
    for (std::size_t i = 0; i < examples.size(); ++i) {
        const Example& example = examples[i];
        SCOPED_TRACE(example.inner);
        std::string uncommented = sample;
        uncommented.replace(example.at, example.length, example.inner);
        SetFile(AsPackaged(uncommented));

        const Started started(FileName());
        EXPECT_TRUE(started.errors.messages.empty() && started.parts.TrayIcon.notices.empty());
        EXPECT_EQ(started.main->Watcher.Book().Rules(), expected[i]);
        EXPECT_FALSE(started.main->Watcher.Logging());
        EXPECT_EQ(rules::LoadRulesFile(FileName()), expected[i]);
        // Its keys, and only those, are held.
        std::size_t keys = 0;
        for (const auto& key : expected[i].hotkeys.keys) keys += key.has_value() ? 1 : 0;
        EXPECT_EQ(started.parts.Hotkeys.held.size(), keys);
        // Each example changes something.
        EXPECT_NE(expected[i], rules::RuleSet{});
    }
}

}  // namespace
}  // namespace pelnora
