/*
 * Turns the command line words into a mode, and the mode into changes of two start-up entries: the
 * Run value and the per-user logon task. The helpers look up the executable's path and the user's
 * SID through StartupEntries and hand back an EntryOutcome. An outcome that is not done becomes an
 * exit code with a Japanese console line. No state is kept here between calls.
 */
#include "app/Autostart.h"

#include "common/Ascii.h"
#include "app/LogonTask.h"

namespace pelnora::app {

namespace {

using platform::EntryOutcome;
using platform::StartupEntries;

constexpr std::uint32_t kHresultFail = 0x80004005;  // E_FAIL: this executable or user unknown

// The console lines, Japanese like the program's other texts.
constexpr wchar_t kDoneOn[] = L"pelnora: Windows の開始時に起動するよう登録しました。";
constexpr wchar_t kDoneElevated[] =
    L"pelnora: Windows の開始時に管理者として起動するよう登録しました。";
constexpr wchar_t kDoneOff[] = L"pelnora: Windows の開始時に起動しないようにしました。";
constexpr wchar_t kUsage[] = L"pelnora: 使い方: pelnora.exe /autostart on|elevated|off";
constexpr wchar_t kRunValueFailed[] = L"pelnora: レジストリの Run 値を変更できませんでした";
constexpr wchar_t kTaskFailed[] = L"pelnora: タスク スケジューラのタスクを変更できませんでした";
constexpr wchar_t kTaskNeedsAdministrator[] =
    L"pelnora: タスク スケジューラのタスクを変更するには、管理者として実行してください";

bool IsWord(const std::wstring& arg, const wchar_t* word) {
    return AsciiUpper(arg) == AsciiUpper(std::wstring(word));
}

std::wstring Hex(std::uint32_t code) {
    std::wstring text = L"0x";
    AppendHexDigits(text, code, 8);
    return text;
}

// The texts passed as what carry no full stop, because the code and the stop are added here:
// 0x80004005 ends the line with " (0x80004005)。".
AutostartResult Failure(int exitCode, const wchar_t* what, std::uint32_t code) {
    return {exitCode, std::wstring(what) + L" (" + Hex(code) + L")。"};
}

AutostartResult RunValueFailure(const EntryOutcome& outcome) {
    return Failure(kAutostartRunValueFailed, kRunValueFailed, outcome.code);
}

AutostartResult TaskFailure(const EntryOutcome& outcome) {
    // Refused alone gets the exit code and text that ask for administrator rights; other failures
    // of the task end with exit code 4.
    if (outcome.kind == EntryOutcome::Kind::Refused) {
        return Failure(kAutostartTaskNeedsAdministrator, kTaskNeedsAdministrator, outcome.code);
    }
    return Failure(kAutostartTaskFailed, kTaskFailed, outcome.code);
}

EntryOutcome Unknown() { return {EntryOutcome::Kind::Failed, kHresultFail}; }

EntryOutcome SetRunValue(StartupEntries& entries) {
    const std::wstring path = entries.ExecutablePath();
    if (path.empty()) return Unknown();
    // Quoted, so that a folder with blanks in its name starts this program.
    return entries.SetRunValue(kRunValueName, L"\"" + path + L"\"");
}

EntryOutcome RegisterTask(StartupEntries& entries) {
    const std::wstring path = entries.ExecutablePath();
    const std::wstring sid = entries.UserSid();
    // The SID names the task and goes into its XML, so without it or the path nothing is
    // registered.
    if (path.empty() || sid.empty()) return Unknown();
    return entries.RegisterTask(LogonTaskName(sid), LogonTaskXml(path, sid));
}

EntryOutcome DeleteTask(StartupEntries& entries) {
    const std::wstring sid = entries.UserSid();
    if (sid.empty()) return Unknown();
    const EntryOutcome outcome = entries.DeleteTask(LogonTaskName(sid));
    // No task of ours can be there to remove. A scheduler that is there but
    // does not answer stays a failure: an earlier "elevated" may have left one.
    if (outcome.kind == EntryOutcome::Kind::NoScheduler) return EntryOutcome::Ok();
    return outcome;
}

}  // namespace

std::optional<AutostartSwitch> ParseAutostartSwitch(const std::vector<std::wstring>& args) {
    if (args.empty() || !(IsWord(args[0], L"/autostart") || IsWord(args[0], L"-autostart"))) {
        return std::nullopt;
    }
    AutostartSwitch command;
    // The switch itself was recognised, so a wrong count such as "/autostart on now" gives a
    // command without a mode, answered with the usage line and exit code 2. Returning nullopt here
    // would start the program instead.
    if (args.size() != 2) return command;
    if (IsWord(args[1], L"on")) command.mode = AutostartMode::On;
    if (IsWord(args[1], L"elevated")) command.mode = AutostartMode::Elevated;
    if (IsWord(args[1], L"off")) command.mode = AutostartMode::Off;
    return command;
}

AutostartResult RunAutostartSwitch(StartupEntries& entries, const AutostartSwitch& command) {
    if (!command.mode) return {kAutostartUsage, kUsage};
    switch (*command.mode) {
        case AutostartMode::On: {
            if (const auto run = SetRunValue(entries); !run.Done()) return RunValueFailure(run);
            // The Run value is already written at this point; if the removal fails it stays, and
            // an older task may remain beside it.
            if (const auto task = DeleteTask(entries); !task.Done()) return TaskFailure(task);
            return {kAutostartDone, kDoneOn};
        }
        case AutostartMode::Elevated: {
            // A refused registration returns before the Run value is touched.
            if (const auto task = RegisterTask(entries); !task.Done()) return TaskFailure(task);
            if (const auto run = entries.DeleteRunValue(kRunValueName); !run.Done()) {
                return RunValueFailure(run);
            }
            return {kAutostartDone, kDoneElevated};
        }
        case AutostartMode::Off: {
            const auto run = entries.DeleteRunValue(kRunValueName);
            const auto task = DeleteTask(entries);
            // Both removals have been tried by now; if both failed, exit code 3 is returned and
            // the task's failure goes unmentioned.
            if (!run.Done()) return RunValueFailure(run);
            if (!task.Done()) return TaskFailure(task);
            return {kAutostartDone, kDoneOff};
        }
    }
    return {kAutostartUsage, kUsage};
}

}  // namespace pelnora::app
