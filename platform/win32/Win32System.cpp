/*
 * Answers questions about processes, files, folders and drives by calling Windows directly.
 * OpenProcess and LoadLibraryFrom work as a pair: the process object from the first is handed to
 * the library object from the second, which looks up the image name. OpenProcessLimited is a
 * separate route that needs fewer rights and yields both the integrity level and the image path.
 * Handles pass at once into owning objects, so their lifetime is that of the object returned.
 * Failure comes back as a null pointer, an empty optional or string, zero or false, except that
 * FullPathName hands back its input.
 */
#include "platform/win32/Win32System.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

#include "platform/AtomicFile.h"
#include "platform/win32/Handles.h"
#include "platform/win32/Token.h"

namespace pelnora::win32 {

namespace {

constexpr DWORD kQueryAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;  // 0x410
// The size told to Windows for fixed buffers; these are declared one character longer and zeroed,
// so the text in them is terminated in any case.
constexpr int kPathChars = 260;

class Win32Process final : public platform::Process {
public:
    explicit Win32Process(HANDLE h) : handle_(h) {}
    HANDLE get() const { return handle_.get(); }

private:
    UniqueHandle handle_;
};

using GetProcessImageFileNameFn = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD);

class Win32Library final : public platform::Library {
public:
    explicit Win32Library(HMODULE module) : module_(module) {
        imageFileName_ = reinterpret_cast<GetProcessImageFileNameFn>(
            reinterpret_cast<void*>(::GetProcAddress(module_.get(), "GetProcessImageFileNameW")));
    }
    bool HasProcessImageFileName() override { return imageFileName_ != nullptr; }
    // The process must be one that Win32System::OpenProcess returned: the cast below is unchecked,
    // and an object of another class would be read as a Win32Process.
    std::optional<std::wstring> ProcessImageFileName(platform::Process& process) override {
        if (!imageFileName_) return std::nullopt;
        wchar_t buffer[kPathChars + 1] = {};
        auto& p = static_cast<Win32Process&>(process);
        if (imageFileName_(p.get(), buffer, kPathChars) == 0) return std::nullopt;
        return std::wstring(buffer);
    }

private:
    // Keeps the module loaded for as long as imageFileName_ may be called; the pointer would
    // dangle once the module is freed.
    UniqueModule module_;
    GetProcessImageFileNameFn imageFileName_ = nullptr;
};

// QueryFullProcessImageNameW. Most paths fit the first buffer; a longer
// one is asked for again in a buffer twice as large, up to the longest path
// there is.
std::optional<std::wstring> FullImageName(HANDLE process) {
    // The sizes run 261, 522, 1044 and so on, capped at kLongPathChars. A failure at the cap ends
    // the loop, so it cannot repeat that size for ever.
    for (DWORD chars = kPathChars + 1;;
         chars = std::min<DWORD>(chars * 2, platform::kLongPathChars)) {
        std::vector<wchar_t> buffer(chars, L'\0');
        // In and out: the buffer size going in, the length without the NUL coming back. It is set
        // again each round for that reason.
        DWORD size = chars;
        if (::QueryFullProcessImageNameW(process, 0, buffer.data(), &size)) {
            return std::wstring(buffer.data(), size);
        }
        // Only a buffer that is too small is worth another try; any other error would come back at
        // every size.
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || chars >= platform::kLongPathChars) {
            return std::nullopt;
        }
    }
}

class Win32LimitedProcess final : public platform::LimitedProcess {
public:
    explicit Win32LimitedProcess(HANDLE h) : handle_(h) {}

    // Tries the token first and asks for the exit code only when that fails, so that a process
    // which has just ended is told apart from one that refuses.
    platform::TokenIntegrity Integrity() override {
        using Kind = platform::TokenIntegrity::Kind;
        if (const auto level = ProcessIntegrityLevel(handle_.get())) return {Kind::Level, *level};
        // A process that ended meanwhile has no token to give any more.
        DWORD code = 0;
        if (::GetExitCodeProcess(handle_.get(), &code) && code != STILL_ACTIVE) {
            return {Kind::Exited};
        }
        return {Kind::Refused};
    }

    std::optional<std::wstring> ImagePath() override { return FullImageName(handle_.get()); }

private:
    UniqueHandle handle_;
};

// Carries the handle only. The mutex is never acquired; that it exists under its name is the whole
// signal, and Windows removes it when the last handle closes.
class Win32Mutex final : public platform::NamedMutex {
public:
    explicit Win32Mutex(HANDLE h) : handle_(h) {}

private:
    UniqueHandle handle_;
};

}  // namespace

std::uint32_t Win32System::WindowProcessId(platform::WindowHandle h) {
    // Stays 0 when the window no longer exists, because the call then leaves the variable as it
    // is.
    DWORD pid = 0;
    ::GetWindowThreadProcessId(ToHwnd(h), &pid);
    return pid;
}

std::uint32_t Win32System::OwnProcessId() { return ::GetCurrentProcessId(); }

std::unique_ptr<platform::Process> Win32System::OpenProcess(std::uint32_t pid) {
    HANDLE h = ::OpenProcess(kQueryAccess, FALSE, pid);
    if (!h) return nullptr;
    return std::make_unique<Win32Process>(h);
}

std::uint32_t Win32System::SystemDirectoryLength() { return ::GetSystemDirectoryW(nullptr, 0); }

std::optional<std::wstring> Win32System::SystemDirectory(std::uint32_t bufferChars) {
    std::vector<wchar_t> buffer(bufferChars + 1, L'\0');
    UINT n = ::GetSystemDirectoryW(buffer.data(), bufferChars);
    // On success the count leaves out the NUL and is below the buffer size; when the buffer is too
    // small, it is the size needed. For a path of 19 characters, a buffer of 20 gives 19 and
    // passes, while one of 19 gives 20 and is turned down.
    if (n == 0 || n >= bufferChars) return std::nullopt;
    return std::wstring(buffer.data(), n);
}

std::unique_ptr<platform::Library> Win32System::LoadLibraryFrom(const std::wstring& path) {
    HMODULE module = ::LoadLibraryW(path.c_str());
    if (!module) return nullptr;
    return std::make_unique<Win32Library>(module);
}

// One bit for each drive letter, A: being bit 0, so C: and D: alone give 0xC. Zero means that the
// call failed.
std::uint32_t Win32System::LogicalDrives() { return ::GetLogicalDrives(); }

// The name is a drive without a trailing backslash, such as "C:"; the answer is the device path
// that it stands for.
std::optional<std::wstring> Win32System::DosDeviceName(const std::wstring& driveName) {
    wchar_t buffer[kPathChars + 1] = {};
    if (::QueryDosDeviceW(driveName.c_str(), buffer, kPathChars) == 0) return std::nullopt;
    return std::wstring(buffer);  // the first name of the NUL-separated list
}

// Applies to the whole process and returns the previous mode, which a caller needs in order to
// restore it.
std::uint32_t Win32System::SetErrorMode(std::uint32_t mode) { return ::SetErrorMode(mode); }

// Tells only whether the volume answers the query; the sizes themselves are dropped.
bool Win32System::DiskFreeSpace(const std::wstring& root) {
    ULARGE_INTEGER total{};
    return ::GetDiskFreeSpaceExW(root.c_str(), nullptr, &total, nullptr) != FALSE;
}

std::wstring Win32System::FullPathName(const std::wstring& path) {
    DWORD needed = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::vector<wchar_t> buffer(needed + 1, L'\0');
    DWORD n = ::GetFullPathNameW(path.c_str(), needed, buffer.data(), nullptr);
    // The first call counts the NUL and the second does not, so a result that fits is below
    // needed. The current directory can change between the two calls and make a relative path
    // longer; the input is then returned.
    if (n == 0 || n >= needed) return path;
    return std::wstring(buffer.data(), n);
}

std::optional<std::wstring> Win32System::FindFirstFileName(const std::wstring& path) {
    WIN32_FIND_DATAW data{};
    UniqueFindHandle find(::FindFirstFileW(path.c_str(), &data));
    if (!find) return std::nullopt;
    // The bare name of the first match as the file system stores it, without its directory.
    return std::wstring(data.cFileName);
}

bool Win32System::FileExists(const std::wstring& path) { return platform::FileExists(path); }

std::wstring Win32System::ShellFolderPath(int csidl) {
    wchar_t buffer[MAX_PATH + 1] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer))) {
        return {};
    }
    return std::wstring(buffer);
}

bool Win32System::DirectoryExists(const std::wstring& path) {
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Creates the last component only, so the parent must exist. A directory that is already there
// gives false too.
bool Win32System::MakeDirectory(const std::wstring& path) {
    return ::CreateDirectoryW(path.c_str(), nullptr) != FALSE;
}

std::unique_ptr<platform::NamedMutex> Win32System::CreateSingleInstanceMutex(
    const std::wstring& name) {
    // Opened first, as the start-up requires: a mutex that exists means
    // another instance runs. Two instances started at the same moment can
    // both find none; the creation then tells the later one that the mutex
    // already exists (ERROR_ALREADY_EXISTS), so it ends too. A mutex that
    // cannot be created at all ends this instance as well.
    UniqueHandle existing(::OpenMutexW(MUTEX_ALL_ACCESS, FALSE, name.c_str()));
    if (existing) return nullptr;
    UniqueHandle created(::CreateMutexW(nullptr, FALSE, name.c_str()));
    // The last error must be read straight after the creation: CreateMutexW returns a valid handle
    // for an existing mutex as well, and only the error code tells the two apart.
    if (!created || ::GetLastError() == ERROR_ALREADY_EXISTS) return nullptr;
    return std::make_unique<Win32Mutex>(created.release());
}

platform::LimitedOpen Win32System::OpenProcessLimited(std::uint32_t pid) {
    HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    // The flag separates a process that denies access from one that cannot be opened for another
    // reason, such as a process id no longer in use.
    if (!h) return {nullptr, ::GetLastError() == ERROR_ACCESS_DENIED};
    return {std::make_unique<Win32LimitedProcess>(h)};
}

std::optional<std::uint32_t> Win32System::OwnIntegrityLevel() {
    // The pseudo-handle of the own process needs no closing, so no owner is made for it.
    return ProcessIntegrityLevel(::GetCurrentProcess());
}

}  // namespace pelnora::win32

namespace pelnora::platform {

// The default of the interface, which Win32System keeps: the last-write
// time in 100 ns units and the size.
std::optional<std::uint64_t> System::FileStamp(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    // Directories count as having no stamp, just like a missing path.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
    const std::uint64_t time =
        (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
        data.ftLastWriteTime.dwLowDateTime;
    // The multiplier used below is odd, so the product modulo 2^64 is different for each size:
    // with the same write time, two sizes never give the same stamp. When both change, equal
    // stamps are possible, though very unlikely.
    const std::uint64_t size =
        (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // The size spread over all bits, so that a change of either shows.
    return time ^ (size * 0x9E3779B97F4A7C15u);
}

}  // namespace pelnora::platform
