// The hidden main form: the switches its tray menu shows and sets, the tray
// icon, the always-mode timer, the watcher and its hook; the form hands the
// watcher its ticks and keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Hotkeys.h"
#include "platform/Platform.h"
#include "platform/Ui.h"
#include "settings/SettingsFile.h"
#include "ui/TrayMenu.h"
#include "watch/Hook.h"
#include "slots/SlotTable.h"
#include "watch/Switches.h"
#include "watch/Watcher.h"

namespace pelnora::ui {

// The components that the form's window provides.
struct MainFormComponents {
    platform::TrayIcon& TrayIcon;
    platform::Timer& Timer;
    // Short ticks while a maximized window waits for its move to the slot.
    platform::Timer& SlotTimer;
    platform::MainWindow& Window;
    // The system-wide keys of the settings file's Hotkeys, held for the window.
    platform::HotkeyRegistry& Hotkeys;
};

class TMaxConfigForm;

// One switch as its menu item shows it: the check mark is the switch, and
// the item is enabled as the menu's table says.
class SwitchItem {
public:
    SwitchItem(watch::Switches& state, const TrayMenuItem& item) : state_(state), item_(item) {}
    bool Checked() const;
    void SetChecked(bool checked);
    bool Enabled() const;

private:
    watch::Switches& state_;
    const TrayMenuItem& item_;
};

class TmainForm final {
public:
    // The table is read as it stands at each move; the settings file holds
    // the two remembered switches and the rules. The decision log, when the
    // rules switch it on, is written beside the settings file through
    // logFiles.
    TmainForm(platform::Platform& platform, const MainFormComponents& components,
              const slots::SlotTable& slots, settings::SettingsFile& settingsFile,
              platform::AppendFiles& logFiles = platform::SystemAppendFiles());

    // The editor form, made after this one; the menu opens it.
    void AttachEditor(TMaxConfigForm* editor) { editor_ = editor; }
    TMaxConfigForm* Editor() const { return editor_; }

    // The switches the menu shows and sets.
    watch::Switches& State() { return state_; }
    const watch::Switches& State() const { return state_; }
    // The user chose the menu's item at this position (see TrayMenu.h): a
    // disabled item or a separator does nothing; an item that checks itself
    // flips its switch before its handler runs, which may raise.
    void Choose(std::size_t item);
    // The item a double-click on the tray icon chooses.
    static std::optional<std::size_t> DefaultItem();

    // Handlers; errors leave them as exceptions (the host shows the box).
    void FormCreate();
    // Saves the two switches and writes the log. canClose stays true: an
    // error is shown by the host, and Exit goes on all the same.
    void FormCloseQuery(bool& canClose);
    void FormDestroy();
    void PPStopClick();
    void PPChangeClick();
    void PPConfigClick();
    void PPCloseClick();
    // Errors of the two timers are dropped: the next tick starts afresh.
    void TimerTimer() noexcept { Watcher.Tick(); }
    void SlotTimerTimer() noexcept;
    // The key held under this id was pressed: Stop does what choosing 停止
    // does, the others act on the foreground window. No error leaves: a box
    // would wait for a click the user did not expect.
    void HotkeyPressed(int id) noexcept;

    // The watcher's entry points by their names; m is the event's window
    // handle. The hook calls the watcher itself.
    void Proc_CreateWindow(std::uintptr_t m) { Watcher.WindowCreated(m); }
    void Proc_DestroyWindow(std::uintptr_t m) { Watcher.WindowDestroyed(m); }

    SwitchItem PPStop;
    SwitchItem PPChange;
    SwitchItem PPAlways;
    platform::TrayIcon& TrayIcon;
    platform::Timer& Timer;
    platform::Timer& SlotTimer;
    watch::Watcher Watcher;
    // Installed by the creation handler, removed by the destruction handler.
    watch::WinEventHook Hook;

private:
    watch::Switches state_;
    platform::MainWindow& window_;
    settings::SettingsFile& settingsFile_;
    TMaxConfigForm* editor_ = nullptr;
};

// The tray menu, in order.
// clang-format off
inline constexpr std::array<TrayMenuItem, 7> kTrayMenu{{
    {L"停止", &watch::Switches::stop, true, true, nullptr, &TmainForm::PPStopClick},
    {},
    {L"最大化サイズを変更", &watch::Switches::change, true, false, nullptr, &TmainForm::PPChangeClick},
    // Indented by one ideographic space under the item it depends on.
    {L"\u3000常時", &watch::Switches::always, true, false, &watch::Switches::alwaysEnabled, nullptr},
    {L"最大化サイズを指定", nullptr, false, false, nullptr, &TmainForm::PPConfigClick},
    {},
    {L"終了", nullptr, false, false, nullptr, &TmainForm::PPCloseClick},
}};
// clang-format on

// Positions of the items that the form names.
inline constexpr std::size_t kStopItem = 0;
inline constexpr std::size_t kChangeItem = 2;
inline constexpr std::size_t kAlwaysItem = 3;

}  // namespace pelnora::ui
