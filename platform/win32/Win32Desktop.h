// The real desktop behind the Desktop interface.
#pragma once

#include <unordered_map>

#include "platform/Desktop.h"

namespace pelnora::win32 {

class Win32Desktop final : public platform::Desktop {
public:
    std::wstring WindowText(platform::WindowHandle h) override;
    std::wstring WholeWindowText(platform::WindowHandle h) override;
    int WindowTextLength(platform::WindowHandle h) override;
    std::wstring ClassName(platform::WindowHandle h) override;
    bool IsWindow(platform::WindowHandle h) override;
    bool IsVisible(platform::WindowHandle h) override;
    bool IsEnabled(platform::WindowHandle h) override;
    bool IsIconic(platform::WindowHandle h) override;
    bool IsZoomed(platform::WindowHandle h) override;
    std::uint32_t Style(platform::WindowHandle h) override;
    platform::WindowHandle Parent(platform::WindowHandle h) override;
    platform::WindowHandle ParentOfChild(platform::WindowHandle h) override;
    bool IsTopLevel(platform::WindowHandle h) override;
    platform::WindowHandle Owner(platform::WindowHandle h) override;
    platform::WindowHandle FindChild(platform::WindowHandle parent,
                                     const std::wstring& className) override;
    bool WindowRect(platform::WindowHandle h, platform::Rect& out) override;
    void ShowWindowAsync(platform::WindowHandle h, int command) override;
    void MoveWindowAsync(platform::WindowHandle h, int left, int top, int width,
                         int height) override;
    bool ChangePending(platform::WindowHandle h) override;
    bool IsHung(platform::WindowHandle h) override;
    bool IsCloaked(platform::WindowHandle h) override;
    platform::WindowHandle ForegroundWindow() override;
    int SystemMetric(platform::Metric m) override;
    bool CursorPos(platform::Point& out) override;
    std::uint64_t TickCountMs() override;
    std::optional<std::uint32_t> LastInputTickMs() override;
    std::vector<platform::MonitorInfo> EnumMonitors() override;
    platform::MonitorId MonitorFromPoint(platform::Point p) override;
    platform::MonitorId MonitorFromWindow(platform::WindowHandle h) override;
    platform::HookId SetWinEventHook(platform::WinEventSink& sink) override;
    void UnhookWinEvent(platform::HookId hook) override;

    // The window's thread has acknowledged a change posted to it.
    void ChangeHandled(platform::WindowHandle h);

private:
    // Asks the window's thread to acknowledge, without waiting for it, that
    // it has read the change just posted; until then the change counts as
    // pending.
    void TrackChange(platform::WindowHandle h);

    // Changes posted and not yet acknowledged, by window.
    std::unordered_map<platform::WindowHandle, int> pending_;
    std::size_t pruneAt_ = 64;
};

}  // namespace pelnora::win32
