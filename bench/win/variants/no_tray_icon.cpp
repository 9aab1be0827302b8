// Linked in place of ui/win32/NotifyIcon.cpp: an icon that never reaches the
// notification area, to show what the icon costs. Every call is accepted
// and does nothing.
#include "ui/win32/NotifyIcon.h"

#include <utility>

namespace pelnora::win32 {

NotifyIcon::NotifyIcon(HWND window, HINSTANCE instance, UINT_PTR retryTimerId, std::wstring hint)
    : window_(window), instance_(instance), retryTimerId_(retryTimerId), hint_(std::move(hint)) {}
NotifyIcon::~NotifyIcon() = default;
void NotifyIcon::SetHint(const std::wstring& hint) { hint_ = hint; }
void NotifyIcon::ShowNotice(const std::wstring&) {}
void NotifyIcon::Add() {}
void NotifyIcon::OnRetryTimer() {}
void NotifyIcon::OnTaskbarCreated() {}
void NotifyIcon::Remove() {}

}  // namespace pelnora::win32
