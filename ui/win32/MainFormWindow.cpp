#include "ui/win32/MainFormWindow.h"

#include <stdexcept>

#include "ui/Application.h"
#include "ui/MaxConfig.h"
#include "ui/win32/CommandIds.h"
#include "ui/win32/SilentErrorBox.h"

namespace pelnora::win32 {

namespace {

constexpr UINT_PTR kFormTimerId = 1;
constexpr UINT_PTR kTrayRetryTimerId = 2;
constexpr UINT_PTR kSlotTimerId = 3;
constexpr UINT kFormTimerIntervalMs = 500;

// The form's border and client size; nobody sees them, since the window is
// never shown, but a window of the usual shape keeps tools unsurprised.
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// A tool window gets no taskbar button.
constexpr DWORD kWindowExStyle = WS_EX_TOOLWINDOW;
constexpr int kClientWidth = 336;
constexpr int kClientHeight = 195;

}  // namespace

MainFormWindow::MainFormWindow(platform::Platform& platform, HINSTANCE instance,
                               const slots::SlotTable& slots, settings::SettingsFile& settingsFile)
    : platform_(platform), taskbarCreated_(::RegisterWindowMessageW(L"TaskbarCreated")) {
    RECT frame{0, 0, kClientWidth, kClientHeight};
    ::AdjustWindowRectEx(&frame, kWindowStyle, FALSE, kWindowExStyle);
    const HWND hwnd = Create(instance, kMainWindowClass, kWindowExStyle, kWindowStyle,
                             ui::kApplicationTitle, CW_USEDEFAULT, CW_USEDEFAULT,
                             frame.right - frame.left, frame.bottom - frame.top, nullptr);
    if (hwnd == nullptr) throw std::runtime_error("The main window cannot be created.");

    tray_ = std::make_unique<NotifyIcon>(hwnd, instance, kTrayRetryTimerId, ui::kApplicationTitle);
    timer_ = std::make_unique<WindowTimer>(hwnd, kFormTimerId, kFormTimerIntervalMs);
    slotTimer_ =
        std::make_unique<WindowTimer>(hwnd, kSlotTimerId, watch::Watcher::kSlotTimerIntervalMs);
    hotkeys_ = std::make_unique<WindowHotkeys>(hwnd);
    form_ = std::make_unique<ui::TmainForm>(
        platform_, ui::MainFormComponents{*tray_, *timer_, *slotTimer_, *this, *hotkeys_}, slots,
        settingsFile);
    ui::RunHandler(errorBox_, [this] { form_->FormCreate(); });
}

MainFormWindow::~MainFormWindow() {
    ui::RunHandler(errorBox_, [this] { form_->FormDestroy(); });
    // The members go in reverse order: the form, the timers, the tray icon
    // (while the window that names it still exists), the menu; the window
    // goes last, with the base.
}

void MainFormWindow::Close() {
    if (Hwnd() == nullptr || !form_) return;
    bool canClose = true;
    // An error (a settings file that cannot be saved, a log that cannot be
    // written) is shown once, and Exit goes on: refusing it would leave the
    // user no way out but the Task Manager.
    ui::RunHandler(errorBox_, [&] { form_->FormCloseQuery(canClose); });
    // Destroyed while still linked: WM_DESTROY has to reach this object and
    // end the loop.
    if (canClose) ::DestroyWindow(Hwnd());
}

LRESULT MainFormWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            Command(LOWORD(wParam));
            return 0;
        case WM_HOTKEY:
            // The form drops its errors: no box may answer a key.
            if (form_) form_->HotkeyPressed(static_cast<int>(wParam));
            return 0;
        case kTrayCallbackMessage:
            if (wParam == kTrayIconId) TrayMouse(LOWORD(lParam));
            return 0;
        case WM_TIMER:
            if (wParam == kFormTimerId) {
                Tick();
            } else if (wParam == kSlotTimerId) {
                // Part of the create step, whose errors are dropped: a box per
                // window would bury the desktop.
                if (form_) form_->SlotTimerTimer();
            } else if (wParam == kTrayRetryTimerId && tray_) {
                tray_->OnRetryTimer();
            }
            return 0;
        case WM_CLOSE:
            // While the editor is open its modal loop runs on this thread;
            // ending the program under it is not a thing the user can ask for.
            if (tray_ && tray_->Enabled()) Close();
            return 0;
        case WM_QUERYENDSESSION:
            QueryEndSession();
            return TRUE;
        case WM_DISPLAYCHANGE:
            // Monitors came, went or moved: the cached list is read afresh
            // at its next use (the monitor a rule names, the slots).
            platform_.screen.Invalidate();
            break;
        case WM_SETTINGCHANGE:
            // A work area changed (a taskbar moved or resized).
            if (wParam == SPI_SETWORKAREA) platform_.screen.Invalidate();
            break;
        case WM_DESTROY:
            Destroyed();
            return 0;
        default:
            if (message == taskbarCreated_ && taskbarCreated_ != 0) {
                if (tray_) tray_->OnTaskbarCreated();
                return 0;
            }
            break;
    }
    return ::DefWindowProcW(Hwnd(), message, wParam, lParam);
}

void MainFormWindow::Command(unsigned id) {
    if (!form_ || !tray_) return;
    // The menu is reached only through the icon, so while the icon is
    // disabled (the editor is open) no choice can come from it.
    if (!tray_->Enabled()) return;
    // WM_COMMAND can also come from outside: the form ignores a disabled
    // item and an id of no item.
    const std::optional<std::size_t> item = PopupMenu::ItemOf(id);
    if (!item) return;
    ui::TmainForm& form = *form_;
    ui::RunHandler(errorBox_, [&form, &item] { form.Choose(*item); });
}

void MainFormWindow::TrayMouse(UINT mouseMessage) {
    if (!tray_ || !tray_->Enabled()) return;
    if (mouseMessage == WM_RBUTTONUP) {
        OpenMenu();
    } else if (mouseMessage == WM_LBUTTONDBLCLK) {
        // Exactly as if the default item had been chosen from the menu.
        if (const auto item = ui::TmainForm::DefaultItem()) {
            Command(kFirstMenuCommand + static_cast<unsigned>(*item));
        }
    }
}

void MainFormWindow::OpenMenu() {
    const HWND hwnd = Hwnd();
    if (hwnd == nullptr || !form_) return;
    POINT at{};
    ::GetCursorPos(&at);
    // Without the foreground the menu would stay open when the user clicks
    // elsewhere; the null message lets the switch of foreground finish.
    ::SetForegroundWindow(hwnd);
    menu_.Track(hwnd, at, form_->State());
    ::PostMessageW(hwnd, WM_NULL, 0, 0);
}

void MainFormWindow::Tick() {
    // The tick tells its errors in balloons; nothing leaves it.
    if (form_ && timer_ && timer_->Enabled()) form_->TimerTimer();
}

void MainFormWindow::QueryEndSession() {
    // Both forms save, as their close queries do at Exit. The answer is yes
    // whatever happens, and no error is shown: a box waiting for a click
    // would hold up the log-off, and the switches are not worth that.
    SilentErrorBox silent;
    if (form_) {
        bool canClose = true;
        ui::RunHandler(silent, [&] { form_->FormCloseQuery(canClose); });
    }
    if (ui::TMaxConfigForm* editor = form_ ? form_->Editor() : nullptr) {
        bool canClose = true;
        ui::RunHandler(silent, [&] { editor->FormCloseQuery(canClose); });
    }
}

void MainFormWindow::Destroyed() {
    // Reached only after an agreed close (the destructor unlinks the window
    // before destroying it). The icon goes now, while the window that names it exists.
    if (timer_) timer_->SetEnabled(false);
    if (slotTimer_) slotTimer_->SetEnabled(false);
    if (tray_) tray_->Remove();
    ::PostQuitMessage(0);
}

}  // namespace pelnora::win32
