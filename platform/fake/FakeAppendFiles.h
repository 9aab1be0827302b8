// In-memory files for the decision log's tests: contents by path, failures
// on demand, and counts of the calls.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "platform/AppendFile.h"

namespace pelnora::platform::fake {

struct AppendCounts {
    int append = 0;
    int size = 0;
    int rename = 0;
};

class FakeAppendFiles : public AppendFiles {
public:
    FileOutcome Append(const std::wstring& path, std::string_view bytes) override;
    std::optional<std::uint64_t> Size(const std::wstring& path) override;
    FileOutcome Rename(const std::wstring& from, const std::wstring& to) override;

    // The file's content, or nothing when there is no such file.
    std::optional<std::string> Content(const std::wstring& path) const;
    void SetContent(const std::wstring& path, std::string bytes) {
        files_[path] = std::move(bytes);
    }
    void Remove(const std::wstring& path) { files_.erase(path); }
    std::size_t FileCount() const { return files_.size(); }

    // While set, the call fails with this text and changes nothing.
    void FailAppends(std::optional<std::string> error) { appendError_ = std::move(error); }
    void FailRenames(std::optional<std::string> error) { renameError_ = std::move(error); }

    const AppendCounts& Counts() const { return counts_; }
    void ResetCounts() { counts_ = {}; }

private:
    std::map<std::wstring, std::string> files_;
    std::optional<std::string> appendError_;
    std::optional<std::string> renameError_;
    AppendCounts counts_;
};

}  // namespace pelnora::platform::fake
