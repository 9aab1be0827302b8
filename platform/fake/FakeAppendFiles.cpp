/*
 * Keeps file contents in a map by path and applies appends and renames to it. Each call is counted
 * before a failure set by the test is looked at, so failed calls count too.
 */
#include "platform/fake/FakeAppendFiles.h"

namespace pelnora::platform::fake {

FileOutcome FakeAppendFiles::Append(const std::wstring& path, std::string_view bytes) {
    ++counts_.append;
    if (appendError_) return FileOutcome{false, *appendError_};
    // A path not yet in the map starts as an empty file.
    files_[path].append(bytes);
    return {};
}

std::optional<std::uint64_t> FakeAppendFiles::Size(const std::wstring& path) {
    ++counts_.size;
    const auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second.size();
}

FileOutcome FakeAppendFiles::Rename(const std::wstring& from, const std::wstring& to) {
    ++counts_.rename;
    if (renameError_) return FileOutcome{false, *renameError_};
    const auto it = files_.find(from);
    if (it == files_.end()) return FileOutcome{false, "renaming failed: no such file"};
    // The bytes are taken out before the entry is erased; an existing target is overwritten, and
    // renaming a file to its own name keeps its content.
    std::string bytes = std::move(it->second);
    files_.erase(it);
    files_[to] = std::move(bytes);
    return {};
}

std::optional<std::string> FakeAppendFiles::Content(const std::wstring& path) const {
    const auto it = files_.find(path);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

}  // namespace pelnora::platform::fake
