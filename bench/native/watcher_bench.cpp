// Per-event cost of the watcher on the in-memory desktop. Every figure is
// read against the first one, an empty callback reached through the same
// kind of pointer as the hook's, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "unit/support/WatchingFixture.h"
#include "wintools/Quorvane.h"

namespace pelnora {
namespace {

using platform::WindowHandle;
using platform::fake::FakeWindow;
using platform::fake::kWsChild;

// EVENT_OBJECT_LOCATIONCHANGE: by far the most frequent event of a desktop.
constexpr std::uint32_t kEventObjectLocationChange = 0x800B;

// A sink that does nothing: the least an event can cost.
struct EmptySink final : platform::WinEventSink {
    __attribute__((noinline)) void WinEventProc(platform::HookId, std::uint32_t, WindowHandle,
                                                std::int32_t, std::int32_t, std::uint32_t,
                                                std::uint32_t) noexcept override {
        benchmark::ClobberMemory();
    }
};
EmptySink g_emptySink;

// The desktop calls the hook's sink through a pointer; so do we, one the
// compiler cannot see through.
platform::WinEventSink* volatile g_sink = nullptr;

void CallHook(std::uint32_t event, WindowHandle hwnd) {
    platform::WinEventSink* const sink = g_sink;
    sink->WinEventProc(0x7001, event, hwnd, 0, 0, 1234, 5678);
}

// A desktop with one monitor (two when asked: the second to the right),
// one ordinary window of a process whose image lies on C:, the watcher, and
// the hook installed. With rules, watching starts on a settings file of its
// own holding them (these children of Rules).
struct World : testing::WatchingFixture {
    explicit World(int monitors = 1) { Populate(monitors); }
    World(const std::string& rules, int monitors) : WatchingFixture("bench") {
        Populate(monitors);
        WriteRules(rules);
        watcher.Start();
    }
    // Puts the window back as it was before it was maximized.
    void Restore() {
        FakeWindow* w = f.desktop.Window(window);
        w->maximized = false;
        w->rect = {100, 100, 740, 580};
        watcher.Handled().Clear();
        f.desktop.ClearCalls();
    }

    WindowHandle window = 0;
    WindowHandle child = 0;
    WindowHandle narrow = 0;

private:
    void Populate(int monitors) {
        f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        if (monitors == 2) f.desktop.AddMonitor({1920, 0, 3200, 1024}, {1920, 0, 3200, 1024});
        f.system.AddDrive(L'C', L"\\Device\\HarddiskVolume1");
        f.system.AddDrive(L'D', L"\\Device\\HarddiskVolume2");
        f.system.AddFile(L"C:\\Program Files\\Editor\\editor.exe");
        f.system.AddProcess(7, L"\\Device\\HarddiskVolume1\\Program Files\\Editor\\editor.exe");
        window = f.desktop.AddWindow({.title = L"Untitled - Editor", .processId = 7});
        child = f.desktop.AddWindow({.parent = window,
                                     .style = kWsChild | platform::kWsVisible,
                                     .title = L"OK",
                                     .processId = 7});
        narrow =
            f.desktop.AddWindow({.title = L"Narrow", .rect = {100, 100, 110, 400}, .processId = 7});
        for (int i = 0; i < 4; ++i) SetSlot(i, {10, 10, 1200, 900});
    }
};

void BM_Baseline_EmptyCallback(benchmark::State& state) {
    g_sink = &g_emptySink;
    for (auto _ : state) CallHook(kEventObjectLocationChange, 0x10010);
}

void BM_WinEventProc_IgnoredEvent(benchmark::State& state) {
    World world;
    g_sink = &world.hook;
    for (auto _ : state) CallHook(kEventObjectLocationChange, world.window);
}

void BM_WinEventProc_CreateWhileStopped(benchmark::State& state) {
    World world;
    world.switches.stop = true;
    g_sink = &world.hook;
    for (auto _ : state) CallHook(platform::kEventObjectCreate, world.window);
}

void BM_IsTargetWindow_FailsStep6(benchmark::State& state) {
    World world;
    std::wstring path, title, className;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            wintools::CheckTargetWindow(world.f.platform, world.narrow, path, title, className));
    }
}

void BM_IsTargetWindow_ReachesIdentity(benchmark::State& state) {
    World world;
    std::wstring path, title, className;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            wintools::CheckTargetWindow(world.f.platform, world.window, path, title, className));
    }
    if (path != L"C:\\Program Files\\Editor\\editor.exe")
        state.SkipWithError("identity not reached");
}

// The whole road of a new window's create event: dispatch, qualification,
// list, maximize. Arg 1: custom size on, so the move to the slot runs too.
void BM_CreateHandler_NewWindow(benchmark::State& state) {
    World world;
    world.switches.change = state.range(0) != 0;
    g_sink = &world.hook;
    for (auto _ : state) {
        world.Restore();
        CallHook(platform::kEventObjectCreate, world.window);
    }
    if (world.watcher.Handled().Count() != 1) state.SkipWithError("window not handled");
}

// The same road with a rule that matches the window but names no monitor,
// against one that names the window's own monitor (asked, and no move) and
// one that names the other monitor (the move posted before the maximize).
// Arg 0: no Monitor; 1: its own; 2: the other one.
void BM_CreateHandler_NewWindowByRule(benchmark::State& state) {
    const char* const monitors[] = {"", "<Monitor>1</Monitor>", "<Monitor>2</Monitor>"};
    World world(std::string("<Rule><Class>FakeWindowClass</Class><Action>Maximize</Action>") +
                    monitors[state.range(0)] + "</Rule>",
                2);
    if (!world.tray.notices.empty() || !world.watcher.Book().Rules().Active())
        state.SkipWithError("rules not read");
    g_sink = &world.hook;
    for (auto _ : state) {
        world.Restore();
        CallHook(platform::kEventObjectCreate, world.window);
    }
    const bool moved = world.f.desktop.Window(world.window)->rect.left > 1000;
    if (moved != (state.range(0) == 2)) state.SkipWithError("not on the monitor named");
}

// The move to the slot (custom size on) with the slot stored for the
// window's monitor beside the table, against arg 0 of NewWindow/1: a table
// without identities, which goes by position.
void BM_CreateHandler_NewWindowSlotOfItsMonitor(benchmark::State& state) {
    World world;
    world.slots.MIdentity[0] =
        slots::MonitorIdentity{L"\\\\?\\DISPLAY#DEL4107#1#{x}", {0, 0, 1920, 1080}};
    world.f.desktop.Monitor(world.f.desktop.EnumMonitors()[0].id)->interfaceName =
        L"\\\\?\\DISPLAY#DEL4107#1#{x}";
    world.switches.change = true;
    g_sink = &world.hook;
    for (auto _ : state) {
        world.Restore();
        CallHook(platform::kEventObjectCreate, world.window);
    }
    if (world.f.desktop.Calls().size() != 2) state.SkipWithError("not moved to the slot");
}

// The most common create event: a control made inside a window that is
// already maximized and listed.
void BM_CreateHandler_ChildOfHandledWindow(benchmark::State& state) {
    World world;
    g_sink = &world.hook;
    CallHook(platform::kEventObjectCreate, world.window);
    world.f.desktop.ClearCalls();
    for (auto _ : state) CallHook(platform::kEventObjectCreate, world.child);
    if (!world.f.desktop.Calls().empty()) state.SkipWithError("handled window maximized again");
}

// The first event of a window under Wine: it is still hidden.
void BM_CreateHandler_HiddenWindow(benchmark::State& state) {
    World world;
    world.f.desktop.Window(world.window)->visible = false;
    g_sink = &world.hook;
    for (auto _ : state) CallHook(platform::kEventObjectCreate, world.window);
}

// A program that leaves many windows hidden while LateWindows is on: they
// wait, and each 500 ms tick looks at its share of them. Arg: how many
// wait (100, 1,000, 3,000: the list keeps 1,000).
std::vector<WindowHandle> Flooded(World& world, int waiting) {
    g_sink = &world.hook;
    std::vector<WindowHandle> hidden;
    for (int i = 0; i < waiting; ++i) {
        hidden.push_back(world.f.desktop.AddWindow({.visible = false, .processId = 7}));
        CallHook(platform::kEventObjectCreate, hidden.back());
    }
    return hidden;
}

void BM_Tick_WithWaitingWindows(benchmark::State& state) {
    World world("<LateWindows>True</LateWindows>", 1);
    const std::vector<WindowHandle> hidden = Flooded(world, static_cast<int>(state.range(0)));
    const std::size_t waiting = world.watcher.OwedCount(watch::FollowUpKind::Late);
    for (auto _ : state) {
        world.watcher.Tick();
        // Their 30 s are up after 60 ticks: they come again, untimed.
        if (world.watcher.OwedCount(watch::FollowUpKind::Late) < waiting) {
            state.PauseTiming();
            world.watcher.Restart();
            for (const WindowHandle h : hidden) CallHook(platform::kEventObjectCreate, h);
            state.ResumeTiming();
        }
    }
    state.counters["waiting"] = static_cast<double>(waiting);
}

// A new window's create event during such a flood, beside NewWindow/0
// (no window waiting).
void BM_CreateHandler_NewWindowDuringAFlood(benchmark::State& state) {
    World world("<LateWindows>True</LateWindows>", 1);
    Flooded(world, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        world.Restore();
        CallHook(platform::kEventObjectCreate, world.window);
    }
    if (!world.f.desktop.IsZoomed(world.window)) state.SkipWithError("window not maximized");
}

// A Delay directly under Rules, and a program that opens many windows: each
// 50 ms tick of the slot timer asks about its share of them. Arg: how many
// wait (the list keeps 1,000). Target: a tick under 5 ms of CPU.
void BM_SlotTimerTick_WithDelayedWindows(benchmark::State& state) {
    World world("<Delay>10000</Delay>", 1);
    g_sink = &world.hook;
    for (int i = 0; i < state.range(0); ++i) {
        CallHook(platform::kEventObjectCreate,
                 world.f.desktop.AddWindow({.title = L"Report", .processId = 7}));
    }
    const std::size_t waiting = world.watcher.OwedCount(watch::FollowUpKind::Delay);
    // The fake's clock stands still: none is ready long enough, none leaves.
    for (auto _ : state) world.watcher.SlotTimerTick();
    state.counters["waiting"] = static_cast<double>(waiting);
}

double P95(const std::vector<double>& v) {
    std::vector<double> s(v);
    std::sort(s.begin(), s.end());
    const auto r = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(s.size())));
    return s[std::clamp<std::size_t>(r, 1, s.size()) - 1];
}

#define PELNORA_BENCH(fn) BENCHMARK(fn)->ComputeStatistics("p95", P95)

PELNORA_BENCH(BM_Baseline_EmptyCallback);
PELNORA_BENCH(BM_WinEventProc_IgnoredEvent);
PELNORA_BENCH(BM_WinEventProc_CreateWhileStopped);
PELNORA_BENCH(BM_IsTargetWindow_FailsStep6);
PELNORA_BENCH(BM_IsTargetWindow_ReachesIdentity);
PELNORA_BENCH(BM_CreateHandler_NewWindow)->Arg(0)->Arg(1);
PELNORA_BENCH(BM_CreateHandler_NewWindowByRule)->Arg(0)->Arg(1)->Arg(2);
PELNORA_BENCH(BM_CreateHandler_NewWindowSlotOfItsMonitor);
PELNORA_BENCH(BM_CreateHandler_ChildOfHandledWindow);
PELNORA_BENCH(BM_CreateHandler_HiddenWindow);
PELNORA_BENCH(BM_Tick_WithWaitingWindows)->Arg(0)->Arg(100)->Arg(1000)->Arg(3000);
PELNORA_BENCH(BM_CreateHandler_NewWindowDuringAFlood)->Arg(0)->Arg(1000);
PELNORA_BENCH(BM_SlotTimerTick_WithDelayedWindows)->Arg(0)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace pelnora

BENCHMARK_MAIN();
