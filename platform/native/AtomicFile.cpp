/*
 * Reads whole files up to a size limit and replaces a file so that its name leads to either the
 * old content or the new, not to a mixture. A replacement writes a temporary file, flushes and
 * closes it, and only then renames it over the target; failures on the way remove the temporary
 * file. What a crash leaves behind is cleared by the next save of the same file, which recognises
 * the owner by the process id in the name. Outcomes carry the failed step and the system's
 * message.
 */
#include "platform/AtomicFile.h"

#include "common/ScopeExit.h"
#include "common/Utf8.h"
#include "platform/TemporaryFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

namespace pelnora::platform {

namespace {

std::function<void(const std::wstring&)>& BeforeReplaceHook() {
    static std::function<void(const std::wstring&)> hook;
    return hook;
}

// Wide characters are UTF-32 here; file names are UTF-8.
std::optional<std::string> ToNative(const std::wstring& path) {
    if (path.find(L'\0') != std::wstring::npos) return std::nullopt;
    return pelnora::TryWideToUtf8(path);
}

FileOutcome Failed(const std::string& step, int error) {
    return FileOutcome{false, step + ": " + std::generic_category().message(error)};
}

FileOutcome Failed(std::string what) { return FileOutcome{false, std::move(what)}; }

// Owns one descriptor and closes it once: Close leaves -1 behind, so the destructor then does
// nothing.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }
    // Closes now and reports the result, which for a written file matters.
    int Close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // One call may take only part of the bytes, so the loop goes on with the rest; a signal
        // that interrupts it is no failure.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The folder of a native path, and the name in it.
std::string FolderOf(const std::string& path) {
    // "x" lies in ".", "/x" in "/" and "/d/x" in "/d".
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A process id that cannot be one names no process.
bool ProcessRuns(std::uint32_t pid) {
    // kill gives zero and negative ids a meaning of their own, process groups, so 0 and values
    // that would turn negative in pid_t are kept from it.
    if (pid == 0 || pid > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max()))
        return false;
    // Signal 0 sends nothing and only checks. EPERM means that the process exists but belongs to
    // someone else.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Removes what saves of the file cut short by a crash left behind: the
// temporary files of processes that no longer run. Whatever cannot be
// removed stays.
void RemoveStaleTemporaryFiles(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::wstring name = Utf8ToWide(NameOf(target));
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const ScopeExit close([dir] { ::closedir(dir); });
    const auto self = static_cast<std::uint32_t>(::getpid());
    while (const dirent* entry = ::readdir(dir)) {
        const auto pid = TemporaryFileProcessId(Utf8ToWide(entry->d_name), name);
        // Files under the process's own id are left alone, as one may belong to a save still under
        // way.
        if (!pid || *pid == self || ProcessRuns(*pid)) continue;
        ::unlink((folder + "/" + entry->d_name).c_str());
    }
}

}  // namespace

bool FileExists(const std::wstring& path) {
    const auto native = ToNative(path);
    struct stat st {};
    return native && ::stat(native->c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

FileOutcome ReadWholeFile(const std::wstring& path, std::size_t maxBytes, std::string& bytes) {
    const auto native = ToNative(path);
    if (!native) return Failed("the file name is not valid Unicode");
    // Non-blocking, so that a pipe in place of the file cannot hang the open.
    Descriptor fd(::open(native->c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() < 0) return Failed("opening failed", errno);
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0) return Failed("reading its size failed", errno);
    if (!S_ISREG(st.st_mode)) return Failed("it is not a regular file");
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes)
        return Failed("it is larger than " + std::to_string(maxBytes) + " bytes");
    // Up to here a failure leaves the caller's bytes untouched; a later one leaves the part read
    // so far.
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return Failed("reading failed", errno);
        }
        if (got == 0) break;
        // Checked again while reading, since the file may have grown after its size was taken.
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes)
            return Failed("it is larger than " + std::to_string(maxBytes) + " bytes");
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return FileOutcome{};
}

FileOutcome ReplaceFileAtomically(const std::wstring& path, std::string_view bytes) {
    // Runs on across calls, so that each attempt asks for a name with a new number.
    static unsigned counter = 0;
    const auto target = ToNative(path);
    if (!target || target->empty()) return Failed("the file name is not valid");
    // A file without write permission is refused as Windows refuses a
    // read-only one, though rename would replace it.
    if (struct stat existing{};
        ::stat(target->c_str(), &existing) == 0 && (existing.st_mode & S_IWUSR) == 0)
        return Failed("replacing the file failed", EACCES);
    RemoveStaleTemporaryFiles(*target);

    std::wstring tempPath;
    std::string temp;
    int fdValue = -1;
    for (int attempt = 0; attempt < 100 && fdValue < 0; ++attempt) {
        tempPath = TemporaryFileName(path, static_cast<std::uint32_t>(::getpid()), ++counter);
        temp = *ToNative(tempPath);
        // O_EXCL refuses a name that exists already, so no other file is overwritten; the loop
        // then tries the next number, up to 100 times.
        fdValue = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (fdValue < 0 && errno != EEXIST)
            return Failed("creating the temporary file failed", errno);
    }
    if (fdValue < 0) return Failed("creating the temporary file failed", EEXIST);
    Descriptor fd(fdValue);

    // The outcome is an argument, so errno has been read before the close and unlink here can
    // change it.
    const auto abandon = [&](FileOutcome outcome) {
        fd.Close();
        ::unlink(temp.c_str());
        return outcome;
    };
    if (!WriteAll(fd.Get(), bytes))
        return abandon(Failed("writing the temporary file failed", errno));
    // Keep the permissions of the file that is replaced.
    struct stat old {};
    if (::stat(target->c_str(), &old) == 0) ::fchmod(fd.Get(), old.st_mode & 07777);
    // Must come before the rename, or a crash could leave the target's name on content that never
    // reached the disk.
    if (::fsync(fd.Get()) != 0) return abandon(Failed("flushing the temporary file failed", errno));
    if (fd.Close() != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Failed("closing the temporary file failed", error);
    }
    try {
        // Runs with the temporary file complete and closed but the target still old. If it throws,
        // the temporary file is removed and the exception goes on to the caller.
        if (const auto& hook = BeforeReplaceHook()) hook(tempPath);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    if (::rename(temp.c_str(), target->c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Failed("replacing the file failed", error);
    }
    // Make the rename itself durable; the content already is.
    Descriptor dir(::open(FolderOf(*target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The file is already replaced at this point, so a failure to flush the folder is not
    // reported.
    if (dir.Get() >= 0) ::fsync(dir.Get());
    return FileOutcome{};
}

// An empty function takes the hook away again.
void SetBeforeReplaceHook(std::function<void(const std::wstring& tempPath)> hook) {
    BeforeReplaceHook() = std::move(hook);
}

}  // namespace pelnora::platform
