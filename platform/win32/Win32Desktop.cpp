#include "platform/win32/Win32Desktop.h"

#include <windows.h>
#include <dwmapi.h>

#include <algorithm>
#include <vector>

#include "platform/win32/Handles.h"

// clang-format off
// Every call pelnora makes on a window of another program or of the shell,
// and whether it can wait on that program's thread. A program that has
// stopped answering must never stop pelnora, so none of them may.
//
// | Call                       | Waits | Why                                                        |
// |----------------------------|-------|------------------------------------------------------------|
// | GetWindowTextW             | no    | documented: for another process's window it reads the      |
// |                            |       | caption the system keeps, without WM_GETTEXT               |
// | GetWindowTextLengthW       | may   | it can send WM_GETTEXTLENGTH (documented for windows of    |
// |                            |       | this process, not ruled out for others); replaced by       |
// |                            |       | InternalGetWindowText, documented to send no message       |
// | GetClassNameW, GetParent,  | no    | read the system's window data; no message is sent          |
// | GetWindow(GW_OWNER),       |       |                                                            |
// | GetAncestor(GA_PARENT),    |       |                                                            |
// | GetWindowLongW, IsWindow,  |       |                                                            |
// | IsWindowVisible, IsIconic, |       |                                                            |
// | IsWindowEnabled, IsZoomed, |       |                                                            |
// | GetWindowRect,             |       |                                                            |
// | GetWindowThreadProcessId,  |       |                                                            |
// | MonitorFromWindow,         |       |                                                            |
// | GetForegroundWindow        |       |                                                            |
// | FindWindowExW (a class,    | no    | reads the window list; only a title given to it would be   |
// | no title)                  |       | read with GetWindowText, and none is given                 |
// | IsHungAppWindow            | no    | asks the system how long since the thread read messages    |
// | DwmGetWindowAttribute      | no    | DWMWA_CLOAKED: read from the compositor, no message        |
// | ShowWindow                 | yes   | cross-thread it waits until the target has handled it      |
// |                            |       | (seen under Wine: blocked for as long as the target hung); |
// |                            |       | replaced by ShowWindowAsync, which posts                   |
// | MoveWindow                 | yes   | as ShowWindow; replaced by SetWindowPos with               |
// |                            |       | SWP_ASYNCWINDOWPOS, which posts                            |
// | SendMessageCallbackW       | no    | documented to return at once for another thread's window;  |
// | (WM_NULL acknowledgement)  |       | the answer comes back as a callback in our message loop    |
// | SetWinEventHook (out of    | no    | events are queued to this thread, never waited for         |
// | context), UnhookWinEvent   |       |                                                            |
//
// Under Wine a program handles the requests posted by one thread in the
// order they were posted (ShowWindowAsync and the asynchronous SetWindowPos
// are notify messages there); Microsoft documents no order.
// clang-format on

namespace pelnora::win32 {

using platform::WindowHandle;

namespace {

// SetWinEventHook passes no context to its callback, so the sink of the
// process's one hook is kept here for the trampoline: the one static the
// call forces.
platform::WinEventSink* g_winEventSink = nullptr;

void CALLBACK WinEventTrampoline(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG idObject,
                                 LONG idChild, DWORD idEventThread, DWORD dwmsEventTime) noexcept {
    if (auto* sink = g_winEventSink) {
        sink->WinEventProc(reinterpret_cast<platform::HookId>(hook), event, FromHwnd(hwnd),
                           idObject, idChild, idEventThread, dwmsEventTime);
    }
}

std::wstring TextFromBuffer(const wchar_t* buffer) { return std::wstring(buffer); }

// SWP_ASYNCWINDOWPOS with the flags that make SetWindowPos do what
// MoveWindow(..., TRUE) does.
constexpr UINT kAsyncMoveFlags = SWP_ASYNCWINDOWPOS | SWP_NOZORDER | SWP_NOACTIVATE;

void CALLBACK ChangeAcknowledged(HWND hwnd, UINT, ULONG_PTR data, LRESULT) {
    reinterpret_cast<Win32Desktop*>(data)->ChangeHandled(FromHwnd(hwnd));
}

// The interface name of the first monitor device of a display device
// (\\.\DISPLAY1): the monitor that this HMONITOR shows, named by its model
// and its connection. A clone of that display is the same desktop area, so
// the first one stands for it.
std::wstring MonitorInterfaceName(const wchar_t* displayDevice) {
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    if (!::EnumDisplayDevicesW(displayDevice, 0, &device, EDD_GET_DEVICE_INTERFACE_NAME)) return {};
    return TextFromBuffer(device.DeviceID);
}

}  // namespace

std::wstring Win32Desktop::WindowText(WindowHandle h) {
    wchar_t buffer[platform::kTextBufferChars + 1] = {};
    ::GetWindowTextW(ToHwnd(h), buffer, platform::kTextBufferChars);
    return TextFromBuffer(buffer);
}

std::wstring Win32Desktop::WholeWindowText(WindowHandle h) {
    // No length is asked first (GetWindowTextLengthW may wait on the window's
    // program): a read that fills the buffer is tried again in one twice as
    // large. Most titles fit the first.
    std::vector<wchar_t> buffer(512);
    for (;;) {
        std::fill(buffer.begin(), buffer.end(), L'\0');
        const int read =
            ::GetWindowTextW(ToHwnd(h), buffer.data(), static_cast<int>(buffer.size()));
        if (read < static_cast<int>(buffer.size()) - 1 ||
            buffer.size() >= static_cast<std::size_t>(platform::kWholeTextChars)) {
            return TextFromBuffer(buffer.data());
        }
        buffer.resize(
            std::min(buffer.size() * 2, static_cast<std::size_t>(platform::kWholeTextChars)));
    }
}

int Win32Desktop::WindowTextLength(WindowHandle h) {
    // Only whether there is a title matters, and this form never waits.
    wchar_t buffer[platform::kTextBufferChars + 1] = {};
    return ::InternalGetWindowText(ToHwnd(h), buffer, platform::kTextBufferChars);
}

std::wstring Win32Desktop::ClassName(WindowHandle h) {
    wchar_t buffer[platform::kTextBufferChars + 1] = {};
    ::GetClassNameW(ToHwnd(h), buffer, platform::kTextBufferChars);
    return TextFromBuffer(buffer);
}

bool Win32Desktop::IsWindow(WindowHandle h) { return ::IsWindow(ToHwnd(h)) != FALSE; }
bool Win32Desktop::IsVisible(WindowHandle h) { return ::IsWindowVisible(ToHwnd(h)) != FALSE; }
bool Win32Desktop::IsEnabled(WindowHandle h) { return ::IsWindowEnabled(ToHwnd(h)) != FALSE; }
bool Win32Desktop::IsIconic(WindowHandle h) { return ::IsIconic(ToHwnd(h)) != FALSE; }
bool Win32Desktop::IsZoomed(WindowHandle h) { return ::IsZoomed(ToHwnd(h)) != FALSE; }

std::uint32_t Win32Desktop::Style(WindowHandle h) {
    return static_cast<std::uint32_t>(::GetWindowLongW(ToHwnd(h), GWL_STYLE));
}

WindowHandle Win32Desktop::Parent(WindowHandle h) { return FromHwnd(::GetParent(ToHwnd(h))); }
WindowHandle Win32Desktop::ParentOfChild(WindowHandle h) {
    return FromHwnd(::GetAncestor(ToHwnd(h), GA_PARENT));
}
bool Win32Desktop::IsTopLevel(WindowHandle h) {
    const HWND parent = ::GetAncestor(ToHwnd(h), GA_PARENT);
    return parent != nullptr && parent == ::GetDesktopWindow();
}
WindowHandle Win32Desktop::Owner(WindowHandle h) {
    return FromHwnd(::GetWindow(ToHwnd(h), GW_OWNER));
}

WindowHandle Win32Desktop::FindChild(WindowHandle parent, const std::wstring& className) {
    return FromHwnd(::FindWindowExW(ToHwnd(parent), nullptr, className.c_str(), nullptr));
}

bool Win32Desktop::WindowRect(WindowHandle h, platform::Rect& out) {
    RECT r{};
    if (!::GetWindowRect(ToHwnd(h), &r)) return false;
    out = {r.left, r.top, r.right, r.bottom};
    return true;
}

void Win32Desktop::ShowWindowAsync(WindowHandle h, int command) {
    if (::ShowWindowAsync(ToHwnd(h), command)) TrackChange(h);
}

void Win32Desktop::MoveWindowAsync(WindowHandle h, int left, int top, int width, int height) {
    if (::SetWindowPos(ToHwnd(h), nullptr, left, top, width, height, kAsyncMoveFlags)) {
        TrackChange(h);
    }
}

void Win32Desktop::TrackChange(WindowHandle h) {
    if (pending_.size() >= pruneAt_) {
        // Windows that went before they answered acknowledge nothing.
        std::erase_if(pending_, [](const auto& entry) { return !::IsWindow(ToHwnd(entry.first)); });
        pruneAt_ = std::max<std::size_t>(64, pending_.size() * 2);
    }
    if (::SendMessageCallbackW(ToHwnd(h), WM_NULL, 0, 0, ChangeAcknowledged,
                               reinterpret_cast<ULONG_PTR>(this))) {
        ++pending_[h];
    }
}

void Win32Desktop::ChangeHandled(WindowHandle h) {
    const auto it = pending_.find(h);
    if (it != pending_.end() && --it->second <= 0) pending_.erase(it);
}

bool Win32Desktop::ChangePending(WindowHandle h) {
    const auto it = pending_.find(h);
    if (it == pending_.end()) return false;
    if (::IsWindow(ToHwnd(h))) return true;
    pending_.erase(it);
    return false;
}

bool Win32Desktop::IsHung(WindowHandle h) { return ::IsHungAppWindow(ToHwnd(h)) != FALSE; }

bool Win32Desktop::IsCloaked(WindowHandle h) {
    DWORD cloaked = 0;
    return SUCCEEDED(::DwmGetWindowAttribute(ToHwnd(h), DWMWA_CLOAKED, &cloaked, sizeof cloaked)) &&
           cloaked != 0;
}

WindowHandle Win32Desktop::ForegroundWindow() { return FromHwnd(::GetForegroundWindow()); }

int Win32Desktop::SystemMetric(platform::Metric m) {
    return ::GetSystemMetrics(static_cast<int>(m));
}

bool Win32Desktop::CursorPos(platform::Point& out) {
    POINT p{};
    if (!::GetCursorPos(&p)) return false;
    out = {p.x, p.y};
    return true;
}

std::uint64_t Win32Desktop::TickCountMs() { return ::GetTickCount64(); }

std::optional<std::uint32_t> Win32Desktop::LastInputTickMs() {
    LASTINPUTINFO info{sizeof info, 0};
    if (!::GetLastInputInfo(&info)) return std::nullopt;
    return info.dwTime;
}

std::vector<platform::MonitorInfo> Win32Desktop::EnumMonitors() {
    std::vector<platform::MonitorInfo> monitors;
    auto collect = [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        auto& list = *reinterpret_cast<std::vector<platform::MonitorInfo>*>(data);
        MONITORINFOEXW info{};
        info.cbSize = sizeof info;
        if (::GetMonitorInfoW(monitor, &info)) {
            const RECT& b = info.rcMonitor;
            const RECT& w = info.rcWork;
            list.push_back({reinterpret_cast<platform::MonitorId>(monitor),
                            {b.left, b.top, b.right, b.bottom},
                            {w.left, w.top, w.right, w.bottom},
                            (info.dwFlags & MONITORINFOF_PRIMARY) != 0,
                            MonitorInterfaceName(info.szDevice)});
        }
        return TRUE;
    };
    ::EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

platform::MonitorId Win32Desktop::MonitorFromPoint(platform::Point p) {
    return reinterpret_cast<platform::MonitorId>(
        ::MonitorFromPoint(POINT{p.x, p.y}, MONITOR_DEFAULTTONULL));
}

platform::MonitorId Win32Desktop::MonitorFromWindow(WindowHandle h) {
    return reinterpret_cast<platform::MonitorId>(
        ::MonitorFromWindow(ToHwnd(h), MONITOR_DEFAULTTONEAREST));
}

platform::HookId Win32Desktop::SetWinEventHook(platform::WinEventSink& sink) {
    g_winEventSink = &sink;
    HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, WinEventTrampoline, 0, 0,
                                           WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    return reinterpret_cast<platform::HookId>(hook);
}

void Win32Desktop::UnhookWinEvent(platform::HookId hook) {
    ::UnhookWinEvent(reinterpret_cast<HWINEVENTHOOK>(hook));
    g_winEventSink = nullptr;
}

}  // namespace pelnora::win32
