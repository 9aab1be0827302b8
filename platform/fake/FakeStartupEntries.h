// The Run values and the Task Scheduler tasks in memory, for tests: what is
// stored, failures on demand, and every change in the order asked.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/StartupEntries.h"

namespace pelnora::platform::fake {

class FakeStartupEntries : public StartupEntries {
public:
    std::wstring executablePath = L"C:\\Program Files\\pelnora\\pelnora.exe";
    std::wstring userSid = L"S-1-5-21-1-2-3-1001";
    // The Run key's values and the root folder's tasks (name to XML).
    std::map<std::wstring, std::wstring> runValues;
    std::map<std::wstring, std::wstring> tasks;
    // While set, that kind of change fails with the outcome and changes nothing.
    std::optional<EntryOutcome> runValueFailure;
    std::optional<EntryOutcome> taskFailure;
    // "set <name>", "delete <name>", "register <name>", "unregister <name>".
    std::vector<std::wstring> calls;

    std::wstring ExecutablePath() override { return executablePath; }
    std::wstring UserSid() override { return userSid; }

    EntryOutcome SetRunValue(const std::wstring& name, const std::wstring& data) override {
        calls.push_back(L"set " + name);
        if (runValueFailure) return *runValueFailure;
        runValues[name] = data;
        return EntryOutcome::Ok();
    }
    EntryOutcome DeleteRunValue(const std::wstring& name) override {
        calls.push_back(L"delete " + name);
        if (runValueFailure) return *runValueFailure;
        runValues.erase(name);
        return EntryOutcome::Ok();
    }
    EntryOutcome RegisterTask(const std::wstring& name, const std::wstring& xml) override {
        calls.push_back(L"register " + name);
        if (taskFailure) return *taskFailure;
        tasks[name] = xml;
        return EntryOutcome::Ok();
    }
    EntryOutcome DeleteTask(const std::wstring& name) override {
        calls.push_back(L"unregister " + name);
        if (taskFailure) return *taskFailure;
        tasks.erase(name);
        return EntryOutcome::Ok();
    }
};

}  // namespace pelnora::platform::fake
