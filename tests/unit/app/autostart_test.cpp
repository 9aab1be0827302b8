// pelnora.exe /autostart on|elevated|off: the command line, the entries each
// mode leaves, what a failure leaves, and the task's definition XML.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "common/Utf8.h"
#include "platform/fake/FakeStartupEntries.h"
#include "app/Autostart.h"
#include "app/LogonTask.h"

namespace pelnora::app {
namespace {

using platform::EntryOutcome;
using platform::fake::FakeStartupEntries;

// Tests the /autostart switch in three stages: parsing the arguments, running a mode against an
// in-memory set of Run values and tasks, and building the task's XML. Most tests loop over a
// table; a row gives a starting state, sometimes a forced failure, and the exit code, line, calls
// or entries expected afterwards. The fixture's single entries object is shared by the rows of a
// test, so those loops reset it first and force failures only after that. The codes below come
// back as hexadecimal text in the expected lines.
constexpr std::uint32_t kAccessDenied = 0x80070005;
constexpr std::uint32_t kNotRunning = 0x80041315;          // SCHED_E_SERVICE_NOT_RUNNING
constexpr std::uint32_t kClassNotRegistered = 0x80040154;  // REGDB_E_CLASSNOTREG
// The kind decides the outcome, not only the code: for a task, Refused leads to the advice to run
// as administrator, Failed to the general line, and NoScheduler counts as nothing to remove for on
// and off.
const EntryOutcome kRefused{EntryOutcome::Kind::Refused, kAccessDenied};
const EntryOutcome kBroken{EntryOutcome::Kind::Failed, kNotRunning};
const EntryOutcome kNoScheduler{EntryOutcome::Kind::NoScheduler, kClassNotRegistered};

// --- The command line -----------------------------------------------------

TEST(AutostartSwitch, OnlyAFirstArgumentAutostartIsTheSwitch) {
    struct Row {
        const char* name;
        std::vector<std::wstring> args;
        bool isSwitch;
        // Empty with isSwitch true means that the switch was given without a usable value, as in
        // "/autostart elevate", which must not be mistaken for an ordinary argument. Rows with
        // isSwitch false never reach this comparison.
        std::optional<AutostartMode> mode;
    };
    const Row rows[] = {
        {"no arguments", {}, false, {}},
        {"another argument", {L"/min"}, false, {}},
        {"the switch after another argument", {L"x", L"/autostart", L"on"}, false, {}},
        {"value joined by a colon is no switch", {L"/autostart:on"}, false, {}},
        {"on", {L"/autostart", L"on"}, true, AutostartMode::On},
        {"elevated", {L"/autostart", L"elevated"}, true, AutostartMode::Elevated},
        {"off", {L"/autostart", L"off"}, true, AutostartMode::Off},
        {"letter case aside, dash form",
         {L"-AutoStart", L"ELEVATED"},
         true,
         AutostartMode::Elevated},
        {"value missing", {L"/autostart"}, true, {}},
        {"value unknown", {L"/autostart", L"elevate"}, true, {}},
        {"more words after the value", {L"/autostart", L"on", L"now"}, true, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto parsed = ParseAutostartSwitch(row.args);
        ASSERT_EQ(parsed.has_value(), row.isSwitch);
        if (parsed) {
            EXPECT_EQ(parsed->mode, row.mode);
        }
    }
}

TEST(AutostartSwitch, ABadValueChangesNothingAndTellsTheUsage) {
    FakeStartupEntries entries;
    // A default AutostartSwitch has no mode, the same result the parser gives for "/autostart"
    // alone. The empty call log shows that neither the Run value nor the task was touched.
    const auto result = RunAutostartSwitch(entries, AutostartSwitch{});
    EXPECT_EQ(result.exitCode, kAutostartUsage);
    EXPECT_EQ(result.line, L"pelnora: 使い方: pelnora.exe /autostart on|elevated|off");
    EXPECT_TRUE(entries.calls.empty());
}

// --- The entries each mode leaves ----------------------------------------

class Autostart : public ::testing::Test {
protected:
    // Follows the current entries.userSid, so a changed user changes which task the helpers look
    // up.
    std::wstring TaskName() const { return LogonTaskName(entries.userSid); }
    // Nothing means that the value is absent, which an empty text could not tell apart from a
    // value that is there but blank.
    std::optional<std::wstring> RunValue() const {
        const auto it = entries.runValues.find(L"pelnora");
        if (it == entries.runValues.end()) return std::nullopt;
        return it->second;
    }
    std::optional<std::wstring> Task() const {
        const auto it = entries.tasks.find(TaskName());
        if (it == entries.tasks.end()) return std::nullopt;
        return it->second;
    }
    // Writes straight into the maps, so the setup leaves no trace in entries.calls. The last two
    // entries are added whatever the flags say, to expose a removal that reaches beyond pelnora's
    // value and this user's task.
    void Start(bool runValue, bool task) {
        if (runValue) entries.runValues[L"pelnora"] = L"\"C:\\old\\pelnora.exe\"";
        if (task) entries.tasks[TaskName()] = L"<Task/>";
        entries.runValues[L"OtherProgram"] = L"other.exe";
        entries.tasks[L"pelnora-S-1-5-21-9-9-9-1002"] = L"<Task/>";  // another user's
    }
    // Skips the parser and hands over the mode directly, so these tests depend only on what
    // RunAutostartSwitch does.
    AutostartResult Run(AutostartMode mode) {
        return RunAutostartSwitch(entries, AutostartSwitch{mode});
    }

    FakeStartupEntries entries;
};

// Runs three modes from four starts, twelve cases in all. The expected calls do not depend on the
// start: the other entry is removed even when it was not there, and a removal that finds nothing
// still ends in kAutostartDone.
TEST_F(Autostart, EachModeLeavesItsEntryAndOnlyItFromAnyStart) {
    struct Row {
        AutostartMode mode;
        bool runValue;
        bool task;
        const wchar_t* line;
        // Compared as a whole list, so the order counts too: on must set the Run value before it
        // unregisters the task, and elevated must register the task before it deletes the Run
        // value.
        std::vector<std::wstring> calls;
    };
    // Can be taken once before the loops because resetting entries brings back the same default
    // user.
    const std::wstring name = TaskName();
    const Row rows[] = {
        {AutostartMode::On,
         true,
         false,
         L"pelnora: Windows の開始時に起動するよう登録しました。",
         {L"set pelnora", L"unregister " + name}},
        {AutostartMode::Elevated,
         false,
         true,
         L"pelnora: Windows の開始時に管理者として起動するよう登録しました。",
         {L"register " + name, L"delete pelnora"}},
        {AutostartMode::Off,
         false,
         false,
         L"pelnora: Windows の開始時に起動しないようにしました。",
         {L"delete pelnora", L"unregister " + name}},
    };
    for (const auto& row : rows) {
        for (const bool hadRunValue : {false, true}) {
            for (const bool hadTask : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << "mode " << static_cast<int>(row.mode) << ", had Run value "
                             << hadRunValue << ", had task " << hadTask);
                // Clears the call log along with the entries; otherwise the calls of earlier cases
                // would pile up and the comparison below would fail from the second case on.
                entries = {};
                Start(hadRunValue, hadTask);
                const auto result = Run(row.mode);
                EXPECT_EQ(result.exitCode, kAutostartDone);
                EXPECT_EQ(result.line, row.line);
                EXPECT_EQ(entries.calls, row.calls);
                EXPECT_EQ(RunValue().has_value(), row.runValue);
                EXPECT_EQ(Task().has_value(), row.task);
                // Other programs' values and other users' tasks stay.
                EXPECT_EQ(entries.runValues.count(L"OtherProgram"), 1u);
                EXPECT_EQ(entries.tasks.count(L"pelnora-S-1-5-21-9-9-9-1002"), 1u);
            }
        }
    }
}

TEST_F(Autostart, TheRunValueIsTheQuotedPathAndTheTaskTheUsersDefinition) {
    // The spaces show why the Run value needs its quotes, as an unquoted command line could be
    // split at "C:\Program". The ampersand must stay as it is in the registry and is escaped only
    // in the XML.
    entries.executablePath = L"C:\\Program Files\\Tools & More\\pelnora.exe";
    ASSERT_EQ(Run(AutostartMode::On).exitCode, kAutostartDone);
    EXPECT_EQ(RunValue(), L"\"C:\\Program Files\\Tools & More\\pelnora.exe\"");

    ASSERT_EQ(Run(AutostartMode::Elevated).exitCode, kAutostartDone);
    EXPECT_EQ(TaskName(), L"pelnora-S-1-5-21-1-2-3-1001");
    // Shows only that the current path and user reached the definition, since both sides come from
    // LogonTaskXml; its content is checked by the LogonTaskXml tests below.
    EXPECT_EQ(Task(), LogonTaskXml(entries.executablePath, entries.userSid));
}

// A failure keeps the start pelnora had: the new entry is put in place
// before the old one is removed, and the exit code and line say what failed.
TEST_F(Autostart, AFailureNeverRemovesTheStartThatWasThere) {
    struct Row {
        const char* name;
        AutostartMode mode;
        bool hadRunValue;
        bool hadTask;
        // Forces the outcome of whichever operation the mode performs on the Run value: the set
        // under on, the deletion under elevated and off. taskFailure does the same for registering
        // and unregistering.
        std::optional<EntryOutcome> runValueFailure;
        std::optional<EntryOutcome> taskFailure;
        int exitCode;
        std::wstring line;
        // What must be there after the run. With on and a refused Run value, the run stops before
        // the task is touched: no Run value, task kept. With elevated and a refused deletion, the
        // task is already registered, so both are there. Off tries both removals even if the first
        // fails.
        bool runValue;
        bool task;
    };
    // The same line serves a refused Run value in all modes; only a refused task brings the advice
    // to run as administrator.
    const std::wstring runFailed =
        L"pelnora: レジストリの Run 値を変更できませんでした (0x80070005)。";
    const std::wstring taskRefused =
        L"pelnora: タスク スケジューラのタスクを変更するには、管理者として実行してください "
        L"(0x80070005)。";
    const std::wstring taskBroken =
        L"pelnora: タスク スケジューラのタスクを変更できませんでした (0x80041315)。";
    const Row rows[] = {
        {"on: Run value refused, the task stays",
         AutostartMode::On,
         false,
         true,
         kRefused,
         {},
         kAutostartRunValueFailed,
         runFailed,
         false,
         true},
        {"on: task removal refused, both stay",
         AutostartMode::On,
         false,
         true,
         {},
         kRefused,
         kAutostartTaskNeedsAdministrator,
         taskRefused,
         true,
         true},
        {"on: scheduler not answering, a task made earlier may be there: told",
         AutostartMode::On,
         false,
         true,
         {},
         kBroken,
         kAutostartTaskFailed,
         taskBroken,
         true,
         true},
        {"elevated: task refused, the Run value stays",
         AutostartMode::Elevated,
         true,
         false,
         {},
         kRefused,
         kAutostartTaskNeedsAdministrator,
         taskRefused,
         true,
         false},
        {"elevated: scheduler not running",
         AutostartMode::Elevated,
         true,
         false,
         {},
         kBroken,
         kAutostartTaskFailed,
         taskBroken,
         true,
         false},
        {"elevated: Run value removal refused, both stay",
         AutostartMode::Elevated,
         true,
         false,
         kRefused,
         {},
         kAutostartRunValueFailed,
         runFailed,
         true,
         true},
        {"off: Run value refused, the task is still removed",
         AutostartMode::Off,
         true,
         true,
         kRefused,
         {},
         kAutostartRunValueFailed,
         runFailed,
         true,
         false},
        {"off: task refused, the Run value is still removed",
         AutostartMode::Off,
         true,
         true,
         {},
         kRefused,
         kAutostartTaskNeedsAdministrator,
         taskRefused,
         false,
         true},
        {"off: both fail, the first is told", AutostartMode::Off, true, true, kRefused, kBroken,
         kAutostartRunValueFailed, runFailed, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        entries = {};
        Start(row.hadRunValue, row.hadTask);
        // Must come after the reset, which would wipe the forced outcomes.
        entries.runValueFailure = row.runValueFailure;
        entries.taskFailure = row.taskFailure;
        const auto result = Run(row.mode);
        EXPECT_EQ(result.exitCode, row.exitCode);
        EXPECT_EQ(result.line, row.line);
        EXPECT_EQ(RunValue().has_value(), row.runValue);
        EXPECT_EQ(Task().has_value(), row.task);
    }
}

// Without the Task Scheduler's class no task of pelnora's can be there:
// nothing to remove is no failure of on or off; elevated cannot be done.
TEST_F(Autostart, WithoutATaskSchedulerOnlyElevatedFails) {
    struct Row {
        AutostartMode mode;
        int exitCode;
        std::wstring line;
        // On and off set or clear the Run value whatever was there, so one answer fits both
        // starts; elevated fails before it reaches the Run value.
        std::optional<bool> runValue;  // none: as it was
    };
    const Row rows[] = {
        {AutostartMode::On, kAutostartDone,
         L"pelnora: Windows の開始時に起動するよう登録しました。", true},
        {AutostartMode::Off, kAutostartDone,
         L"pelnora: Windows の開始時に起動しないようにしました。", false},
        {AutostartMode::Elevated,
         kAutostartTaskFailed,
         L"pelnora: タスク スケジューラのタスクを変更できませんでした (0x80040154)。",
         {}},
    };
    for (const auto& row : rows) {
        for (const bool hadRunValue : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(row.mode)
                                            << ", had Run value " << hadRunValue);
            entries = {};
            // Starts without a task, as none can have been registered when the scheduler's class
            // is missing.
            Start(hadRunValue, false);
            // The same on and off rows would end in kAutostartTaskFailed with kBroken, because a
            // scheduler that exists but does not answer may still hold a task.
            entries.taskFailure = kNoScheduler;
            const auto result = Run(row.mode);
            EXPECT_EQ(result.exitCode, row.exitCode);
            EXPECT_EQ(result.line, row.line);
            // For elevated the expectation falls back to the start: true if there was a Run value,
            // false if not.
            EXPECT_EQ(RunValue().has_value(), row.runValue.value_or(hadRunValue));
            EXPECT_FALSE(Task());
        }
    }
}

TEST_F(Autostart, AnUnknownExecutableOrUserChangesNothing) {
    struct Row {
        const char* name;
        AutostartMode mode;
        bool pathKnown;
        bool sidKnown;
        int exitCode;
        // Shows how far the run came. Without the user the task cannot be named, so on and off
        // finish their Run value step and then fail, while elevated makes no call at all and so
        // leaves an existing Run value alone.
        std::vector<std::wstring> calls;
    };
    // Only the end of the line is compared, since the words before it depend on which entry
    // failed; the exit code tells that.
    const std::wstring fail = L"(0x80004005)。";  // E_FAIL
    const Row rows[] = {
        {"on without the executable", AutostartMode::On, false, true, kAutostartRunValueFailed, {}},
        {"on without the user: Run value set, task unknown",
         AutostartMode::On,
         true,
         false,
         kAutostartTaskFailed,
         {L"set pelnora"}},
        {"elevated without the executable",
         AutostartMode::Elevated,
         false,
         true,
         kAutostartTaskFailed,
         {}},
        {"elevated without the user",
         AutostartMode::Elevated,
         true,
         false,
         kAutostartTaskFailed,
         {}},
        {"off without the user: Run value removed",
         AutostartMode::Off,
         true,
         false,
         kAutostartTaskFailed,
         {L"delete pelnora"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        entries = {};
        // Cleared text stands for a path or user that could not be found out. Start is not called
        // here, so the calls alone show what was done.
        if (!row.pathKnown) entries.executablePath.clear();
        if (!row.sidKnown) entries.userSid.clear();
        const auto result = Run(row.mode);
        EXPECT_EQ(result.exitCode, row.exitCode);
        EXPECT_TRUE(result.line.ends_with(fail)) << WideToUtf8Lossy(result.line);
        EXPECT_EQ(entries.calls, row.calls);
    }
}

// --- The task's definition ------------------------------------------------

// The XML as the Task Scheduler reads it: parsed, so that escaping and
// structure are checked, not the layout.
pugi::xml_node ParsedTask(pugi::xml_document& doc, const std::wstring& xml) {
    const std::string utf8 = WideToUtf8Lossy(xml);
    // The declaration says UTF-16 but the buffer is UTF-8 by now, so the encoding is given
    // explicitly. parse_declaration is needed because pugixml drops the declaration by default,
    // and a test reads its encoding attribute.
    const auto parsed =
        doc.load_buffer(utf8.data(), utf8.size(), pugi::parse_default | pugi::parse_declaration,
                        pugi::encoding_utf8);
    // An ASSERT cannot be used in a function that returns a value, so callers have to cope with a
    // null node themselves.
    EXPECT_TRUE(parsed) << parsed.description();
    return doc.child("Task");
}

std::string Text(pugi::xml_node task, const char* path) {
    // A wrong path or an element without text gives "<missing>", so the failure message tells it
    // apart from a wrong value.
    return task.first_element_by_path(path).text().as_string("<missing>");
}

TEST(LogonTaskXml, ALogonTaskOfThatUserWithTheHighestRightsAndNoLimits) {
    pugi::xml_document doc;
    const std::wstring sid = L"S-1-5-21-1-2-3-1001";
    const auto task = ParsedTask(doc, LogonTaskXml(L"C:\\apps\\pelnora.exe", sid));
    ASSERT_TRUE(task);
    // The declaration is the document's first child, ahead of Task.
    EXPECT_STREQ(doc.first_child().attribute("encoding").value(), "UTF-16");
    EXPECT_STREQ(task.attribute("version").value(), "1.2");
    EXPECT_STREQ(task.attribute("xmlns").value(),
                 "http://schemas.microsoft.com/windows/2004/02/mit/task");

    struct Row {
        const char* path;
        std::string value;
    };
    const Row rows[] = {
        {"Triggers/LogonTrigger/Enabled", "true"},
        {"Triggers/LogonTrigger/UserId", "S-1-5-21-1-2-3-1001"},
        {"Principals/Principal/UserId", "S-1-5-21-1-2-3-1001"},
        {"Principals/Principal/LogonType", "InteractiveToken"},
        {"Principals/Principal/RunLevel", "HighestAvailable"},
        {"Settings/MultipleInstancesPolicy", "IgnoreNew"},
        {"Settings/DisallowStartIfOnBatteries", "false"},
        {"Settings/StopIfGoingOnBatteries", "false"},
        {"Settings/ExecutionTimeLimit", "PT0S"},
        {"Settings/Priority", "4"},
        {"Actions/Exec/Command", "C:\\apps\\pelnora.exe"},
        {"RegistrationInfo/Description", "ログオン時に pelnora を最上位の特権で起動します。"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(Text(task, row.path), row.value);
    }
    // One trigger, one principal, one action, and the action runs as it.
    EXPECT_EQ(std::distance(task.child("Triggers").begin(), task.child("Triggers").end()), 1);
    EXPECT_EQ(std::distance(task.child("Actions").begin(), task.child("Actions").end()), 1);
    // Context names the principal the action runs under; if the two differed, the RunLevel checked
    // above would not be tied to the action.
    EXPECT_STREQ(task.child("Actions").attribute("Context").value(),
                 task.child("Principals").child("Principal").attribute("id").value());
    // The task starts pelnora without arguments.
    EXPECT_FALSE(task.child("Actions").child("Exec").child("Arguments"));
}

TEST(LogonTaskXml, TextsAreEscaped) {
    struct Row {
        std::wstring path;
        // The path as it reads after parsing, so it equals the input: an ampersand left unescaped
        // would break the parse or change the text. The {USER} row makes sure that a path
        // resembling a placeholder is not filled in.
        std::string expected;
    };
    const Row rows[] = {
        {L"C:\\A & B\\<x>\\pelnora.exe", "C:\\A & B\\<x>\\pelnora.exe"},
        {L"C:\\\"q\"\\'s\\pelnora.exe", "C:\\\"q\"\\'s\\pelnora.exe"},
        {L"C:\\ツール\\pelnora.exe", "C:\\ツール\\pelnora.exe"},
        {L"C:\\{USER}\\pelnora.exe", "C:\\{USER}\\pelnora.exe"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        pugi::xml_document doc;
        const auto task = ParsedTask(doc, LogonTaskXml(row.path, L"S-1-5-21-1-2-3-1001"));
        EXPECT_EQ(Text(task, "Actions/Exec/Command"), row.expected);
    }
}

TEST(LogonTaskXml, TheNameHoldsTheUserSoThatUsersDoNotShareATask) {
    // The user's SID is appended unchanged, so accounts ending in 1001 and 1002 get separate tasks
    // and neither replaces the other's.
    EXPECT_EQ(LogonTaskName(L"S-1-5-21-1-2-3-1001"), L"pelnora-S-1-5-21-1-2-3-1001");
    EXPECT_NE(LogonTaskName(L"S-1-5-21-1-2-3-1001"), LogonTaskName(L"S-1-5-21-1-2-3-1002"));
}

}  // namespace
}  // namespace pelnora::app
