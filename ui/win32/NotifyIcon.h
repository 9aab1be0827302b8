// The notification-area icon of the hidden main window.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <optional>
#include <string>

#include "platform/Ui.h"
#include "ui/PendingNotices.h"
#include "platform/win32/Handles.h"

namespace pelnora::win32 {

// The icon's mouse actions reach the owner window as this message: wParam
// the icon id, lParam the mouse message (WM_RBUTTONUP, WM_LBUTTONDBLCLK, ...).
inline constexpr UINT kTrayCallbackMessage = WM_APP + 1;
inline constexpr UINT kTrayIconId = 1;

class NotifyIcon final : public platform::TrayIcon {
public:
    // Adds the icon with the program's icon (resource 1 of the module) at
    // the small-icon size of the screen. retryTimerId names a timer of the
    // window that the owner routes to OnRetryTimer.
    NotifyIcon(HWND window, HINSTANCE instance, UINT_PTR retryTimerId, std::wstring hint);
    ~NotifyIcon() override;
    NotifyIcon(const NotifyIcon&) = delete;
    NotifyIcon& operator=(const NotifyIcon&) = delete;

    std::wstring Hint() const override { return hint_; }
    void SetHint(const std::wstring& hint) override;
    bool Enabled() const override { return enabled_; }
    void SetEnabled(bool enabled) override { enabled_ = enabled; }
    // A warning balloon titled with the program's name, without sound.
    void ShowNotice(const std::wstring& text) override;

    // Adds the icon; when the shell refuses, tries again every few seconds
    // for a while (at logon the taskbar may not be there yet, and then no
    // "TaskbarCreated" comes to tell).
    void Add();
    void OnRetryTimer();
    // The taskbar was re-created and has forgotten the icon; the screen's
    // DPI may have changed with it.
    void OnTaskbarCreated();
    void Remove();

    static constexpr UINT kRetryIntervalMs = 2000;
    static constexpr int kMaxRetries = 15;

private:
    void LoadIconForScreen();
    NOTIFYICONDATAW Data(UINT flags) const;
    bool TryAdd();
    void StopRetrying();
    void ShowPendingNotice();

    HWND window_;
    HINSTANCE instance_;
    UINT_PTR retryTimerId_;
    UniqueIcon icon_;
    std::wstring hint_;
    bool enabled_ = true;
    bool added_ = false;
    bool retrying_ = false;
    int retriesLeft_ = 0;
    ui::PendingNotices pending_;
};

}  // namespace pelnora::win32
