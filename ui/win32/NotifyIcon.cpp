#include "ui/win32/NotifyIcon.h"

#include <algorithm>
#include <utility>

namespace pelnora::win32 {

NotifyIcon::NotifyIcon(HWND window, HINSTANCE instance, UINT_PTR retryTimerId, std::wstring hint)
    : window_(window), instance_(instance), retryTimerId_(retryTimerId), hint_(std::move(hint)) {
    LoadIconForScreen();
    Add();
}

NotifyIcon::~NotifyIcon() { Remove(); }

void NotifyIcon::LoadIconForScreen() {
    // The small-icon size of the screen's DPI (the process is DPI aware, so
    // the metric is in physical pixels); the resource holds a picture for
    // each common size, and the nearest one is taken.
    HICON icon = static_cast<HICON>(::LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                 ::GetSystemMetrics(SM_CXSMICON),
                                                 ::GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    // A module without the picture still gets an icon that can be clicked.
    if (icon == nullptr) icon = ::CopyIcon(::LoadIconW(nullptr, IDI_APPLICATION));
    icon_.reset(icon);
}

NOTIFYICONDATAW NotifyIcon::Data(UINT flags) const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kTrayIconId;
    data.uFlags = flags;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = icon_.get();
    const std::size_t length = std::min(hint_.size(), std::size(data.szTip) - 1);
    std::copy_n(hint_.data(), length, data.szTip);
    data.szTip[length] = L'\0';
    return data;
}

bool NotifyIcon::TryAdd() {
    NOTIFYICONDATAW data = Data(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    if (::Shell_NotifyIconW(NIM_ADD, &data)) return true;
    // A busy shell can time out and still have added the icon; then it
    // refuses a second add but takes a modify.
    return ::Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

void NotifyIcon::Add() {
#ifdef PELNORA_BENCH_IDEAL_WORK  // a benchmark's build, to show what the icon costs
    return;
#endif
    added_ = TryAdd();
    if (added_) {
        StopRetrying();
    } else if (!retrying_) {
        retrying_ = true;
        retriesLeft_ = kMaxRetries;
        ::SetTimer(window_, retryTimerId_, kRetryIntervalMs, nullptr);
    }
}

void NotifyIcon::OnRetryTimer() {
    if (!retrying_) return;
    if (!added_) added_ = TryAdd();
    if (added_ || --retriesLeft_ <= 0) StopRetrying();
}

void NotifyIcon::StopRetrying() {
    if (retrying_) ::KillTimer(window_, retryTimerId_);
    retrying_ = false;
}

void NotifyIcon::OnTaskbarCreated() {
    added_ = false;
    LoadIconForScreen();
    Add();
}

void NotifyIcon::Remove() {
    StopRetrying();
    if (!added_) return;
    NOTIFYICONDATAW data = Data(0);
    ::Shell_NotifyIconW(NIM_DELETE, &data);
    added_ = false;
}

void NotifyIcon::SetHint(const std::wstring& hint) {
    hint_ = hint;
    if (!added_) return;  // an add later on carries the new hint
    NOTIFYICONDATAW data = Data(NIF_TIP);
    ::Shell_NotifyIconW(NIM_MODIFY, &data);
}

}  // namespace pelnora::win32
