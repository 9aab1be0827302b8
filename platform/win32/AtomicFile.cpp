/*
 * Reads whole files up to a size limit, and replaces files so that the target path is touched only
 * by one final rename. A replacement first removes leftovers of ended processes, then writes a new
 * temporary file, flushes and closes it, runs the hook if one is set, and moves the file over the
 * target. When a step fails after the temporary file was created, the code tries to delete that
 * file and the target keeps its old content. The hook and the name counter are static and so
 * shared by all calls.
 */
#include "platform/AtomicFile.h"

#include <windows.h>

#include <cstdint>

#include "platform/TemporaryFiles.h"
#include "platform/win32/Handles.h"
#include "platform/win32/SystemError.h"

namespace pelnora::platform {

namespace {

// A static inside the function exists from its first use on, whatever the order in which other
// statics are initialized.
std::function<void(const std::wstring&)>& BeforeReplaceHook() {
    static std::function<void(const std::wstring&)> hook;
    return hook;
}

FileOutcome Failed(const std::string& step, DWORD error) { return SystemErrorOutcome(step, error); }

FileOutcome Failed(std::string what) { return FileOutcome{false, std::move(what)}; }

// Access refused means a process that runs; only an id that names none is
// refused as a parameter.
bool ProcessRuns(DWORD pid) {
    // The wait below needs the SYNCHRONIZE right on this handle.
    const win32::UniqueHandle process(
        ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid));
    if (!process) return ::GetLastError() != ERROR_INVALID_PARAMETER;
    // A process that has ended can still be opened while someone holds a handle to it. A wait of
    // zero tells the two apart: it times out only while the process runs.
    return ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
}

// Removes what saves of the file cut short by a crash left behind: the
// temporary files of processes that no longer run. Whatever cannot be
// removed stays.
void RemoveStaleTemporaryFiles(const std::wstring& path) {
    const std::size_t slash = path.find_last_of(L"\\/");
    const std::wstring folder = slash == std::wstring::npos ? L"" : path.substr(0, slash + 1);
    const std::wstring name = path.substr(folder.size());
    WIN32_FIND_DATAW data{};
    const win32::UniqueFindHandle find(::FindFirstFileW((path + L".~*.tmp").c_str(), &data));
    if (!find) return;
    do {
        // The search pattern only preselects: a name that yields no process id is left alone. So
        // are files of this process and of others still running, whose saves may not be finished.
        const auto pid = TemporaryFileProcessId(data.cFileName, name);
        if (!pid || *pid == ::GetCurrentProcessId() || ProcessRuns(*pid)) continue;
        ::DeleteFileW((folder + data.cFileName).c_str());
    } while (::FindNextFileW(find.get(), &data));
}

}  // namespace

bool FileExists(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

FileOutcome ReadWholeFile(const std::wstring& path, std::size_t maxBytes, std::string& bytes) {
    const HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Failed("opening failed", ::GetLastError());
    const win32::UniqueHandle file(h);
    // A console, pipe or device in place of the file could block or never end.
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return Failed("it is not a regular file");
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size))
        return Failed("reading its size failed", ::GetLastError());
    // Checked before reserving, so the limit also bounds the memory, and a size that passes fits
    // std::size_t.
    if (static_cast<std::uint64_t>(size.QuadPart) > maxBytes)
        return Failed("it is larger than " + std::to_string(maxBytes) + " bytes");
    bytes.clear();
    bytes.reserve(static_cast<std::size_t>(size.QuadPart));
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!::ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr))
            return Failed("reading failed", ::GetLastError());
        if (got == 0) break;
        // Others may write while this reads, so the file can have grown since its size was asked.
        // On this failure bytes keeps the blocks read so far.
        if (bytes.size() + got > maxBytes)
            return Failed("it is larger than " + std::to_string(maxBytes) + " bytes");
        bytes.append(buffer, got);
    }
    return FileOutcome{};
}

FileOutcome ReplaceFileAtomically(const std::wstring& path, std::string_view bytes) {
    static unsigned counter = 0;
    if (path.empty()) return Failed("the file name is empty");
    // Windows refuses to replace a read-only file (ERROR_ACCESS_DENIED) and
    // Wine replaces it, losing the mark: asked first, both refuse alike.
    if (const DWORD attributes = ::GetFileAttributesW(path.c_str());
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return Failed("replacing the file failed", ERROR_ACCESS_DENIED);
    RemoveStaleTemporaryFiles(path);

    std::wstring temp;
    win32::UniqueHandle file;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The counter rises with every try, so a taken name leads to another one. CREATE_NEW fails
        // on an existing file instead of overwriting it.
        temp = TemporaryFileName(path, ::GetCurrentProcessId(), ++counter);
        const HANDLE h = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            file.reset(h);
            break;
        }
        const DWORD error = ::GetLastError();
        // Only a taken name is worth another try; an error such as a missing folder ends the save
        // at once.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return Failed("creating the temporary file failed", error);
    }
    if (!file) return Failed("creating the temporary file failed", ERROR_FILE_EXISTS);

    // The file is open without sharing, so it must be closed before it can be deleted. The outcome
    // is built before this runs, so the error it reports is still that of the failed step.
    const auto abandon = [&](FileOutcome outcome) {
        file.reset();
        ::DeleteFileW(temp.c_str());
        return outcome;
    };
    for (std::string_view rest = bytes; !rest.empty();) {
        // The count has 32 bits, hence pieces of at most 1 GiB.
        const DWORD chunk = static_cast<DWORD>(rest.size() < (1u << 30) ? rest.size() : (1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file.get(), rest.data(), chunk, &written, nullptr))
            return abandon(Failed("writing the temporary file failed", ::GetLastError()));
        rest.remove_prefix(written);
    }
    // Flushed before the rename, so that the target's name does not come to stand for data that is
    // still only in the system's cache.
    if (!::FlushFileBuffers(file.get()))
        return abandon(Failed("flushing the temporary file failed", ::GetLastError()));
    // Still open without sharing, the file could not be renamed.
    file.reset();
    // The hook sees a complete, closed temporary file while the target is still the old one. If it
    // throws, the file is deleted and the exception goes on to the caller.
    try {
        if (const auto& hook = BeforeReplaceHook()) hook(temp);
    } catch (...) {
        ::DeleteFileW(temp.c_str());
        throw;
    }
    if (!::MoveFileExW(temp.c_str(), path.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Kept first, because the deletion can overwrite the last error.
        const DWORD error = ::GetLastError();
        ::DeleteFileW(temp.c_str());
        return Failed("replacing the file failed", error);
    }
    return FileOutcome{};
}

// An empty function turns the hook off again.
void SetBeforeReplaceHook(std::function<void(const std::wstring& tempPath)> hook) {
    BeforeReplaceHook() = std::move(hook);
}

}  // namespace pelnora::platform
