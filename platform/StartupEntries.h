// The two ways pelnora can start with Windows: the value in the current
// user's Run key, and a Task Scheduler task run at logon with the highest
// rights. Win32StartupEntries is the real one; FakeStartupEntries keeps them
// in memory for tests.
#pragma once

#include <cstdint>
#include <string>

namespace pelnora::platform {

// What one change of an entry came to. code is the system's HRESULT (a
// Win32 error as HRESULT_FROM_WIN32) when it was not done.
struct EntryOutcome {
    enum class Kind {
        Done,
        Refused,  // access denied: the change needs rights pelnora lacks
        // The Task Scheduler's COM class is not on this system. pelnora makes
        // its task only through that class, so no task of pelnora's can be
        // there (short of the class taken away after one was made), and
        // none can be made.
        NoScheduler,
        Failed,
    };
    Kind kind = Kind::Done;
    std::uint32_t code = 0;

    static EntryOutcome Ok() { return {}; }
    bool Done() const { return kind == Kind::Done; }
    friend bool operator==(const EntryOutcome&, const EntryOutcome&) = default;
};

inline constexpr std::uint32_t kHresultAccessDenied = 0x80070005;  // E_ACCESSDENIED

class StartupEntries {
public:
    virtual ~StartupEntries() = default;

    // The full path of this program's executable; empty when it cannot be
    // read.
    virtual std::wstring ExecutablePath() = 0;
    // The current user's SID in string form ("S-1-5-21-..."); empty when it
    // cannot be read.
    virtual std::wstring UserSid() = 0;

    // HKCU\Software\Microsoft\Windows\CurrentVersion\Run: the value name
    // set to data (REG_SZ), the key made when missing.
    virtual EntryOutcome SetRunValue(const std::wstring& name, const std::wstring& data) = 0;
    // The value removed; one that is not there counts as done.
    virtual EntryOutcome DeleteRunValue(const std::wstring& name) = 0;

    // A task in the Task Scheduler's root folder from its definition XML,
    // made or replaced (TASK_CREATE_OR_UPDATE, interactive token), through
    // ITaskService.
    virtual EntryOutcome RegisterTask(const std::wstring& name, const std::wstring& xml) = 0;
    // The task removed; one that is not there counts as done.
    virtual EntryOutcome DeleteTask(const std::wstring& name) = 0;
};

}  // namespace pelnora::platform
