#include "platform/win32/Win32Desktop.h"

#include <windows.h>

#include "platform/win32/Handles.h"

namespace pelnora::win32 {

using platform::WindowHandle;

namespace {

// SetWinEventHook passes no context to its callback, so the one portable
// callback of the process's one hook is kept here for the trampoline.
platform::WinEventCallback g_winEventCallback = nullptr;

void CALLBACK WinEventTrampoline(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG idObject,
                                 LONG idChild, DWORD idEventThread, DWORD dwmsEventTime) {
    if (auto callback = g_winEventCallback) {
        callback(reinterpret_cast<platform::HookId>(hook), event, FromHwnd(hwnd), idObject,
                 idChild, idEventThread, dwmsEventTime);
    }
}

std::wstring TextFromBuffer(const wchar_t* buffer) { return std::wstring(buffer); }

}  // namespace

std::wstring Win32Desktop::WindowText(WindowHandle h) {
    wchar_t buffer[platform::kTextBufferChars + 1] = {};
    ::GetWindowTextW(ToHwnd(h), buffer, platform::kTextBufferChars);
    return TextFromBuffer(buffer);
}

int Win32Desktop::WindowTextLength(WindowHandle h) { return ::GetWindowTextLengthW(ToHwnd(h)); }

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
WindowHandle Win32Desktop::Owner(WindowHandle h) {
    return FromHwnd(::GetWindow(ToHwnd(h), GW_OWNER));
}

bool Win32Desktop::WindowRect(WindowHandle h, platform::Rect& out) {
    RECT r{};
    if (!::GetWindowRect(ToHwnd(h), &r)) return false;
    out = {r.left, r.top, r.right, r.bottom};
    return true;
}

void Win32Desktop::ShowWindow(WindowHandle h, int command) { ::ShowWindow(ToHwnd(h), command); }

void Win32Desktop::MoveWindow(WindowHandle h, int left, int top, int width, int height) {
    ::MoveWindow(ToHwnd(h), left, top, width, height, TRUE);
}

WindowHandle Win32Desktop::ForegroundWindow() { return FromHwnd(::GetForegroundWindow()); }

int Win32Desktop::SystemMetric(platform::Metric m) {
    return ::GetSystemMetrics(static_cast<int>(m));
}

std::vector<platform::MonitorInfo> Win32Desktop::EnumMonitors() {
    std::vector<platform::MonitorInfo> monitors;
    auto collect = [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        auto& list = *reinterpret_cast<std::vector<platform::MonitorInfo>*>(data);
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (::GetMonitorInfoW(monitor, &info)) {
            const RECT& b = info.rcMonitor;
            const RECT& w = info.rcWork;
            list.push_back({reinterpret_cast<platform::MonitorId>(monitor),
                            {b.left, b.top, b.right, b.bottom},
                            {w.left, w.top, w.right, w.bottom}});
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

platform::HookId Win32Desktop::SetWinEventHook(platform::WinEventCallback callback) {
    g_winEventCallback = callback;
    HWINEVENTHOOK hook =
        ::SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, WinEventTrampoline, 0, 0,
                          WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    return reinterpret_cast<platform::HookId>(hook);
}

void Win32Desktop::UnhookWinEvent(platform::HookId hook) {
    ::UnhookWinEvent(reinterpret_cast<HWINEVENTHOOK>(hook));
}

}  // namespace pelnora::win32
