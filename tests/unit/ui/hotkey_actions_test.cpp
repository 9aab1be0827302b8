// The system-wide keys inside the main form: held as the settings file asks
// (changed, removed, refused), and what each one does to the foreground
// window of each kind, with its line in the decision log.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/Utf8.h"
#include "rules/Hotkeys.h"
#include "settings/XmlDom.h"
#include "unit/support/FormOnFile.h"
#include "unit/support/settings_support.h"
#include "watch/KeyRegistration.h"

namespace pelnora {
namespace {

using platform::Hotkey;
using platform::kEventObjectCreate;
using platform::kModAlt;
using platform::kModControl;
using platform::kSwRestore;
using platform::kSwShowMaximized;
using platform::WindowHandle;
using platform::fake::FakeWindow;
using platform::fake::WindowCall;
using rules::KeyAction;
using watch::KeyRegistration;

// The process that the fixture registers as player.exe, and the owner of each window whose test
// gives no process.
constexpr std::uint32_t kPlayerPid = 7;
constexpr platform::Bounds kSlot{10, 20, 800, 600};
const std::string kKeys =
    "<Hotkeys><Stop>Ctrl+Alt+S</Stop><Maximize>Ctrl+Alt+M</Maximize>"
    "<LeaveAlone>Ctrl+Alt+L</LeaveAlone><AddRule>Ctrl+Alt+R</AddRule></Hotkeys>";

std::string Rule(const std::string& fields) { return "<Rule>" + fields + "</Rule>"; }

// Puts the form, the fakes and a settings folder of its own behind each test. The usual order is
// WriteFile, Start, AddWindow, SetForeground, Press, then a look at the desktop's calls and the
// log. Start may be called again in one test: it puts a new form in place of the old one, while
// the fake desktop, the fake keys and the log files stay as they are.
class HotkeyActionsTest : public ::testing::Test, protected testing::FormOnFile {
protected:
    HotkeyActionsTest() : FormOnFile("keys") {
        f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        f.system.AddProgram(kPlayerPid, L"C:\\apps\\player.exe");
        slots.MLeft[0] = kSlot.left;
        slots.MTop[0] = kSlot.top;
        slots.MWidth[0] = kSlot.width;
        slots.MHeight[0] = kSlot.height;
    }

    // The settings file with the custom size and the always mode as asked,
    // the decision log on, these rules and these keys.
    void WriteFile(const std::string& rules, bool change = false, const std::string& keys = kKeys) {
        // One flag drives both switches, so a test with change on has the custom size and the
        // always mode together. The rules come after Log inside Rules, and their numbers in the
        // log count from 1 in the order given.
        const std::string on = change ? "True" : "False";
        WriteSettings("<Tray><Change Type=\"2\">" + on + "</Change><Always Type=\"2\">" + on +
                      "</Always></Tray>" + keys + "<Rules><Log>True</Log>" + rules + "</Rules>");
    }
    // Fills in only what the caller left at the fake's default. A process id such as 99, or
    // pelnora's own, stands as given, and a title is replaced only if it equals the default one.
    WindowHandle AddWindow(FakeWindow w = {}) {
        if (w.title == FakeWindow{}.title) w.title = L"song.mp3 - Player";
        if (w.processId == 0) w.processId = kPlayerPid;
        return f.desktop.AddWindow(w);
    }
    // Calls the form's handler directly and does not ask the fake registry, so a press also
    // arrives for a key that is not held. The tests use this to show that the form itself ignores
    // such a press.
    void Press(KeyAction action) { form().HotkeyPressed(KeyRegistration::IdOf(action)); }
    // The outcomes of the keys' lines in the log so far, each after its key.
    std::vector<std::string> KeyLines() {
        // LogText ticks the form before it reads, so asking for the lines is not free of effects:
        // the always mode and the check of the settings file run too. Look at the desktop's calls
        // and the notices first where a tick could change them.
        std::vector<std::string> lines;
        const std::string log = LogText();
        // Takes only lines closed by "\r\n" and steps over those two characters; a tail without
        // them ends the loop and is not counted.
        for (std::size_t at = 0, end; (end = log.find("\r\n", at)) != std::string::npos;
             at = end + 2) {
            const std::string line = log.substr(at, end - at);
            // The outcome is the text after the last tab. In a line without a tab rfind gives
            // npos, and npos + 1 wraps to 0, so the whole line is taken.
            const std::string outcome = line.substr(line.rfind('\t') + 1);
            if (outcome.starts_with("key ")) lines.push_back(outcome);
        }
        return lines;
    }
    std::string LastKeyLine() {
        // With no key line yet, the placeholder makes the comparison fail with readable text,
        // where back() on an empty vector would be undefined.
        const std::vector<std::string> lines = KeyLines();
        return lines.empty() ? "(none)" : lines.back();
    }
    std::map<int, Hotkey> Held() const { return parts.Hotkeys.held; }
};

// Builds the expected map through the same IdOf that the form's keys go by, so a test names
// actions and need not know their numbers.
std::map<int, Hotkey> HeldAs(std::initializer_list<std::pair<KeyAction, Hotkey>> keys) {
    std::map<int, Hotkey> held;
    for (const auto& [action, key] : keys) held[KeyRegistration::IdOf(action)] = key;
    return held;
}

// On Windows the virtual-key code of a letter is its uppercase character code, so 'S' can stand
// for the key itself.
const Hotkey kCtrlAltS{kModControl | kModAlt, 'S'};
const Hotkey kCtrlAltM{kModControl | kModAlt, 'M'};
const Hotkey kCtrlAltL{kModControl | kModAlt, 'L'};
const Hotkey kCtrlAltR{kModControl | kModAlt, 'R'};

// --- Holding the keys -------------------------------------------------------

TEST_F(HotkeyActionsTest, KeysAreHeldAsTheFileAsksAndGivenBackWhenChangedOrRemoved) {
    WriteFile("");
    Start();
    EXPECT_EQ(Held(), HeldAs({{KeyAction::Stop, kCtrlAltS},
                              {KeyAction::Maximize, kCtrlAltM},
                              {KeyAction::LeaveAlone, kCtrlAltL},
                              {KeyAction::AddRule, kCtrlAltR}}));
    // The steps run on one form without a restart, so each starts from the keys the step before
    // left. Their order matters: the broken file must keep what the swap before it set.
    struct Step {
        const char* name;
        std::string keys;
        std::map<int, Hotkey> held;
    };
    // The swap is the hard case. The registry refuses an id that already holds a key and a key
    // that another id holds, so Stop cannot get Ctrl+Alt+M while Maximize has it. The old keys
    // must be given back before the new ones are asked for.
    const Step steps[] = {
        {"Stop and Maximize swap their keys, LeaveAlone gone",
         "<Hotkeys><Stop>Ctrl+Alt+M</Stop><Maximize>Ctrl+Alt+S</Maximize>"
         "<AddRule>Ctrl+Alt+R</AddRule></Hotkeys>",
         HeldAs({{KeyAction::Stop, kCtrlAltM},
                 {KeyAction::Maximize, kCtrlAltS},
                 {KeyAction::AddRule, kCtrlAltR}})},
        {"a broken key keeps the keys before", "<Hotkeys><Stop>Ctrl+Alt+Foo</Stop></Hotkeys>",
         HeldAs({{KeyAction::Stop, kCtrlAltM},
                 {KeyAction::Maximize, kCtrlAltS},
                 {KeyAction::AddRule, kCtrlAltR}})},
        {"an empty Hotkeys", "<Hotkeys/>", {}},
        {"one again", "<Hotkeys><LeaveAlone>Alt+Ctrl+L</LeaveAlone></Hotkeys>",
         HeldAs({{KeyAction::LeaveAlone, kCtrlAltL}})},
        {"no Hotkeys", "", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Emptied at each step so that the count below belongs to this step's file alone.
        parts.TrayIcon.notices.clear();
        WriteFile("", false, step.keys);
        form().TimerTimer();  // the stamp changed
        form().TimerTimer();  // and held still: read
        EXPECT_EQ(Held(), step.held);
        // Only the broken file is told.
        EXPECT_EQ(parts.TrayIcon.notices.size(),
                  step.keys.find("Foo") != std::string::npos ? 1u : 0u);
        // A press of a key given back does nothing.
        const WindowHandle h = AddWindow();
        f.desktop.SetForeground(h);
        f.desktop.ClearCalls();
        form().HotkeyPressed(KeyRegistration::IdOf(KeyAction::Maximize));
        // The 2 has to be the id pressed on the line above. The first two steps hold Maximize, so
        // the press must act on the window; the last three do not, and the same press must leave
        // no call.
        EXPECT_EQ(f.desktop.Calls().empty(), !step.held.contains(2));
        f.desktop.DestroyWindow(h);
    }
}

TEST_F(HotkeyActionsTest, PelnorasOwnSaveKeepsTheKeysByteForByteAndReadsNothing) {
    // This test writes the file past WriteSettings, and the form saves it by itself, so neither
    // sets a stamp in the fake system. The stamps have to come from the real file for a change to
    // be noticed.
    f.system.UseRealFileStamps(true);
    // A file in pelnora's own layout, with the switches as the save writes them.
    const std::string file =
        settings::DomDocument::Parse(
            std::string(settings::testing::kDeclaration) +
                "<root><Tray><Change Type=\"2\">0</Change><Always Type=\"2\">0</Always>"
                "</Tray>" +
                kKeys + "<Rules><Log>True</Log></Rules></root>",
            L"")
            ->SaveToString();
    settings::testing::WriteBytes(File(), file);
    ui::TmainForm& form = Start();
    // Both counts are taken after Start, which itself reads the file and asks for the keys, so
    // only what the save causes can move them.
    const int registrations = parts.Hotkeys.registrations;
    const int loads = form.Watcher.Book().Loads();
    bool canClose = false;
    form.FormCloseQuery(canClose);
    // A changed stamp is read on the second tick, once it has held still. After a single tick the
    // test would pass even if the form were about to read its own save.
    form.TimerTimer();
    form.TimerTimer();
    EXPECT_EQ(settings::testing::ReadBytes(File()), file);
    EXPECT_EQ(form.Watcher.Book().Loads(), loads);
    EXPECT_EQ(parts.Hotkeys.registrations, registrations);
    EXPECT_EQ(Held().size(), 4u);
}

TEST_F(HotkeyActionsTest, WithoutHotkeysNoKeyIsAskedForAndNoneIsPressed) {
    WriteFile("", false, "");
    Start();
    // The fake counts each request, refused ones too, so 0 means that no key was even asked for.
    EXPECT_EQ(parts.Hotkeys.registrations, 0);
    // Every action is sent to the handler though none is held. Stop would show in the state, the
    // others as desktop calls, and each as a line in the log, so all three are checked.
    for (const KeyAction action : rules::kKeyActions) Press(action);
    EXPECT_FALSE(form().State().stop);
    EXPECT_TRUE(f.desktop.Calls().empty());
    EXPECT_TRUE(KeyLines().empty());
}

TEST_F(HotkeyActionsTest, AKeyAnotherProgramHoldsIsToldOnceAndTheOthersWork) {
    // Taken before Start, because the form asks for its keys while it starts. Two refused keys
    // rather than one show that a single notice names both.
    parts.Hotkeys.taken.insert(testing::FakeHotkeyRegistry::Of(kCtrlAltM));
    parts.Hotkeys.taken.insert(testing::FakeHotkeyRegistry::Of(kCtrlAltR));
    WriteFile("");
    Start();
    EXPECT_EQ(Held(), HeldAs({{KeyAction::Stop, kCtrlAltS}, {KeyAction::LeaveAlone, kCtrlAltL}}));
    const std::vector<std::wstring> told{
        L"Ctrl+Alt+M（Maximize）、Ctrl+Alt+R（AddRule）はほかのプログラムが使用しているため、"
        L"登録できませんでした。別のキーにするには、pelnora.xml の Hotkeys を書き換えてください。"};
    EXPECT_EQ(parts.TrayIcon.notices, told);
    EXPECT_EQ(KeyLines(), (std::vector<std::string>{
                              "key Maximize (Ctrl+Alt+M): held by another program",
                              "key AddRule (Ctrl+Alt+R): held by another program",
                          }));
    Press(KeyAction::Stop);
    EXPECT_TRUE(form().State().stop);

    // Read again, the file asks again: still held by the other, not told again.
    WriteFile("<Rule><Class>X</Class><Action>Ignore</Action></Rule>");
    // The first tick sees the new stamp and the second reads the file. The notices are not cleared
    // in this test, so comparing the whole list with told shows that the read added none.
    form().TimerTimer();
    form().TimerTimer();
    EXPECT_EQ(parts.TrayIcon.notices, told);
    // Let go by the other program: the next read holds it.
    parts.Hotkeys.taken.clear();
    WriteFile("");
    // The rewrite holds the same keys, but its new stamp leads to another read, and that read asks
    // again for the two keys refused before. All four are then held.
    form().TimerTimer();
    form().TimerTimer();
    EXPECT_EQ(Held().size(), 4u);
    EXPECT_EQ(parts.TrayIcon.notices, told);
}

// --- Stop ---------------------------------------------------------------------

TEST_F(HotkeyActionsTest, StopDoesWhatChoosingStopDoes) {
    WriteFile("");
    ui::TmainForm& form = Start();
    struct Step {
        const char* name;
        bool stoppedAfter;
        const wchar_t* hint;
        const char* logged;
    };
    // The second step starts from the stopped state that the first one leaves, so the pair covers
    // both directions of the switch.
    const Step steps[] = {
        {"to stopped", true, L"pelnora - 停止", "key Stop (Ctrl+Alt+S): watching stopped"},
        {"back to watching", false, L"pelnora", "key Stop (Ctrl+Alt+S): watching resumed"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Put in by hand so that there is something to forget. With the list already empty, a
        // count of 0 after the press would not show that the key restarted watching.
        form.Watcher.Handled().Add(65552);
        Press(KeyAction::Stop);
        EXPECT_EQ(form.Watcher.Handled().Count(), 0u);
        EXPECT_EQ(form.PPStop.Checked(), step.stoppedAfter);
        EXPECT_EQ(parts.TrayIcon.Hint(), step.hint);
        EXPECT_EQ(LastKeyLine(), step.logged);
        // Watching as the switch says.
        const WindowHandle h = AddWindow();
        f.desktop.Fire(kEventObjectCreate, h);
        EXPECT_EQ(f.desktop.IsZoomed(h), !step.stoppedAfter);
    }
}

// --- Maximize -----------------------------------------------------------------

TEST_F(HotkeyActionsTest, MaximizeOnEachKindOfForegroundWindow) {
    // The order gives the numbers in the log: Skipped is rule 1 and Plain is rule 2. The custom
    // size is on, so a window maximized without being moved to the slot can only be due to the
    // Plain rule.
    WriteFile(Rule("<Class>Skipped</Class><Action>Ignore</Action>") +
                  Rule("<Class>Plain</Class><Action>MaximizeOnly</Action>"),
              true);
    ui::TmainForm& form = Start();
    const std::uint32_t noMaximizeBox =
        platform::fake::kWsOverlappedWindow & ~platform::kWsMaximizeBox;
    // What happens to the window before the press. Created lets pelnora see its create event,
    // CreatedRestored also restores it afterwards, Gone destroys it, and NoWindow leaves it open
    // but puts nothing in front.
    enum class Before { Nothing, Created, CreatedRestored, Gone, NoWindow };
    struct Row {
        const char* name;
        FakeWindow window;
        Before before;
        const char* logged;  // after "key Maximize (Ctrl+Alt+M): "
        bool maximized;
        bool moved;  // to the slot, the custom size being on
    };
    // The key overrules an Ignore rule, since the Skipped window is maximized and moved, but it
    // keeps to MaximizeOnly, which still drops the custom size. Where several reasons fit, the
    // table fixes which one is logged: the taskbar row has no maximize box, and that is named, not
    // the taskbar.
    const Row rows[] = {
        {"ordinary", {}, Before::Nothing, "maximize requested", true, true},
        {"handled, restored by the user since",
         {},
         Before::CreatedRestored,
         "maximize requested",
         true,
         true},
        {"left alone by a rule",
         {.className = L"Skipped"},
         Before::Created,
         "maximize requested",
         true,
         true},
        {"without the custom size by a rule",
         {.className = L"Plain"},
         Before::Nothing,
         "maximize requested without the custom size by rule 2",
         true,
         false},
        {"its program hung",
         {.hung = true},
         Before::Nothing,
         "left alone: program not answering",
         false,
         false},
        {"without a maximize box",
         {.style = noMaximizeBox},
         Before::Nothing,
         "left alone: without a maximize box",
         false,
         false},
        {"pelnora's own",
         {.processId = platform::fake::FakeSystem::kOwnProcessId},
         Before::Nothing,
         "left alone: pelnora's own window",
         false,
         false},
        {"the desktop",
         {.title = L"Program Manager", .className = L"Progman"},
         Before::Nothing,
         "left alone: Program Manager",
         false,
         false},
        {"the desktop's wallpaper",
         {.title = L"", .className = L"WorkerW"},
         Before::Nothing,
         "left alone: the desktop or the taskbar",
         false,
         false},
        {"the taskbar",
         {.style = noMaximizeBox, .className = L"Shell_TrayWnd"},
         Before::Nothing,
         "left alone: without a maximize box",
         false,
         false},
        {"a drag image",
         {.title = L"Drag", .className = L"SysDragImage"},
         Before::Nothing,
         "left alone: excluded by table row 2",
         false,
         false},
        {"gone", {}, Before::Gone, "left alone: vanished", false, false},
        {"none in front", {}, Before::NoWindow, "left alone: vanished", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const WindowHandle h = AddWindow(row.window);
        if (row.before == Before::Created || row.before == Before::CreatedRestored)
            f.desktop.Fire(kEventObjectCreate, h);
        if (row.before == Before::CreatedRestored) f.desktop.ShowWindow(h, kSwRestore);
        if (row.before == Before::Gone) f.desktop.DestroyWindow(h);
        // Holds for each row: the Ignore rule kept the Skipped window as it was, and the handled
        // one was restored. A window found maximized later was therefore maximized by the key.
        ASSERT_FALSE(f.desktop.IsZoomed(h));
        // Handle 0 means that no window is in front. The row for a destroyed window still passes
        // its old handle, and both must end as vanished.
        f.desktop.SetForeground(row.before == Before::NoWindow ? 0 : h);
        f.desktop.ClearCalls();

        Press(KeyAction::Maximize);
        // The lists are compared whole, so order counts: an ordinary window gives Show and then
        // Move to 10, 20, 800, 600, the Plain one gives Show alone, and a refused window gives an
        // empty list.
        std::vector<WindowCall> calls;
        if (row.maximized) calls.push_back(WindowCall::Show(h, kSwShowMaximized));
        if (row.moved)
            calls.push_back(WindowCall::Move(h, kSlot.left, kSlot.top, kSlot.width, kSlot.height));
        // Checked before LastKeyLine, whose tick runs the always mode, which is on here and could
        // add calls of its own.
        EXPECT_EQ(f.desktop.Calls(), calls);
        EXPECT_EQ(LastKeyLine(), std::string("key Maximize (Ctrl+Alt+M): ") + row.logged);
        // Maximized by pelnora: handled, and the LeaveAlone key would restore it.
        EXPECT_EQ(form.Watcher.Handled().HandlingOf(h) == watch::Handling::Maximized,
                  row.maximized);
    }
}

TEST_F(HotkeyActionsTest, MaximizeTakesTheMonitorOfTheRuleThatLeftTheWindowAlone) {
    // The fixture has added the first monitor, so this one, 1280 wide and starting at x 1920, is
    // number 2 in the rule and in the log.
    const platform::MonitorId second =
        f.desktop.AddMonitor({1920, 0, 3200, 1024}, {1920, 0, 3200, 1000});
    WriteFile(Rule("<Class>Skipped</Class><Action>Ignore</Action><Monitor>2</Monitor>"));
    Start();
    const WindowHandle h = AddWindow({.className = L"Skipped"});
    // The rule's Ignore keeps the window from being maximized at its create event. The press then
    // overrules that action but still takes the rule's monitor.
    f.desktop.Fire(kEventObjectCreate, h);
    ASSERT_FALSE(f.desktop.IsZoomed(h));
    f.desktop.SetForeground(h);
    Press(KeyAction::Maximize);
    EXPECT_TRUE(f.desktop.IsZoomed(h));
    EXPECT_EQ(f.desktop.MonitorFromWindow(h), second);
    const std::vector<std::string> lines = KeyLines();
    // The move has to come before the maximizing, so that the window fills the second monitor and
    // not the one it was on.
    EXPECT_EQ(std::vector(lines.end() - 2, lines.end()),
              (std::vector<std::string>{"key Maximize (Ctrl+Alt+M): moved to monitor 2",
                                        "key Maximize (Ctrl+Alt+M): maximize requested"}));
}

// --- LeaveAlone ---------------------------------------------------------------

TEST_F(HotkeyActionsTest, LeaveAloneOnEachKindOfForegroundWindow) {
    // The always mode is on for the end of the loop, which shows that it passes over a window left
    // alone by the key.
    WriteFile("", true);
    ui::TmainForm& form = Start();
    const std::string alone = "left alone until it closes or watching restarts";
    // Each value but Nothing sends a create event first, so that it is pelnora that maximizes the
    // window.
    enum class Before { Nothing, MaximizedHere, MaximizedHereRestored, MaximizedHereHung };
    struct Row {
        const char* name;
        FakeWindow window;
        Before before;
        std::string logged;  // after "key LeaveAlone (Ctrl+Alt+L): "
        bool restored;
        bool leftAlone;
    };
    // A restore is asked for only if pelnora maximized the window, it is still maximized and its
    // program answers. The other ordinary windows are left alone without a call. The last two rows
    // are refused outright and not marked as left alone, so the loop stops early for them.
    const Row rows[] = {
        {"maximized by pelnora",
         {},
         Before::MaximizedHere,
         "restore requested, " + alone,
         true,
         true},
        {"maximized by pelnora, restored by the user since",
         {},
         Before::MaximizedHereRestored,
         alone,
         false,
         true},
        {"maximized by itself", {.maximized = true}, Before::Nothing, alone, false, true},
        {"never maximized", {}, Before::Nothing, alone, false, true},
        {"maximized by pelnora, its program hung since",
         {},
         Before::MaximizedHereHung,
         alone + ", not restored: program not answering",
         false,
         true},
        {"pelnora's own",
         {.processId = platform::fake::FakeSystem::kOwnProcessId},
         Before::Nothing,
         "left alone: pelnora's own window",
         false,
         false},
        {"the taskbar",
         {.className = L"Shell_TrayWnd"},
         Before::Nothing,
         "left alone: the desktop or the taskbar",
         false,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const WindowHandle h = AddWindow(row.window);
        if (row.before != Before::Nothing) {
            f.desktop.Fire(kEventObjectCreate, h);
            ASSERT_TRUE(f.desktop.IsZoomed(h));
        }
        if (row.before == Before::MaximizedHereRestored) f.desktop.ShowWindow(h, kSwRestore);
        // Set only after the create event and its check, so that pelnora has maximized the window
        // while its program still answered.
        if (row.before == Before::MaximizedHereHung) f.desktop.Window(h)->hung = true;
        // Taken before the press to work out the state after it. Maximized by itself gives true
        // and not restored, so it stays maximized; maximized by pelnora gives true and restored,
        // so it does not.
        const bool zoomed = f.desktop.IsZoomed(h);
        f.desktop.SetForeground(h);
        f.desktop.ClearCalls();

        Press(KeyAction::LeaveAlone);
        EXPECT_EQ(f.desktop.Calls(), row.restored ? std::vector{WindowCall::Show(h, kSwRestore)}
                                                  : std::vector<WindowCall>{});
        EXPECT_EQ(f.desktop.IsZoomed(h), zoomed && !row.restored);
        EXPECT_EQ(LastKeyLine(), "key LeaveAlone (Ctrl+Alt+L): " + row.logged);
        if (!row.leftAlone) continue;

        // Left alone: not by a create event, and not by the always mode,
        // though it is the maximized foreground window.
        f.desktop.Window(h)->hung = false;
        // Brought back to normal size first, so that the create event has a window it could
        // maximize. The test then maximizes the window itself, which gives the always mode
        // something to act on at the tick.
        f.desktop.ShowWindow(h, kSwRestore);
        f.desktop.ClearCalls();
        f.desktop.Fire(kEventObjectCreate, h);
        f.desktop.ShowWindow(h, kSwShowMaximized);
        form.TimerTimer();
        EXPECT_TRUE(f.desktop.Calls().empty());
    }
}

TEST_F(HotkeyActionsTest, ALeftAloneWindowIsNewAgainOnceWatchingRestartsAndPressesAreEachLogged) {
    WriteFile("");
    Start();
    const WindowHandle h = AddWindow();
    f.desktop.SetForeground(h);
    // Pressed twice on purpose: the second press changes nothing for the window, but it must get
    // its own line in the log.
    Press(KeyAction::LeaveAlone);
    Press(KeyAction::LeaveAlone);
    f.desktop.Fire(kEventObjectCreate, h);
    EXPECT_FALSE(f.desktop.IsZoomed(h));
    // Two presses stop watching and resume it, which forgets the windows left alone. The same
    // create event that did nothing above now maximizes the same window.
    Press(KeyAction::Stop);
    Press(KeyAction::Stop);
    f.desktop.Fire(kEventObjectCreate, h);
    EXPECT_TRUE(f.desktop.IsZoomed(h));
    const std::string alone =
        "key LeaveAlone (Ctrl+Alt+L): left alone until it closes or watching restarts";
    EXPECT_EQ(KeyLines(),
              (std::vector<std::string>{alone, alone, "key Stop (Ctrl+Alt+S): watching stopped",
                                        "key Stop (Ctrl+Alt+S): watching resumed"}));
}

// --- AddRule --------------------------------------------------------------------

TEST_F(HotkeyActionsTest, AddRuleWritesARuleForTheProgramOnceAndTakesItAtOnce) {
    f.system.UseRealFileStamps(true);  // its save changes the real file's stamp
    // The start shared by the notices of an added rule; each row appends its number and the rest
    // of the sentence.
    const std::wstring undo = L"取り消すには、pelnora.xml の Rules からこの Rule（規則 ";
    struct Row {
        const char* name;
        std::string rules;
        FakeWindow window;
        std::string fields;  // of the rule expected last in the file
        int number;
        std::wstring told;
        std::string logged;  // after "key AddRule (Ctrl+Alt+R): "
    };
    // Process 99 is not registered, so the second window can only be named by its class. The star
    // in that class is written as ?, and the rule still fits, as the next window shows. In the
    // last row PLAYER.EXE and player.exe count as the same program, so nothing is added.
    const Row rows[] = {
        {"its program",
         "",
         {},
         "<Exe>player.exe</Exe>",
         1,
         L"規則を追加しました。player.exe のウィンドウは今後最大化しません。" + undo +
             L"1）を削除してください。",
         "added as rule 1"},
        {"its class where its program cannot be read",
         Rule("<Exe>other.exe</Exe><Action>Ignore</Action>"),
         {.className = L"Player*Frame", .processId = 99},
         "<Class>Player?Frame</Class>",
         2,
         L"規則を追加しました。クラス「Player?Frame」のウィンドウは今後最大化しません。" + undo +
             L"2）を削除してください。",
         "added as rule 2"},
        {"a rule that stands already",
         Rule("<Exe>PLAYER.EXE</Exe><Action>Ignore</Action>"),
         {},
         "<Exe>PLAYER.EXE</Exe>",
         1,
         L"player.exe のウィンドウを最大化しない規則は、pelnora.xml にすでにあります（規則 1）。",
         "not added: the same rule stands as rule 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WriteFile(row.rules);
        ui::TmainForm& form = Start();
        parts.TrayIcon.notices.clear();
        // Maximized by pelnora first, unless the rule stands already: the
        // key restores it too.
        const bool added = row.logged.starts_with("added");
        const WindowHandle h = AddWindow(row.window);
        f.desktop.Fire(kEventObjectCreate, h);
        // Where the rule stands already, it has kept the window from being maximized, so there is
        // nothing for the key to restore in that row.
        ASSERT_EQ(f.desktop.IsZoomed(h), added);
        f.desktop.SetForeground(h);
        // Taken after Start and the create event, so the differences checked below come from the
        // press and what follows it.
        const int loads = form.Watcher.Book().Loads();
        const std::string before = settings::testing::ReadBytes(File());

        Press(KeyAction::AddRule);
        EXPECT_FALSE(f.desktop.IsZoomed(h));
        EXPECT_EQ(parts.TrayIcon.notices, std::vector<std::wstring>{row.told});
        const std::vector<std::string> lines = KeyLines();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(
            std::vector(lines.end() - 2, lines.end()),
            (std::vector<std::string>{"key AddRule (Ctrl+Alt+R): " + row.logged,
                                      std::string("key AddRule (Ctrl+Alt+R): ") +
                                          (added ? "restore requested, " : "") +
                                          "left alone until it closes or watching restarts"}));
        // Added last in pelnora's layout, the keys kept; a rule that stands
        // already: the file untouched.
        const std::string file = settings::testing::ReadBytes(File());
        // The text runs on to the closing Rules tag, so finding it shows both the layout and that
        // the new rule is the last one.
        const std::string rule = "\t\t<Rule>\n\t\t\t" + row.fields +
                                 "\n\t\t\t<Action>Ignore</Action>\n\t\t</Rule>\n\t</Rules>";
        if (added) {
            EXPECT_NE(file.find(rule), std::string::npos) << file;
            EXPECT_NE(file.find("<Hotkeys>"), std::string::npos) << file;
        } else {
            EXPECT_EQ(file, before);
        }

        // Read at once, and its own save is not read again: the program's
        // next window is left alone by it.
        EXPECT_EQ(form.Watcher.Book().Loads(), loads + (added ? 1 : 0));
        // The expected rule is the last in the file, so its number is also the count of rules: 2
        // where other.exe was there first.
        EXPECT_EQ(form.Watcher.Book().Rules().rules.size(), static_cast<std::size_t>(row.number));
        // A new handle, so the press on the first window cannot be what protects it; only the rule
        // can.
        const WindowHandle next = AddWindow(row.window);
        f.desktop.Fire(kEventObjectCreate, next);
        EXPECT_FALSE(f.desktop.IsZoomed(next));
        // Two ticks are what a changed file needs to be read. The count standing still after them
        // shows that the form knows the stamp of its own save.
        form.TimerTimer();
        form.TimerTimer();
        EXPECT_EQ(form.Watcher.Book().Loads(), loads + (added ? 1 : 0));
        EXPECT_EQ(Held().size(), 4u);
    }
}

TEST_F(HotkeyActionsTest, AddRuleOnAFileThatCannotBeSavedSaysSoAndLeavesTheWindowAlone) {
    WriteFile("");
    Start();
    parts.TrayIcon.notices.clear();
    // A folder where the file was: it can be neither read nor written.
    std::filesystem::remove(File());
    // The path exists but is a folder, so opening it as a file fails for reading as well as for
    // writing.
    std::filesystem::create_directory(File());
    const WindowHandle h = AddWindow();
    f.desktop.SetForeground(h);
    Press(KeyAction::AddRule);
    ASSERT_EQ(parts.TrayIcon.notices.size(), 1u);
    // Only the start of the notice is compared. The wide text is turned into UTF-8 so that a
    // failure can print it.
    EXPECT_TRUE(parts.TrayIcon.notices[0].starts_with(L"規則を追加できませんでした。"))
        << WideToUtf8Lossy(parts.TrayIcon.notices[0]);
    // No rule was written, so the window is passed over only because the key marked it as left
    // alone.
    f.desktop.Fire(kEventObjectCreate, h);
    EXPECT_FALSE(f.desktop.IsZoomed(h));
    // The folder is removed before KeyLines, because that ticks the form.
    std::filesystem::remove(File());
    EXPECT_EQ(KeyLines(), (std::vector<std::string>{
                              "key AddRule (Ctrl+Alt+R): not added: the settings file cannot be "
                              "read or saved",
                              "key AddRule (Ctrl+Alt+R): left alone until it closes or watching "
                              "restarts"}));
}

// A store app's frame belongs to ApplicationFrameHost.exe, the app's window
// in it to the app (app_frames_test.cpp names the documentation): the rule
// names the app, so that the app's next frame is left alone and other store
// apps are not.
TEST_F(HotkeyActionsTest, AddRuleOnAStoreAppsFrameNamesTheApp) {
    constexpr std::uint32_t kHostPid = 30;
    f.system.AddProcess(kHostPid,
                        L"\\Device\\HarddiskVolume1\\Windows\\System32\\ApplicationFrameHost.exe");
    WriteFile("");
    Start();
    // Makes the pair of windows a store app has: a frame owned by the host process and a child in
    // it owned by the player. The frame's handle is returned, since that is the window in front
    // and the one whose create event is sent.
    const auto frame = [&] {
        const WindowHandle h = f.desktop.AddWindow(
            {.title = L"Player", .className = L"ApplicationFrameWindow", .processId = kHostPid});
        f.desktop.AddWindow({.parent = h,
                             .style = platform::kWsChild | platform::kWsVisible,
                             .className = L"Windows.UI.Core.CoreWindow",
                             .processId = kPlayerPid});
        return h;
    };
    const WindowHandle h = frame();
    f.desktop.SetForeground(h);
    Press(KeyAction::AddRule);
    EXPECT_NE(settings::testing::ReadBytes(File()).find("<Exe>player.exe</Exe>"),
              std::string::npos);
    // The first key line tells of the rule; the line that the window is left alone comes after it.
    EXPECT_EQ(KeyLines().front(), "key AddRule (Ctrl+Alt+R): added as rule 1");
    const WindowHandle next = frame();
    f.desktop.Fire(kEventObjectCreate, next);
    EXPECT_FALSE(f.desktop.IsZoomed(next));
    // Another store app's frame is maximized.
    const WindowHandle other = f.desktop.AddWindow(
        {.title = L"Other", .className = L"ApplicationFrameWindow", .processId = kHostPid});
    // This frame has the same class and host process as the player's, and only the process of its
    // child differs. A rule naming ApplicationFrameHost.exe or the frame's class would have left
    // it alone as well.
    f.desktop.AddWindow({.parent = other,
                         .style = platform::kWsChild | platform::kWsVisible,
                         .className = L"Windows.UI.Core.CoreWindow",
                         .processId = 31});
    f.desktop.Fire(kEventObjectCreate, other);
    EXPECT_TRUE(f.desktop.IsZoomed(other));
}

// AddRule says what is true: nothing is written where the rule would not
// be in force, and the balloon says why; the window is left alone all the
// same, as the user asked.
TEST_F(HotkeyActionsTest, AddRuleWritesNothingWhereTheRuleWouldNotBeInForce) {
    constexpr std::uint32_t kHostPid = 30;
    f.system.AddProcess(kHostPid,
                        L"\\Device\\HarddiskVolume1\\Windows\\System32\\ApplicationFrameHost.exe");
    struct Row {
        const char* name;
        std::string rules;
        FakeWindow window;
        std::wstring told;   // how the balloon begins
        std::string logged;  // after "key AddRule (Ctrl+Alt+R): "
    };
    // In the last row the first rule that fits decides, so an Ignore rule added behind the
    // Maximize rule for player.exe would have no effect. The first row has a frame but no child
    // window, so no app can be named.
    const Row rows[] = {
        {"a store app's frame without its app",
         "",
         {.title = L"Player", .className = L"ApplicationFrameWindow", .processId = kHostPid},
         L"ストア アプリのウィンドウがまだ表示されていないため",
         "not added: the store app's window is not in its frame yet"},
        // Broken after the start (a broken file holds no keys): the rules
        // read before stay in force, the keys with them.
        {"a broken rule elsewhere in the file",
         "broken later",
         {},
         L"pelnora.xml の規則に誤りがあり",
         "not added: the rules in the settings file are broken"},
        {"an earlier rule maximizes the program",
         Rule("<Exe>player.exe</Exe><Action>Maximize</Action>"),
         {},
         L"player.exe のウィンドウには pelnora.xml の規則 1 が先に当てはまるため",
         "not added: an earlier rule decides the window, rule 1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The text is a marker and not rules: such a row starts with a good file, so that the keys
        // are held, and gets the broken one afterwards.
        const bool brokenLater = row.rules == "broken later";
        WriteFile(brokenLater ? "" : row.rules);
        Start();
        if (brokenLater) {
            // Hide is not an action the rules accept, so this file is refused when the second tick
            // reads it, and the rules and keys from the start stay.
            WriteFile(Rule("<Exe>other.exe</Exe><Action>Hide</Action>"));
            form().TimerTimer();
            form().TimerTimer();
        }
        // The broken file gives a notice of its own, which must not be counted with the one for
        // the key.
        parts.TrayIcon.notices.clear();
        const std::string before = settings::testing::ReadBytes(File());
        const WindowHandle h = AddWindow(row.window);
        f.desktop.SetForeground(h);
        Press(KeyAction::AddRule);
        EXPECT_EQ(settings::testing::ReadBytes(File()), before);
        ASSERT_EQ(parts.TrayIcon.notices.size(), 1u);
        EXPECT_TRUE(parts.TrayIcon.notices[0].starts_with(row.told))
            << WideToUtf8Lossy(parts.TrayIcon.notices[0]);
        const std::vector<std::string> lines = KeyLines();
        // Looked for anywhere in the list, because the line that the window is left alone follows
        // it.
        EXPECT_NE(std::ranges::find(lines, "key AddRule (Ctrl+Alt+R): " + row.logged), lines.end())
            << ::testing::PrintToString(lines);
        f.desktop.Fire(kEventObjectCreate, h);
        EXPECT_FALSE(f.desktop.IsZoomed(h)) << "left alone as asked";
    }
}

TEST_F(HotkeyActionsTest, AddRuleWritesNothingForTheDesktopOrPelnorasOwnWindows) {
    WriteFile("");
    Start();
    const std::string before = settings::testing::ReadBytes(File());
    // Added straight to the desktop and not through the fixture's AddWindow, so the title and
    // process are exactly those given here.
    for (const FakeWindow& window :
         {FakeWindow{.title = L"", .className = L"WorkerW", .processId = kPlayerPid},
          FakeWindow{.title = L"pelnora",
          .processId = platform::fake::FakeSystem::kOwnProcessId}}) {
        f.desktop.SetForeground(f.desktop.AddWindow(window));
        Press(KeyAction::AddRule);
    }
    EXPECT_EQ(settings::testing::ReadBytes(File()), before);
    // Unlike the refusals in the test before, these are told in the log alone, with no notice.
    // Each window has one line only, the refusal, and none saying that it is left alone until it
    // closes.
    EXPECT_TRUE(parts.TrayIcon.notices.empty());
    EXPECT_EQ(KeyLines(), (std::vector<std::string>{
                              "key AddRule (Ctrl+Alt+R): left alone: the desktop or the taskbar",
                              "key AddRule (Ctrl+Alt+R): left alone: pelnora's own window"}));
}

}  // namespace
}  // namespace pelnora
