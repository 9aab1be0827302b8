// pelbench: measures a window maximizer from the outside, as the programs
// whose windows it maximizes see it. It starts the maximizer, makes ordinary
// windows the way real programs do (created hidden, shown, then a child
// control made in them), and records when each arrives maximized; it reads
// the maximizer's memory, handles and CPU time through its process handle.
//
//   pelbench latency   EXE READY-CLASS COUNT            one window at a time
//   pelbench burst     EXE READY-CLASS COUNT            all as fast as possible
//   pelbench footprint EXE READY-CLASS BURSTS COUNT     counters around bursts
//   pelbench always    EXE READY-CLASS SECONDS          CPU idle vs always mode
//   pelbench flood     EXE READY-CLASS WAITING SECONDS  ticks and new windows while
//                                                       WAITING hidden windows wait
//
// READY-CLASS is the class of the maximizer's own top-level window: the
// maximizer counts as started once that window answers a sent message. Every
// result is one "key=value" line on stdout; the exit code is 0 when the run
// completed (whatever the figures say), 2 on a usage error, 1 otherwise.
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ui/win32/CommandIds.h"

namespace {

constexpr wchar_t kProbeClass[] = L"PelbenchProbeWindow";
// How long a maximizer may take to come up, and to maximize one window.
constexpr DWORD kStartTimeoutMs = 30000;
constexpr double kMaximizeTimeoutMs = 5000;
// A burst counts as settled once no window was maximized for this long.
constexpr double kBurstQuietMs = 3000;

double g_ticksPerMs = 0;

double NowMs() {
    LARGE_INTEGER t;
    ::QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / g_ticksPerMs;
}

// One probe window's record, reached from its window procedure.
struct Probe {
    HWND window = nullptr;
    double created = 0;      // just before CreateWindowExW
    double createdDone = 0;  // CreateWindowExW returned
    double shown = 0;        // ShowWindow returned
    double made = 0;         // the control made too
    double maximized = 0;    // first WM_SIZE with SIZE_MAXIMIZED; 0: not yet
    double lastMaximized = 0;
    int maximizations = 0;    // changes into the maximized state
    int positionChanges = 0;  // WM_WINDOWPOSCHANGED while maximized
    bool isMaximized = false;
};

LRESULT CALLBACK ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* probe = reinterpret_cast<Probe*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (probe != nullptr) {
        if (message == WM_SIZE) {
            if (wParam == SIZE_MAXIMIZED) {
                if (!probe->isMaximized) {
                    const double now = NowMs();
                    if (probe->maximized == 0) probe->maximized = now;
                    probe->lastMaximized = now;
                    ++probe->maximizations;
                }
                probe->isMaximized = true;
            } else {
                probe->isMaximized = false;
            }
        } else if (message == WM_WINDOWPOSCHANGED && probe->isMaximized) {
            ++probe->positionChanges;
        } else if (message == WM_NCDESTROY) {
            ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            probe->window = nullptr;
        }
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

// Dispatches whatever is queued. The maximizer's ShowWindow and MoveWindow
// on our windows wait until this thread takes their messages.
void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

// Pumps until done() holds or timeoutMs pass; true when done() held.
template <typename Done>
bool PumpUntil(double timeoutMs, Done done) {
    const double end = NowMs() + timeoutMs;
    for (;;) {
        Pump();
        if (done()) return true;
        const double left = end - NowMs();
        if (left <= 0) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(std::min(left, 50.0)) + 1,
                                    QS_ALLINPUT);
    }
}

void PumpFor(double ms) {
    PumpUntil(ms, [] { return false; });
}

// An ordinary application window: created hidden with a caption and a
// maximize box, shown, then given a child control.
void MakeWindow(Probe& probe, int index) {
    wchar_t title[64];
    std::swprintf(title, 64, L"pelbench window %d", index);
    const int x = 40 + (index % 16) * 20;
    const int y = 40 + (index % 12) * 20;
    probe.created = NowMs();
    probe.window = ::CreateWindowExW(0, kProbeClass, title, WS_OVERLAPPEDWINDOW, x, y, 480, 320,
                                     nullptr, nullptr, ::GetModuleHandleW(nullptr), &probe);
    probe.createdDone = NowMs();
    if (probe.window == nullptr) return;
    ::ShowWindow(probe.window, SW_SHOWNORMAL);
    probe.shown = NowMs();
    ::CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 24,
                      probe.window, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    probe.made = NowMs();
}

void DestroyProbes(std::vector<std::unique_ptr<Probe>>& probes) {
    for (auto& p : probes) {
        if (p->window != nullptr) ::DestroyWindow(p->window);
    }
    Pump();
}

struct Stats {
    double median = 0, p95 = 0, min = 0, max = 0, mean = 0;
};

// Nearest-rank percentiles.
Stats Summarize(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    auto rank = [&](double q) {
        const auto r = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size())));
        return v[std::clamp<std::size_t>(r, 1, v.size()) - 1];
    };
    s.median = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    s.p95 = rank(0.95);
    s.min = v.front();
    s.max = v.back();
    double sum = 0;
    for (double x : v) sum += x;
    s.mean = sum / static_cast<double>(v.size());
    return s;
}

void Print(const char* key, double value) { std::printf("%s=%.3f\n", key, value); }
void PrintInt(const char* key, long long value) { std::printf("%s=%lld\n", key, value); }

// The maximizer under test, started by us and ended by us.
class Subject {
public:
    bool Start(const std::wstring& exe, const std::wstring& readyClass) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        std::wstring cmd = L"\"" + exe + L"\"";
        if (!::CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              &si, &pi_)) {
            std::fprintf(stderr, "pelbench: cannot start %ls (error %lu)\n", exe.c_str(),
                         ::GetLastError());
            return false;
        }
        ::CloseHandle(pi_.hThread);
        pi_.hThread = nullptr;
        const double t0 = NowMs();
        const bool found = PumpUntil(kStartTimeoutMs, [&] {
            window_ = FindOwnWindow(readyClass);
            return window_ != nullptr || ::WaitForSingleObject(pi_.hProcess, 0) == WAIT_OBJECT_0;
        });
        DWORD_PTR result = 0;
        if (!found || window_ == nullptr ||
            !::SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, kStartTimeoutMs, &result)) {
            std::fprintf(stderr, "pelbench: %ls did not come up\n", exe.c_str());
            return false;
        }
        startMs_ = NowMs() - t0;
        return true;
    }

    // Asks the maximizer to close its window and waits; ends it otherwise.
    bool Stop() {
        if (pi_.hProcess == nullptr) return true;
        if (window_ != nullptr) ::PostMessageW(window_, WM_CLOSE, 0, 0);
        const bool ended = PumpUntil(
            10000, [&] { return ::WaitForSingleObject(pi_.hProcess, 0) == WAIT_OBJECT_0; });
        if (!ended) {
            ::TerminateProcess(pi_.hProcess, 1);
            ::WaitForSingleObject(pi_.hProcess, 5000);
        }
        ::CloseHandle(pi_.hProcess);
        pi_.hProcess = nullptr;
        return ended;
    }

    ~Subject() { Stop(); }

    HANDLE Process() const { return pi_.hProcess; }
    HWND Window() const { return window_; }
    double StartMs() const { return startMs_; }
    bool Alive() const { return ::WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }

private:
    struct Search {
        DWORD pid;
        const wchar_t* cls;
        HWND found;
    };
    HWND FindOwnWindow(const std::wstring& cls) {
        Search s{pi_.dwProcessId, cls.c_str(), nullptr};
        ::EnumWindows(
            [](HWND hwnd, LPARAM lp) -> BOOL {
                auto* s = reinterpret_cast<Search*>(lp);
                DWORD pid = 0;
                ::GetWindowThreadProcessId(hwnd, &pid);
                wchar_t name[128] = {};
                ::GetClassNameW(hwnd, name, 127);
                if (pid == s->pid && std::wcscmp(name, s->cls) == 0) {
                    s->found = hwnd;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&s));
        return s.found;
    }

    PROCESS_INFORMATION pi_{};
    HWND window_ = nullptr;
    double startMs_ = 0;
};

int Latency(int count) {
    std::vector<double> samples, own, createOnly, showOnly, childOnly;
    int missed = 0, extra = 0;
    for (int i = 0; i < count; ++i) {
        Probe probe;
        MakeWindow(probe, i);
        if (probe.window == nullptr) return 1;
        if (PumpUntil(kMaximizeTimeoutMs, [&] { return probe.maximized != 0; })) {
            samples.push_back(probe.maximized - probe.created);
            own.push_back(probe.made - probe.created);
            createOnly.push_back(probe.createdDone - probe.created);
            showOnly.push_back(probe.shown - probe.createdDone);
            childOnly.push_back(probe.made - probe.shown);
            std::printf("latency.sample_ms=%.3f\n", samples.back());
        } else {
            ++missed;
            std::printf("latency.missed_window=%d visible=%d zoomed=%d\n", i,
                        ::IsWindowVisible(probe.window) != FALSE,
                        ::IsZoomed(probe.window) != FALSE);
        }
        // The maximizer's last calls for this window finish before the next.
        PumpFor(30);
        if (probe.maximizations > 1) ++extra;
        ::DestroyWindow(probe.window);
        PumpFor(20);
    }
    const Stats s = Summarize(samples);
    PrintInt("latency.count", count);
    PrintInt("latency.maximized", static_cast<long long>(samples.size()));
    PrintInt("latency.missed", missed);
    PrintInt("latency.maximized_twice", extra);
    Print("latency.median_ms", s.median);
    Print("latency.p95_ms", s.p95);
    Print("latency.min_ms", s.min);
    Print("latency.max_ms", s.max);
    Print("latency.mean_ms", s.mean);
    // What our own create, show and control took: no maximizer can be
    // faster than this.
    Print("latency.own_median_ms", Summarize(own).median);
    Print("latency.own_create_median_ms", Summarize(createOnly).median);
    Print("latency.own_show_median_ms", Summarize(showOnly).median);
    Print("latency.own_child_median_ms", Summarize(childOnly).median);
    return 0;
}

struct BurstResult {
    int maximizedOnce = 0, missed = 0, maximizedTwice = 0;
    double createMs = 0, spanMs = 0;
};

// Makes count windows as fast as the loop goes, taking queued messages
// between windows as a program returning to its message loop would, then
// waits until the maximizer has caught up (or stays quiet).
BurstResult Burst(int count) {
    std::vector<std::unique_ptr<Probe>> probes;
    probes.reserve(static_cast<std::size_t>(count));
    const double t0 = NowMs();
    for (int i = 0; i < count; ++i) {
        probes.push_back(std::make_unique<Probe>());
        MakeWindow(*probes.back(), i);
        Pump();
    }
    BurstResult r;
    r.createMs = NowMs() - t0;
    auto doneCount = [&] {
        int n = 0;
        for (auto& p : probes) n += p->maximized != 0;
        return n;
    };
    int last = -1;
    while (true) {
        const int before = doneCount();
        if (before == count) break;
        if (before == last) break;  // quiet for kBurstQuietMs
        last = before;
        PumpUntil(kBurstQuietMs, [&] { return doneCount() != before; });
    }
    // Late second maximizations would show up here.
    PumpFor(500);
    double lastMax = t0;
    for (auto& p : probes) {
        if (p->maximizations == 0) ++r.missed;
        if (p->maximizations == 1) ++r.maximizedOnce;
        if (p->maximizations > 1) ++r.maximizedTwice;
        lastMax = std::max(lastMax, p->lastMaximized);
    }
    r.spanMs = lastMax - t0;
    DestroyProbes(probes);
    PumpFor(300);
    return r;
}

int BurstCommand(int count) {
    const BurstResult r = Burst(count);
    PrintInt("burst.count", count);
    PrintInt("burst.maximized_once", r.maximizedOnce);
    PrintInt("burst.missed", r.missed);
    PrintInt("burst.maximized_twice", r.maximizedTwice);
    Print("burst.create_ms", r.createMs);
    Print("burst.span_ms", r.spanMs);
    Print("burst.windows_per_s", r.spanMs > 0 ? 1000.0 * r.maximizedOnce / r.spanMs : 0);
    return 0;
}

struct Counters {
    double workingSetKb = -1, privateKb = -1;
    long long handles = -1, gdi = -1, user = -1, windows = 0;
};

// The handles a process holds, from the system's handle table; -1 when the
// table cannot be read.
long long SystemHandleCount(DWORD pid) {
    struct Entry {
        PVOID object;
        ULONG_PTR processId;
        ULONG_PTR handle;
        ULONG access;
        USHORT backTrace;
        USHORT typeIndex;
        ULONG attributes;
        ULONG reserved;
    };
    struct Table {
        ULONG_PTR count;
        ULONG_PTR reserved;
        Entry entries[1];
    };
    using Query = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
    // Through void*: FARPROC and the real signature are unrelated types.
    const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) return -1;
    constexpr ULONG kSystemExtendedHandleInformation = 64;
    constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
    std::vector<char> buffer(1 << 20);
    ULONG needed = 0;
    NTSTATUS status;
    while ((status = query(kSystemExtendedHandleInformation, buffer.data(),
                           static_cast<ULONG>(buffer.size()), &needed)) == kInfoLengthMismatch &&
           buffer.size() < (1u << 28)) {
        buffer.resize(buffer.size() * 2);
    }
    if (status != 0) return -1;
    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    long long n = 0;
    for (ULONG_PTR i = 0; i < table->count; ++i) n += table->entries[i].processId == pid;
    return n;
}

Counters Read(const Subject& subject) {
    Counters c;
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    if (::GetProcessMemoryInfo(subject.Process(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc),
                               sizeof pmc)) {
        c.workingSetKb = static_cast<double>(pmc.WorkingSetSize) / 1024.0;
        // Both are the commit charge; Wine fills only the first for another
        // process (with its resident anonymous memory).
        const SIZE_T priv = pmc.PrivateUsage != 0 ? pmc.PrivateUsage : pmc.PagefileUsage;
        c.privateKb = static_cast<double>(priv) / 1024.0;
    }
    DWORD handles = 0;
    // Wine answers 0 for another process; the system's table knows better.
    if (::GetProcessHandleCount(subject.Process(), &handles) && handles != 0) {
        c.handles = handles;
    } else {
        c.handles = SystemHandleCount(::GetProcessId(subject.Process()));
    }
    ::SetLastError(0);
    const DWORD gdi = ::GetGuiResources(subject.Process(), GR_GDIOBJECTS);
    if (gdi != 0 || ::GetLastError() == 0) c.gdi = gdi;
    ::SetLastError(0);
    const DWORD user = ::GetGuiResources(subject.Process(), GR_USEROBJECTS);
    if (user != 0 || ::GetLastError() == 0) c.user = user;
    // The windows the process owns, as a USER-object count that works
    // everywhere: its top-level windows and their children.
    struct Count {
        DWORD pid;
        long long n;
    } count{::GetProcessId(subject.Process()), 0};
    ::EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* c = reinterpret_cast<Count*>(lp);
            DWORD pid = 0;
            ::GetWindowThreadProcessId(hwnd, &pid);
            if (pid == c->pid) {
                ++c->n;
                ::EnumChildWindows(
                    hwnd,
                    [](HWND, LPARAM lp2) -> BOOL {
                        ++reinterpret_cast<Count*>(lp2)->n;
                        return TRUE;
                    },
                    lp);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    c.windows = count.n;
    return c;
}

void PrintCounters(const char* stage, const Counters& c) {
    char key[96];
    std::snprintf(key, sizeof key, "footprint.%s.working_set_kb", stage);
    Print(key, c.workingSetKb);
    std::snprintf(key, sizeof key, "footprint.%s.private_kb", stage);
    Print(key, c.privateKb);
    std::snprintf(key, sizeof key, "footprint.%s.handles", stage);
    PrintInt(key, c.handles);
    std::snprintf(key, sizeof key, "footprint.%s.gdi_objects", stage);
    PrintInt(key, c.gdi);
    std::snprintf(key, sizeof key, "footprint.%s.user_objects", stage);
    PrintInt(key, c.user);
    std::snprintf(key, sizeof key, "footprint.%s.windows", stage);
    PrintInt(key, c.windows);
}

int Footprint(Subject& subject, int bursts, int count) {
    PumpFor(2000);  // whatever start-up leaves behind settles first
    const Counters start = Read(subject);
    PrintCounters("start", start);
    std::vector<Counters> after;
    int maximized = 0;
    for (int b = 0; b < bursts; ++b) {
        const BurstResult r = Burst(count);
        maximized += r.maximizedOnce;
        PumpFor(1000);
        after.push_back(Read(subject));
        char stage[32];
        std::snprintf(stage, sizeof stage, "burst%d", b + 1);
        PrintCounters(stage, after.back());
    }
    PrintInt("footprint.bursts", bursts);
    PrintInt("footprint.windows_maximized_once", maximized);
    if (after.size() >= 2) {
        // Growth after the first burst: the first one sizes the list and
        // the caches, every later one must leave nothing behind.
        const Counters& first = after.front();
        const Counters& last = after.back();
        Print("footprint.growth.working_set_kb", last.workingSetKb - first.workingSetKb);
        Print("footprint.growth.private_kb", last.privateKb - first.privateKb);
        PrintInt("footprint.growth.handles", last.handles - first.handles);
        PrintInt("footprint.growth.gdi_objects", last.gdi - first.gdi);
        PrintInt("footprint.growth.user_objects", last.user - first.user);
        PrintInt("footprint.growth.windows", last.windows - first.windows);
        double maxStep = 0;
        for (std::size_t i = 1; i < after.size(); ++i) {
            maxStep = std::max(maxStep, after[i].privateKb - after[i - 1].privateKb);
        }
        Print("footprint.growth.max_step_private_kb", maxStep);
    }
    PrintInt("footprint.alive", subject.Alive());
    return 0;
}

double CpuMs(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return -1;
    auto ms = [](const FILETIME& f) {
        return static_cast<double>((static_cast<unsigned long long>(f.dwHighDateTime) << 32) |
                                   f.dwLowDateTime) /
               10000.0;
    };
    return ms(kernel) + ms(user);
}

int Always(Subject& subject, int seconds) {
    Probe probe;
    MakeWindow(probe, 0);
    if (!PumpUntil(kMaximizeTimeoutMs, [&] { return probe.maximized != 0; })) {
        std::fprintf(stderr, "pelbench: the foreground window was not maximized\n");
        return 1;
    }
    ::SetForegroundWindow(probe.window);
    PumpFor(1000);
    RECT maximizedRect{};
    ::GetWindowRect(probe.window, &maximizedRect);

    const double idle0 = CpuMs(subject.Process());
    const int moves0 = probe.positionChanges;
    PumpFor(seconds * 1000.0);
    const double idle = CpuMs(subject.Process()) - idle0;
    const int idleMoves = probe.positionChanges - moves0;

    // Custom size on, then always mode on, exactly as the menu does it.
    ::SendMessageW(subject.Window(), WM_COMMAND, pelnora::win32::kCmdChange, 0);
    ::SendMessageW(subject.Window(), WM_COMMAND, pelnora::win32::kCmdAlways, 0);
    PumpFor(1500);
    const double on0 = CpuMs(subject.Process());
    const int moves1 = probe.positionChanges;
    PumpFor(seconds * 1000.0);
    const double on = CpuMs(subject.Process()) - on0;
    const int onMoves = probe.positionChanges - moves1;
    RECT enforced{};
    ::GetWindowRect(probe.window, &enforced);
    const bool foreground = ::GetForegroundWindow() == probe.window;
    // Back to the defaults, so the settings saved at exit are the defaults.
    ::SendMessageW(subject.Window(), WM_COMMAND, pelnora::win32::kCmdAlways, 0);
    ::SendMessageW(subject.Window(), WM_COMMAND, pelnora::win32::kCmdChange, 0);

    PrintInt("always.seconds", seconds);
    Print("always.idle_cpu_ms", idle);
    Print("always.on_cpu_ms", on);
    PrintInt("always.idle_moves", idleMoves);
    PrintInt("always.on_moves", onMoves);
    PrintInt("always.foreground", foreground);
    PrintInt("always.zoomed", ::IsZoomed(probe.window) != FALSE);
    PrintInt("always.moved_to_slot", !::EqualRect(&enforced, &maximizedRect));
    std::printf("always.rect=%ld,%ld,%ld,%ld\n", enforced.left, enforced.top, enforced.right,
                enforced.bottom);
    ::DestroyWindow(probe.window);
    return 0;
}

// The median create-to-maximized time of count windows made one at a time,
// or -1 when one was not maximized.
double MedianLatency(int count, int firstIndex) {
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) {
        Probe probe;
        MakeWindow(probe, firstIndex + i);
        if (probe.window == nullptr) return -1;
        const bool maximized = PumpUntil(kMaximizeTimeoutMs, [&] { return probe.maximized != 0; });
        if (maximized) samples.push_back(probe.maximized - probe.created);
        PumpFor(30);
        ::DestroyWindow(probe.window);
        PumpFor(20);
        if (!maximized) return -1;
    }
    return Summarize(samples).median;
}

// The settings that make pelnora keep hidden windows waiting: written
// before it starts, where it reads them.
bool WriteLateWindowsSettings() {
    wchar_t appData[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH) == 0) return false;
    std::wstring dir = std::wstring(appData) + L"\\Quorvane";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    dir += L"\\pelnora";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    const std::wstring file = dir + L"\\pelnora.xml";
    const char text[] =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<root><Rules><LateWindows>True</LateWindows></Rules></root>\n";
    const HANDLE h = ::CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(h, text, sizeof text - 1, &written, nullptr) != FALSE &&
                    written == sizeof text - 1;
    ::CloseHandle(h);
    return ok;
}

// A program that makes waiting windows and leaves them so: the maximizer's
// CPU per 500 ms tick and a new window's create-to-maximized time, first
// with none waiting, then with `waiting` hidden windows waiting. Waiting
// windows leave after 30 s, so the stretch is kept shorter.
int Flood(Subject& subject, int waiting, int seconds) {
    constexpr int kLatencyWindows = 20;
    seconds = std::clamp(seconds, 1, 20);
    const double ticks = seconds * 2.0;

    const double before = MedianLatency(kLatencyWindows, 0);
    PumpFor(1000);
    const double idle0 = CpuMs(subject.Process());
    PumpFor(seconds * 1000.0);
    const double idle = CpuMs(subject.Process()) - idle0;

    std::vector<HWND> hidden;
    hidden.reserve(static_cast<std::size_t>(waiting));
    const double made0 = NowMs();
    for (int i = 0; i < waiting; ++i) {
        wchar_t title[64];
        std::swprintf(title, 64, L"pelbench hidden %d", i);
        const HWND h =
            ::CreateWindowExW(0, kProbeClass, title, WS_OVERLAPPEDWINDOW, 60, 60, 300, 200, nullptr,
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
        if (h != nullptr) hidden.push_back(h);
        Pump();
    }
    const double madeMs = NowMs() - made0;
    PumpFor(1000);  // their create events handled
    const double flood0 = CpuMs(subject.Process());
    PumpFor(seconds * 1000.0);
    const double flood = CpuMs(subject.Process()) - flood0;
    const double during = MedianLatency(kLatencyWindows, 100);

    for (HWND h : hidden) ::DestroyWindow(h);
    Pump();
    PrintInt("flood.waiting", static_cast<long long>(hidden.size()));
    PrintInt("flood.seconds", seconds);
    Print("flood.made_ms", madeMs);
    Print("flood.idle_cpu_per_tick_ms", idle / ticks);
    Print("flood.waiting_cpu_per_tick_ms", flood / ticks);
    Print("flood.latency_without_ms", before);
    Print("flood.latency_during_ms", during);
    if (before > 0 && during > 0) Print("flood.latency_ratio", during / before);
    return before > 0 && during > 0 ? 0 : 1;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: pelbench latency|burst EXE READY-CLASS COUNT\n"
                 "       pelbench footprint EXE READY-CLASS BURSTS COUNT\n"
                 "       pelbench always EXE READY-CLASS SECONDS\n"
                 "       pelbench flood EXE READY-CLASS WAITING SECONDS\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    g_ticksPerMs = static_cast<double>(f.QuadPart) / 1000.0;
    if (argc < 5) return Usage();
    const std::wstring command = argv[1];
    const int n = _wtoi(argv[4]);
    if (n <= 0) return Usage();
    if ((command == L"footprint" || command == L"flood") && argc < 6) return Usage();
    if (command == L"flood" && !WriteLateWindowsSettings()) {
        std::fprintf(stderr, "pelbench: cannot write the settings file\n");
        return 1;
    }

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kProbeClass;
    if (!::RegisterClassExW(&wc)) return 1;

    Subject subject;
    if (!subject.Start(argv[2], argv[3])) return 1;
    Print("start_ms", subject.StartMs());
    // The ready window may answer before the hook is installed (a program
    // can take sent messages while it starts up), so a maximizer counts as
    // ready once it has maximized a first window.
    if (command != L"footprint") {
        Probe first;
        MakeWindow(first, 999);
        // A window made before the hook counts only at its next create
        // event: another control now and then gives it one.
        bool warm = false;
        for (int i = 0; i < 300 && !warm && first.window != nullptr; ++i) {
            warm = PumpUntil(100, [&] { return first.maximized != 0; });
            if (!warm) {
                ::CreateWindowExW(0, L"BUTTON", L"again", WS_CHILD | WS_VISIBLE, 10, 40 + i % 200,
                                  80, 24, first.window, nullptr, ::GetModuleHandleW(nullptr),
                                  nullptr);
            }
        }
        Print("warm_up_ms", NowMs() - first.created);
        ::DestroyWindow(first.window);
        if (!warm) {
            std::fprintf(stderr, "pelbench: the maximizer maximized no window\n");
            return 1;
        }
    }
    std::fflush(stdout);
    PumpFor(500);

    int rc = 2;
    if (command == L"latency") {
        rc = Latency(n);
    } else if (command == L"burst") {
        rc = BurstCommand(n);
    } else if (command == L"footprint") {
        rc = Footprint(subject, n, _wtoi(argv[5]));
    } else if (command == L"always") {
        rc = Always(subject, n);
    } else if (command == L"flood") {
        rc = Flood(subject, n, _wtoi(argv[5]));
    } else {
        return Usage();
    }
    PrintInt("alive_at_end", subject.Alive());
    PrintInt("clean_exit", subject.Stop());
    std::fflush(stdout);
    return rc;
}
