// An in-memory desktop for tests: windows, monitors, metrics and WinEvent
// hooks from plain data that the test sets up, changed the way a real
// desktop would when asked to show or move a window, with a record of what
// it was asked. FakePlatform.h wires it up with the system and the screen.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Desktop.h"

namespace pelnora::platform::fake {

// Style bits for set-ups: the state bits of Desktop.h, and those only the
// fake needs.
using platform::kWsChild;
using platform::kWsDisabled;
using platform::kWsMaximize;
using platform::kWsMinimize;
using platform::kWsPopup;
inline constexpr std::uint32_t kWsBorder = 0x00800000;
inline constexpr std::uint32_t kWsDlgFrame = 0x00400000;
inline constexpr std::uint32_t kWsSysMenu = 0x00080000;
inline constexpr std::uint32_t kWsThickFrame = 0x00040000;
inline constexpr std::uint32_t kWsMinimizeBox = 0x00020000;
inline constexpr std::uint32_t kWsOverlappedWindow =
    kWsCaption | kWsSysMenu | kWsThickFrame | kWsMinimizeBox | kWsMaximizeBox;

// ShowWindow commands the fake acts on besides kSwHide and kSwShowMaximized
// (kSwRestore is in Desktop.h, since pelnora restores windows too).
using platform::kSwRestore;
inline constexpr int kSwShowNormal = 1;
inline constexpr int kSwShowMinimized = 2;
inline constexpr int kSwShowNoActivate = 4;
inline constexpr int kSwShow = 5;
inline constexpr int kSwMinimize = 6;
inline constexpr int kSwShowMinNoActive = 7;
inline constexpr int kSwShowNa = 8;

inline constexpr std::uint32_t kSemNoOpenFileErrorBox = 0x8000;

// One window. Designated initializers keep set-ups short:
//   AddWindow({.parent = top, .style = kWsChild | kWsVisible, .title = L"OK"})
struct FakeWindow {
    WindowHandle handle = 0;  // 0: AddWindow picks a fresh one
    // A child's parent (GetParent names a pop-up's owner instead, and no
    // window for any other, whatever is set here).
    WindowHandle parent = 0;
    WindowHandle owner = 0;  // what GetWindow(GW_OWNER) answers
    // The window a window without WS_CHILD was put into (SetParent): it shows
    // only while that one does, though GetParent does not name it. 0: the
    // desktop.
    WindowHandle container = 0;
    // The state bits (WS_VISIBLE, WS_DISABLED, WS_MINIMIZE, WS_MAXIMIZE) are
    // ignored here; Style() takes them from the flags below.
    std::uint32_t style = kWsOverlappedWindow;
    // Stored in full; WindowText reads back 259 characters at most.
    std::wstring title = L"Fake window";
    std::wstring className = L"FakeWindowClass";
    Rect rect{100, 100, 740, 580};  // what GetWindowRect answers
    bool visible = true;
    bool enabled = true;
    bool minimized = false;
    bool maximized = false;
    std::uint32_t processId = 0;  // GetWindowThreadProcessId
    // Whether its program reads its messages now: while it does not, posted
    // changes wait in its queue until SetAnswering(h, true).
    bool answering = true;
    // What IsHungAppWindow says: the system calls a program hung only once
    // it has not answered for some seconds.
    bool hung = false;
    // Its program runs with higher rights than pelnora: the system drops
    // the changes pelnora posts to it (recorded, never handled).
    bool refusesPosts = false;
    // GetWindowRect fails: the window went between two questions.
    bool rectUnreadable = false;
    // DWMWA_CLOAKED: "the window is cloaked" (DwmGetWindowAttribute and
    // DWMWINDOWATTRIBUTE on Microsoft Learn): WS_VISIBLE, yet not on screen.
    bool cloaked = false;
    // How its program takes a move onto a monitor of another DPI. Modelled
    // on Microsoft Learn, "WM_DPICHANGED message" and "High DPI Desktop
    // Application Development on Windows": a DPI-unaware program is scaled
    // by the system and told nothing; a per-monitor aware one gets
    // WM_DPICHANGED with a proposed rectangle (its rectangle scaled by the
    // new DPI over the old, at the same top-left corner) and sets it.
    enum class DpiChange {
        Unaware,
        // Sets the proposed rectangle once the changes posted with the move
        // are handled, so after the maximize: the window ends restored on
        // the new monitor.
        ResizesAfterMaximize,
        // Takes the proposal as if for the monitor it left: it ends
        // maximized there.
        MaximizedOnTheOldMonitor,
    };
    DpiChange dpiChange = DpiChange::Unaware;
};

// One posted change (ShowWindowAsync or the asynchronous SetWindowPos), as
// asked.
struct WindowCall {
    enum class Kind { Show, Move };
    Kind kind = Kind::Show;
    WindowHandle window = 0;
    int command = 0;                               // Show
    int left = 0, top = 0, width = 0, height = 0;  // Move

    static WindowCall Show(WindowHandle h, int command) {
        return {Kind::Show, h, command, 0, 0, 0, 0};
    }
    static WindowCall Move(WindowHandle h, int left, int top, int width, int height) {
        return {Kind::Move, h, 0, left, top, width, height};
    }
    friend bool operator==(const WindowCall&, const WindowCall&) = default;
};
std::ostream& operator<<(std::ostream& os, const WindowCall& call);

// How often each question was asked, in all or about one window.
struct DesktopCounts {
    int windowText = 0;
    int wholeWindowText = 0;
    int windowTextLength = 0;
    int className = 0;
    int isWindow = 0;
    int isVisible = 0;
    int isEnabled = 0;
    int isIconic = 0;
    int isZoomed = 0;
    int style = 0;
    int parent = 0;
    int parentOfChild = 0;
    int owner = 0;
    int isTopLevel = 0;
    int windowRect = 0;
    int enumMonitors = 0;
    int monitorFromPoint = 0;
    int monitorFromWindow = 0;
    int isCloaked = 0;
    int isHung = 0;
    int foregroundWindow = 0;
    // FindChild, counted for the parent searched.
    int findChild = 0;

    // The questions about a window in one list, to compare or sum.
    std::vector<int> WindowQuestions() const {
        return {windowText, wholeWindowText, windowTextLength, className, isWindow, isVisible,
                isEnabled,  isIconic,        isZoomed,         style,     parent,   parentOfChild,
                owner,      isTopLevel,      windowRect,       isCloaked, isHung,   findChild};
    }
};

class FakeDesktop : public Desktop {
public:
    FakeDesktop();

    // --- Windows -------------------------------------------------------
    // Adds the window and gives its handle (throws std::logic_error when
    // the handle is taken).
    WindowHandle AddWindow(FakeWindow w = {});
    // The window's data, to change freely; nullptr when no such window.
    FakeWindow* Window(WindowHandle h);
    // The window, its children and the windows it owns name no window
    // afterwards. Fires nothing: tests call Fire themselves.
    void DestroyWindow(WindowHandle h);
    void SetForeground(WindowHandle h) { foreground_ = h; }
    // The window's program stops or starts reading its messages; when it
    // answers again it handles the changes posted meanwhile, in order, and
    // is no longer hung.
    void SetAnswering(WindowHandle h, bool answering);
    // What the window's own program (or the user) does to it, at once and
    // not recorded: see ShowWindowAsync and MoveWindowAsync for the effects.
    void ShowWindow(WindowHandle h, int command);
    void MoveWindow(WindowHandle h, int left, int top, int width, int height);

    // --- Monitors, in a stable order (the order of adding) ------------
    // The one whose bounds hold the origin is the primary monitor.
    MonitorId AddMonitor(Rect bounds, Rect workArea, std::wstring interfaceName = {});
    MonitorId AddMonitor(Rect bounds) { return AddMonitor(bounds, bounds); }
    void RemoveMonitor(MonitorId id);
    // The monitor's data, to change its work area; nullptr when none.
    MonitorInfo* Monitor(MonitorId id);
    // Puts the monitors in this order (ids not named keep their order after
    // them), as the system may list them after a dock or a reconnection.
    void ReorderMonitors(const std::vector<MonitorId>& order);
    // The monitor's DPI (96 until set), for the windows' DpiChange.
    void SetMonitorDpi(MonitorId id, int dpi) { dpi_[id] = dpi; }
    // Where the mouse pointer is; (0, 0) until set.
    void SetCursor(Point p) { cursor_ = p; }

    // SM_CXSIZE/SM_CYSIZE 18 and SM_CXFRAME/SM_CYFRAME 4 until set.
    void SetMetric(Metric m, int value) { metrics_[m] = value; }

    // --- WinEvent hooks -------------------------------------------------
    // Calls every installed callback as the system would for this event.
    void Fire(std::uint32_t event, WindowHandle hwnd, std::int32_t idObject = 0,
              std::int32_t idChild = 0);
    int HookCount() const { return static_cast<int>(hooks_.size()); }
    // While set, SetWinEventHook fails (gives 0).
    void SetHookFails(bool fails) { hookFails_ = fails; }

    // --- What was asked -------------------------------------------------
    // Every posted change in order, also for a handle that names no window.
    const std::vector<WindowCall>& Calls() const { return calls_; }
    void ClearCalls() { calls_.clear(); }
    const DesktopCounts& Counts() const { return counts_; }
    // The questions about one window since the last reset.
    DesktopCounts CountsOf(WindowHandle h) const;
    void ResetCounts();

    // --- Desktop --------------------------------------------------------
    std::wstring WindowText(WindowHandle h) override;
    std::wstring WholeWindowText(WindowHandle h) override;
    int WindowTextLength(WindowHandle h) override;
    std::wstring ClassName(WindowHandle h) override;
    bool IsWindow(WindowHandle h) override;
    bool IsVisible(WindowHandle h) override;
    bool IsEnabled(WindowHandle h) override;
    bool IsIconic(WindowHandle h) override;
    bool IsZoomed(WindowHandle h) override;
    std::uint32_t Style(WindowHandle h) override;
    WindowHandle Parent(WindowHandle h) override;
    WindowHandle ParentOfChild(WindowHandle h) override;
    bool IsTopLevel(WindowHandle h) override;
    WindowHandle Owner(WindowHandle h) override;
    // The direct children of parent are the windows whose GetParent is
    // parent and that have WS_CHILD, and those put into it without WS_CHILD
    // (container): what GetAncestor(GA_PARENT) names, whatever process
    // made them. The class is compared without regard to case; among
    // several, the one with the lowest handle (the fake keeps no Z order).
    WindowHandle FindChild(WindowHandle parent, const std::wstring& className) override;
    bool WindowRect(WindowHandle h, Rect& out) override;
    // Handled at once by a program that answers, queued for one that does
    // not.
    // SW_SHOWMAXIMIZED: shown, not minimized, and the rectangle becomes the
    // work area of its nearest monitor grown by the frame metrics. SW_HIDE
    // hides. SW_SHOWMINIMIZED/SW_MINIMIZE park it at (-32000, -32000);
    // SW_SHOWNORMAL/SW_RESTORE bring back the rectangle it had before it
    // was minimized or maximized; SW_SHOW shows. The foreground stays.
    void ShowWindowAsync(WindowHandle h, int command) override;
    // Exactly that rectangle; the minimized and maximized states are kept.
    void MoveWindowAsync(WindowHandle h, int left, int top, int width, int height) override;
    // True while changes wait in the queue of a window that does not answer.
    bool ChangePending(WindowHandle h) override;
    bool IsHung(WindowHandle h) override;
    bool IsCloaked(WindowHandle h) override;
    WindowHandle ForegroundWindow() override;
    int SystemMetric(Metric m) override;
    bool CursorPos(Point& out) override;
    std::uint64_t TickCountMs() override { return nowMs_; }
    std::optional<std::uint32_t> LastInputTickMs() override { return lastInputMs_; }

    // The clock the test controls, and the user's last input on it.
    void AdvanceMs(std::uint64_t ms) { nowMs_ += ms; }
    void UserInputNow() { lastInputMs_ = static_cast<std::uint32_t>(nowMs_); }
    std::vector<MonitorInfo> EnumMonitors() override;
    // The first monitor whose bounds contain the point (right and bottom
    // edges excluded), else 0.
    MonitorId MonitorFromPoint(Point p) override;
    // The monitor sharing most area with the window (a minimized one counts
    // with its restore rectangle), else the nearest; 0 when no monitor or no
    // such window.
    MonitorId MonitorFromWindow(WindowHandle h) override;
    HookId SetWinEventHook(WinEventSink& sink) override;
    void UnhookWinEvent(HookId hook) override;

private:
    struct Entry {
        FakeWindow window;
        Rect restore;                   // the rectangle before minimizing or maximizing
        std::vector<WindowCall> queue;  // posted while the program hung
        DesktopCounts counts;           // the questions about it
        // A move onto a monitor of another DPI whose WM_DPICHANGED its
        // program handles after the maximize: the monitor it left.
        std::optional<MonitorId> dpiChangedFrom;
    };
    int DpiOf(MonitorId id) const;
    // What its program does on WM_DPICHANGED once the maximize is handled.
    void TakeDpiChange(Entry& e);
    void Apply(Entry& e, const WindowCall& call);
    // Counts one question about a window, in all and for that window, and
    // gives the window's entry (nullptr: no such window).
    Entry* Asked(int DesktopCounts::*question, WindowHandle h);
    // Records the change; the window's program handles it now or queues it.
    void Post(const WindowCall& call);
    Entry* Find(WindowHandle h);
    MonitorId NearestMonitor(const Rect& r) const;

    std::map<WindowHandle, Entry> windows_;
    WindowHandle nextHandle_ = 0x10010;
    WindowHandle foreground_ = 0;
    std::uint64_t nowMs_ = 1'000'000;  // as if the system had run a while
    std::optional<std::uint32_t> lastInputMs_ = 0;
    std::vector<MonitorInfo> monitors_;
    MonitorId nextMonitor_ = 0x10001;
    Point cursor_;
    std::map<Metric, int> metrics_;
    std::map<MonitorId, int> dpi_;
    std::map<HookId, WinEventSink*> hooks_;
    HookId nextHook_ = 0x7001;
    bool hookFails_ = false;
    std::vector<WindowCall> calls_;
    DesktopCounts counts_;
    // Questions about handles that name no window (any more).
    std::map<WindowHandle, DesktopCounts> countsOfGone_;
};

}  // namespace pelnora::platform::fake
