/*
 * Writes and removes the two kinds of start-up entry for the current user, a value under the Run
 * key and a task in the Task Scheduler's root folder, and supplies the executable path and user
 * SID. Registry errors are turned into HRESULTs first, so both routes end in FromHresult, which
 * sorts them into done, refused and failed. The task methods first go through RootFolder, which
 * connects to the scheduler anew on each call and alone reports that there is no scheduler. Both
 * deletions count an entry that is already gone as success, so they can be repeated.
 */
#include "platform/win32/Win32StartupEntries.h"

#include <windows.h>
#include <taskschd.h>

#include <string>

#include "platform/win32/Handles.h"
#include "platform/win32/Token.h"

namespace pelnora::win32 {

namespace {

using platform::EntryOutcome;

constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Win32 error 2 as an HRESULT, 0x80070002: the form in which a COM call reports a missing task.
constexpr HRESULT kNotFound = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);

EntryOutcome FromHresult(HRESULT hr) {
    if (SUCCEEDED(hr)) return EntryOutcome::Ok();
    const auto code = static_cast<std::uint32_t>(hr);
    if (code == platform::kHresultAccessDenied) return {EntryOutcome::Kind::Refused, code};
    return {EntryOutcome::Kind::Failed, code};
}

// ERROR_SUCCESS (0) maps to S_OK and so to Ok; error 5, access denied, becomes 0x80070005.
EntryOutcome FromWin32(LSTATUS error) { return FromHresult(HRESULT_FROM_WIN32(error)); }

// Nothing to pass: this computer, the current user, no password.
VARIANT Empty() {
    // VT_EMPTY owns no memory, so the copies handed to COM need no VariantClear.
    VARIANT v;
    ::VariantInit(&v);
    return v;
}

// Whether creating the Task Scheduler's object failed because its class, or
// the library behind it, is not on this system at all.
bool NoSchedulerClass(HRESULT hr) {
    return hr == REGDB_E_CLASSNOTREG || hr == CO_E_DLLNOTFOUND ||
           hr == HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
}

// The Task Scheduler's root folder on this computer, as the current user.
EntryOutcome RootFolder(const ComApartment& com, ComPtr<ITaskFolder>& folder) {
    if (!com.Ok()) return FromHresult(com.Result());
    ComPtr<ITaskService> service;
    HRESULT hr = ::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_ITaskService, service.OutVoid());
    // Tested before the general failure, which would otherwise report a system without the
    // scheduler as an ordinary Failed.
    if (NoSchedulerClass(hr))
        return {EntryOutcome::Kind::NoScheduler, static_cast<std::uint32_t>(hr)};
    if (FAILED(hr)) return FromHresult(hr);
    // The service must be connected before GetFolder or any other call on it works.
    hr = service->Connect(Empty(), Empty(), Empty(), Empty());
    if (FAILED(hr)) return FromHresult(hr);
    const Bstr root(L"\\");
    // The folder holds its own COM reference, so it stays usable after the local service pointer
    // is released here.
    return FromHresult(service->GetFolder(root.get(), folder.Out()));
}

}  // namespace

std::wstring Win32StartupEntries::ExecutablePath() {
    // Paths may be longer than MAX_PATH; the buffer grows until it fits.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::wstring path(size, L'\0');
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), size);
        if (n == 0) return {};
        // A truncated path returns the full buffer size, so only a smaller count proves that it
        // fitted. A path of 300 characters returns 260 in the first round and 300 of 520 in the
        // second.
        if (n < size) return path.substr(0, n);
    }
    return {};
}

std::wstring Win32StartupEntries::UserSid() { return CurrentUserSid(); }

EntryOutcome Win32StartupEntries::SetRunValue(const std::wstring& name, const std::wstring& data) {
    HKEY raw = nullptr;
    // Opens the key or creates it if the user has none yet, asking only for the right to set
    // values.
    LSTATUS error = ::RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE,
                                      nullptr, &raw, nullptr);
    if (error != ERROR_SUCCESS) return FromWin32(error);
    const UniqueRegKey key(raw);
    // The size is in bytes and REG_SZ data includes the terminating NUL: "abc" gives (3 + 1) * 2 =
    // 8.
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    error = ::RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(data.c_str()), bytes);
    return FromWin32(error);
}

EntryOutcome Win32StartupEntries::DeleteRunValue(const std::wstring& name) {
    HKEY raw = nullptr;
    LSTATUS error = ::RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &raw);
    // Without the key there can be no value in it, so nothing is left to delete.
    if (error == ERROR_FILE_NOT_FOUND) return EntryOutcome::Ok();
    if (error != ERROR_SUCCESS) return FromWin32(error);
    const UniqueRegKey key(raw);
    error = ::RegDeleteValueW(key.get(), name.c_str());
    if (error == ERROR_FILE_NOT_FOUND) return EntryOutcome::Ok();
    return FromWin32(error);
}

EntryOutcome Win32StartupEntries::RegisterTask(const std::wstring& name, const std::wstring& xml) {
    ComPtr<ITaskFolder> folder;
    if (const EntryOutcome root = RootFolder(com_, folder); !root.Done()) return root;
    const Bstr taskName(name.c_str());
    const Bstr definition(xml.c_str());
    ComPtr<IRegisteredTask> task;
    // An existing task of this name is replaced. The interactive token means that no password is
    // stored and that the task runs only while the user is logged on.
    return FromHresult(folder->RegisterTask(taskName.get(), definition.get(), TASK_CREATE_OR_UPDATE,
                                            Empty(), Empty(), TASK_LOGON_INTERACTIVE_TOKEN, Empty(),
                                            task.Out()));
}

EntryOutcome Win32StartupEntries::DeleteTask(const std::wstring& name) {
    ComPtr<ITaskFolder> folder;
    if (const EntryOutcome root = RootFolder(com_, folder); !root.Done()) return root;
    const Bstr taskName(name.c_str());
    const HRESULT hr = folder->DeleteTask(taskName.get(), 0);
    if (hr == kNotFound) return EntryOutcome::Ok();
    return FromHresult(hr);
}

}  // namespace pelnora::win32
