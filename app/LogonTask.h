// The Task Scheduler task that starts pelnora at the user's logon with the
// highest rights the user has (elevated for an administrator): its name and
// its definition XML, built from plain texts so that they can be checked
// without a Task Scheduler.
#pragma once

#include <string>

namespace pelnora::app {

// The task's name in the root folder: one task per user, since tasks are
// shared by all users of the machine. "pelnora-" followed by the user's SID.
std::wstring LogonTaskName(const std::wstring& userSid);

// The definition (task schema 1.2, which Windows Vista reads): a logon
// trigger and a principal for that user only, run level HighestAvailable
// with the interactive token, the executable as the one action, no time
// limit, not stopped on batteries, a second start ignored while one runs,
// normal priority. Texts are escaped for XML.
std::wstring LogonTaskXml(const std::wstring& executablePath, const std::wstring& userSid);

}  // namespace pelnora::app
