#include "app/LogonTask.h"

#include "settings/TextForms.h"

namespace pelnora::app {

namespace {

// Priority 4 is the normal process priority class, where the scheduler's
// default of 7 would run pelnora below normal; PT0S is no time limit, where
// the default ends a task after three days. {DESCRIPTION}, {USER} and
// {COMMAND} are filled in, escaped.
constexpr wchar_t kTemplate[] =
    LR"(<?xml version="1.0" encoding="UTF-16"?>
<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">
  <RegistrationInfo>
    <Description>{DESCRIPTION}</Description>
  </RegistrationInfo>
  <Triggers>
    <LogonTrigger>
      <Enabled>true</Enabled>
      <UserId>{USER}</UserId>
    </LogonTrigger>
  </Triggers>
  <Principals>
    <Principal id="Author">
      <UserId>{USER}</UserId>
      <LogonType>InteractiveToken</LogonType>
      <RunLevel>HighestAvailable</RunLevel>
    </Principal>
  </Principals>
  <Settings>
    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>
    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>
    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>
    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>
    <Priority>4</Priority>
  </Settings>
  <Actions Context="Author">
    <Exec>
      <Command>{COMMAND}</Command>
    </Exec>
  </Actions>
</Task>
)";

// Shown in the Task Scheduler as the task's description: "Starts pelnora
// at logon with the highest privileges."
constexpr wchar_t kDescription[] = L"ログオン時に pelnora を最上位の特権で起動します。";

// Every marker in the text replaced by the escaped value (each stands in
// element text, where &, < and > are all that must be escaped).
void Fill(std::wstring& text, const std::wstring& marker, const std::wstring& value) {
    const std::wstring escaped = settings::EscapeString(value);
    for (auto at = text.find(marker); at != std::wstring::npos;
         at = text.find(marker, at + escaped.size())) {
        text.replace(at, marker.size(), escaped);
    }
}

}  // namespace

std::wstring LogonTaskName(const std::wstring& userSid) { return L"pelnora-" + userSid; }

std::wstring LogonTaskXml(const std::wstring& executablePath, const std::wstring& userSid) {
    std::wstring xml = kTemplate;
    Fill(xml, L"{DESCRIPTION}", kDescription);
    Fill(xml, L"{USER}", userSid);
    Fill(xml, L"{COMMAND}", executablePath);
    return xml;
}

}  // namespace pelnora::app
