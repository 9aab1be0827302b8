// The native stand-in: C stdio, file names in UTF-8.
#include "platform/AppendFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "common/Utf8.h"

namespace pelnora::platform {

namespace {

// The C functions stop at the first NUL, so a name with one inside would reach a different,
// shorter file name.
std::optional<std::string> ToNative(const std::wstring& path) {
    if (path.find(L'\0') != std::wstring::npos) return std::nullopt;
    return pelnora::TryWideToUtf8(path);
}

// The caller passes errno on, so it has to be read before another call can change it.
FileOutcome ErrnoOutcome(const char* step, int error) {
    return FileOutcome{false, std::string(step) + ": " + std::generic_category().message(error)};
}

FileOutcome BadName() { return FileOutcome{false, "the file name is not valid Unicode"}; }

class StdioAppendFiles final : public AppendFiles {
public:
    FileOutcome Append(const std::wstring& path, std::string_view bytes) override {
        const auto native = ToNative(path);
        if (!native) return BadName();
        // Append mode creates a missing file and puts the bytes after whatever is there; binary
        // mode leaves line ends alone.
        std::FILE* file = std::fopen(native->c_str(), "ab");
        if (file == nullptr) return ErrnoOutcome("opening failed", errno);
        const std::size_t written = std::fwrite(bytes.data(), 1, bytes.size(), file);
        // Saved now because fclose may overwrite errno; it is used only when the write came up
        // short.
        const int writeError = errno;
        // The close flushes, so its failure is a write failure too.
        const bool closed = std::fclose(file) == 0;
        if (written != bytes.size()) return ErrnoOutcome("writing failed", writeError);
        if (!closed) return ErrnoOutcome("writing failed", errno);
        return {};
    }

    std::optional<std::uint64_t> Size(const std::wstring& path) override {
        const auto native = ToNative(path);
        struct stat st {};
        // A folder has no size here, just like a missing file or a name that cannot be converted.
        if (!native || ::stat(native->c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            return std::nullopt;
        return static_cast<std::uint64_t>(st.st_size);
    }

    FileOutcome Rename(const std::wstring& from, const std::wstring& to) override {
        const auto nativeFrom = ToNative(from);
        const auto nativeTo = ToNative(to);
        if (!nativeFrom || !nativeTo) return BadName();
        // POSIX rename replaces an existing file at the new name.
        if (std::rename(nativeFrom->c_str(), nativeTo->c_str()) != 0)
            return ErrnoOutcome("renaming failed", errno);
        return {};
    }
};

}  // namespace

AppendFiles& SystemAppendFiles() {
    // Built on the first call and kept until the program ends, so callers share it and must not
    // delete it.
    static StdioAppendFiles files;
    return files;
}

}  // namespace pelnora::platform
