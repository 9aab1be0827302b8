// The watcher under long runs and under windows and processes that go away
// while they are being handled: nothing throws, every window is maximized at
// most once, the handled-window list never keeps a dead window past the next
// addition and never grows beyond the windows alive, and no process handle or
// library is left open.
#include <gtest/gtest.h>

#include <stdexcept>

#include <algorithm>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "unit/support/WatchingFixture.h"

namespace pelnora {
namespace {

using platform::kEventObjectCreate;
using platform::kEventObjectDestroy;
using platform::kSwShowMaximized;
using platform::Rect;
using platform::WindowHandle;
using platform::fake::FakeDesktop;
using platform::fake::FakeSystem;
using platform::fake::FakeWindow;
using platform::fake::kWsChild;
using platform::fake::WindowCall;

constexpr std::uint32_t kAppPid = 7;
// A process whose image lies right in the root: the cheapest full look-up.
constexpr std::uint32_t kRootAppPid = 8;

// The desktop as the logic sees it, except that at its n-th call the victims
// are destroyed first: a window of another process may go at any moment.
class VanishingDesktop final : public platform::Desktop {
public:
    explicit VanishingDesktop(FakeDesktop& real) : real_(real) {}

    void VanishAt(int call, std::vector<WindowHandle> victims) {
        vanishAt_ = call;
        victims_ = std::move(victims);
    }
    bool Vanished() const { return vanished_; }
    // The n-th call from now throws, as a failing call of a real desktop
    // layer might (0: none does).
    void ThrowAt(int call) {
        throwAt_ = call == 0 ? 0 : calls_ + call;
        threw_ = false;
    }
    bool Threw() const { return threw_; }

    std::wstring WindowText(WindowHandle h) override { return Step(), real_.WindowText(h); }
    std::wstring WholeWindowText(WindowHandle h) override {
        return Step(), real_.WholeWindowText(h);
    }
    int WindowTextLength(WindowHandle h) override { return Step(), real_.WindowTextLength(h); }
    std::wstring ClassName(WindowHandle h) override { return Step(), real_.ClassName(h); }
    bool IsWindow(WindowHandle h) override { return Step(), real_.IsWindow(h); }
    bool IsVisible(WindowHandle h) override { return Step(), real_.IsVisible(h); }
    bool IsEnabled(WindowHandle h) override { return Step(), real_.IsEnabled(h); }
    bool IsIconic(WindowHandle h) override { return Step(), real_.IsIconic(h); }
    bool IsZoomed(WindowHandle h) override { return Step(), real_.IsZoomed(h); }
    std::uint32_t Style(WindowHandle h) override { return Step(), real_.Style(h); }
    WindowHandle Parent(WindowHandle h) override { return Step(), real_.Parent(h); }
    WindowHandle ParentOfChild(WindowHandle h) override { return Step(), real_.ParentOfChild(h); }
    bool IsTopLevel(WindowHandle h) override { return Step(), real_.IsTopLevel(h); }
    WindowHandle Owner(WindowHandle h) override { return Step(), real_.Owner(h); }
    WindowHandle FindChild(WindowHandle parent, const std::wstring& className) override {
        return Step(), real_.FindChild(parent, className);
    }
    bool WindowRect(WindowHandle h, Rect& out) override { return Step(), real_.WindowRect(h, out); }
    void ShowWindowAsync(WindowHandle h, int command) override {
        Step(), real_.ShowWindowAsync(h, command);
    }
    void MoveWindowAsync(WindowHandle h, int left, int top, int width, int height) override {
        Step(), real_.MoveWindowAsync(h, left, top, width, height);
    }
    bool ChangePending(WindowHandle h) override { return Step(), real_.ChangePending(h); }
    bool IsHung(WindowHandle h) override { return Step(), real_.IsHung(h); }
    bool IsCloaked(WindowHandle h) override { return Step(), real_.IsCloaked(h); }
    WindowHandle ForegroundWindow() override { return Step(), real_.ForegroundWindow(); }
    int SystemMetric(platform::Metric m) override { return Step(), real_.SystemMetric(m); }
    bool CursorPos(platform::Point& out) override { return Step(), real_.CursorPos(out); }
    std::uint64_t TickCountMs() override { return real_.TickCountMs(); }
    std::optional<std::uint32_t> LastInputTickMs() override {
        return Step(), real_.LastInputTickMs();
    }
    std::vector<platform::MonitorInfo> EnumMonitors() override {
        return Step(), real_.EnumMonitors();
    }
    platform::MonitorId MonitorFromPoint(platform::Point p) override {
        return Step(), real_.MonitorFromPoint(p);
    }
    platform::MonitorId MonitorFromWindow(WindowHandle h) override {
        return Step(), real_.MonitorFromWindow(h);
    }
    platform::HookId SetWinEventHook(platform::WinEventSink& sink) override {
        return real_.SetWinEventHook(sink);
    }
    void UnhookWinEvent(platform::HookId hook) override { real_.UnhookWinEvent(hook); }

private:
    void Step() {
        ++calls_;
        if (calls_ == throwAt_) {
            threw_ = true;
            throw std::runtime_error("the desktop call failed");
        }
        if (calls_ != vanishAt_) return;
        for (const WindowHandle v : victims_) real_.DestroyWindow(v);
        vanished_ = true;
    }

    FakeDesktop& real_;
    int calls_ = 0;
    int throwAt_ = 0;
    bool threw_ = false;
    int vanishAt_ = 0;
    std::vector<WindowHandle> victims_;
    bool vanished_ = false;
};

// The system calls as the logic sees them, except that at the n-th call the
// application's process exits: its image can no longer be read and, when
// asked, its window goes with it.
class ExitingSystem final : public platform::System {
public:
    ExitingSystem(FakeSystem& real, FakeDesktop& desktop) : real_(real), desktop_(desktop) {}

    void ExitAt(int call, std::uint32_t pid, WindowHandle window) {
        exitAt_ = call;
        pid_ = pid;
        window_ = window;
    }
    bool Exited() const { return exited_; }

    std::uint32_t WindowProcessId(WindowHandle h) override {
        return Step(), real_.WindowProcessId(h);
    }
    std::uint32_t OwnProcessId() override { return Step(), real_.OwnProcessId(); }
    std::unique_ptr<platform::Process> OpenProcess(std::uint32_t pid) override {
        return Step(), real_.OpenProcess(pid);
    }
    std::uint32_t SystemDirectoryLength() override { return Step(), real_.SystemDirectoryLength(); }
    std::optional<std::wstring> SystemDirectory(std::uint32_t chars) override {
        return Step(), real_.SystemDirectory(chars);
    }
    std::unique_ptr<platform::Library> LoadLibraryFrom(const std::wstring& path) override {
        return Step(), real_.LoadLibraryFrom(path);
    }
    std::uint32_t LogicalDrives() override { return Step(), real_.LogicalDrives(); }
    std::optional<std::wstring> DosDeviceName(const std::wstring& drive) override {
        return Step(), real_.DosDeviceName(drive);
    }
    std::uint32_t SetErrorMode(std::uint32_t mode) override {
        return Step(), real_.SetErrorMode(mode);
    }
    bool DiskFreeSpace(const std::wstring& root) override {
        return Step(), real_.DiskFreeSpace(root);
    }
    std::wstring FullPathName(const std::wstring& path) override {
        return Step(), real_.FullPathName(path);
    }
    std::optional<std::wstring> FindFirstFileName(const std::wstring& path) override {
        return Step(), real_.FindFirstFileName(path);
    }
    bool FileExists(const std::wstring& path) override { return Step(), real_.FileExists(path); }
    platform::LimitedOpen OpenProcessLimited(std::uint32_t pid) override {
        return Step(), real_.OpenProcessLimited(pid);
    }
    std::optional<std::uint32_t> OwnIntegrityLevel() override {
        return Step(), real_.OwnIntegrityLevel();
    }
    std::wstring ShellFolderPath(int csidl) override {
        return Step(), real_.ShellFolderPath(csidl);
    }
    bool DirectoryExists(const std::wstring& path) override {
        return Step(), real_.DirectoryExists(path);
    }
    bool MakeDirectory(const std::wstring& path) override {
        return Step(), real_.MakeDirectory(path);
    }
    std::unique_ptr<platform::NamedMutex> CreateSingleInstanceMutex(
        const std::wstring& name) override {
        return Step(), real_.CreateSingleInstanceMutex(name);
    }

private:
    void Step() {
        if (++calls_ != exitAt_) return;
        if (auto* p = real_.ProcessInfo(pid_)) p->exited = true;
        if (window_ != 0) desktop_.DestroyWindow(window_);
        exited_ = true;
    }

    FakeSystem& real_;
    FakeDesktop& desktop_;
    int calls_ = 0;
    int exitAt_ = 0;
    std::uint32_t pid_ = 0;
    WindowHandle window_ = 0;
    bool exited_ = false;
};

// The fakes as the logic sees them: through the vanishing desktop and the
// exiting system.
struct DisturbedFakes {
    platform::fake::FakePlatform fakes;
    VanishingDesktop desktop{fakes.desktop};
    ExitingSystem system{fakes.system, fakes.desktop};
    platform::Screen screen{desktop};
    platform::Platform platform{desktop, screen, system};
};

// One desktop with the watcher and the hook, the logic running on the
// vanishing desktop and the exiting system.
struct World : DisturbedFakes, testing::WatchingFixture {
    World() : WatchingFixture(fakes, platform) {
        f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        f.system.AddDrive(L'C', L"\\Device\\HarddiskVolume1");
        f.system.AddDrive(L'D', L"\\Device\\HarddiskVolume2");
        f.system.AddFile(L"C:\\Program Files\\Editor\\editor.exe", L"editor.exe");
        f.system.AddFolder(L"C:\\Program Files", L"PROGRA~1");
        f.system.AddProcess(kAppPid,
                            L"\\Device\\HarddiskVolume1\\Program Files\\Editor\\editor.exe");
        f.system.AddProgram(kRootAppPid, L"C:\\app.exe");
        SetSlot(0, {20, 30, 1000, 700});
    }

    WindowHandle AddAppWindow(FakeWindow w = {}) {
        if (w.title == FakeWindow{}.title) w.title = L"Untitled - Editor";
        if (w.processId == 0) w.processId = kAppPid;
        return f.desktop.AddWindow(w);
    }
    WindowHandle AddControl(WindowHandle parent) {
        return f.desktop.AddWindow({.parent = parent,
                                    .style = kWsChild | platform::kWsVisible,
                                    .title = L"OK",
                                    .className = L"Button",
                                    .rect = {110, 130, 190, 154},
                                    .processId = kAppPid});
    }
    int ShowsOf(WindowHandle h) const {
        return static_cast<int>(std::count(f.desktop.Calls().begin(), f.desktop.Calls().end(),
                                           WindowCall::Show(h, kSwShowMaximized)));
    }
    // The handled set holds the open windows, and entries of vanished ones
    // only up to the pruning bound: twice the windows open at once, or the
    // smallest set that is pruned at all.
    bool ListHolds(const std::deque<WindowHandle>& open, std::size_t openAtOnce) {
        const watch::HandledSet& handled = watcher.Handled();
        if (handled.Count() > std::max(PruneWhenDoubled::kMinSize, 2 * openAtOnce)) {
            return false;
        }
        return std::ranges::all_of(open, [&](WindowHandle h) { return handled.Contains(h); });
    }
    // Nothing left open but the processes the watcher keeps on purpose.
    void ExpectNothingLeftOpen() {
        EXPECT_LE(f.system.LiveProcesses(), static_cast<int>(watch::Elevation::kKeptProcesses));
        EXPECT_EQ(f.system.LiveLibraries(), 0);
        EXPECT_EQ(f.system.ErrorMode(), 0u);
    }
};

TEST(EnduranceTest, ThousandsOfWindowsComeAndGoWithoutAStaleEntry) {
    struct Row {
        const char* name;
        bool destroyEvents;  // Wine delivers none
        std::size_t openAtOnce;
        int windows;
    };
    const Row rows[] = {
        {"one at a time, destroy events", true, 1, 10000},
        {"16 open, no destroy events", false, 16, 10000},
        {"64 open, destroy events", true, 64, 2000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World w;
        std::deque<WindowHandle> open;
        std::deque<WindowHandle> expected;  // the open windows, all handled
        for (int i = 0; i < row.windows; ++i) {
            // As programs do: created hidden, shown, then a control made in it.
            const WindowHandle h = w.AddAppWindow({.visible = false, .processId = kRootAppPid});
            w.f.desktop.Fire(kEventObjectCreate, h);
            w.f.desktop.Window(h)->visible = true;
            w.f.desktop.Fire(kEventObjectCreate, w.AddControl(h));
            open.push_back(h);
            expected.push_back(h);

            ASSERT_EQ(w.f.desktop.Calls(), (std::vector{WindowCall::Show(h, kSwShowMaximized)}))
                << "window " << i;
            w.f.desktop.ClearCalls();
            ASSERT_TRUE(w.ListHolds(expected, row.openAtOnce)) << "window " << i;

            if (open.size() == row.openAtOnce) {
                const WindowHandle gone = open.front();
                open.pop_front();
                expected.pop_front();
                w.f.desktop.DestroyWindow(gone);
                if (row.destroyEvents) {
                    w.f.desktop.Fire(kEventObjectDestroy, gone);
                    ASSERT_FALSE(w.watcher.Handled().Contains(gone)) << "window " << i;
                    ASSERT_EQ(w.watcher.Handled().Count(), expected.size()) << "window " << i;
                }
            }
        }
        EXPECT_EQ(w.f.desktop.HookCount(), 1);
        w.ExpectNothingLeftOpen();
    }
}

TEST(EnduranceTest, AnErrorAtAnyStepOfACreateEventOrATickIsDroppedAndTheNextWindowIsHandled) {
    for (const bool tick : {false, true}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(::testing::Message()
                         << (tick ? "tick" : "create event") << ", call " << n);
            World w;
            w.switches.change = true;
            w.switches.always = true;
            const WindowHandle h = w.AddAppWindow({.maximized = tick});
            if (tick) w.f.desktop.SetForeground(h);
            w.desktop.ThrowAt(n);
            if (tick) {
                EXPECT_NO_THROW(w.watcher.Tick());
            } else {
                EXPECT_NO_THROW(w.f.desktop.Fire(kEventObjectCreate, h));
            }
            const bool threw = w.desktop.Threw();
            w.desktop.ThrowAt(0);

            const WindowHandle next = w.AddAppWindow({.title = L"Next"});
            w.f.desktop.ClearCalls();
            w.f.desktop.Fire(kEventObjectCreate, next);
            EXPECT_EQ(w.ShowsOf(next), 1);
            w.ExpectNothingLeftOpen();
            if (!threw) break;  // past the last call of the step
            ASSERT_LT(n, 1000);
        }
    }
}

TEST(EnduranceTest, AWindowGoneBeforeItsEventIsHandledIsLeftAlone) {
    struct Row {
        const char* name;
        bool reportChild;   // the event names a control inside the window
        bool destroyOwner;  // the window goes with its TApplication owner
    };
    const Row rows[] = {
        {"the window itself", false, false},
        {"a control of it", true, false},
        {"its TApplication owner and with it the window", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        World w;
        const WindowHandle owner = w.f.desktop.AddWindow(
            {.title = L"App", .className = L"TApplication", .processId = kAppPid});
        const WindowHandle h = w.AddAppWindow({.owner = owner});
        const WindowHandle control = w.AddControl(h);
        w.f.desktop.DestroyWindow(row.destroyOwner ? owner : h);

        w.f.desktop.Fire(kEventObjectCreate, row.reportChild ? control : h);

        EXPECT_TRUE(w.f.desktop.Calls().empty());
        EXPECT_EQ(w.watcher.Handled().Count(), 0u);
        w.ExpectNothingLeftOpen();
    }
}

// The vanishing is swept over every call the handling makes, from the first
// to beyond the last; whatever the moment, the invariants hold.
TEST(EnduranceTest, AWindowMayVanishAtAnyStepOfItsHandling) {
    struct Row {
        const char* name;
        bool customSize;
        bool reportChild;
        bool applicationOwner;
    };
    const Row rows[] = {
        {"plain", false, false, false},
        {"custom size", true, false, false},
        {"event of a control", false, true, false},
        {"with a TApplication owner, custom size", true, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int step = 1;
        for (;; ++step) {
            SCOPED_TRACE("vanishing at call " + std::to_string(step));
            ASSERT_LT(step, 2000) << "the handling never ends";
            World w;
            w.switches.change = row.customSize;
            const WindowHandle owner =
                row.applicationOwner
                    ? w.f.desktop.AddWindow(
                          {.title = L"App", .className = L"TApplication", .processId = kAppPid})
                    : 0;
            const WindowHandle h = w.AddAppWindow({.owner = owner});
            const WindowHandle control = w.AddControl(h);
            w.desktop.VanishAt(step, {h});

            ASSERT_NO_THROW(w.f.desktop.Fire(kEventObjectCreate, row.reportChild ? control : h));
            const bool vanished = w.desktop.Vanished();
            w.desktop.VanishAt(0, {});

            for (const WindowCall& call : w.f.desktop.Calls()) {
                EXPECT_TRUE(call.window == h || (owner != 0 && call.window == owner)) << call;
            }
            EXPECT_LE(w.ShowsOf(h), 1);
            if (!vanished) {
                // Beyond the last call: the undisturbed handling.
                EXPECT_TRUE(w.f.desktop.IsZoomed(h));
                EXPECT_EQ(w.watcher.Handled().Count(), 1u);
            }
            w.ExpectNothingLeftOpen();

            // The next window is handled as usual and the list drops the dead one.
            const WindowHandle next = w.AddAppWindow();
            w.f.desktop.Fire(kEventObjectCreate, next);
            EXPECT_TRUE(w.f.desktop.IsZoomed(next));
            std::deque<WindowHandle> open{next};
            if (!vanished) open.push_front(h);
            EXPECT_TRUE(w.ListHolds(open, 2));
            if (!vanished) break;
        }
        // The sweep covered every call of the handling (a dozen or more,
        // the state questions read off one style), not a short cut.
        EXPECT_GT(step, 10);
    }
}

TEST(EnduranceTest, AProcessMayExitAtAnyStepOfTheIdentityLookUp) {
    struct Row {
        const char* name;
        bool windowGoesToo;
    };
    const Row rows[] = {
        {"window stays readable", false},
        {"window goes with the process", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int step = 1;
        for (;; ++step) {
            SCOPED_TRACE("exiting at call " + std::to_string(step));
            ASSERT_LT(step, 2000) << "the look-up never ends";
            World w;
            // Titled and classed as the shell's Start button: only the
            // executable's name can tell it apart, so it is looked up.
            const WindowHandle h =
                w.AddAppWindow({.title = L"\u30B9\u30BF\u30FC\u30C8", .className = L"Button"});
            w.system.ExitAt(step, kAppPid, row.windowGoesToo ? h : 0);

            ASSERT_NO_THROW(w.f.desktop.Fire(kEventObjectCreate, h));

            EXPECT_LE(w.ShowsOf(h), 1);
            if (!row.windowGoesToo) {
                // An unreadable image only empties the path: not the shell's
                // button, so still a target.
                EXPECT_EQ(w.ShowsOf(h), 1);
                EXPECT_EQ(w.watcher.Handled().Count(), 1u);
            }
            w.ExpectNothingLeftOpen();
            if (!w.system.Exited()) break;
        }
        EXPECT_GT(step, 10);
    }
}

TEST(EnduranceTest, TheForegroundWindowMayVanishAtAnyStepOfATick) {
    int step = 1;
    for (;; ++step) {
        SCOPED_TRACE("vanishing at call " + std::to_string(step));
        ASSERT_LT(step, 2000) << "the tick never ends";
        World w;
        w.switches.change = true;
        w.switches.always = true;
        const WindowHandle h = w.AddAppWindow({.maximized = true});
        w.f.desktop.SetForeground(h);
        w.desktop.VanishAt(step, {h});

        ASSERT_NO_THROW(w.watcher.Tick());

        for (const WindowCall& call : w.f.desktop.Calls()) {
            EXPECT_EQ(call, WindowCall::Move(h, 20, 30, 1000, 700));
        }
        if (!w.desktop.Vanished()) {
            EXPECT_EQ(w.f.desktop.Calls(), (std::vector{WindowCall::Move(h, 20, 30, 1000, 700)}));
        }
        w.ExpectNothingLeftOpen();
        if (!w.desktop.Vanished()) break;
    }
    // The tick asks each question once, the state questions read off one
    // style: still more than 10 calls.
    EXPECT_GT(step, 10);
}

}  // namespace
}  // namespace pelnora
