#include "ui/main.h"

#include <stdexcept>

#include "common/ScopeExit.h"
#include "common/Utf8.h"
#include "settings/XMLIniFiles.h"
#include "ui/Application.h"
#include "ui/MaxConfig.h"

namespace pelnora::ui {

namespace {

constexpr wchar_t kTrayNode[] = L"/Tray";
constexpr wchar_t kChangeKey[] = L"Change";
constexpr wchar_t kAlwaysKey[] = L"Always";

}  // namespace

std::wstring SettingsFileIn(const std::wstring& settingsDir) {
    return settingsDir + L"pelnora.xml";
}

bool SwitchItem::Checked() const { return item_.Checked(state_); }
void SwitchItem::SetChecked(bool checked) { state_.*item_.check = checked; }
bool SwitchItem::Enabled() const { return item_.Enabled(state_); }

TmainForm::TmainForm(platform::Platform& platform, const MainFormComponents& components,
                     const watch::SlotTable& slots, std::wstring settingsFile,
                     platform::AppendFiles& logFiles)
    : PPStop(state_, kTrayMenu[kStopItem]),
      PPChange(state_, kTrayMenu[kChangeItem]),
      PPAlways(state_, kTrayMenu[kAlwaysItem]),
      TrayIcon(components.TrayIcon),
      Timer(components.Timer),
      SlotTimer(components.SlotTimer),
      Watcher(platform, state_, slots, settingsFile, logFiles, components.SlotTimer,
              components.TrayIcon),
      Hook(platform.desktop, state_, Watcher.Late(), *this),
      window_(components.Window),
      settingsFile_(std::move(settingsFile)) {}

void TmainForm::AttachEditor(TMaxConfigForm* editor) {
    if (editor_ != nullptr) editor_->SetSaveGuard(nullptr);
    editor_ = editor;
    // The editor's saves are pelnora's own too: no rules reload after them.
    if (editor_ != nullptr) {
        editor_->SetSaveGuard(
            [this](const std::function<void()>& save) { Watcher.OwnSave(save); });
    }
}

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
    {
        // Nothing is saved here (the constructor alone may make a new,
        // empty file).
        settings::TXMLIniFile ini(settingsFile_);
        ini.OpenNode(kTrayNode, true);
        PPChange.SetChecked(ini.ReadBool(kChangeKey, PPChange.Checked()));
        PPAlways.SetChecked(ini.ReadBool(kAlwaysKey, PPAlways.Checked()));
        ini.CloseNode();
    }
    state_.alwaysEnabled = state_.change;
    if (Hook.HookHandle() == 0) Hook.InstallWinEventHook();
    Timer.SetEnabled(true);
    // Read once watching runs: a broken rule is told without holding it up.
    Notify(Watcher.RefreshRules());
}

void TmainForm::Notify(const std::optional<std::string>& error) {
    if (error) TrayIcon.ShowNotice(Utf8ToWide(*error));
}

void TmainForm::FormCloseQuery(bool& canClose) {
    canClose = true;
    {
        settings::TXMLIniFile ini(settingsFile_);
        ini.OpenNode(kTrayNode, true);
        ini.WriteBool(kChangeKey, PPChange.Checked());
        ini.WriteBool(kAlwaysKey, PPAlways.Checked());
        ini.CloseNode();
        // The rules' elements stay in the file as they were; the save is
        // not taken for a change of them.
        Watcher.OwnSave([&] { ini.UpdateFile(); });
    }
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

void TmainForm::TimerTimer() noexcept {
    // A failed tick reports nothing; the next one starts afresh.
    try {
        // One file query per tick sees an edited settings file.
        Notify(Watcher.RefreshRules());
        Notify(Watcher.FlushLog());
        Watcher.LateWindowsTick();
        Watcher.AlwaysModeTick();
    } catch (...) {}
}

void TmainForm::SlotTimerTimer() noexcept {
    // Part of the create step, whose errors are dropped.
    try {
        Watcher.SlotTimerTick();
    } catch (...) {}
}

}  // namespace pelnora::ui
