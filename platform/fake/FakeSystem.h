// An in-memory system for tests: processes, Psapi.dll, drives, a file
// system, shell folders, the error mode and named mutexes from plain data
// that the test sets up, with counts of what it was asked.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Desktop.h"
#include "platform/System.h"
#include "platform/fake/FakeDesktop.h"

namespace pelnora::platform::fake {

// A process as OpenProcess, GetProcessImageFileNameW and its token see it.
struct FakeProcess {
    std::wstring imagePath;     // device form, e.g. L"\\Device\\HarddiskVolume1\\x\\app.exe"
    bool accessDenied = false;  // OpenProcess with access 0x410 refuses
    // Still opens, but neither the image path nor the token can be read any
    // more: the process ended between the look-up of its id and the query.
    bool exited = false;
    std::uint32_t integrityLevel = kIntegrityMedium;  // its token's mandatory label
    bool tokenRefused = false;    // OpenProcessToken refuses (another user's process)
    bool limitedRefused = false;  // even PROCESS_QUERY_LIMITED_INFORMATION is refused
    // With the id it names the process; 0: AddProcess gives a fresh one, so
    // adding a process again under its id is the id used again.
    std::uint64_t creationTime = 0;
    // What QueryFullProcessImageNameW gives (drive-letter form); empty: the
    // image path with its volume's drive letter where a present drive maps
    // it, else as it stands.
    std::wstring fullImageName = {};
};

struct SystemCounts {
    int windowProcessId = 0;
    int openProcess = 0;
    int systemDirectory = 0;  // both calls of the size-then-fill pair
    int loadLibrary = 0;
    int processImageFileName = 0;
    int logicalDrives = 0;
    int queryDosDevice = 0;
    int diskFreeSpace = 0;
    int fullPathName = 0;
    int findFirstFile = 0;
    int fileExists = 0;
    int shellFolderPath = 0;
    int createDirectory = 0;
    int fileStamp = 0;
    int openProcessLimited = 0;
    int tokenIntegrity = 0;  // Integrity() of an opened process
    int ownIntegrity = 0;
    int fullImageName = 0;
};

// One GetDiskFreeSpaceExW probe: the root asked and the error mode in force.
struct DiskProbe {
    std::wstring root;
    std::uint32_t errorMode = 0;
    friend bool operator==(const DiskProbe&, const DiskProbe&) = default;
};

// Processes, the system folder and Psapi.dll, drives, a file system with
// long and 8.3 names, shell folders, the error mode and named mutexes.
// Paths compare ASCII-case-insensitively, as on NTFS.
class FakeSystem : public System {
public:
    // Window-to-process ids come from the desktop's windows.
    explicit FakeSystem(FakeDesktop& desktop);
    ~FakeSystem() override;

    // --- Processes and Psapi.dll ---------------------------------------
    void AddProcess(std::uint32_t pid, std::wstring imagePath) {
        AddProcess(pid, FakeProcess{std::move(imagePath)});
    }
    // Windows gives no new process an id that a handle still holds open:
    // adding one under such an id is a mistake of the test.
    void AddProcess(std::uint32_t pid, FakeProcess process);
    // A program on a local drive in one call: the drive (the first local
    // drive of a desktop, \Device\HarddiskVolumeN for letter C + N - 1,
    // unless it is there already), the executable's file and its process,
    // whose image path the system gives in device form. path: a long path
    // with a drive letter ("C:\\apps\\player.exe").
    void AddProgram(std::uint32_t pid, const std::wstring& path);
    // The process is gone: its id names none (a handle that holds it keeps
    // it from being used again).
    void RemoveProcess(std::uint32_t pid) { processes_.erase(pid); }
    // Pelnora's own process id: kOwnProcessId until set, an id no test
    // window has unless it stands for one of pelnora's.
    static constexpr std::uint32_t kOwnProcessId = 0xFE00;
    // Pelnora's own level; medium until set, nothing when it cannot be read.
    void SetOwnIntegrityLevel(std::optional<std::uint32_t> level) { ownLevel_ = level; }
    // nullptr when no such process.
    FakeProcess* ProcessInfo(std::uint32_t pid);
    // L"C:\\windows\\system32" until set; empty makes GetSystemDirectoryW fail.
    void SetSystemFolder(std::wstring folder) { systemFolder_ = std::move(folder); }
    // Psapi.dll loads from the system folder, and exports
    // GetProcessImageFileNameW, until told otherwise.
    void SetPsapi(bool loads, bool hasExport) {
        psapiLoads_ = loads;
        psapiHasExport_ = hasExport;
    }
    // Every path LoadLibraryFrom was asked for, in order.
    const std::vector<std::wstring>& LibraryRequests() const { return libraryRequests_; }

    // --- Drives ---------------------------------------------------------
    // A present drive; an empty device name makes QueryDosDeviceW fail for it.
    // Files on a drive that is not ready cannot be found.
    void AddDrive(wchar_t letter, std::wstring deviceName, bool ready = true);
    void SetDriveReady(wchar_t letter, bool ready);
    // Every GetDiskFreeSpaceExW in order, with the error mode it ran under.
    const std::vector<DiskProbe>& DiskProbes() const { return diskProbes_; }
    std::uint32_t ErrorMode() const { return errorMode_; }

    // --- File system ----------------------------------------------------
    // Absolute long paths (L"C:\\Program Files\\App\\app.exe" or a UNC
    // path); missing parent folders are made. The short name is the 8.3
    // name of the last component. Adding an existing entry only sets its
    // short name.
    void AddFolder(const std::wstring& path, const std::wstring& shortName = L"");
    void AddFile(const std::wstring& path, const std::wstring& shortName = L"");
    // What relative paths resolve against; L"C:\\" until set.
    void SetCurrentDirectory(std::wstring dir) { currentDirectory_ = std::move(dir); }
    // SHGetFolderPathW's answer for the folder id; empty (unset) = failure.
    void SetShellFolder(int csidl, std::wstring path) { shellFolders_[csidl] = std::move(path); }
    // FileStamp's answer for the path (compared ASCII-case-insensitively);
    // nothing, as for a missing file, until set. Independent of AddFile.
    void SetFileStamp(const std::wstring& path, std::optional<std::uint64_t> stamp);
    // While set, FileStamp asks the real file system instead, for tests that
    // write real files.
    void UseRealFileStamps(bool real) { realFileStamps_ = real; }

    // --- Leak checks ------------------------------------------------------
    int LiveProcesses() const { return live_->processes; }
    int LiveLibraries() const { return live_->libraries; }
    int LiveMutexes() const { return live_->mutexes; }
    bool MutexHeld(const std::wstring& name) const { return live_->mutexNames.count(name) != 0; }

    const SystemCounts& Counts() const { return counts_; }
    void ResetCounts() { counts_ = {}; }

    // --- System -----------------------------------------------------------
    std::uint32_t WindowProcessId(WindowHandle h) override;
    std::uint32_t OwnProcessId() override { return ownProcessId_; }
    // Null for pid 0, an unknown pid or a process that refuses access.
    std::unique_ptr<Process> OpenProcess(std::uint32_t pid) override;
    std::uint32_t SystemDirectoryLength() override;
    std::optional<std::wstring> SystemDirectory(std::uint32_t bufferChars) override;
    // Loads only "Psapi.dll" in the system folder, by its full path.
    std::unique_ptr<Library> LoadLibraryFrom(const std::wstring& path) override;
    // The image path in drive-letter form (through the first drive whose
    // device name starts it), however long; nothing for an exited process.
    std::uint32_t LogicalDrives() override;
    std::optional<std::wstring> DosDeviceName(const std::wstring& driveName) override;
    std::uint32_t SetErrorMode(std::uint32_t mode) override;
    bool DiskFreeSpace(const std::wstring& root) override;
    std::wstring FullPathName(const std::wstring& path) override;
    std::optional<std::wstring> FindFirstFileName(const std::wstring& path) override;
    bool FileExists(const std::wstring& path) override;
    std::optional<std::uint64_t> FileStamp(const std::wstring& path) override;
    std::wstring ShellFolderPath(int csidl) override;
    bool DirectoryExists(const std::wstring& path) override;
    bool MakeDirectory(const std::wstring& path) override;
    std::unique_ptr<NamedMutex> CreateSingleInstanceMutex(const std::wstring& name) override;
    // Null for pid 0 and an unknown pid (gone), and for limitedRefused.
    LimitedOpen OpenProcessLimited(std::uint32_t pid) override;
    std::optional<std::uint32_t> OwnIntegrityLevel() override;

    // Used by the fake's process and library objects.
    std::optional<std::wstring> ImageFileNameOf(std::uint32_t pid);
    TokenIntegrity TokenIntegrityOf(std::uint32_t pid);
    std::optional<std::wstring> FullImageNameOf(std::uint32_t pid);
    bool PsapiHasExport() const { return psapiHasExport_; }

    struct Live {
        int processes = 0;
        // The ids of the processes a limited handle holds open.
        std::multiset<std::uint32_t> heldIds;
        int libraries = 0;
        int mutexes = 0;
        std::set<std::wstring> mutexNames;
    };

private:
    struct Node {
        std::wstring longName;
        std::wstring shortName;
        bool folder = false;
        std::vector<Node> children;
    };
    struct Drive {
        std::wstring deviceName;
        bool ready = true;
    };
    // The head (L"C:" or L"\\\\server\\share") and the components of an
    // absolute path; trailing tells whether it ended in a backslash.
    struct Parsed {
        std::wstring head;
        std::vector<std::wstring> parts;
        bool trailing = false;
    };
    std::optional<Parsed> Parse(const std::wstring& path);
    // The root of the head; for a look-up only while its drive is present
    // and ready (a UNC share always is), else nullptr.
    Node* Root(const std::wstring& head, bool lookup);
    Node* Resolve(const Parsed& parsed);
    void Add(const std::wstring& path, const std::wstring& shortName, bool folder);

    FakeDesktop& desktop_;
    std::map<std::uint32_t, FakeProcess> processes_;
    std::uint64_t lastCreationTime_ = 0;
    std::uint32_t ownProcessId_ = kOwnProcessId;
    std::optional<std::uint32_t> ownLevel_ = kIntegrityMedium;
    std::wstring systemFolder_ = L"C:\\windows\\system32";
    bool psapiLoads_ = true;
    bool psapiHasExport_ = true;
    std::vector<std::wstring> libraryRequests_;
    std::map<wchar_t, Drive> drives_;
    std::vector<DiskProbe> diskProbes_;
    std::uint32_t errorMode_ = 0;
    std::map<std::wstring, Node> roots_;  // keyed by the folded head
    std::wstring currentDirectory_ = L"C:\\";
    std::map<int, std::wstring> shellFolders_;
    std::map<std::wstring, std::uint64_t> fileStamps_;  // keyed by the folded path
    bool realFileStamps_ = false;
    std::shared_ptr<Live> live_ = std::make_shared<Live>();
    SystemCounts counts_;
};

}  // namespace pelnora::platform::fake
