#include "platform/AppendFile.h"

#include <windows.h>

#include "platform/win32/Handles.h"
#include "common/Utf8.h"

namespace pelnora::platform {

namespace {

// The system's text for the last error, in UTF-8, with its code.
FileOutcome LastErrorOutcome(const char* step) {
    const DWORD error = ::GetLastError();
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length ? std::wstring(buffer, length) : std::wstring();
    if (buffer) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' ' ||
                             text.back() == L'.'))
        text.pop_back();
    std::string message = std::string(step) + ": ";
    message += text.empty() ? std::string("system error") : pelnora::WideToUtf8Lossy(text);
    message += " (" + std::to_string(error) + ")";
    return FileOutcome{false, std::move(message)};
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
            const DWORD chunk =
                bytes.size() > 0x10000000u ? 0x10000000u : static_cast<DWORD>(bytes.size());
            DWORD written = 0;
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
