#include "ui/main.h"

#include "common/ScopeExit.h"
#include "common/Utf8.h"
#include "settings/XMLIniFiles.h"
#include "ui/Application.h"
#include "ui/MaxConfig.h"
#include "wintools/Quorvane.h"

namespace pelnora::ui {

using platform::WindowHandle;
using watch::Outcome;
using watch::RuleAction;

namespace {

constexpr wchar_t kTrayNode[] = L"/Tray";
constexpr wchar_t kChangeKey[] = L"Change";
constexpr wchar_t kAlwaysKey[] = L"Always";

}  // namespace

std::wstring SettingsFileIn(const std::wstring& settingsDir) {
    return settingsDir + L"pelnora.xml";
}

TmainForm::TmainForm(platform::Platform& platform, const MainFormComponents& components,
                     const SlotTable& slots, std::wstring settingsFile,
                     platform::AppendFiles& logFiles)
    : PPStop(components.PPStop),
      PPChange(components.PPChange),
      PPAlways(components.PPAlways),
      TrayIcon(components.TrayIcon),
      Timer(components.Timer),
      SlotTimer(components.SlotTimer),
      Hook(platform.desktop, PPStop, *this),
      memo_(platform.desktop),
      platform_{memo_, platform.screen, platform.system},
      window_(components.Window),
      errorBox_(components.ErrorBox),
      slots_(slots),
      settingsFile_(std::move(settingsFile)),
      rules_(platform_, logFiles, settingsFile_) {}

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
    // A rules error is shown and never leaves: the hook and timer start.
    RefreshRules();
    PPAlways.SetEnabled(PPChange.Checked());
    if (Hook.HookHandle() == 0) Hook.InstallWinEventHook();
    Timer.SetEnabled(true);
}

void TmainForm::RefreshRules() {
    if (const auto error = rules_.Refresh()) errorBox_.Show(Utf8ToWide(*error));
}

void TmainForm::FlushLog() {
    if (const auto error = rules_.FlushLog()) errorBox_.Show(Utf8ToWide(*error));
}

void TmainForm::AttachEditor(TMaxConfigForm* editor) {
    if (editor_ != nullptr) editor_->SetSaveGuard(nullptr);
    editor_ = editor;
    // The editor's saves are pelnora's own too: no rules reload after them.
    if (editor_ != nullptr) {
        editor_->SetSaveGuard([this](const std::function<void()>& save) { rules_.OwnSave(save); });
    }
}

void TmainForm::FormCloseQuery(bool& canClose) {
    // Exit after a failed save ends without the switches (PPCloseClick).
    if (!saveOnClose_) {
        FlushLog();
        canClose = true;
        return;
    }
    // Set until the save is done: a failure leaves it for PPCloseClick.
    closeSaveFailed_ = true;
    settings::TXMLIniFile ini(settingsFile_);
    ini.OpenNode(kTrayNode, true);
    ini.WriteBool(kChangeKey, PPChange.Checked());
    ini.WriteBool(kAlwaysKey, PPAlways.Checked());
    ini.CloseNode();
    // The rules' elements stay in the file as they were; the save is not
    // taken for a change of them.
    rules_.OwnSave([&] { ini.UpdateFile(); });
    closeSaveFailed_ = false;
    FlushLog();
    canClose = true;
}

void TmainForm::FormDestroy() {
    if (Hook.HookHandle() != 0) Hook.RemoveWinEventHook();
    FlushLog();
}

void TmainForm::PPStopClick() {
    // Emptied in both directions: windows still open count as new again.
    ListBoxHandle.Clear();
    rules_.ForgetAll();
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

void TmainForm::PPCloseClick() {
    window_.Close();
    // The save failed and its error was shown; Exit ends all the same,
    // without the switches, rather than leave only the Task Manager.
    if (closeSaveFailed_) {
        saveOnClose_ = false;
        window_.Close();
    }
}

void TmainForm::TimerTimer() noexcept {
    // A failed tick reports nothing; the next one starts afresh.
    try {
        Tick();
    } catch (...) {}
}

void TmainForm::Tick() {
    // One file query per tick sees an edited settings file.
    RefreshRules();
    FlushLog();
    if (PPStop.Checked() || !PPChange.Checked() || !PPAlways.Checked()) return;
#ifdef PELNORA_BENCH_WITHOUT_TICK_WORK  // a benchmark's build, to show what the rest costs
    return;
#endif
    const platform::MemoDesktop::Decision decide(memo_);
    auto& desktop = platform_.desktop;
    const WindowHandle h = desktop.ForegroundWindow();
    // The tests have no side effects, so their order changes only the work:
    // the cheap ones first, the identity step last.
    if (!desktop.IsZoomed(h)) return;
    if (!wintools::IsNormalWindow(platform_, h, true)) return;
    if (!wintools::IsTargetWindow(platform_, h)) return;
    watch::Decision decision;
    decision.window = h;
    if (rules_.Active()) {
        const watch::RuleDecision rule = rules_.Decide(h, decision);
        // Left alone, or maximized without the custom size: no move.
        if (rule.action != RuleAction::Maximize) {
            Log(decision, watch::OutcomeOf(rule), rule.rule);
            return;
        }
    }
    // A hung program gets nothing posted; the next tick tries again.
    if (!MayPostTo(h)) {
        Log(decision, Outcome::NotAnswering);
        return;
    }
    MoveToSlot(h);
}

void TmainForm::SlotTimerTimer() noexcept {
    // Part of the create step, whose errors are dropped.
    try {
        MoveMaximizedToSlots();
    } catch (...) {}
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
    const platform::MemoDesktop::Decision decide(memo_);
    auto& desktop = platform_.desktop;
    const WindowHandle h = wintools::FindTopLevelWindow(platform_, m);
    // The log names the first test that fails, so it needs the usual order.
    if (rules_.Logging()) {
        CreateWindowLogged(h);
        return;
    }
    // No test has a side effect, so the cheap ones go first and the
    // identity step, the dearest, last; the answer is that of the tests'
    // usual order.
    if (desktop.IsZoomed(h)) return;
    if ((desktop.Style(h) & platform::kWsMaximizeBox) == 0) return;
    // Most windows are made hidden: their first event stops here, on the
    // style already read.
    if (!desktop.IsVisible(h)) return;
    const std::wstring text = HandleList::HandleText(h);
    if (ListBoxHandle.IndexOf(text) >= 0) return;
#ifdef PELNORA_BENCH_IDEAL_WORK  // a benchmark's build: the ideal baseline's tests only
    ListBoxHandle.Add(text);
    desktop.ShowWindowAsync(h, platform::kSwShowMaximized);
    return;
#endif
    if (!wintools::IsTargetWindow(platform_, h)) return;
    watch::Decision decision;
    decision.window = h;
    const watch::RuleDecision rule =
        rules_.Active() ? rules_.Decide(h, decision) : watch::RuleDecision{};
    Handle(h, text, rule, decision);
}

void TmainForm::CreateWindowLogged(WindowHandle h) {
    auto& desktop = platform_.desktop;
    watch::Decision decision = rules_.Describe(h);
    if (!desktop.IsWindow(h)) return Log(decision, Outcome::Vanished);
    std::wstring path, title, className;
    const wintools::TargetCheck check =
        wintools::CheckTargetWindow(platform_, h, path, title, className);
    if (check == wintools::TargetCheck::NotNormal) {
        return Log(decision, watch::OutcomeOf(wintools::CheckNormalWindow(platform_, h, false))
                                 .value_or(Outcome::Vanished));
    }
    if (check == wintools::TargetCheck::Excluded) {
        decision.exe = watch::ExecutableFileName(path);
        return Log(decision, Outcome::Excluded, wintools::FindExclusionRow(title, className, path));
    }
    if (check != wintools::TargetCheck::Target) {
        return Log(decision, watch::OutcomeOf(check).value_or(Outcome::Vanished));
    }
    decision.exe = watch::ExecutableFileName(path);
    if (desktop.IsZoomed(h)) return Log(decision, Outcome::AlreadyMaximized);
    if ((desktop.Style(h) & platform::kWsMaximizeBox) == 0) {
        return Log(decision, Outcome::NoMaximizeBox);
    }
    const std::wstring text = HandleList::HandleText(h);
    if (ListBoxHandle.IndexOf(text) >= 0) return Log(decision, Outcome::AlreadyHandled);
    // The identity step has the path already: the rules take it from there.
    const watch::RuleDecision rule =
        rules_.Active() ? rules_.Decide(h, decision, path) : watch::RuleDecision{};
    Handle(h, text, rule, decision);
}

void TmainForm::Handle(WindowHandle h, const std::wstring& text, const watch::RuleDecision& rule,
                       watch::Decision& decision) {
    auto& desktop = platform_.desktop;
    if (rule.action == RuleAction::Ignore) {
        // Recorded like a handled window: not looked at again until Stop is
        // toggled, and its owner is left alone too.
        ListBoxHandle.DropVanishedWhenGrown(desktop);
        ListBoxHandle.Add(text);
        return Log(decision, watch::OutcomeOf(rule), rule.rule);
    }
    // Not recorded: a later event, once its program answers, handles it.
    if (!MayPostTo(h)) return Log(decision, Outcome::NotAnswering);

    ListBoxHandle.DropVanishedWhenGrown(desktop);
    // Recorded before it is shown, so events raised by the showing find it.
    ListBoxHandle.Add(text);

    const WindowHandle owner = wintools::GetApplicationOwnerWindow(platform_, h);
    if (wintools::IsNormalWindow(platform_, owner, true) &&
        (desktop.Style(owner) & platform::kWsMaximizeBox) != 0 && MayPostTo(owner)) {
        desktop.ShowWindowAsync(owner, platform::kSwShowMaximized);
    }
    desktop.ShowWindowAsync(h, platform::kSwShowMaximized);
    Log(decision, watch::OutcomeOf(rule), rule.rule);

    if (!PPChange.Checked() || rule.action == RuleAction::MaximizeOnly) return;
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

void TmainForm::Log(watch::Decision& decision, Outcome outcome, int number) {
    if (!rules_.Logging()) return;
    // Texts not read on the way (no rule asked for them): read them now.
    if (decision.className.empty()) {
        const watch::Decision texts = rules_.Describe(decision.window);
        decision.title = texts.title;
        decision.className = texts.className;
    }
    decision.outcome = outcome;
    decision.number = number;
    rules_.Record(decision);
}

void TmainForm::Proc_DestroyWindow(std::uintptr_t m) {
    rules_.Forget(m);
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
    const int index = wintools::GetMonitorIndexOfWindow(platform_, h);
    // A monitor beyond the table's slots has no custom size.
    if (!slots_.Slot(platform_.screen, index, slot)) return;
    platform_.desktop.MoveWindowAsync(h, slot.left, slot.top, slot.width, slot.height);
    // Numbered as the editor's caption numbers monitors.
    watch::Decision decision;
    decision.window = h;
    Log(decision, Outcome::MoveRequested, index + 1);
}

}  // namespace pelnora::ui
