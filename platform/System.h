// Process, library and file-system calls that window identity and start-up
// need. Every handle comes back as an owner that releases it when dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/Desktop.h"

namespace pelnora::platform {

// An open process handle (OpenProcess with access 0x410); closed on drop.
class Process {
public:
    virtual ~Process() = default;
};

// A loaded library (LoadLibraryW by full path); freed on drop.
class Library {
public:
    virtual ~Library() = default;
    // Whether the library exports "GetProcessImageFileNameW".
    virtual bool HasProcessImageFileName() = 0;
    // GetProcessImageFileNameW(process, buffer of 261 zeroed, 260); the text
    // up to its first NUL, or nothing when the call fails.
    virtual std::optional<std::wstring> ProcessImageFileName(Process& process) = 0;
};

// The integrity level a process's token carries: the last sub-authority
// of its mandatory label (SECURITY_MANDATORY_*_RID).
inline constexpr std::uint32_t kIntegrityLow = 0x1000;
inline constexpr std::uint32_t kIntegrityMedium = 0x2000;
inline constexpr std::uint32_t kIntegrityHigh = 0x3000;
inline constexpr std::uint32_t kIntegritySystem = 0x4000;

// What the token of an open process told.
struct TokenIntegrity {
    enum class Kind {
        Level,    // read: level holds
        Refused,  // the token could not be opened or read
        Exited,   // the process ended since it was opened
    };
    Kind kind = Kind::Refused;
    std::uint32_t level = 0;
};

// A process opened with PROCESS_QUERY_LIMITED_INFORMATION, which a program
// may open for nearly every other; closed on drop.
class LimitedProcess {
public:
    virtual ~LimitedProcess() = default;
    // OpenProcessToken(TOKEN_QUERY) and GetTokenInformation
    // (TokenIntegrityLevel); Exited when the token cannot be had because
    // the process has ended (GetExitCodeProcess).
    virtual TokenIntegrity Integrity() = 0;
    // QueryFullProcessImageNameW: the executable's path in drive-letter
    // form. Unlike the identity's path it needs only this access, so it is
    // read also for a program that runs as administrator. Nothing when it
    // cannot be read.
    virtual std::optional<std::wstring> ImagePath() = 0;
};

// OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION): the process, or null
// with refused telling access denied from a process that is gone.
struct LimitedOpen {
    std::unique_ptr<LimitedProcess> process;
    bool refused = false;
};

// A named kernel object held open until drop (the single-instance mutex).
class NamedMutex {
public:
    virtual ~NamedMutex() = default;
};

class System {
public:
    virtual ~System() = default;

    // GetWindowThreadProcessId; 0 for a handle that names no window.
    virtual std::uint32_t WindowProcessId(WindowHandle h) = 0;
    // GetCurrentProcessId: pelnora's own process.
    virtual std::uint32_t OwnProcessId() = 0;
    // OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    // null when access is refused or the process is gone.
    virtual std::unique_ptr<Process> OpenProcess(std::uint32_t pid) = 0;
    // GetSystemDirectoryW: the needed size in characters including the NUL
    // (0 on failure), then the folder without a trailing backslash.
    virtual std::uint32_t SystemDirectoryLength() = 0;
    virtual std::optional<std::wstring> SystemDirectory(std::uint32_t bufferChars) = 0;
    // LoadLibraryW by full path; null when it does not load.
    virtual std::unique_ptr<Library> LoadLibraryFrom(const std::wstring& path) = 0;

    // GetLogicalDrives: bit 0 for A, bit 25 for Z.
    virtual std::uint32_t LogicalDrives() = 0;
    // QueryDosDeviceW(drive name, 260): the first name of the list.
    virtual std::optional<std::wstring> DosDeviceName(const std::wstring& driveName) = 0;
    // SetErrorMode: sets the mode and gives the previous one.
    virtual std::uint32_t SetErrorMode(std::uint32_t mode) = 0;
    // GetDiskFreeSpaceExW on a drive root: success exactly when it is ready.
    virtual bool DiskFreeSpace(const std::wstring& root) = 0;
    // GetFullPathNameW.
    virtual std::wstring FullPathName(const std::wstring& path) = 0;
    // FindFirstFileW + FindClose: the entry's name as stored, or nothing.
    virtual std::optional<std::wstring> FindFirstFileName(const std::wstring& path) = 0;
    // GetFileAttributesW: an existing file, not a folder (links followed).
    virtual bool FileExists(const std::wstring& path) = 0;
    // A number that changes whenever the file's last-write time or size
    // does (both folded into one); nothing when it is missing, a folder or
    // cannot be queried. One file-system query. Not pure: the default is the
    // real file system's answer (GetFileAttributesExW on Windows, stat
    // elsewhere), so systems made for tests need not provide it.
    virtual std::optional<std::uint64_t> FileStamp(const std::wstring& path);

    // OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid).
    virtual LimitedOpen OpenProcessLimited(std::uint32_t pid) = 0;
    // The integrity level of pelnora's own token; nothing when it cannot be
    // read.
    virtual std::optional<std::uint32_t> OwnIntegrityLevel() = 0;

    // SHGetFolderPathW(no owner, csidl, no token, SHGFP_TYPE_CURRENT):
    // the buffer's text up to its first NUL (empty when the shell fails).
    virtual std::wstring ShellFolderPath(int csidl) = 0;
    // An existing folder, or a link to one.
    virtual bool DirectoryExists(const std::wstring& path) = 0;
    // CreateDirectoryW without security attributes, one level.
    virtual bool MakeDirectory(const std::wstring& path) = 0;
    // CreateMutexW(no attributes, not owned, name). Null when it already
    // existed (another instance) or could not be created.
    virtual std::unique_ptr<NamedMutex> CreateSingleInstanceMutex(const std::wstring& name) = 0;
};

inline constexpr std::uint32_t kSemFailCriticalErrors = 0x0001;
// The longest path the system knows, NUL included.
inline constexpr std::uint32_t kLongPathChars = 32768;

}  // namespace pelnora::platform
