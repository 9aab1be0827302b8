// The hidden main form: the switches in its popup menu, the tray icon, the
// handled-window list, the always-mode timer, and the watcher's handlers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/MemoDesktop.h"
#include "platform/Platform.h"
#include "platform/Ui.h"
#include "ui/HandleList.h"
#include "ui/SlotTable.h"
#include "ui/WindowRules.h"
#include "watch/Hook.h"

namespace pelnora::ui {

// The components that the form's window provides.
struct MainFormComponents {
    platform::MenuItem& PPStop;
    platform::MenuItem& PPChange;
    platform::MenuItem& PPAlways;
    platform::TrayIcon& TrayIcon;
    platform::Timer& Timer;
    // Short ticks while a maximized window waits for its move to the slot.
    platform::Timer& SlotTimer;
    platform::MainWindow& Window;
    // For the rules' and the log's errors, which never leave a handler.
    platform::ErrorBox& ErrorBox;
};

class TMaxConfigForm;

class TmainForm final : public watch::WindowEventHandler {
public:
    // The table is read as it stands at each move; the settings file holds
    // the two remembered switches.
    // The decision log, when the rules switch it on, is written beside the
    // settings file through logFiles.
    TmainForm(platform::Platform& platform, const MainFormComponents& components,
              const SlotTable& slots, std::wstring settingsFile,
              platform::AppendFiles& logFiles = platform::SystemAppendFiles());

    // The editor form, made after this one; the menu opens it.
    void AttachEditor(TMaxConfigForm* editor);
    TMaxConfigForm* Editor() const { return editor_; }
    const WindowRules& Rules() const { return rules_; }

    // Handlers; errors leave them as exceptions (the host shows the box).
    void FormCreate();
    void FormCloseQuery(bool& canClose);
    void FormDestroy();
    void PPStopClick();
    void PPChangeClick();
    void PPConfigClick();
    void PPCloseClick();
    // Errors of the two timers are dropped: the next tick starts afresh.
    void TimerTimer() noexcept;
    // Moves the windows waiting for their slot once they are seen maximized.
    void SlotTimerTimer() noexcept;

    // The watcher's handlers; m is the event's window handle.
    void Proc_CreateWindow(std::uintptr_t m) override;
    void Proc_DestroyWindow(std::uintptr_t m) override;

    platform::MenuItem& PPStop;
    platform::MenuItem& PPChange;
    platform::MenuItem& PPAlways;
    platform::TrayIcon& TrayIcon;
    platform::Timer& Timer;
    platform::Timer& SlotTimer;
    HandleList ListBoxHandle;
    // Installed by the creation handler, removed by the destruction handler.
    watch::WinEventHook Hook;

    // Interval of SlotTimer, and how many of its ticks a window that answers
    // may take to show itself maximized before its move is given up.
    static constexpr unsigned kSlotTimerIntervalMs = 50;
    static constexpr int kSlotWaitTicks = 40;

    // Windows shown maximized whose move to the slot waits until they are.
    std::size_t SlotPendingCount() const { return slotPending_.size(); }

private:
    struct SlotPending {
        platform::WindowHandle window;
        int ticksLeft;
    };

    void Tick();
    void MoveMaximizedToSlots();
    void RefreshRules();
    void FlushLog();
    void CreateWindowLogged(platform::WindowHandle h);
    // What happens to a window the tests accepted, by the rules' decision.
    void Handle(platform::WindowHandle h, const std::wstring& text, const watch::RuleDecision& rule,
                watch::Decision& decision);
    // Records the decision when the log is on.
    void Log(watch::Decision& decision, watch::Outcome outcome, int number = 0);
    // Whether a change may be posted to h: not while its program has stopped
    // answering, nor while an earlier change to it is still unhandled.
    bool MayPostTo(platform::WindowHandle h);
    // Posts the move of h to the maximized-size slot of its monitor (and
    // logs it while the log is on).
    void MoveToSlot(platform::WindowHandle h);
    void DropSlotPending();

    std::vector<SlotPending> slotPending_;

    // Every window question of one create event or tick asked once.
    platform::MemoDesktop memo_;
    platform::Platform platform_;
    platform::MainWindow& window_;
    platform::ErrorBox& errorBox_;
    const SlotTable& slots_;
    std::wstring settingsFile_;
    WindowRules rules_;
    TMaxConfigForm* editor_ = nullptr;
    // Exit over a settings file that cannot be saved: the error is shown
    // once, then the form closes without saving.
    bool saveOnClose_ = true;
    bool closeSaveFailed_ = false;
};

// The settings file in the settings folder (which ends in a backslash).
std::wstring SettingsFileIn(const std::wstring& settingsDir);

}  // namespace pelnora::ui
