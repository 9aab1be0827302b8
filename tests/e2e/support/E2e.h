// Support for the end-to-end tests, which run inside Wine (tests/harness/wine-run)
// in one test group each: processes with RAII ownership, pelnora.exe under
// test, test windows in another process (testwin.exe) or in this one,
// waiting with a deadline, screenshots and the settings folder.
//
// The test process is not pelnora's process, so pelnora sees its windows.
// Windows of this process answer pelnora's cross-process calls (ShowWindow,
// MoveWindow) only while this thread pumps messages: wait with WaitUntil or
// PumpFor, never with Sleep.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32/Handles.h"
#include "support/TestWindow.h"

namespace pelnora::e2e {

using Millis = std::chrono::milliseconds;
// How long a wait may take before the test fails; only ever a bound, never
// an expectation about speed.
inline constexpr Millis kDeadline{15000};

// Polls condition() until it holds or the deadline passes, pumping this
// thread's messages meanwhile; returns the last answer.
bool WaitUntil(const std::function<bool()>& condition, Millis deadline = kDeadline);
// Pumps this thread's messages for the given time.
void PumpFor(Millis duration);

// A rectangle that compares and prints (for EXPECT_EQ).
struct Rect {
    long left = 0;
    long top = 0;
    long right = 0;
    long bottom = 0;

    static Rect Of(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
    long Width() const { return right - left; }
    long Height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rect& r);

Rect WindowRect(HWND hwnd);  // GetWindowRect; all zero for no window

struct Monitor {
    HMONITOR handle = nullptr;
    Rect bounds;
    Rect workArea;
    bool primary = false;
};
// The monitors in EnumDisplayMonitors order.
std::vector<Monitor> Monitors();
// The position of the window's monitor (MonitorFromWindow, nearest) in Monitors(); -1 if none.
int MonitorIndexOf(HWND hwnd);
// The monitors the test group was given (PELNORA_XINERAMA_HEADS), in order;
// empty in a virtual-desktop group.
std::vector<Rect> ConfiguredHeads();

std::wstring Env(const wchar_t* name);  // empty when unset
std::wstring ExePath();                 // this test executable
std::wstring ExeDir();                  // folder of this test executable, trailing backslash
std::wstring PelnoraPath();             // PELNORA_EXE, else <build>\app\pelnora.exe
std::wstring TestWinPath();             // testwin.exe beside this test executable
// testwin.exe copied beside it under another file name, for rules by
// executable; the copy's path.
std::wstring TestWinCopy(const std::wstring& name);
// The Unix path of a Windows path (Wine), empty if it has none.
std::string UnixPath(const std::wstring& windowsPath);

// pelnora's settings folder in this group's prefix: CSIDL_APPDATA\Quorvane\pelnora\ .
std::wstring SettingsDir();
std::wstring SettingsFile();  // SettingsDir() + "pelnora.xml"
// Deletes the settings file (and the folder if that leaves it empty), so a
// test starts from defaults; the tests of a group share one prefix.
void RemoveSettings();
std::wstring LogFile();  // SettingsDir() + "pelnora.log", the decision log
bool FileExists(const std::wstring& path);
std::optional<std::string> ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, std::string_view bytes);  // throws on failure

// A started process, ended (TerminateProcess) when the owner goes if it still runs.
class Process {
public:
    // Runs "exe" args; throws std::runtime_error when it cannot start.
    static Process Start(const std::wstring& exe, const std::wstring& args = {});
    Process() = default;
    Process(Process&&) noexcept = default;
    Process& operator=(Process&& other) noexcept;
    ~Process();

    DWORD Id() const { return id_; }
    HANDLE Handle() const { return handle_.get(); }
    bool Running() const;
    // Waits (pumping messages) for the end; its exit code, none if it still runs.
    std::optional<DWORD> WaitForExit(Millis deadline = kDeadline);
    void Kill();

private:
    win32::UniqueHandle handle_;
    DWORD id_ = 0;
};

// A window of its own testwin.exe process.
class TestWin {
public:
    // Starts testwin.exe for the window description and waits until its window is ready
    // (shown, child made); throws std::runtime_error otherwise.
    static TestWin Start(const WindowSpec& spec, int timeoutSeconds = 120);
    // The same from a copy of testwin.exe elsewhere (another name, a short path).
    static TestWin StartAs(const std::wstring& exe, const WindowSpec& spec,
                           int timeoutSeconds = 120);
    // With all of testwin's options (e.g. a program that stops answering).
    static TestWin Start(TestWinOptions options, const std::wstring& exe = TestWinPath());
    HWND Window() const { return window_; }
    HWND Owner() const { return owner_; }
    DWORD ProcessId() const { return process_.Id(); }
    Process& GetProcess() { return process_; }
    // WM_CLOSE to the window and wait for the process; its exit code (0 when closed).
    std::optional<DWORD> Close(Millis deadline = kDeadline);

private:
    Process process_;
    HWND window_ = nullptr;
    HWND owner_ = nullptr;
};

// A window of this test process itself; destroyed with its owner window.
class LocalWindow {
public:
    explicit LocalWindow(const WindowSpec& spec);
    HWND Window() const { return window_.get(); }
    HWND Owner() const { return owner_.get(); }

private:
    win32::UniqueWindow owner_;  // destroyed last
    win32::UniqueWindow window_;
};

// The first visible top-level window of a process with that class, or null.
HWND VisibleWindowOf(DWORD processId, const wchar_t* className);
// Windows of a process by class name: top-level ones and message-only ones.
HWND FindProcessWindow(DWORD processId, const wchar_t* className);

// pelnora.exe under test; closed (else killed) when the owner goes.
class Pelnora {
public:
    static constexpr const wchar_t* kMainWindowClass = L"TmainForm";
    // Ends any pelnora still running in this prefix, starts pelnora.exe and
    // waits for its hidden main window; throws std::runtime_error otherwise.
    static Pelnora Start(Millis deadline = kDeadline);
    Pelnora(Pelnora&&) noexcept = default;
    ~Pelnora();

    HWND MainWindow() const { return mainWindow_; }
    DWORD ProcessId() const { return process_.Id(); }
    Process& GetProcess() { return process_; }
    // WM_CLOSE to the main window and wait; the exit code, none if it still runs.
    std::optional<DWORD> Close(Millis deadline = kDeadline);

private:
    Pelnora() = default;
    Process process_;
    HWND mainWindow_ = nullptr;
};
// Closes (else kills) every pelnora main window's process of this desktop.
void EndStrayPelnora();

// Runs a command line of the host's shell (sh -c) on this group's display
// and waits for it; its exit status, none when it did not end in time.
std::optional<int> RunOnHost(const std::string& command, Millis deadline = kDeadline);
// Moves the mouse pointer to a point of the X screen, as the user's mouse
// does (xdotool); in a group's own layout, whose first head lies at the
// screen's origin, that is the point of the desktop. Throws when it fails.
void MovePointerTo(long x, long y);

// Names and values for the environment of a host command.
using HostVariables = std::vector<std::pair<std::string, std::string>>;

// Runs tests of this test program (a gtest filter; DISABLED_ ones too) in
// another test group of this session, made on first use with these
// monitor heads (x,y,w,h;...; the first is the primary monitor, at the
// desktop's origin), as after a dock, with these variables in its
// environment. The program's exit status, none when it did not
// end in time; its output into *output. Wine takes its monitors once per
// group, when its server starts: a group is how the heads change.
std::optional<int> RunTestsInGroup(const std::string& group, const std::string& heads,
                                   const std::string& filter, const HostVariables& variables,
                                   std::string* output);

// The artifacts folder (Unix path): PELNORA_ARTIFACTS, else "artifacts"
// beside this test executable.
std::string ArtifactsDir();
// Saves the whole X screen of this test group as <ArtifactsDir>/<Suite>.<Test>-<name>.png
// with ImageMagick's import and returns that Unix path; throws std::runtime_error on failure.
std::string Screenshot(std::string_view name);

}  // namespace pelnora::e2e
