// The few file calls that the decision log makes: appending to a file,
// its size, and renaming it over another. Portable: Win32 file calls on
// Windows (platform/win32), C stdio elsewhere (platform/native), and an
// in-memory fake for tests (platform/fake/FakeAppendFiles.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"

namespace pelnora::platform {

class AppendFiles {
public:
    virtual ~AppendFiles() = default;
    // Writes bytes at the end of the file, which is made when missing. The
    // file is opened for this call only, so it can be read, moved or
    // deleted by others between calls.
    [[nodiscard]] virtual FileOutcome Append(const std::wstring& path, std::string_view bytes) = 0;
    // The file's size in bytes; nothing when it is missing or unreadable.
    virtual std::optional<std::uint64_t> Size(const std::wstring& path) = 0;
    // Renames the file, replacing one that holds the new name.
    [[nodiscard]] virtual FileOutcome Rename(const std::wstring& from, const std::wstring& to) = 0;
};

// The real file system's.
AppendFiles& SystemAppendFiles();

}  // namespace pelnora::platform
