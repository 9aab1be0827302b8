// The real process, library and file-system calls behind the System interface.
#pragma once

#include "platform/System.h"

namespace pelnora::win32 {

// Keeps no data of its own, so each call asks Windows afresh and an answer may be out of date as
// soon as it returns. Whatever has to stay open belongs to the object handed to the caller.
class Win32System final : public platform::System {
public:
    std::uint32_t WindowProcessId(platform::WindowHandle h) override;
    std::uint32_t OwnProcessId() override;
    std::unique_ptr<platform::Process> OpenProcess(std::uint32_t pid) override;
    // Counts the terminating NUL, so the result can be passed as it is to SystemDirectory as
    // bufferChars; 0 means failure.
    std::uint32_t SystemDirectoryLength() override;
    std::optional<std::wstring> SystemDirectory(std::uint32_t bufferChars) override;
    std::unique_ptr<platform::Library> LoadLibraryFrom(const std::wstring& path) override;
    std::uint32_t LogicalDrives() override;
    std::optional<std::wstring> DosDeviceName(const std::wstring& driveName) override;
    std::uint32_t SetErrorMode(std::uint32_t mode) override;
    bool DiskFreeSpace(const std::wstring& root) override;
    std::wstring FullPathName(const std::wstring& path) override;
    std::optional<std::wstring> FindFirstFileName(const std::wstring& path) override;
    bool FileExists(const std::wstring& path) override;
    std::wstring ShellFolderPath(int csidl) override;
    bool DirectoryExists(const std::wstring& path) override;
    bool MakeDirectory(const std::wstring& path) override;
    // Null means that this instance must end. Otherwise the caller keeps the object for as long as
    // it runs, since letting go of it lets a second instance start.
    std::unique_ptr<platform::NamedMutex> CreateSingleInstanceMutex(
        const std::wstring& name) override;
    platform::LimitedOpen OpenProcessLimited(std::uint32_t pid) override;
    std::optional<std::uint32_t> OwnIntegrityLevel() override;
};

}  // namespace pelnora::win32
