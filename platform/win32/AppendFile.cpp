/*
 * Appends bytes to a file, asks its size and renames it, each with Win32 calls that leave no
 * handle open afterwards. A failed append or rename comes back as an outcome with the step and the
 * system's error text, while a failed size query just gives nothing. One object without state
 * serves all callers.
 */
#include "platform/AppendFile.h"

#include <windows.h>

#include "platform/win32/Handles.h"
#include "platform/win32/SystemError.h"

namespace pelnora::platform {

namespace {

// Has to run right after the failed call, since a later call can overwrite the thread's last
// error.
FileOutcome LastErrorOutcome(const char* step) {
    return SystemErrorOutcome(step, ::GetLastError());
}

class Win32AppendFiles final : public AppendFiles {
public:
    FileOutcome Append(const std::wstring& path, std::string_view bytes) override {
        // FILE_APPEND_DATA alone: every write lands at the end, also when
        // another program appends at the same time.
        const HANDLE h = ::CreateFileW(path.c_str(), FILE_APPEND_DATA,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return LastErrorOutcome("opening failed");
        const win32::UniqueHandle file(h);
        while (!bytes.empty()) {
            // WriteFile takes a 32-bit count, so the data goes out in pieces of at most 256 MiB;
            // 600 MiB takes three full writes.
            const DWORD chunk =
                bytes.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(bytes.size());
            DWORD written = 0;
            // A write of no bytes would repeat without end, so it counts as a failure. Pieces
            // written before a failure stay in the file.
            if (!::WriteFile(file.get(), bytes.data(), chunk, &written, nullptr) || written == 0)
                return LastErrorOutcome("writing failed");
            bytes.remove_prefix(written);
        }
        return {};
    }

    std::optional<std::uint64_t> Size(const std::wstring& path) override {
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
            return std::nullopt;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return std::nullopt;
        // High part 1 and low part 5 give 4294967301.
        return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    }

    FileOutcome Rename(const std::wstring& from, const std::wstring& to) override {
        if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
            return LastErrorOutcome("renaming failed");
        return {};
    }
};

}  // namespace

AppendFiles& SystemAppendFiles() {
    static Win32AppendFiles files;
    return files;
}

}  // namespace pelnora::platform
