// pelnora.exe /autostart on|elevated|off against the real registry and the
// Task Scheduler, while another pelnora runs: the Run value read back with
// the registry API, the task through ITaskService.
//
// Wine 8's Task Scheduler registers, finds and deletes a task and keeps its
// description and settings, but keeps no trigger, principal or action (it
// writes them back empty, and their getters answer E_NOTIMPL): those parts
// are checked here only where the scheduler answers, and in the unit tests
// of the definition XML.
#include <gtest/gtest.h>

#include <windows.h>
#include <taskschd.h>

#include <optional>
#include <string>

#include "common/Utf8.h"
#include "platform/win32/Com.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Token.h"
#include "support/E2e.h"
#include "app/Autostart.h"
#include "app/LogonTask.h"

namespace pelnora::e2e {
namespace {

using win32::Bstr;
using win32::ComPtr;
using win32::UniqueHandle;

// The current user's Run key. The test reads it with the registry API, so what it sees does not
// depend on pelnora's own report of success.
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// The HRESULT the tests expect for a task that is gone. Comparing with it, not just with failure,
// keeps a broken scheduler call from passing as a removed task.
constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

// The exit code stays empty when the process did not end in time, so a comparison with any
// expected code fails.
struct SwitchRun {
    std::optional<DWORD> exitCode;
    std::string output;  // what it wrote into its standard output, UTF-8
};

// Runs pelnora.exe with the arguments and its standard output on a pipe,
// as a console's redirection would.
SwitchRun RunPelnora(const std::wstring& args) {
    // Both pipe ends are created inheritable; the read end is taken back below, so the child
    // receives only the end it writes to.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) throw std::runtime_error("no pipe");
    UniqueHandle reader(readEnd);
    UniqueHandle writer(writeEnd);
    SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);

    // The path is quoted because it may contain spaces and no application name is passed.
    // CreateProcessW may write into the command line, hence the non-const string.
    std::wstring commandLine = L"\"" + PelnoraPath() + L"\" " + args;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writer.get();
    // Errors share the pipe with standard output, so an exact comparison of the output also shows
    // that nothing else was written to either.
    startup.hStdError = writer.get();
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &info)) {
        throw std::runtime_error("cannot start pelnora.exe");
    }
    UniqueHandle process(info.hProcess);
    CloseHandle(info.hThread);
    writer.reset();  // the pipe ends when pelnora's copy closes

    SwitchRun run;
    // The pipe is read only after the process has ended, so the whole output has to fit in the
    // pipe's buffer. On a timeout the process is killed and 99 is not reported: the result goes
    // back without a code.
    if (!WaitUntil([&] { return WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0; })) {
        TerminateProcess(process.get(), 99);
        return run;
    }
    DWORD code = 0;
    if (GetExitCodeProcess(process.get(), &code)) run.exitCode = code;
    char buffer[4096];
    DWORD got = 0;
    // With every write end closed, ReadFile fails once the pipe is drained, and that ends the
    // loop. A UTF-8 character split between two reads is whole again after the append.
    while (ReadFile(reader.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
        run.output.append(buffer, got);
    }
    return run;
}

// Empty for a missing value, but also for one that is not a REG_SZ or does not fit the buffer. The
// size passed in is in bytes, not characters.
std::optional<std::wstring> RunValue() {
    wchar_t data[2048] = {};
    DWORD bytes = sizeof data;
    const LSTATUS error = RegGetValueW(HKEY_CURRENT_USER, kRunKey, app::kRunValueName,
                                       RRF_RT_REG_SZ, nullptr, data, &bytes);
    if (error != ERROR_SUCCESS) return std::nullopt;
    return std::wstring(data);
}

std::wstring FullPath(const std::wstring& path) {
    wchar_t full[MAX_PATH * 2] = {};
    GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
    return full;
}

// Both sides are made absolute first, so a relative and a full spelling of one file match. Case is
// ignored; a failed comparison returns 0 and counts as different.
bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(FullPath(a).c_str(), -1, FullPath(b).c_str(), -1, TRUE) ==
           CSTR_EQUAL;
}

std::string Utf8(const wchar_t* text) { return WideToUtf8Lossy(text); }

// The Task Scheduler's root folder, as the test reads it back.
class Scheduler {
public:
    // COM has to be initialized before the service is created. The four empty variants connect to
    // the local computer as the current user. The service may go at the end, since the folder
    // holds its own reference.
    Scheduler() {
        if (!com_.Ok()) throw std::runtime_error("no COM");
        ComPtr<ITaskService> service;
        VARIANT empty;
        VariantInit(&empty);
        if (FAILED(CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_ITaskService, service.OutVoid())) ||
            FAILED(service->Connect(empty, empty, empty, empty)) ||
            FAILED(service->GetFolder(Bstr(L"\\").get(), root_.Out()))) {
            throw std::runtime_error("cannot reach the Task Scheduler");
        }
    }
    HRESULT Find(const std::wstring& name, ComPtr<IRegisteredTask>& task) {
        return root_->GetTask(Bstr(name.c_str()).get(), task.Out());
    }

private:
    // Declared before the folder so that it is destroyed after it: the folder must be released
    // while COM is still initialized.
    win32::ComApartment com_;
    ComPtr<ITaskFolder> root_;
};

class AutostartE2e : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs.
    void SetUp() override {
        running = std::make_unique<Pelnora>(Pelnora::Start());
        ASSERT_EQ(RunPelnora(L"/autostart off").exitCode, 0u);  // a known start
    }
    void TearDown() override {
        // Runs after failed tests too, so neither a Run value nor a task outlives the test on this
        // machine.
        RunPelnora(L"/autostart off");
        running.reset();
    }
    // The running pelnora went on through the switch.
    void ExpectStillRunning() {
        EXPECT_TRUE(running->GetProcess().Running());
        EXPECT_TRUE(IsWindow(running->MainWindow()));
    }
    std::wstring TaskName() const { return app::LogonTaskName(win32::CurrentUserSid()); }

    std::unique_ptr<Pelnora> running;
};

TEST_F(AutostartE2e, OnWritesTheQuotedPathAndOffRemovesItWhilePelnoraRuns) {
    const SwitchRun on = RunPelnora(L"/autostart on");
    EXPECT_EQ(on.exitCode, 0u);
    EXPECT_EQ(on.output, Utf8(L"pelnora: Windows の開始時に起動するよう登録しました。\r\n"));
    const auto value = RunValue();
    ASSERT_TRUE(value);
    // Guards the lines below: front() needs a character, and size() - 2 would wrap around for a
    // single one. A value of 10 characters, quotes included, gives the 8 between them.
    ASSERT_GE(value->size(), 2u);
    EXPECT_EQ(value->front(), L'"');
    EXPECT_EQ(value->back(), L'"');
    EXPECT_TRUE(SamePath(value->substr(1, value->size() - 2), PelnoraPath()))
        << WideToUtf8Lossy(*value);
    ExpectStillRunning();

    const SwitchRun off = RunPelnora(L"/autostart off");
    EXPECT_EQ(off.exitCode, 0u);
    EXPECT_EQ(off.output, Utf8(L"pelnora: Windows の開始時に起動しないようにしました。\r\n"));
    EXPECT_FALSE(RunValue());
    ExpectStillRunning();
}

TEST_F(AutostartE2e, ElevatedRegistersTheLogonTaskInsteadOfTheRunValue) {
    // Registers the Run value first; otherwise its absence after the elevated switch would prove
    // nothing.
    ASSERT_EQ(RunPelnora(L"/autostart on").exitCode, 0u);
    const SwitchRun elevated = RunPelnora(L"/autostart elevated");
    EXPECT_EQ(elevated.exitCode, 0u);
    EXPECT_EQ(elevated.output,
              Utf8(L"pelnora: Windows の開始時に管理者として起動するよう登録しました。\r\n"));
    EXPECT_FALSE(RunValue());
    ExpectStillRunning();

    Scheduler scheduler;
    ComPtr<IRegisteredTask> task;
    ASSERT_EQ(scheduler.Find(TaskName(), task), S_OK);
    ComPtr<ITaskDefinition> definition;
    ASSERT_EQ(task->get_Definition(definition.Out()), S_OK);

    ComPtr<IRegistrationInfo> info;
    ASSERT_EQ(definition->get_RegistrationInfo(info.Out()), S_OK);
    Bstr description;
    ASSERT_EQ(info->get_Description(description.Out()), S_OK);
    EXPECT_EQ(Utf8(description.c_str()),
              Utf8(L"ログオン時に pelnora を最上位の特権で起動します。"));

    ComPtr<ITaskSettings> settings;
    ASSERT_EQ(definition->get_Settings(settings.Out()), S_OK);
    Bstr limit;
    ASSERT_EQ(settings->get_ExecutionTimeLimit(limit.Out()), S_OK);
    // A zero duration means no time limit; with a limit the scheduler would end a pelnora that
    // runs for days.
    EXPECT_EQ(Utf8(limit.c_str()), "PT0S");
    int priority = 0;
    ASSERT_EQ(settings->get_Priority(&priority), S_OK);
    EXPECT_EQ(priority, 4);
    // Starts as the opposite of the expected value, so a getter that succeeds without writing
    // fails the check. The policy, run level, logon and trigger variables below start the same
    // way.
    VARIANT_BOOL onBatteries = VARIANT_TRUE;
    ASSERT_EQ(settings->get_DisallowStartIfOnBatteries(&onBatteries), S_OK);
    EXPECT_EQ(onBatteries, VARIANT_FALSE);
    ASSERT_EQ(settings->get_StopIfGoingOnBatteries(&onBatteries), S_OK);
    EXPECT_EQ(onBatteries, VARIANT_FALSE);
    TASK_INSTANCES_POLICY instances = TASK_INSTANCES_PARALLEL;
    ASSERT_EQ(settings->get_MultipleInstances(&instances), S_OK);
    EXPECT_EQ(instances, TASK_INSTANCES_IGNORE_NEW);

    // Where the scheduler keeps them (not Wine 8): the user's logon, the
    // highest rights, this executable.
    ComPtr<IPrincipal> principal;
    ASSERT_EQ(definition->get_Principal(principal.Out()), S_OK);
    TASK_RUNLEVEL_TYPE runLevel = TASK_RUNLEVEL_LUA;
    const HRESULT runLevelRead = principal->get_RunLevel(&runLevel);
    // This one getter decides for the principal, trigger and action together. Only E_NOTIMPL skips
    // them; any other failure fails the test.
    if (runLevelRead == E_NOTIMPL) {
        RecordProperty("principal", "not kept by this Task Scheduler (Wine)");
    } else {
        ASSERT_EQ(runLevelRead, S_OK);
        EXPECT_EQ(runLevel, TASK_RUNLEVEL_HIGHEST);
        TASK_LOGON_TYPE logon = TASK_LOGON_NONE;
        ASSERT_EQ(principal->get_LogonType(&logon), S_OK);
        EXPECT_EQ(logon, TASK_LOGON_INTERACTIVE_TOKEN);
        ComPtr<ITriggerCollection> triggers;
        ASSERT_EQ(definition->get_Triggers(triggers.Out()), S_OK);
        LONG count = 0;
        ASSERT_EQ(triggers->get_Count(&count), S_OK);
        // Fatal, because the next step fetches an item; these collections count from 1.
        ASSERT_EQ(count, 1);
        ComPtr<ITrigger> trigger;
        ASSERT_EQ(triggers->get_Item(1, trigger.Out()), S_OK);
        TASK_TRIGGER_TYPE2 type = TASK_TRIGGER_EVENT;
        ASSERT_EQ(trigger->get_Type(&type), S_OK);
        EXPECT_EQ(type, TASK_TRIGGER_LOGON);
        ComPtr<IActionCollection> actions;
        ASSERT_EQ(definition->get_Actions(actions.Out()), S_OK);
        ComPtr<IAction> action;
        ASSERT_EQ(actions->get_Item(1, action.Out()), S_OK);
        ComPtr<IExecAction> exec;
        // The path belongs to IExecAction, so this query also proves that the action starts a
        // program.
        ASSERT_EQ(action->QueryInterface(IID_IExecAction, exec.OutVoid()), S_OK);
        Bstr command;
        ASSERT_EQ(exec->get_Path(command.Out()), S_OK);
        EXPECT_TRUE(SamePath(command.c_str(), PelnoraPath())) << Utf8(command.c_str());
    }

    const SwitchRun off = RunPelnora(L"/autostart off");
    EXPECT_EQ(off.exitCode, 0u);
    EXPECT_EQ(scheduler.Find(TaskName(), task), kNotFound);
    EXPECT_FALSE(RunValue());
    ExpectStillRunning();
}

TEST_F(AutostartE2e, OnRemovesTheTaskOfElevated) {
    ASSERT_EQ(RunPelnora(L"/autostart elevated").exitCode, 0u);
    Scheduler scheduler;
    ComPtr<IRegisteredTask> task;
    // Shows the task was there, so that its absence after the next switch is the work of "on".
    ASSERT_EQ(scheduler.Find(TaskName(), task), S_OK);
    ASSERT_EQ(RunPelnora(L"/autostart on").exitCode, 0u);
    EXPECT_EQ(scheduler.Find(TaskName(), task), kNotFound);
    EXPECT_TRUE(RunValue());
}

TEST_F(AutostartE2e, ABadValueTellsTheUsageAndChangesNothing) {
    // Starts from a registered value, so an argument wrongly taken as "off" would show as a
    // change.
    ASSERT_EQ(RunPelnora(L"/autostart on").exitCode, 0u);
    const auto before = RunValue();
    const SwitchRun bad = RunPelnora(L"/autostart sometimes");
    EXPECT_EQ(bad.exitCode, 2u);
    EXPECT_EQ(bad.output, Utf8(L"pelnora: 使い方: pelnora.exe /autostart on|elevated|off\r\n"));
    EXPECT_EQ(RunValue(), before);
    ExpectStillRunning();
}

// Outside the fixture, since no other pelnora may be running and nothing is registered. The window
// is looked up by the id of the started process, so another instance's window cannot satisfy the
// wait.
TEST(AutostartE2eOther, AnyOtherCommandLineIsIgnoredAndPelnoraStarts) {
    EndStrayPelnora();
    Process started = Process::Start(PelnoraPath(), L"/min extra words");
    HWND mainWindow = nullptr;
    EXPECT_TRUE(WaitUntil([&] {
        mainWindow = FindProcessWindow(started.Id(), Pelnora::kMainWindowClass);
        return mainWindow != nullptr;
    }));
    EndStrayPelnora();
    EXPECT_EQ(started.WaitForExit(), 0u);
}

}  // namespace
}  // namespace pelnora::e2e
