/*
 * Answers the questions a program asks of its system, about processes, drives, files and mutexes,
 * from tables that a test fills beforehand. A path goes through FullPathName, which makes it
 * absolute, and Parse, which cuts it into components, to Resolve, which walks a tree of nodes
 * under one root per drive or share. Opened processes keep only an id, and their state is looked
 * up at the moment of a query, so what a test changes later shows through a handle that is already
 * open. Handles, libraries and mutexes share one Live record, which keeps the leak counts and
 * stays alive as long as any of them does.
 */
#include <algorithm>
#include <stdexcept>

#include "platform/fake/FakeSystem.h"

#include "common/Ascii.h"

namespace pelnora::platform::fake {

namespace {

// The limit includes the closing NUL, so the longest text that fits is one character shorter.
constexpr std::size_t kBufferChars = kTextBufferChars;

// Paths compare as on NTFS, without regard to the case of a-z.
std::wstring Fold(std::wstring s) { return AsciiUpper(std::move(s)); }

bool IsLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

// Keeps empty parts: "a\b\" gives "a", "b" and "", and an empty string gives one empty part. Parse
// recognises a trailing backslash by that last empty part, and FullPathName drops the empty ones
// itself.
std::vector<std::wstring> SplitParts(const std::wstring& s) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    while (start <= s.size()) {
        const auto end = s.find(L'\\', start);
        const auto count = end == std::wstring::npos ? std::wstring::npos : end - start;
        parts.push_back(s.substr(start, count));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    return parts;
}

class FakeProcessHandle : public Process {
public:
    FakeProcessHandle(std::uint32_t pid, std::shared_ptr<FakeSystem::Live> live)
        : pid_(pid), live_(std::move(live)) {
        ++live_->processes;
    }
    ~FakeProcessHandle() override { --live_->processes; }
    std::uint32_t Pid() const { return pid_; }

private:
    std::uint32_t pid_;
    std::shared_ptr<FakeSystem::Live> live_;
};

// Holds its process id in heldIds for as long as it lives, which makes AddProcess refuse a new
// process under that id. The queries go through system_, so they need the FakeSystem alive; the
// destructor touches only the shared Live record.
class FakeLimitedProcess : public LimitedProcess {
public:
    FakeLimitedProcess(FakeSystem& system, std::uint32_t pid,
                       std::shared_ptr<FakeSystem::Live> live)
        : system_(system), pid_(pid), live_(std::move(live)) {
        ++live_->processes;
        live_->heldIds.insert(pid_);
    }
    ~FakeLimitedProcess() override {
        --live_->processes;
        // Erases a single entry by iterator. Erasing by value would drop the entries of all other
        // handles open on the same id.
        live_->heldIds.erase(live_->heldIds.find(pid_));
    }

    TokenIntegrity Integrity() override { return system_.TokenIntegrityOf(pid_); }
    std::optional<std::wstring> ImagePath() override { return system_.FullImageNameOf(pid_); }

private:
    FakeSystem& system_;
    std::uint32_t pid_;
    std::shared_ptr<FakeSystem::Live> live_;
};

class FakeLibrary : public Library {
public:
    FakeLibrary(FakeSystem& system, std::shared_ptr<FakeSystem::Live> live)
        : system_(system), live_(std::move(live)) {
        ++live_->libraries;
    }
    ~FakeLibrary() override { --live_->libraries; }

    bool HasProcessImageFileName() override { return system_.PsapiHasExport(); }
    std::optional<std::wstring> ProcessImageFileName(Process& process) override {
        // Only a handle made by OpenProcess carries an id this library can read; any other Process
        // gives nothing and is not counted as a query.
        const auto* handle = dynamic_cast<FakeProcessHandle*>(&process);
        if (handle == nullptr) return std::nullopt;
        return system_.ImageFileNameOf(handle->Pid());
    }

private:
    FakeSystem& system_;
    std::shared_ptr<FakeSystem::Live> live_;
};

class FakeMutex : public NamedMutex {
public:
    FakeMutex(std::wstring name, std::shared_ptr<FakeSystem::Live> live)
        : name_(std::move(name)), live_(std::move(live)) {
        ++live_->mutexes;
        // CreateSingleInstanceMutex makes no second object for a name in this set, so the
        // destructor can erase by name without freeing somebody else's mutex.
        live_->mutexNames.insert(name_);
    }
    ~FakeMutex() override {
        --live_->mutexes;
        live_->mutexNames.erase(name_);
    }

private:
    std::wstring name_;
    std::shared_ptr<FakeSystem::Live> live_;
};

}  // namespace

FakeSystem::FakeSystem(FakeDesktop& desktop) : desktop_(desktop) {}

FakeSystem::~FakeSystem() = default;

// The pointer leads into the map and stays good until the id is removed. Adding a process again
// under the id overwrites the same element, so the pointer then shows the new process.
FakeProcess* FakeSystem::ProcessInfo(std::uint32_t pid) {
    const auto it = processes_.find(pid);
    return it == processes_.end() ? nullptr : &it->second;
}

// Drives are keyed by upper-case letter. Adding a letter again replaces both its device name and
// its readiness.
void FakeSystem::AddDrive(wchar_t letter, std::wstring deviceName, bool ready) {
    drives_[AsciiUpper(letter)] = Drive{std::move(deviceName), ready};
}

void FakeSystem::AddProgram(std::uint32_t pid, const std::wstring& path) {
    const wchar_t letter = AsciiUpper(path.at(0));
    // Letter D gives 'D' - 'C' + 1 = 2, hence \Device\HarddiskVolume2.
    const std::wstring device = L"\\Device\\HarddiskVolume" + std::to_wstring(letter - L'C' + 1);
    if (!drives_.contains(letter)) AddDrive(letter, device);
    AddFile(path);
    // Dropping the two characters "C:" turns C:\apps\player.exe into
    // \Device\HarddiskVolume1\apps\player.exe. A drive that was there before keeps its own device
    // name, which is why the name is read back from the table.
    AddProcess(pid, drives_.at(letter).deviceName + path.substr(2));
}

// An unknown letter is ignored. The files of a drive that is not ready stay in the tree and are
// found again once it is.
void FakeSystem::SetDriveReady(wchar_t letter, bool ready) {
    const auto it = drives_.find(AsciiUpper(letter));
    if (it != drives_.end()) it->second.ready = ready;
}

// --- File system ----------------------------------------------------------

std::wstring FakeSystem::FullPathName(const std::wstring& input) {
    // Parse comes through here as well, so look-ups by path raise this count too.
    ++counts_.fullPathName;
    if (input.empty()) return {};
    std::wstring path = input;
    // Slashes are turned round first, so that everything below has only backslashes to test for,
    // and //server/share is taken as a UNC path.
    for (auto& c : path) {
        if (c == L'/') c = L'\\';
    }

    std::wstring head;
    std::wstring rest;
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
        // \\server\share, then the rest.
        auto end = path.find(L'\\', 2);
        // The second backslash after the leading pair ends the share name. Without one the whole
        // path is the head and nothing is left over.
        if (end != std::wstring::npos) end = path.find(L'\\', end + 1);
        head = path.substr(0, end);
        rest = end == std::wstring::npos ? std::wstring{} : path.substr(end + 1);
    } else if (path.size() >= 2 && IsLetter(path[0]) && path[1] == L':') {
        head = path.substr(0, 2);
        if (path.size() >= 3 && path[2] == L'\\') {
            rest = path.substr(3);
        } else if (currentDirectory_.size() >= 2 &&
                   AsciiUpper(currentDirectory_[0]) == AsciiUpper(path[0])) {
            // Relative to the drive's current folder.
            return FullPathName(currentDirectory_ + L"\\" + path.substr(2));
        } else {
            rest = path.substr(2);
        }
    } else if (path[0] == L'\\') {
        // Root-relative: the current folder's drive.
        return FullPathName(currentDirectory_.substr(0, 2) + path);
    } else {
        // The current folder must begin with a drive letter: then the joined path takes the drive
        // branch on the second call and the recursion ends. A doubled backslash from joining "C:\"
        // and "\" does no harm, as empty parts are dropped below.
        return FullPathName(currentDirectory_ + L"\\" + path);
    }

    std::vector<std::wstring> parts;
    for (const auto& part : SplitParts(rest)) {
        if (part.empty() || part == L".") continue;
        if (part == L"..") {
            // A ".." at the root has nothing to remove and is dropped, so C:\..\a becomes C:\a.
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    const bool trailing = !rest.empty() && rest.back() == L'\\';
    std::wstring result = head + L"\\";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) result += L"\\";
        result += parts[i];
    }
    if (trailing && !parts.empty()) result += L"\\";
    return result;
}

std::optional<FakeSystem::Parsed> FakeSystem::Parse(const std::wstring& path) {
    const std::wstring full = FullPathName(path);
    if (full.empty()) return std::nullopt;
    Parsed parsed;
    std::wstring rest;
    if (full.size() >= 2 && full[0] == L'\\' && full[1] == L'\\') {
        auto end = full.find(L'\\', 2);
        if (end != std::wstring::npos) end = full.find(L'\\', end + 1);
        if (end == std::wstring::npos) return std::nullopt;
        parsed.head = full.substr(0, end);
        rest = full.substr(end + 1);
    } else {
        parsed.head = full.substr(0, 2);
        // FullPathName puts a backslash after the head in every result, so a drive path has at
        // least three characters and this cannot run past the end.
        rest = full.substr(3);
    }
    if (!rest.empty()) {
        parsed.parts = SplitParts(rest);
        if (parsed.parts.back().empty()) {
            parsed.trailing = true;
            parsed.parts.pop_back();
        }
    }
    return parsed;
}

FakeSystem::Node* FakeSystem::Root(const std::wstring& head, bool lookup) {
    const std::wstring key = Fold(head);
    // A key of two characters is a drive, a longer one a share. Add passes false for lookup, so
    // files can be placed on a drive before it is added or while it is not ready.
    if (lookup && key.size() == 2) {
        const auto drive = drives_.find(key[0]);
        if (drive == drives_.end() || !drive->second.ready) return nullptr;
    }
    // Makes the root on first use, even for a look-up, so a ready drive without any files is still
    // an existing, empty folder.
    Node& root = roots_[key];
    root.longName = head;
    root.folder = true;
    return &root;
}

// Without parts the result is the root itself. The pointer leads into a vector of children, so a
// later Add or MakeDirectory beside the node can leave it dangling.
FakeSystem::Node* FakeSystem::Resolve(const Parsed& parsed) {
    Node* node = Root(parsed.head, true);
    for (const auto& part : parsed.parts) {
        // Covers a root that is not available, a component that was not found, and a file standing
        // where the path goes on.
        if (node == nullptr || !node->folder) return nullptr;
        const std::wstring key = Fold(part);
        Node* next = nullptr;
        for (auto& child : node->children) {
            if (Fold(child.longName) == key) next = &child;
        }
        // Short names are tried only after no long name matched, so a long name wins over an equal
        // 8.3 name of a sibling.
        if (next == nullptr) {
            for (auto& child : node->children) {
                if (!child.shortName.empty() && Fold(child.shortName) == key) next = &child;
            }
        }
        node = next;
    }
    return node;
}

// Components are matched by long name only; a parent written in its 8.3 form would become a new
// folder with that name.
void FakeSystem::Add(const std::wstring& path, const std::wstring& shortName, bool folder) {
    const auto parsed = Parse(path);
    if (!parsed || parsed->parts.empty()) {
        throw std::logic_error("FakeSystem: a file-system entry needs an absolute path");
    }
    Node* node = Root(parsed->head, false);
    for (std::size_t i = 0; i < parsed->parts.size(); ++i) {
        const bool last = i + 1 == parsed->parts.size();
        const std::wstring key = Fold(parsed->parts[i]);
        Node* next = nullptr;
        for (auto& child : node->children) {
            if (Fold(child.longName) == key) next = &child;
        }
        if (next == nullptr) {
            node->children.push_back(Node{parsed->parts[i], {}, !last || folder, {}});
            // Taken after the push, because growing the vector may move its elements.
            next = &node->children.back();
        } else if (!last && !next->folder) {
            throw std::logic_error("FakeSystem: a file stands where a folder is needed");
        }
        // An empty short name leaves an earlier one in place.
        if (last && !shortName.empty()) next->shortName = shortName;
        node = next;
    }
}

void FakeSystem::AddFolder(const std::wstring& path, const std::wstring& shortName) {
    Add(path, shortName, true);
}

void FakeSystem::AddFile(const std::wstring& path, const std::wstring& shortName) {
    Add(path, shortName, false);
}

// Gives the last component's stored long name, whichever form was asked for: C:\progra~1 finds
// "Program Files" if that folder has the short name PROGRA~1.
std::optional<std::wstring> FakeSystem::FindFirstFileName(const std::wstring& path) {
    ++counts_.findFirstFile;
    const auto parsed = Parse(path);
    // A root or a path ending in a backslash names no entry to find.
    if (!parsed || parsed->parts.empty() || parsed->trailing) return std::nullopt;
    const Node* node = Resolve(*parsed);
    if (node == nullptr) return std::nullopt;
    return node->longName;
}

bool FakeSystem::FileExists(const std::wstring& path) {
    ++counts_.fileExists;
    const auto parsed = Parse(path);
    if (!parsed || parsed->parts.empty() || parsed->trailing) return false;
    const Node* node = Resolve(*parsed);
    return node != nullptr && !node->folder;
}

// Unlike FileExists, this accepts a root and a trailing backslash.
bool FakeSystem::DirectoryExists(const std::wstring& path) {
    const auto parsed = Parse(path);
    if (!parsed) return false;
    const Node* node = Resolve(*parsed);
    return node != nullptr && node->folder;
}

// Makes a single level; the parent must exist already, where Add would create it.
bool FakeSystem::MakeDirectory(const std::wstring& path) {
    ++counts_.createDirectory;
    auto parsed = Parse(path);
    if (!parsed || parsed->parts.empty()) return false;
    const std::wstring name = parsed->parts.back();
    parsed->parts.pop_back();
    Node* parent = Resolve(*parsed);
    if (parent == nullptr || !parent->folder) return false;
    // The name goes back so that the full path can be resolved, which also catches an entry whose
    // 8.3 name is the one asked for. Resolving adds no children, so parent stays valid.
    parsed->parts.push_back(name);
    if (Resolve(*parsed) != nullptr) return false;  // already there, file or folder
    parent->children.push_back(Node{name, {}, true, {}});
    return true;
}

// The key is the path as given, folded but not made absolute, so a stamp is found only under the
// same spelling apart from case.
void FakeSystem::SetFileStamp(const std::wstring& path, std::optional<std::uint64_t> stamp) {
    if (stamp) {
        fileStamps_[Fold(path)] = *stamp;
    } else {
        fileStamps_.erase(Fold(path));
    }
}

std::optional<std::uint64_t> FakeSystem::FileStamp(const std::wstring& path) {
    ++counts_.fileStamp;
    if (realFileStamps_) return System::FileStamp(path);
    const auto it = fileStamps_.find(Fold(path));
    if (it == fileStamps_.end()) return std::nullopt;
    return it->second;
}

std::wstring FakeSystem::ShellFolderPath(int csidl) {
    ++counts_.shellFolderPath;
    const auto it = shellFolders_.find(csidl);
    if (it == shellFolders_.end()) return {};
    // The text ends at its first NUL or after kBufferChars - 1 characters, whichever comes first.
    // Without a NUL, find gives npos and the limit applies.
    return it->second.substr(0, std::min(it->second.find(L'\0'), kBufferChars - 1));
}

// --- Processes, library, drives --------------------------------------------

std::uint32_t FakeSystem::WindowProcessId(WindowHandle h) {
    ++counts_.windowProcessId;
    const FakeWindow* w = desktop_.Window(h);
    return w ? w->processId : 0;
}

std::unique_ptr<Process> FakeSystem::OpenProcess(std::uint32_t pid) {
    ++counts_.openProcess;
    const FakeProcess* p = ProcessInfo(pid);
    if (pid == 0 || p == nullptr || p->accessDenied) return nullptr;
    return std::make_unique<FakeProcessHandle>(pid, live_);
}

void FakeSystem::AddProcess(std::uint32_t pid, FakeProcess process) {
    const auto old = processes_.find(pid);
    // Known processes have a nonzero creation time, so one passed with 0 counts as new. To change
    // a process that a handle holds, pass its present creation time or edit it through
    // ProcessInfo.
    const bool same = old != processes_.end() && old->second.creationTime == process.creationTime;
    if (live_->heldIds.contains(pid) && !same) {
        throw std::logic_error("a new process under an id that a handle holds open");
    }
    if (process.creationTime == 0) process.creationTime = ++lastCreationTime_;
    processes_[pid] = std::move(process);
}

LimitedOpen FakeSystem::OpenProcessLimited(std::uint32_t pid) {
    ++counts_.openProcessLimited;
    const FakeProcess* p = ProcessInfo(pid);
    // An empty result means the process is gone; the refusal below sets the second value, so that
    // the caller can tell the two apart.
    if (pid == 0 || p == nullptr) return {};
    if (p->limitedRefused) return {nullptr, true};
    return {std::make_unique<FakeLimitedProcess>(*this, pid, live_)};
}

TokenIntegrity FakeSystem::TokenIntegrityOf(std::uint32_t pid) {
    ++counts_.tokenIntegrity;
    const FakeProcess* p = ProcessInfo(pid);
    // Tested before the refusal, so a process that has exited and also refuses its token reports
    // Exited. An id removed under an open handle does too.
    if (p == nullptr || p->exited) return {TokenIntegrity::Kind::Exited};
    if (p->tokenRefused) return {TokenIntegrity::Kind::Refused};
    return {TokenIntegrity::Kind::Level, p->integrityLevel};
}

std::optional<std::wstring> FakeSystem::FullImageNameOf(std::uint32_t pid) {
    ++counts_.fullImageName;
    const FakeProcess* p = ProcessInfo(pid);
    if (p == nullptr || p->exited) return std::nullopt;
    // A name set by the test is returned as it stands, ahead of the mapping and the length check
    // below.
    if (!p->fullImageName.empty()) return p->fullImageName;
    if (p->imagePath.empty()) return std::nullopt;
    const std::wstring path = p->imagePath.substr(0, p->imagePath.find(L'\0'));
    if (path.size() >= kLongPathChars) return std::nullopt;
    for (const auto& [letter, drive] : drives_) {
        const std::wstring& device = drive.deviceName;
        // The device name must be followed by a backslash, or \Device\HarddiskVolume1 would also
        // match a path on \Device\HarddiskVolume10.
        if (!device.empty() && path.size() > device.size() && path[device.size()] == L'\\' &&
            path.compare(0, device.size(), device) == 0) {
            return std::wstring{letter, L':'} + path.substr(device.size());
        }
    }
    return path;
}

std::optional<std::uint32_t> FakeSystem::OwnIntegrityLevel() {
    ++counts_.ownIntegrity;
    return ownLevel_;
}

// Gives the device form without mapping it to a drive letter, and fails on a path that is too long
// instead of cutting it.
std::optional<std::wstring> FakeSystem::ImageFileNameOf(std::uint32_t pid) {
    ++counts_.processImageFileName;
    const FakeProcess* p = ProcessInfo(pid);
    if (p == nullptr || p->exited || p->imagePath.empty()) return std::nullopt;
    // The text and its NUL must fit the 260 characters the call is given.
    if (p->imagePath.size() >= kBufferChars) return std::nullopt;
    return p->imagePath.substr(0, p->imagePath.find(L'\0'));
}

std::uint32_t FakeSystem::SystemDirectoryLength() {
    ++counts_.systemDirectory;
    // Counts the closing NUL: C:\windows\system32 has 19 characters, so this gives 20, the
    // smallest buffer SystemDirectory accepts for it.
    return systemFolder_.empty() ? 0 : static_cast<std::uint32_t>(systemFolder_.size() + 1);
}

std::optional<std::wstring> FakeSystem::SystemDirectory(std::uint32_t bufferChars) {
    ++counts_.systemDirectory;
    if (systemFolder_.empty() || bufferChars < systemFolder_.size() + 1) return std::nullopt;
    return systemFolder_;
}

std::unique_ptr<Library> FakeSystem::LoadLibraryFrom(const std::wstring& path) {
    ++counts_.loadLibrary;
    // Recorded before any check, so that refused requests show up as well.
    libraryRequests_.push_back(path);
    if (!psapiLoads_ || systemFolder_.empty()) return nullptr;
    if (Fold(path) != Fold(systemFolder_ + L"\\Psapi.dll")) return nullptr;
    return std::make_unique<FakeLibrary>(*this, live_);
}

std::uint32_t FakeSystem::LogicalDrives() {
    ++counts_.logicalDrives;
    std::uint32_t mask = 0;
    for (const auto& [letter, drive] : drives_) {
        // Bit 0 stands for A, so drives C and D give 4 + 8 = 12. AddDrive takes any character, and
        // one outside A to Z would make the shift invalid.
        if (letter >= L'A' && letter <= L'Z') mask |= std::uint32_t{1} << (letter - L'A');
    }
    return mask;
}

std::optional<std::wstring> FakeSystem::DosDeviceName(const std::wstring& driveName) {
    ++counts_.queryDosDevice;
    // Takes "C:" without a backslash, whereas DiskFreeSpace wants "C:\".
    if (driveName.size() != 2 || driveName[1] != L':') return std::nullopt;
    const auto it = drives_.find(AsciiUpper(driveName[0]));
    if (it == drives_.end() || it->second.deviceName.empty()) return std::nullopt;
    // The list ends in two NULs, all within 260 characters.
    if (it->second.deviceName.size() + 2 > kBufferChars) return std::nullopt;
    return it->second.deviceName;
}

// Returns the old mode so that the caller can put it back afterwards.
std::uint32_t FakeSystem::SetErrorMode(std::uint32_t mode) {
    const std::uint32_t previous = errorMode_;
    errorMode_ = mode;
    return previous;
}

bool FakeSystem::DiskFreeSpace(const std::wstring& root) {
    ++counts_.diskFreeSpace;
    // Noted before the root is checked, together with the mode in force at this moment.
    diskProbes_.push_back(DiskProbe{root, errorMode_});
    if (root.size() != 3 || root[1] != L':' || root[2] != L'\\') return false;
    const auto it = drives_.find(AsciiUpper(root[0]));
    return it != drives_.end() && it->second.ready;
}

std::unique_ptr<NamedMutex> FakeSystem::CreateSingleInstanceMutex(const std::wstring& name) {
    if (live_->mutexNames.count(name) != 0) return nullptr;
    return std::make_unique<FakeMutex>(name, live_);
}

}  // namespace pelnora::platform::fake
