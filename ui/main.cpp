#include "ui/main.h"

#include "common/ScopeExit.h"
#include "settings/XMLIniFiles.h"
#include "ui/Application.h"
#include "ui/MaxConfig.h"
#include "wintools/Quorvane.h"

namespace pelnora::ui {

using platform::WindowHandle;

namespace {

constexpr wchar_t kTrayNode[] = L"/Tray";
constexpr wchar_t kChangeKey[] = L"Change";
constexpr wchar_t kAlwaysKey[] = L"Always";

}  // namespace

std::wstring SettingsFileIn(const std::wstring& settingsDir) { return settingsDir + L"pelnora.xml"; }

TmainForm::TmainForm(platform::Platform& platform, const MainFormComponents& components,
                     const SlotTable& slots, std::wstring settingsFile)
    : PPStop(components.PPStop),
      PPChange(components.PPChange),
      PPAlways(components.PPAlways),
      TrayIcon(components.TrayIcon),
      Timer(components.Timer),
      SlotTimer(components.SlotTimer),
      Hook(platform.desktop, *this),
      platform_(platform),
      window_(components.Window),
      slots_(slots),
      settingsFile_(std::move(settingsFile)) {}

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
    PPAlways.SetEnabled(PPChange.Checked());
    if (Hook.HookHandle() == 0) Hook.InstallWinEventHook();
    Timer.SetEnabled(true);
}

void TmainForm::FormCloseQuery(bool& canClose) {
    settings::TXMLIniFile ini(settingsFile_);
    ini.OpenNode(kTrayNode, true);
    ini.WriteBool(kChangeKey, PPChange.Checked());
    ini.WriteBool(kAlwaysKey, PPAlways.Checked());
    ini.CloseNode();
    ini.UpdateFile();
    canClose = true;
}

void TmainForm::FormDestroy() {
    if (Hook.HookHandle() != 0) Hook.RemoveWinEventHook();
}

void TmainForm::PPStopClick() {
    // Emptied in both directions: windows still open count as new again.
    ListBoxHandle.Clear();
    DropSlotPending();
    TrayIcon.SetHint(PPStop.Checked() ? std::wstring(kApplicationTitle) + L" - 停止"
                                      : std::wstring(kApplicationTitle));
}

void TmainForm::PPChangeClick() { PPAlways.SetEnabled(PPChange.Checked()); }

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
        Tick();
    } catch (...) {
    }
}

void TmainForm::Tick() {
    if (PPStop.Checked() || !PPChange.Checked() || !PPAlways.Checked()) return;
    auto& desktop = platform_.desktop;
    const WindowHandle h = desktop.ForegroundWindow();
    // The tests have no side effects, so their order changes only the work:
    // the cheap ones first, the identity step last.
    if (!desktop.IsZoomed(h)) return;
    if (!wintools::IsNormalWindow(platform_, h, true)) return;
    if (!wintools::IsTargetWindow(platform_, h)) return;
    // A hung program gets nothing posted; the next tick tries again.
    if (!MayPostTo(h)) return;
    MoveToSlot(h);
}

void TmainForm::SlotTimerTimer() noexcept {
    // Part of the create step, whose errors are dropped.
    try {
        MoveMaximizedToSlots();
    } catch (...) {
    }
}

void TmainForm::MoveMaximizedToSlots() {
    auto& desktop = platform_.desktop;
    if (PPStop.Checked()) {
        DropSlotPending();
        return;
    }
    std::erase_if(slotPending_, [&](SlotPending& entry) {
        const WindowHandle h = entry.window;
        if (!desktop.IsWindow(h)) return true;
        // Time runs only while the program answers: a hung one handles the
        // maximize when it comes back, and then gets its move.
        if (desktop.IsHung(h) || desktop.ChangePending(h)) return false;
        if (desktop.IsZoomed(h)) {
            MoveToSlot(h);
            return true;
        }
        return --entry.ticksLeft <= 0;
    });
    if (slotPending_.empty()) SlotTimer.SetEnabled(false);
}

void TmainForm::Proc_CreateWindow(std::uintptr_t m) {
    auto& desktop = platform_.desktop;
    const WindowHandle h = wintools::FindTopLevelWindow(platform_, m);
    // No test has a side effect, so the cheap ones go first and the
    // identity step, the dearest, last; the answer is that of the tests'
    // usual order.
    if (desktop.IsZoomed(h)) return;
    if ((desktop.Style(h) & platform::kWsMaximizeBox) == 0) return;
    const std::wstring text = HandleList::HandleText(h);
    if (ListBoxHandle.IndexOf(text) >= 0) return;
    if (!wintools::IsTargetWindow(platform_, h)) return;
    // Not recorded: a later event, once its program answers, handles it.
    if (!MayPostTo(h)) return;

    ListBoxHandle.DropVanishedWhenGrown(desktop);
    // Recorded before it is shown, so events raised by the showing find it.
    ListBoxHandle.Add(text);

    const WindowHandle owner = wintools::GetApplicationOwnerWindow(platform_, h);
    if (wintools::IsNormalWindow(platform_, owner, true) &&
        (desktop.Style(owner) & platform::kWsMaximizeBox) != 0 && MayPostTo(owner)) {
        desktop.ShowWindowAsync(owner, platform::kSwShowMaximized);
    }
    desktop.ShowWindowAsync(h, platform::kSwShowMaximized);

    if (!PPChange.Checked()) return;
    // The slot is that of the monitor of the maximized placement, so the
    // move waits until the window shows itself maximized.
    if (desktop.IsZoomed(h) && MayPostTo(h)) {
        MoveToSlot(h);
        return;
    }
    std::erase_if(slotPending_, [h](const SlotPending& entry) { return entry.window == h; });
    slotPending_.push_back({h, kSlotWaitTicks});
    SlotTimer.SetEnabled(true);
}

void TmainForm::Proc_DestroyWindow(std::uintptr_t m) {
    const int index = ListBoxHandle.IndexOf(HandleList::HandleText(m));
    if (index >= 0) ListBoxHandle.Delete(index);
}

bool TmainForm::MayPostTo(WindowHandle h) {
    return !platform_.desktop.IsHung(h) && !platform_.desktop.ChangePending(h);
}

void TmainForm::DropSlotPending() {
    slotPending_.clear();
    SlotTimer.SetEnabled(false);
}

void TmainForm::MoveToSlot(WindowHandle h) {
    platform::Bounds slot;
    // A monitor beyond the table's slots has no custom size.
    if (!slots_.Slot(wintools::GetMonitorIndexOfWindow(platform_, h), slot)) return;
    platform_.desktop.MoveWindowAsync(h, slot.left, slot.top, slot.width, slot.height);
}

}  // namespace pelnora::ui
