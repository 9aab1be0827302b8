// The desktop as the window logic sees it: window queries and changes,
// monitors, system metrics and the WinEvent hook. Win32Desktop is the real
// one; FakeDesktop answers from plain data in tests.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelnora::platform {

// The desktop's HWND as a number; 0 stands for no window.
using WindowHandle = std::uintptr_t;
// Identity of one monitor (the HMONITOR value); 0 stands for none.
using MonitorId = std::uintptr_t;
// A registered WinEvent hook; 0 stands for none.
using HookId = std::uintptr_t;

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct MonitorInfo {
    MonitorId id = 0;
    Rect bounds;
    Rect workArea;
    // MONITORINFOF_PRIMARY: the monitor that holds the desktop's origin.
    bool primary = false;
    // The monitor device's interface name (EnumDisplayDevicesW with
    // EDD_GET_DEVICE_INTERFACE_NAME on the monitor's display device), e.g.
    // \\?\DISPLAY#DEL4107#5&2a4f3b8b&0&UID4352#{e6f07b5f-...}: its model and
    // the connection it hangs on. Empty when the system gives none.
    std::wstring interfaceName;
};

inline constexpr std::uint32_t kWsPopup = 0x80000000;
inline constexpr std::uint32_t kWsChild = 0x40000000;
inline constexpr std::uint32_t kWsMinimize = 0x20000000;
inline constexpr std::uint32_t kWsVisible = 0x10000000;
inline constexpr std::uint32_t kWsDisabled = 0x08000000;
inline constexpr std::uint32_t kWsMaximize = 0x01000000;
inline constexpr std::uint32_t kWsCaption = 0x00C00000;
inline constexpr std::uint32_t kWsMaximizeBox = 0x00010000;

inline constexpr int kSwHide = 0;
inline constexpr int kSwShowMaximized = 3;
inline constexpr int kSwRestore = 9;

inline constexpr std::uint32_t kEventObjectCreate = 0x8000;
inline constexpr std::uint32_t kEventObjectDestroy = 0x8001;
inline constexpr std::uint32_t kEventObjectShow = 0x8002;
inline constexpr std::uint32_t kEventObjectHide = 0x8003;
inline constexpr std::uint32_t kEventObjectFocus = 0x8005;
inline constexpr std::uint32_t kEventObjectNameChange = 0x800C;
inline constexpr std::uint32_t kEventObjectUncloaked = 0x8018;
// idObject and idChild of an event about the window itself.
inline constexpr std::int32_t kObjIdWindow = 0;
inline constexpr std::int32_t kChildIdSelf = 0;

enum class Metric : int { CxSize = 30, CySize = 31, CxFrame = 32, CyFrame = 33 };

// Window texts pass through buffers of 260 characters including the NUL.
inline constexpr int kTextBufferChars = 260;
// The longest title WholeWindowText reads, NUL included: more than any
// program shows, and a bound on what a hostile window can make pelnora
// hold and match.
inline constexpr int kWholeTextChars = 32768;

// Receives the events of a WinEvent hook. The Win32 side forwards them
// unchanged; nothing may leave the sink into Windows.
class WinEventSink {
public:
    virtual void WinEventProc(HookId hWinEventHook, std::uint32_t event, WindowHandle hwnd,
                              std::int32_t idObject, std::int32_t idChild,
                              std::uint32_t idEventThread,
                              std::uint32_t dwmsEventTime) noexcept = 0;

protected:
    ~WinEventSink() = default;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // GetWindowTextW / GetClassNameW into 260 characters: at most 259,
    // taken up to the first NUL. Empty for a handle that names no window.
    virtual std::wstring WindowText(WindowHandle h) = 0;
    // The whole title, as GetWindowTextW reads it into a buffer large
    // enough (up to kWholeTextChars), taken up to the first NUL: for the
    // rules and the decision log, which must see the end of a long title.
    virtual std::wstring WholeWindowText(WindowHandle h) = 0;
    // The title's length; read without a message to the window's program.
    virtual int WindowTextLength(WindowHandle h) = 0;
    virtual std::wstring ClassName(WindowHandle h) = 0;

    // False for a handle that names no window.
    virtual bool IsWindow(WindowHandle h) = 0;
    virtual bool IsVisible(WindowHandle h) = 0;
    virtual bool IsEnabled(WindowHandle h) = 0;
    virtual bool IsIconic(WindowHandle h) = 0;
    virtual bool IsZoomed(WindowHandle h) = 0;

    // GetWindowLongW(GWL_STYLE); 0 for a handle that names no window.
    virtual std::uint32_t Style(WindowHandle h) = 0;
    // GetParent (the owner for a pop-up) and GetWindow(GW_OWNER); 0 for none.
    virtual WindowHandle Parent(WindowHandle h) = 0;
    // GetAncestor(GA_PARENT) for a window with WS_CHILD: the parent that
    // GetParent names, in one question where GetParent asks two under Wine
    // (it reads the style again first). 0 for a handle that names no window.
    virtual WindowHandle ParentOfChild(WindowHandle h) = 0;
    // Whether the desktop itself is the window's parent (GetAncestor with
    // GA_PARENT): then no window above it can hide it. False for a child, for
    // a window put into another one (SetParent without WS_CHILD), and for a
    // handle that names no window.
    virtual bool IsTopLevel(WindowHandle h) = 0;
    virtual WindowHandle Owner(WindowHandle h) = 0;
    // FindWindowExW(parent, nullptr, className, nullptr): the first direct
    // child of parent (in Z order) of that class, whatever process made it;
    // the class is matched without regard to case ("FindWindowExW function"
    // on Microsoft Learn: it searches only direct child windows, and is not
    // case-sensitive). 0 when there is none. It reads the system's window
    // list and sends no message (no title is compared).
    virtual WindowHandle FindChild(WindowHandle parent, const std::wstring& className) = 0;
    // GetWindowRect; false when the call fails.
    virtual bool WindowRect(WindowHandle h, Rect& out) = 0;

    // Changes to windows of other programs are posted, never waited for: a
    // program that has stopped answering cannot stop pelnora with it.
    // ShowWindowAsync; the target handles it when it next reads messages.
    virtual void ShowWindowAsync(WindowHandle h, int command) = 0;
    // SetWindowPos with SWP_ASYNCWINDOWPOS, as MoveWindow(..., TRUE): size,
    // position and repaint, no z-order change, no activation.
    virtual void MoveWindowAsync(WindowHandle h, int left, int top, int width, int height) = 0;
    // True while a change posted to the window has not been handled by its
    // program yet; false once it has, or when the window is gone.
    virtual bool ChangePending(WindowHandle h) = 0;
    // IsHungAppWindow: its program has not read its messages for a while.
    virtual bool IsHung(WindowHandle h) = 0;
    // DwmGetWindowAttribute(DWMWA_CLOAKED): kept off the screen although it
    // has WS_VISIBLE (a store app before it is ready, a window on another
    // virtual desktop); false where the call fails (no composition, Wine).
    virtual bool IsCloaked(WindowHandle h) = 0;
    virtual WindowHandle ForegroundWindow() = 0;
    virtual int SystemMetric(Metric m) = 0;
    // GetCursorPos: the mouse pointer in screen pixels; false when it fails.
    virtual bool CursorPos(Point& out) = 0;
    // GetTickCount64: milliseconds since the system started, the clock of
    // the waits shorter than the 500 ms tick.
    virtual std::uint64_t TickCountMs() = 0;
    // GetLastInputInfo: the low 32 bits of TickCountMs at the user's last
    // key or mouse input on this desktop; nothing when it cannot be read.
    virtual std::optional<std::uint32_t> LastInputTickMs() = 0;

    // The monitors in the system's stable order, enumerated afresh.
    virtual std::vector<MonitorInfo> EnumMonitors() = 0;
    // MonitorFromPoint with MONITOR_DEFAULTTONULL: 0 off every monitor.
    virtual MonitorId MonitorFromPoint(Point p) = 0;
    // MonitorFromWindow with MONITOR_DEFAULTTONEAREST.
    virtual MonitorId MonitorFromWindow(WindowHandle h) = 0;

    // SetWinEventHook(1, 0x7FFFFFFF, no module, callback, 0, 0,
    // OUTOFCONTEXT | SKIPOWNPROCESS); 0 on failure.
    // The sink must outlive the hook.
    virtual HookId SetWinEventHook(WinEventSink& sink) = 0;
    virtual void UnhookWinEvent(HookId hook) = 0;
};

}  // namespace pelnora::platform
