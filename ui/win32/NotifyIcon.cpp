#include "ui/win32/NotifyIcon.h"

#include <algorithm>
#include <utility>

#include "ui/Application.h"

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

namespace {

// The text, cut to the buffer, always ended by a NUL.
template <std::size_t N>
void CopyTruncated(const std::wstring& text, wchar_t (&buffer)[N]) {
    const std::size_t length = std::min(text.size(), N - 1);
    std::copy_n(text.data(), length, buffer);
    buffer[length] = L'\0';
}

}  // namespace

NOTIFYICONDATAW NotifyIcon::Data(UINT flags) const {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window_;
    data.uID = kTrayIconId;
    data.uFlags = flags;
    data.uCallbackMessage = kTrayCallbackMessage;
    data.hIcon = icon_.get();
    CopyTruncated(hint_, data.szTip);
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
    added_ = TryAdd();
    if (added_) {
        StopRetrying();
        ShowPendingNotice();
    } else if (!retrying_) {
        retrying_ = true;
        retriesLeft_ = kMaxRetries;
        ::SetTimer(window_, retryTimerId_, kRetryIntervalMs, nullptr);
    }
}

void NotifyIcon::OnRetryTimer() {
    if (!retrying_) return;
    if (!added_) added_ = TryAdd();
    if (added_) ShowPendingNotice();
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

void NotifyIcon::ShowNotice(const std::wstring& text) {
    pending_.Add(text);
    // An icon that is not there yet shows it once it is added.
    if (added_) ShowPendingNotice();
}

void NotifyIcon::ShowPendingNotice() {
    // In order: the shell shows each (Windows 10 and later keep each as a
    // notification of its own).
    for (const std::wstring& text : pending_.TakeAll()) {
        NOTIFYICONDATAW data = Data(NIF_INFO);
        CopyTruncated(text, data.szInfo);
        CopyTruncated(std::wstring(ui::kApplicationTitle), data.szInfoTitle);
        data.dwInfoFlags = NIIF_WARNING | NIIF_NOSOUND;
        ::Shell_NotifyIconW(NIM_MODIFY, &data);
    }
}

}  // namespace pelnora::win32
