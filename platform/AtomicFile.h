// Whole-file reading and crash-safe replacing, the only file-system calls
// that the settings file makes. Paths are wide strings (UTF-16 on Windows,
// converted to UTF-8 elsewhere).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace pelnora::platform {

// The result of a file operation; when it failed, error says in UTF-8 what
// went wrong (without the file name, which the caller adds).
struct FileOutcome {
    bool ok = true;
    std::string error;
};

// Whether the path names an existing file system entry that is no folder
// (links followed): the one plain file-exists test.
bool FileExists(const std::wstring& path);

// Reads the whole regular file into bytes. Fails, without reading, for a
// file larger than maxBytes and for anything that is not a regular file
// (a pipe or device would block or never end).
[[nodiscard]] FileOutcome ReadWholeFile(const std::wstring& path, std::size_t maxBytes,
                                        std::string& bytes);

// Writes bytes to a new temporary file in the folder of path, flushes it to
// the disk and then puts it in place of path in one step, so that the file
// is at every moment either the old or the new content. On failure the
// temporary file is removed and path is untouched. First removes the
// temporary files of earlier saves of path whose process no longer runs
// (what a save cut short by a crash left behind; TemporaryFiles.h).
[[nodiscard]] FileOutcome ReplaceFileAtomically(const std::wstring& path, std::string_view bytes);

// For tests: called with the temporary file's path once it is complete and
// flushed, right before the replacing step. An exception thrown there
// aborts the save like a failure of that step (the temporary file is
// removed) and propagates. An empty function removes the hook.
void SetBeforeReplaceHook(std::function<void(const std::wstring& tempPath)> hook);

}  // namespace pelnora::platform
