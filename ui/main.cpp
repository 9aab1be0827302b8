#include "ui/main.h"

#include <stdexcept>

#include "common/ScopeExit.h"
#include "settings/XMLIniFiles.h"
#include "ui/Application.h"
#include "ui/MaxConfig.h"

namespace pelnora::ui {

namespace {

constexpr wchar_t kTrayNode[] = L"/Tray";
constexpr wchar_t kChangeKey[] = L"Change";
constexpr wchar_t kAlwaysKey[] = L"Always";

}  // namespace

bool SwitchItem::Checked() const { return item_.Checked(state_); }
void SwitchItem::SetChecked(bool checked) { state_.*item_.check = checked; }
bool SwitchItem::Enabled() const { return item_.Enabled(state_); }

TmainForm::TmainForm(platform::Platform& platform, const MainFormComponents& components,
                     const slots::SlotTable& slots, settings::SettingsFile& settingsFile,
                     platform::AppendFiles& logFiles)
    : PPStop(state_, kTrayMenu[kStopItem]),
      PPChange(state_, kTrayMenu[kChangeItem]),
      PPAlways(state_, kTrayMenu[kAlwaysItem]),
      TrayIcon(components.TrayIcon),
      Timer(components.Timer),
      SlotTimer(components.SlotTimer),
      Watcher(platform, state_, slots, settingsFile, logFiles, components.SlotTimer,
              components.TrayIcon, components.Hotkeys),
      Hook(platform.desktop, state_, Watcher),
      window_(components.Window),
      settingsFile_(settingsFile) {}

void TmainForm::Choose(std::size_t item) {
    if (item >= kTrayMenu.size()) return;
    const TrayMenuItem& row = kTrayMenu[item];
    if (!row.Enabled(state_)) return;
    // The handler sees the new state.
    if (row.autoCheck) state_.*row.check = !(state_.*row.check);
    if (row.handler != nullptr) (this->*row.handler)();
}

std::optional<std::size_t> TmainForm::DefaultItem() {
    for (std::size_t i = 0; i < kTrayMenu.size(); ++i) {
        if (kTrayMenu[i].isDefault) return i;
    }
    return std::nullopt;
}

void TmainForm::FormCreate() {
    settingsFile_.Read([&](settings::TXMLIniFile& ini) {
        ini.OpenNode(kTrayNode, true);
        PPChange.SetChecked(ini.ReadBool(kChangeKey, PPChange.Checked()));
        PPAlways.SetChecked(ini.ReadBool(kAlwaysKey, PPAlways.Checked()));
        ini.CloseNode();
    });
    state_.alwaysEnabled = state_.change;
    if (Hook.HookHandle() == 0) Hook.InstallWinEventHook();
    Timer.SetEnabled(true);
    Watcher.Start();
}

void TmainForm::FormCloseQuery(bool& canClose) {
    canClose = true;
    // The rules' elements stay in the file as they were; the save is not
    // taken for a change of them.
    settingsFile_.Edit([&](settings::TXMLIniFile& ini) {
        ini.OpenNode(kTrayNode, true);
        ini.WriteBool(kChangeKey, PPChange.Checked());
        ini.WriteBool(kAlwaysKey, PPAlways.Checked());
        ini.CloseNode();
    });
    // An error of this handler: the host shows it at Exit and drops it at
    // the end of a session, where no box may hold up the log-off.
    if (const auto error = Watcher.FlushLog()) throw std::runtime_error(*error);
}

void TmainForm::FormDestroy() {
    if (Hook.HookHandle() != 0) Hook.RemoveWinEventHook();
    // Too late for a box: the last lines are written if they can be.
    (void)Watcher.FlushLog();
}

void TmainForm::PPStopClick() {
    // In both directions: windows still open count as new again.
    Watcher.Restart();
    TrayIcon.SetHint(PPStop.Checked() ? std::wstring(kApplicationTitle) + L" - 停止"
                                      : std::wstring(kApplicationTitle));
}

void TmainForm::PPChangeClick() { state_.alwaysEnabled = state_.change; }

void TmainForm::PPConfigClick() {
    // Enabled again however the modal editor ends.
    TrayIcon.SetEnabled(false);
    const ScopeExit enableAgain([this] { TrayIcon.SetEnabled(true); });
    if (editor_ != nullptr) editor_->ShowModal();
}

void TmainForm::PPCloseClick() { window_.Close(); }

void TmainForm::HotkeyPressed(int id) noexcept {
    try {
        const std::optional<rules::KeyAction> action = Watcher.Keys().ActionOf(id);
        if (!action) return;
        if (*action != rules::KeyAction::Stop) return Watcher.KeyPressed(*action);
        Choose(kStopItem);
        Watcher.StopKeyPressed(state_.stop);
    } catch (...) {}
}

void TmainForm::SlotTimerTimer() noexcept {
    // Part of the create step, whose errors are dropped.
    try {
        Watcher.SlotTimerTick();
    } catch (...) {}
}

}  // namespace pelnora::ui
