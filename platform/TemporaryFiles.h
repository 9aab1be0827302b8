// The names of the temporary files that a crash-safe save writes beside the
// file it replaces (ReplaceFileAtomically): the file's name, the writing
// process and a count, so that what a process killed in the middle of a save
// left behind can be told from the files of a save under way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelnora::platform {

// path + ".~PID-COUNT.tmp".
std::wstring TemporaryFileName(const std::wstring& path, std::uint32_t processId, unsigned count);

// The process id in the name of a temporary file of the file named
// fileName (both names without their folder), or nothing when name is no
// such temporary file's.
std::optional<std::uint32_t> TemporaryFileProcessId(std::wstring_view name,
                                                    std::wstring_view fileName);

}  // namespace pelnora::platform
