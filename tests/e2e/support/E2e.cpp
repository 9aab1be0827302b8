/*
 * Carries the end-to-end tests' dealings with Windows, with other processes and with the Unix host
 * under Wine. Process owns a process handle and kills what still runs; TestWin and Pelnora build
 * on it, the first learning its window from a report file, the second by searching for a window
 * class. WaitUntil and WaitForHandle pump messages while they wait, so that windows of the test's
 * own thread keep answering. Host commands go through RunOnHost, which reads their exit status
 * from a file; screenshots, pointer moves and test runs in another group rest on it.
 */
#include "support/E2e.h"

#include <shlobj.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <stdexcept>
#include <utility>

namespace pelnora::e2e {
namespace {

// The first call measures and the second one fills. The length is passed explicitly, so no
// terminator is counted or needed. Empty text returns early because the conversion call rejects a
// length of zero.
std::string Narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
    return out;
}

std::wstring Widen(std::string_view text) {
    if (text.empty()) return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// Reads the thread's last error at this moment, so a Win32 call made between the failure and here
// can replace the number.
[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error(what + " (Win32 error " + std::to_string(GetLastError()) + ")");
}

// Empties the whole queue, not just one message, and returns at once when nothing is waiting.
void PumpOnce() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Waits for a handle or the deadline, pumping messages; true when signalled.
bool WaitForHandle(HANDLE handle, Millis deadline) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(deadline.count());
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        // Worked out anew in each round, as messages may wake the wait many times. Past the end it
        // is set to 0, since the unsigned subtraction would wrap to a huge wait.
        const DWORD left = now >= end ? 0 : static_cast<DWORD>(end - now);
        const DWORD r = MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_ALLINPUT);
        // With one handle, WAIT_OBJECT_0 is that handle and the value after it means that input
        // arrived. Timeout and failure both end in false.
        if (r == WAIT_OBJECT_0) return true;
        if (r != WAIT_OBJECT_0 + 1) return false;
        PumpOnce();
    }
}

std::wstring QuotePath(const std::wstring& path) { return L"\"" + path + L"\""; }

// Carries the search terms into MatchWindow and the result out of it. A pid of 0 matches windows
// of any process.
struct FindState {
    DWORD pid;
    const wchar_t* cls;
    HWND found;
};

// Returning FALSE ends the enumeration at the first match, so found holds that one.
// FindProcessWindow also calls this directly, for message-only windows, and there goes by found
// instead of the return value. The class name is compared with case.
BOOL CALLBACK MatchWindow(HWND hwnd, LPARAM lp) {
    auto* state = reinterpret_cast<FindState*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t cls[260] = {};
    GetClassNameW(hwnd, cls, 260);
    if ((state->pid == 0 || pid == state->pid) && std::wcscmp(cls, state->cls) == 0) {
        state->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Appends in the order of enumeration, which is the order that monitor indexes refer to. A monitor
// whose data cannot be read is left out and the enumeration goes on.
BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM lp) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        reinterpret_cast<std::vector<Monitor>*>(lp)->push_back(
            {monitor, Rect::Of(info.rcMonitor), Rect::Of(info.rcWork),
             (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    return TRUE;
}

// Only makes up a name and creates no file. The process id keeps test programs apart and the
// counter keeps calls apart: the first call for "testwin" in process 1234 ends in
// testwin-1234-1.txt.
std::wstring UniqueTempFile(const wchar_t* stem) {
    static std::atomic<unsigned> counter{0};
    wchar_t dir[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
    // For a buffer that is too small, GetTempPathW returns the size it needs, which is then above
    // MAX_PATH.
    if (n == 0 || n > MAX_PATH) Fail("GetTempPathW failed");
    return std::wstring(dir) + stem + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++counter) + L".txt";
}

}  // namespace

// The condition is tried at least once, even with a deadline of zero, and once more after time has
// run out, so that a change during the last sleep still counts. It runs many times and must bear
// that.
bool WaitUntil(const std::function<bool()>& condition, Millis deadline) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(deadline.count());
    for (;;) {
        PumpOnce();
        if (condition()) return true;
        if (GetTickCount64() >= end) return condition();
        // Sleeps for at most 10 ms, less when input arrives: a change in another process sends
        // this thread no message, so it has to be polled for.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// Waits out the full duration; incoming messages are handled but do not shorten it.
void PumpFor(Millis duration) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(duration.count());
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        PumpOnce();
    }
}

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}

Rect WindowRect(HWND hwnd) {
    RECT r{};
    // A null or vanished window gives a default Rect, so a comparison in a test fails with a
    // printed value.
    if (!hwnd || !GetWindowRect(hwnd, &r)) return {};
    return Rect::Of(r);
}

std::vector<Monitor> Monitors() {
    std::vector<Monitor> monitors;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

// A window outside every monitor counts for the nearest one. The result is -1 when that monitor is
// not in the list, for example because its data could not be read.
int MonitorIndexOf(HWND hwnd) {
    const HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
    const auto monitors = Monitors();
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        if (monitors[i].handle == monitor) return static_cast<int>(i);
    }
    return -1;
}

// Turns entries of x, y, width and height into edges: "0,0,800,600;800,0,1024,768" gives
// (0,0)-(800,600) and (800,0)-(1824,768). Reading stops at the first entry that does not parse,
// and an unset variable gives an empty list.
std::vector<Rect> ConfiguredHeads() {
    std::vector<Rect> heads;
    const std::wstring text = Env(L"PELNORA_XINERAMA_HEADS");
    const wchar_t* p = text.c_str();
    long x, y, w, h;
    int used = 0;
    // %n stores how many characters were read, which moves p onward, and is not counted in the
    // result, so a full entry gives 4.
    while (swscanf(p, L" %ld,%ld,%ld,%ld%n", &x, &y, &w, &h, &used) == 4) {
        heads.push_back({x, y, x + w, y + h});
        p += used;
        while (*p == L';' || *p == L' ') ++p;
    }
    return heads;
}

// An unset variable and an empty one both give an empty string.
std::wstring Env(const wchar_t* name) {
    const DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    const DWORD got = GetEnvironmentVariableW(name, value.data(), n);
    // The first call counts the terminator and the second does not, so a good read has got < n. If
    // the value grew in between, got is the larger size needed and the result is empty.
    value.resize(got < n ? got : 0);
    return value;
}

std::wstring ExePath() {
    std::wstring path(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A path cut short is reported as the full buffer size, so that counts as failure too.
    if (n == 0 || n >= path.size()) Fail("GetModuleFileNameW failed");
    path.resize(n);
    return path;
}

std::wstring ExeDir() {
    const std::wstring path = ExePath();
    // Keeps the trailing separator, so callers append a file name directly.
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring PelnoraPath() {
    const std::wstring fromEnv = Env(L"PELNORA_EXE");
    if (!fromEnv.empty()) return fromEnv;
    // The test executables live in <build>\tests\e2e\, the program in <build>\app\.
    return ExeDir() + L"..\\..\\app\\pelnora.exe";
}

std::wstring TestWinPath() { return ExeDir() + L"testwin.exe"; }

// Lets a test run testwin under another program name. The copy lies beside the original and
// replaces an earlier one of that name.
std::wstring TestWinCopy(const std::wstring& name) {
    const std::wstring copy = ExeDir() + name;
    CopyFileW(TestWinPath().c_str(), copy.c_str(), FALSE);
    return copy;
}

// Returns an empty string when there is no Unix path; callers check for that before they build a
// shell command.
std::string UnixPath(const std::wstring& windowsPath) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    // Looked up once. Wine's kernel32 exports this function and Windows' own does not, so the
    // pointer may be null.
    static const auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (toUnix) {
        if (char* unix = toUnix(windowsPath.c_str())) {
            std::string out = unix;
            // Wine allocates the result on the process heap and leaves it to the caller to free.
            HeapFree(GetProcessHeap(), 0, unix);
            return out;
        }
        return {};
    }
    // Wine maps the Unix root to Z:.
    if (windowsPath.size() > 2 && (windowsPath[0] == L'Z' || windowsPath[0] == L'z') &&
        windowsPath[1] == L':') {
        // Drops the drive and turns the separators: Z:\tmp\a.txt becomes /tmp/a.txt.
        std::string out = Narrow(windowsPath.substr(2));
        for (char& c : out) c = c == '\\' ? '/' : c;
        return out;
    }
    return {};
}

std::wstring SettingsDir() {
    wchar_t appData[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData)))
        Fail("SHGetFolderPathW(CSIDL_APPDATA) failed");
    return std::wstring(appData) + L"\\Quorvane\\pelnora\\";
}

std::wstring SettingsFile() { return SettingsDir() + L"pelnora.xml"; }

std::wstring LogFile() { return SettingsDir() + L"pelnora.log"; }

void RemoveSettings() {
    const std::wstring dir = SettingsDir();
    DeleteFileW((dir + L"pelnora.xml").c_str());
    RemoveDirectoryW(dir.c_str());  // only when empty
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A folder of that name does not count as a file.
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::string> ReadFileBytes(const std::wstring& path) {
    // Sharing for writing lets a file be read that another process still holds open to write, as
    // long as that process shares reading.
    win32::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        // INVALID_HANDLE_VALUE is not null, so it is released before the destructor could try to
        // close it.
        file.release();
        return std::nullopt;
    }
    std::string bytes;
    char buffer[8192];
    DWORD got = 0;
    // Ends at zero bytes, which is the end of the file, and also on a read error, which returns
    // what was read so far.
    while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0)
        bytes.append(buffer, got);
    return bytes;
}

void WriteFileBytes(const std::wstring& path, std::string_view bytes) {
    // Replaces any earlier content and shares the file with nobody until it is closed.
    win32::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        file.release();
        Fail("cannot write " + Narrow(path));
    }
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size())
        Fail("cannot write " + Narrow(path));
}

// ---- Process

Process Process::Start(const std::wstring& exe, const std::wstring& args) {
    if (!FileExists(exe)) throw std::runtime_error("no such program: " + Narrow(exe));
    // CreateProcessW may write into its command line, so this has to be a buffer of its own. The
    // quotes keep a program path with spaces together as the first argument.
    std::wstring commandLine = QuotePath(exe);
    if (!args.empty()) commandLine += L" " + args;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &info))
        Fail("cannot start " + Narrow(commandLine));
    // The thread handle is not needed. The process handle passes to p, which keeps the process id
    // valid as long as it is held.
    CloseHandle(info.hThread);
    Process p;
    p.handle_.reset(info.hProcess);
    p.id_ = info.dwProcessId;
    return p;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // The process held until now is ended first, since nothing else would own it after the
        // move.
        Kill();
        handle_ = std::move(other.handle_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

Process::~Process() { Kill(); }

bool Process::Running() const {
    // A wait of zero only looks: a timeout means the process has not ended. An empty Process is
    // not running.
    return handle_ && WaitForSingleObject(handle_.get(), 0) == WAIT_TIMEOUT;
}

// Gives no value when there is no process or it is still running at the deadline; it ends nothing
// itself.
std::optional<DWORD> Process::WaitForExit(Millis deadline) {
    if (!handle_ || !WaitForHandle(handle_.get(), deadline)) return std::nullopt;
    DWORD code = 0;
    if (!GetExitCodeProcess(handle_.get(), &code)) return std::nullopt;
    return code;
}

void Process::Kill() {
    if (!Running()) return;
    TerminateProcess(handle_.get(), 1);
    // TerminateProcess returns before the process is gone, so its end is awaited, for at most five
    // seconds. Until then its program file could not be deleted.
    WaitForSingleObject(handle_.get(), 5000);
}

// ---- TestWin

TestWin TestWin::Start(const WindowSpec& spec, int timeoutSeconds) {
    return StartAs(TestWinPath(), spec, timeoutSeconds);
}

TestWin TestWin::StartAs(const std::wstring& exe, const WindowSpec& spec, int timeoutSeconds) {
    TestWinOptions options;
    options.window = spec;
    options.timeoutSeconds = timeoutSeconds;
    return Start(std::move(options), exe);
}

// Hands testwin a fresh report path, starts it, waits for the report and takes the window handles
// from it. The report file is deleted before the outcome is judged, so it does not stay behind on
// failure either.
TestWin TestWin::Start(TestWinOptions options, const std::wstring& exe) {
    options.reportFile = UniqueTempFile(L"testwin");
    DeleteFileW(options.reportFile.c_str());

    // Owns the process from here on, so each throw below also ends testwin.
    TestWin t;
    t.process_ = Process::Start(exe, ToCommandLine(options));
    // testwin renames a finished report into place, but a file that exists
    // may not open yet (the rename is still under way on a busy machine):
    // only a whole line read back counts.
    std::optional<std::string> report;
    const auto whole = [&] {
        report = ReadFileBytes(options.reportFile);
        return report && !report->empty() && report->back() == '\n';
    };
    // Ends early when testwin dies. The report is read once more afterwards, because testwin may
    // have finished it just before it exited, between the two checks.
    const bool reported =
        WaitUntil([&] { return whole() || !t.process_.Running(); }, kDeadline) && whole();
    DeleteFileW(options.reportFile.c_str());
    if (!reported) {
        const auto code = t.process_.WaitForExit(Millis{0});
        throw std::runtime_error(
            "testwin.exe did not report its window" +
            (code ? " (it ended with exit code " + std::to_string(*code) + ")" : std::string{}));
    }
    unsigned long long hwnd = 0, owner = 0, pid = 0;
    // Only hwnd must be nonzero, as a window may have no owner. The pid is parsed only to check
    // the form of the line.
    if (std::sscanf(report->c_str(), "hwnd=%llu owner=%llu pid=%llu", &hwnd, &owner, &pid) != 3 ||
        hwnd == 0)
        throw std::runtime_error("testwin.exe reported nonsense: " + *report);
    // Window handles are valid across processes, so the number can be used as it is.
    t.window_ = reinterpret_cast<HWND>(static_cast<UINT_PTR>(hwnd));
    t.owner_ = reinterpret_cast<HWND>(static_cast<UINT_PTR>(owner));
    return t;
}

std::optional<DWORD> TestWin::Close(Millis deadline) {
    // Posted, not sent, so a testwin that hangs cannot block the test; the wait for its exit then
    // ends at the deadline without a value.
    if (process_.Running()) PostMessageW(window_, WM_CLOSE, 0, 0);
    return process_.WaitForExit(deadline);
}

// ---- LocalWindow

LocalWindow::LocalWindow(const WindowSpec& spec) {
    // The window belongs to the test's own thread, so it reacts only while that thread pumps, as
    // WaitUntil and PumpFor do.
    const TestWindows made = CreateTestWindows(spec, false);
    owner_.reset(made.owner);
    window_.reset(made.window);
}

HWND VisibleWindowOf(DWORD processId, const wchar_t* className) {
    // Each search resumes after the last window found, so hidden windows and those of other
    // processes are passed over.
    for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
         w = FindWindowExW(nullptr, w, className, nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == processId && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// ---- Pelnora

HWND FindProcessWindow(DWORD processId, const wchar_t* className) {
    FindState state{processId, className, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&state));
    // A message-only window is not among the top-level windows.
    for (HWND child = nullptr; !state.found;) {
        // Resumes after the previous child; null starts at the front and also marks the end.
        child = FindWindowExW(HWND_MESSAGE, child, className, nullptr);
        if (!child) break;
        MatchWindow(child, reinterpret_cast<LPARAM>(&state));
    }
    return state.found;
}

// Ends one leftover program per round, whichever process it belongs to, and gives up after ten.
// Each is asked to close and is terminated only if it still runs after five seconds.
void EndStrayPelnora() {
    for (int round = 0; round < 10; ++round) {
        const HWND stray = FindProcessWindow(0, Pelnora::kMainWindowClass);
        if (!stray) return;
        DWORD pid = 0;
        GetWindowThreadProcessId(stray, &pid);
        // Opened before the close request, while the id surely still names that process. If it
        // cannot be opened, only the disappearance of the window can be awaited.
        win32::UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid));
        PostMessageW(stray, WM_CLOSE, 0, 0);
        if (process && !WaitForHandle(process.get(), Millis{5000})) {
            TerminateProcess(process.get(), 1);
            WaitForSingleObject(process.get(), 5000);
        }
        if (!process) WaitUntil([&] { return !IsWindow(stray); }, Millis{5000});
    }
}

Pelnora Pelnora::Start(Millis deadline) {
    // Done before the start, so that no earlier instance is around when the new one comes up.
    EndStrayPelnora();
    const std::wstring exe = PelnoraPath();
    if (!FileExists(exe)) throw std::runtime_error("pelnora.exe is missing: " + Narrow(exe));
    Pelnora p;
    p.process_ = Process::Start(exe);
    // The result is not needed: mainWindow_ tells a window found from a program that ended or a
    // deadline that passed.
    WaitUntil(
        [&] {
            p.mainWindow_ = FindProcessWindow(p.process_.Id(), kMainWindowClass);
            return p.mainWindow_ != nullptr || !p.process_.Running();
        },
        deadline);
    if (!p.mainWindow_) {
        const auto code = p.process_.WaitForExit(Millis{0});
        throw std::runtime_error("pelnora.exe showed no main window \"TmainForm\"" +
                                 (code ? " (it ended with exit code " + std::to_string(*code) + ")"
                                       : std::string(" in time")));
    }
    // The window exists before its hook is installed; the process idles for
    // input only once both forms are made and the message loop runs.
    WaitForInputIdle(p.process_.Handle(), static_cast<DWORD>(deadline.count()));
    return p;
}

Pelnora::~Pelnora() {
    // Gives the program a chance to shut down in order; if it does not within five seconds, the
    // destructor of process_ kills it.
    if (process_.Running()) Close(Millis{5000});
}

std::optional<DWORD> Pelnora::Close(Millis deadline) {
    if (process_.Running() && mainWindow_) PostMessageW(mainWindow_, WM_CLOSE, 0, 0);
    return process_.WaitForExit(deadline);
}

// ---- Screenshots

std::string ArtifactsDir() {
    const std::wstring fromEnv = Env(L"PELNORA_ARTIFACTS");
    // The variable holds a host path already and is used as it stands, while the default has to be
    // converted.
    if (!fromEnv.empty()) return Narrow(fromEnv);
    return UnixPath(ExeDir() + L"artifacts");
}

std::string Screenshot(std::string_view name) {
    std::string file;
    // Outside a running test there is no such prefix. Within one, the name "maximized-on-second"
    // becomes Suite.Test-maximized-on-second.png.
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
        file = std::string(test->test_suite_name()) + "." + test->name() + "-";
    }
    file += name;
    for (char& c : file) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        // Parameterized tests have slashes in their names, which would otherwise be taken for
        // folders, and quotes would break the shell command.
        if (!plain) c = '_';
    }
    const std::string dir = ArtifactsDir();
    if (dir.empty() || dir.find('\'') != std::string::npos)
        throw std::runtime_error("no usable artifacts folder");
    const std::string path = dir + "/" + file + ".png";
    const auto status =
        RunOnHost("mkdir -p '" + dir + "' && import -window root 'png:" + path + "'");
    // A timeout gives no value, which also differs from 0, so it throws as well.
    if (status != 0) throw std::runtime_error("the screenshot " + path + " was not written");
    return path;
}

// ---- The host

std::optional<int> RunOnHost(const std::string& command, Millis deadline) {
    // Wine starts a Unix program but gives no handle to wait on: the
    // command's status goes to a file under a temporary name, renamed when
    // complete, and the final name is waited for.
    static std::atomic<unsigned> runs{0};
    wchar_t temp[MAX_PATH + 1] = {};
    if (GetTempPathW(MAX_PATH, temp) == 0) Fail("GetTempPathW failed");
    // The process id and the counter give each command its own file, so a late command cannot
    // answer for the next one.
    const std::wstring statusFile = std::wstring(temp) + L"pelnora-e2e-host-" +
                                    std::to_wstring(GetCurrentProcessId()) + L"-" +
                                    std::to_wstring(runs++) + L".status";
    const std::string status = UnixPath(statusFile);
    if (status.empty() || status.find('\'') != std::string::npos)
        throw std::runtime_error("no usable folder for a host command's status");
    DeleteFileW(statusFile.c_str());
    // Passed inside double quotes of a Windows command line, which has no
    // plain way to carry these two.
    if (command.find_first_of("\"\\") != std::string::npos)
        throw std::runtime_error("a host command without double quotes and backslashes, please");
    // The parentheses make a subshell, so an exit inside the command still leaves the status to be
    // written. mv puts the file in place whole, so a reader never finds it empty.
    const std::string script = "(" + command + "); echo $? >'" + status + ".tmp' && mv '" + status +
                               ".tmp' '" + status + "'";
    std::wstring commandLine = L"Z:\\bin\\sh -c \"" + Widen(script) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &info))
        Fail("cannot run the host's shell");
    // Either handle may be null here, as Wine can start a Unix program without giving one.
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
    // At the deadline the command is given up on, not stopped; it may go on running on the host.
    if (!WaitUntil([&] { return FileExists(statusFile); }, deadline)) return std::nullopt;
    const auto text = ReadFileBytes(statusFile);
    DeleteFileW(statusFile.c_str());
    if (!text) return std::nullopt;
    // The file holds the number and a line break, at which atoi stops.
    return std::atoi(text->c_str());
}

void MovePointerTo(long x, long y) {
    const auto status =
        RunOnHost("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
    if (status != 0) throw std::runtime_error("xdotool could not move the pointer");
}

// ---- Another test group

std::optional<int> RunTestsInGroup(const std::string& group, const std::string& heads,
                                   const std::string& filter, const HostVariables& variables,
                                   std::string* output) {
    // The other group runs this same test program, narrowed down by the filter.
    const std::string program = UnixPath(ExePath());
    const std::string log = UnixPath(UniqueTempFile(L"group"));
    // Every text goes into single quotes of a shell command line.
    const auto unquoted = [](const std::string& text) {
        return text.find('\'') == std::string::npos;
    };
    // A single quote in any of these texts would end the quoting early and let the shell read the
    // rest as commands.
    bool usable = !program.empty() && !log.empty() && unquoted(program) && unquoted(log) &&
                  unquoted(heads) && unquoted(filter) && unquoted(group);
    std::string assignments;
    for (const auto& [name, value] : variables) {
        usable = usable && unquoted(name) && unquoted(value);
        // Gives for instance NAME='value' with a space after it; placed before the program, the
        // shell sets it for that run only.
        assignments += name + "='" + value + "' ";
    }
    if (!usable) throw std::runtime_error("RunTestsInGroup: no path, or a text with a quote");
    // wine-run makes the group on first use, with these heads, in this
    // session (PELNORA_SESSION is in this process's environment).
    const std::string command = assignments + "PELNORA_WINE_GROUP='" + group +
                                "' PELNORA_XINERAMA_HEADS='" + heads + "' '" +
                                PELNORA_HARNESS_DIR "/wine-run' '" + program +
                                "' --gtest_also_run_disabled_tests --gtest_filter='" + filter +
                                "' </dev/null >'" + log + "' 2>&1";
    // Allows 150 seconds, which has to cover making the group as well as the tests.
    const auto status = RunOnHost(command, Millis{150000});
    if (output) {
        // The shell wrote the log under its Unix path, so it is read back through drive Z:.
        std::wstring windowsLog = L"Z:" + Widen(log);
        for (wchar_t& c : windowsLog) c = c == L'/' ? L'\\' : c;
        *output = ReadFileBytes(windowsLog).value_or("(no output)");
        DeleteFileW(windowsLog.c_str());
    }
    return status;
}

}  // namespace pelnora::e2e
