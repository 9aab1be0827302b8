// The Run value in the registry and the logon task through the Task
// Scheduler's COM interface (ITaskService), behind StartupEntries.
#pragma once

#include "platform/StartupEntries.h"
#include "platform/win32/Com.h"

namespace pelnora::win32 {

class Win32StartupEntries final : public platform::StartupEntries {
public:
    std::wstring ExecutablePath() override;
    std::wstring UserSid() override;
    platform::EntryOutcome SetRunValue(const std::wstring& name, const std::wstring& data) override;
    platform::EntryOutcome DeleteRunValue(const std::wstring& name) override;
    platform::EntryOutcome RegisterTask(const std::wstring& name, const std::wstring& xml) override;
    platform::EntryOutcome DeleteTask(const std::wstring& name) override;

private:
    ComApartment com_;  // the Task Scheduler's objects live in it
};

}  // namespace pelnora::win32
