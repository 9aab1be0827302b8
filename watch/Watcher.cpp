#include "watch/Watcher.h"

#include <algorithm>

#include "common/Utf8.h"
#include "slots/MonitorSlots.h"
#include "watch/TargetMonitor.h"
#include "rules/Wildcard.h"
#include "watch/WindowChecks.h"
#include "wintools/Quorvane.h"

namespace pelnora::watch {

using platform::WindowHandle;

namespace {

// The checks whose failure says only that the window is not ready yet.
bool MayBeReadyLater(const WindowCheck& failed) {
    return failed.failure == Outcome::Hidden || failed.failure == Outcome::Untitled ||
           failed.failure == Outcome::Cloaked;
}

}  // namespace

Watcher::Watcher(platform::Platform& platform, const Switches& switches,
                 const slots::SlotTable& slots, settings::SettingsFile& settingsFile,
                 platform::AppendFiles& logFiles, platform::Timer& slotTimer,
                 platform::TrayIcon& notices, platform::HotkeyRegistry& hotkeys)
    : memo_(platform.desktop),
      platform_{memo_, platform.screen, platform.system},
      switches_(switches),
      slots_(slots),
      slotTimer_(slotTimer),
      notices_(notices),
      settingsFile_(settingsFile),
      book_(settingsFile),
      log_(logFiles, platform.desktop, LogFileBeside(settingsFile.Path())),
      elevation_(platform.system),
      keys_(hotkeys) {}

void Watcher::Start() {
    // Read once watching runs: a broken rule is told without holding it up.
    RefreshRules();
}

void Watcher::Tick() noexcept {
    // A failed duty reports nothing; the next tick starts afresh.
    try {
        // One file query per tick sees an edited settings file.
        RefreshRules();
        Tell(log_.Flush());
        LateWindowsTick();
        AppFramesTick();
        AlwaysModeTick();
        ReapplyTick();
        MovedWindowsTick();
    } catch (...) {}
}

void Watcher::RefreshRules() { TakeRules(book_.Refresh()); }

void Watcher::TakeRules(const std::optional<std::string>& error) {
    log_.SetEnabled(book_.Rules().log);
    HoldKeys();
    Tell(error);
}

void Watcher::HoldKeys() {
    const rules::HotkeySet& keys = book_.Rules().hotkeys;
    // A read of the file asks again for the keys refused before.
    if (book_.Loads() == keysLoads_ && keys == keysHeldFor_) return;
    keysLoads_ = book_.Loads();
    keysHeldFor_ = keys;
    std::wstring refused;
    for (const KeyRegistration::Refusal& refusal : keys_.Apply(keys)) {
        LogRecord record;
        record.key = KeyLogName(refusal.action, refusal.key);
        Log(record, Outcome::KeyTaken);
        if (!refused.empty()) refused += L"、";
        refused +=
            rules::HotkeyText(refusal.key) + L"（" + rules::KeyActionName(refusal.action) + L"）";
    }
    if (refused.empty()) return;
    // One balloon for them all: a second would take the place of the first.
    notices_.ShowNotice(refused +
                        L"はほかのプログラムが使用しているため、登録できませんでした。"
                        L"別のキーにするには、pelnora.xml の Hotkeys を書き換えてください。");
}

void Watcher::Tell(const std::optional<std::string>& error) {
    if (error) notices_.ShowNotice(Utf8ToWide(*error));
}

void Watcher::WindowDestroyed(WindowHandle m) {
    kept_.Forget(m);
    delayed_.Drop(m);
    reapplied_.Drop(m);
    moved_.Drop(m);
    log_.Forget(m);
    handled_.Remove(m);
    late_.Drop(m);
    frames_.Drop(m);
}

void Watcher::Decide(WindowHandle h, LateCause cause, std::optional<std::uint64_t> afterDelayMs) {
    LogRecord decision;
    decision.window = h;
    decision.late = cause;
    decision.afterMs = afterDelayMs;
    CheckSubject subject{platform_, h, handled_, book_.Rules().lateWindows};
    if (const WindowCheck* failed = FirstFailedCheck(Walk::Create, subject)) {
        // The end of its delay decides it, whatever it is then.
        if (afterDelayMs) return Log(decision, failed->failure, subject.number);
        // A window handled already (hidden by its program since) is not
        // new when it shows again.
        if (book_.Rules().lateWindows && MayBeReadyLater(*failed) && !handled_.Contains(h)) {
            // Still not ready: it goes on waiting, and was logged as such.
            if (cause != LateCause::None) return;
            Wait(h);
        } else {
            late_.Drop(h);
        }
        return Log(decision, failed->failure, subject.number);
    }
    AppLookup app = AppLookup::NotAFrame;
    const rules::RuleAnswer rule =
        book_.Rules().Active() ? AskRules(h, decision, &app) : rules::RuleAnswer{};
    // A store app's frame without its app, while a rule asks for the
    // program: it waits for the app's window, at most WaitingFrames'
    // time, unless its delay (which came after such a wait) is over.
    if (app == AppLookup::Missing && !afterDelayMs) {
        switch (frames_.Ask(h, ticks_)) {
            case FrameWait::Waits:
                late_.Drop(h);
                // Not the frame's own program: that of its app is to come.
                decision.exe.clear();
                return Log(decision, Outcome::WaitsForApp);
            case FrameWait::TimeUp:
                decision.late = LateCause::NoApp;
                break;
            case FrameWait::Over:
                break;
        }
    } else if (frames_.Waiting(h)) {
        frames_.Drop(h);
        if (app == AppLookup::Found) decision.late = LateCause::AppCame;
    }
    // Its rule asks for a delay: decided again, from the first check, once
    // it has stayed ready that long.
    if (const int delay = rule.options.delayMs.value_or(0); delay > 0 && !afterDelayMs) {
        late_.Drop(h);
        delayed_.Start(h, platform_.desktop.TickCountMs(), delay);
        slotTimer_.SetEnabled(true);
        return Log(decision, Outcome::Waits, delay);
    }
    // Decided once: a later title or show does not bring it back; but a
    // program that did not answer is asked again at the next look.
    if (Act(h, rule, decision) || !book_.Rules().lateWindows) {
        late_.Drop(h);
    } else {
        Wait(h);
    }
}

void Watcher::Wait(WindowHandle h) {
    if (const auto left = late_.Wait(h, ticks_)) {
        LogRecord record;
        record.window = *left;
        Log(record, Outcome::TooManyWaiting);
    }
}

void Watcher::WindowChanged(std::uint32_t event, WindowHandle m, bool itself) {
    if (!WantsChanges()) return;
    // A window that waits for its delay starts again at each change.
    if (itself && delayed_.Any() &&
        (event == platform::kEventObjectShow || event == platform::kEventObjectHide ||
         event == platform::kEventObjectNameChange)) {
        delayed_.Restart(m);
    }
    if (!late_.Any()) return;
    const platform::MemoDesktop::Scope decide(memo_);
    WindowHandle h = m;
    LateCause cause = LateCause::None;
    if (event == platform::kEventObjectFocus) {
        // Focus goes to a control as often as to the window itself.
        h = wintools::FindTopLevelWindow(platform_, m);
        cause = LateCause::Focused;
    } else if (itself && event == platform::kEventObjectShow) {
        cause = LateCause::Shown;
    } else if (itself && event == platform::kEventObjectNameChange) {
        cause = LateCause::Titled;
    } else if (itself && event == platform::kEventObjectUncloaked) {
        cause = LateCause::Uncloaked;
    }
    if (cause == LateCause::None || !late_.Waiting(h)) return;
    Decide(h, cause);
}

void Watcher::LateWindowsTick() {
    ++ticks_;
    if (!late_.Any()) return;
    // Switched off meanwhile: nothing waits any more.
    if (!book_.Rules().lateWindows || switches_.stop) {
        late_.Clear();
        return;
    }
    for (const WindowHandle h : late_.NextToLook(ticks_)) {
        const platform::MemoDesktop::Scope decide(memo_);
        if (!platform_.desktop.IsWindow(h)) {
            late_.Drop(h);
            continue;
        }
        Decide(h, LateCause::Looked);
    }
}

void Watcher::AppFramesTick() {
    if (!frames_.Any()) return;
    // Stopped meanwhile: nothing waits any more.
    if (switches_.stop) {
        frames_.Clear();
        return;
    }
    for (const WaitingFrames::Look& look : frames_.NextToLook(ticks_)) {
        const platform::MemoDesktop::Scope decide(memo_);
        const WindowHandle h = look.frame;
        if (!platform_.desktop.IsWindow(h)) {
            frames_.Drop(h);
            continue;
        }
        // Its app came without a create event in the frame (put into it
        // from outside, as SetParent does), or its time is up.
        if (!look.timeUp && platform_.desktop.FindChild(h, kAppWindowClass) == 0) continue;
        Decide(h, LateCause::None);
        frames_.EndWait(h);
    }
}

void Watcher::DelayTick() {
    if (!delayed_.Any()) return;
    if (switches_.stop) {
        delayed_.Clear();
        return;
    }
    auto& desktop = platform_.desktop;
    const auto due = delayed_.TakeDue(desktop.TickCountMs(), [&](WindowHandle h) {
        return desktop.IsVisible(h) && desktop.WindowTextLength(h) > 0 && !desktop.IsIconic(h);
    });
    for (const auto& [h, waited] : due) {
        const platform::MemoDesktop::Scope decide(memo_);
        Decide(h, LateCause::None, waited);
    }
}

void Watcher::ReapplyTick() {
    if (!reapplied_.Any()) return;
    if (switches_.stop) {
        reapplied_.Clear();
        return;
    }
    auto& desktop = platform_.desktop;
    const std::uint64_t now = desktop.TickCountMs();
    const std::optional<std::uint32_t> lastInput = desktop.LastInputTickMs();
    std::erase_if(reapplied_.Entries(), [&](ReappliedWindow& entry) {
        const WindowHandle h = entry.window;
        if (now > entry.untilMs) return true;
        const platform::MemoDesktop::Scope decide(memo_);
        if (desktop.Style(h) == 0 && !desktop.IsWindow(h)) return true;
        // Still maximized, or hidden for now: looked at again.
        if (desktop.IsZoomed(h) || !desktop.IsVisible(h)) return false;
        // Minimized: a user's doing, or its program's; either way not a
        // restore to undo.
        if (desktop.IsIconic(h)) return true;
        // The user touched the desktop since the maximize: the restore may
        // be theirs. The input clock is the low 32 bits of the tick count.
        const auto maximized32 = static_cast<std::uint32_t>(entry.maximizedMs);
        if (lastInput && static_cast<std::int32_t>(*lastInput - maximized32) > 0) return true;
        // Nothing is posted to a program that does not answer.
        if (!MayPostTo(h)) return true;
        MaximizeAgain(entry);
        return true;
    });
}

void Watcher::MaximizeAgain(const ReappliedWindow& entry) {
    const WindowHandle h = entry.window;
    LogRecord record;
    record.window = h;
    if (entry.rule.options.monitor) TakeToMonitor(h, *entry.rule.options.monitor, record);
    platform_.desktop.ShowWindowAsync(h, platform::kSwShowMaximized);
    Log(record, Outcome::MaximizedAgain);
    if (switches_.change && entry.rule.action == rules::RuleAction::Maximize) WaitForSlot(h);
}

void Watcher::TakeToMonitor(WindowHandle h, const rules::MonitorChoice& choice, LogRecord& record) {
    const auto moved = MoveOntoChosenMonitor(platform_, h, choice);
    if (!moved) return;
    Log(record, moved->outcome, moved->number);
    if (moved->outcome == Outcome::MovedToMonitor)
        moved_.Watch(h, moved->target, platform_.desktop.TickCountMs());
}

void Watcher::MovedWindowsTick() {
    if (!moved_.Any()) return;
    if (switches_.stop) {
        moved_.Clear();
        return;
    }
    auto& desktop = platform_.desktop;
    const std::uint64_t now = desktop.TickCountMs();
    std::erase_if(moved_.Entries(), [&](const MovedWindow& entry) {
        const WindowHandle h = entry.window;
        if (now < entry.lookAtMs) return false;
        if (now > entry.untilMs) return true;
        const platform::MemoDesktop::Scope look(memo_);
        if (desktop.Style(h) == 0 && !desktop.IsWindow(h)) return true;
        // The move and the maximize not handled yet: looked at later.
        if (!MayPostTo(h)) return false;
        // Minimized or hidden since: someone else's doing, not undone.
        if (desktop.IsIconic(h) || !desktop.IsVisible(h)) return true;
        const platform::MonitorInfo* target = MonitorById(platform_, entry.target);
        if (target == nullptr) return true;
        // Taken now: the window's lookup may enumerate the list afresh.
        const platform::Rect workArea = target->workArea;
        const int number = MonitorNumber(platform_, *target);
        const platform::MonitorInfo* own = platform_.screen.MonitorFromWindow(h);
        const bool zoomed = desktop.IsZoomed(h);
        if (zoomed && own != nullptr && own->id == entry.target) return true;
        // Maximized on another monitor: restored first, so that the move
        // takes its normal rectangle there.
        if (zoomed) desktop.ShowWindowAsync(h, platform::kSwRestore);
        if (!PostMoveOnto(platform_, h, workArea)) return true;
        desktop.ShowWindowAsync(h, platform::kSwShowMaximized);
        LogRecord record;
        record.window = h;
        Log(record, Outcome::MovedToMonitorAgain, number);
        return true;
    });
}

void Watcher::Restart() {
    moved_.Clear();
    late_.Clear();
    delayed_.Clear();
    reapplied_.Clear();
    handled_.Clear();
    frames_.Clear();
    log_.ForgetAll();
    kept_.Clear();
    DropSlotPending();
}

void Watcher::Describe(LogRecord& record) {
    // A window that reached the rules has a class: empty texts are unread.
    // A key's line without a window has none to read.
    if (!record.className.empty() || record.window == 0) return;
    record.title = wintools::CleanWindowString(platform_.desktop.WholeWindowText(record.window));
    record.className = wintools::CleanWindowString(platform_.desktop.ClassName(record.window));
}

rules::RuleAnswer Watcher::AskRules(WindowHandle h, LogRecord& record, AppLookup* app,
                                    const std::optional<std::wstring>& knownProgram) {
    Describe(record);
    rules::LazyExecutableName exe =
        knownProgram
            ? rules::LazyExecutableName::Known(*knownProgram)
            : rules::LazyExecutableName([&] { return ProgramOf(h, record.className, app); });
    const rules::RuleAnswer answer =
        rules::DecideByRules(book_.Rules(), record.title, record.className, exe);
    if (exe.LookedUp()) record.exe = exe.Get();
    return answer;
}

std::wstring Watcher::ProgramOf(WindowHandle h, std::wstring_view className, AppLookup* app) {
    // The class is one read already: no other window costs a question more.
    if (IsAppFrame(className)) {
        if (const WindowHandle appWindow = platform_.desktop.FindChild(h, kAppWindowClass)) {
            if (app != nullptr) *app = AppLookup::Found;
            return elevation_.ProgramPath(appWindow);
        }
        if (app != nullptr) *app = AppLookup::Missing;
    }
    return elevation_.ProgramPath(h);
}

bool Watcher::Act(WindowHandle h, const rules::RuleAnswer& rule, LogRecord& decision) {
    auto& desktop = platform_.desktop;
    if (rule.action == rules::RuleAction::Ignore) {
        // Recorded like a handled window: not looked at again until watching
        // restarts, and its owner is left alone too.
        handled_.DropVanishedWhenGrown(desktop);
        handled_.Add(h, Handling::Ignored);
        Log(decision, OutcomeOf(rule), rule.rule);
        return true;
    }
    // Not recorded: a later event, once its program answers, handles it.
    if (!MayPostTo(h)) {
        Log(decision, Outcome::NotAnswering);
        return false;
    }

    handled_.DropVanishedWhenGrown(desktop);
    // Recorded before it is shown, so events raised by the showing find it.
    handled_.Add(h);

    const WindowHandle owner = wintools::GetApplicationOwnerWindow(platform_, h);
    if (wintools::IsNormalWindow(platform_, owner, true) &&
        (desktop.Style(owner) & platform::kWsMaximizeBox) != 0 && MayPostTo(owner)) {
        desktop.ShowWindowAsync(owner, platform::kSwShowMaximized);
    }
    // Posted before the maximize, so that the window maximizes there.
    if (rule.options.monitor) TakeToMonitor(h, *rule.options.monitor, decision);
    desktop.ShowWindowAsync(h, platform::kSwShowMaximized);
    if (const int period = rule.options.reapplyMs.value_or(0); period > 0) {
        const std::uint64_t now = desktop.TickCountMs();
        reapplied_.Watch({h, now, now + static_cast<std::uint64_t>(period), rule});
    }
    // Asked after the request is on its way, so it costs the maximize no
    // time. The request goes out whatever the answer: where Windows allows
    // it (pelnora itself run as administrator) it works.
    const watch::ChangeAnswer rights = elevation_.ForWindow(h);
    decision.mayBeRefused = rights.rights == watch::ChangeRights::MayBeRefused;
    Log(decision, OutcomeOf(rule), rule.rule);
    if (decision.mayBeRefused) TellMayBeRefused(h, rights.program);

    if (!switches_.change || rule.action == rules::RuleAction::MaximizeOnly) return true;
    // The slot is that of the monitor of the maximized placement, so the
    // move waits until the window shows itself maximized.
    if (desktop.IsZoomed(h) && MayPostTo(h)) {
        MoveToSlot(h);
        return true;
    }
    WaitForSlot(h);
    return true;
}

void Watcher::Log(LogRecord& decision, Outcome outcome, int number) {
    if (!log_.Enabled()) return;
    // Texts not read on the way (no rule asked for them): read them now.
    Describe(decision);
    if (decision.exe.empty() && RowOf(outcome).namesProgram) {
        decision.exe = rules::ExecutableFileName(ProgramOf(decision.window, decision.className));
    }
    decision.outcome = outcome;
    decision.number = number;
    log_.Record(decision);
}

bool Watcher::MayPostTo(WindowHandle h) {
    return !platform_.desktop.IsHung(h) && !platform_.desktop.ChangePending(h);
}

void Watcher::TellMayBeRefused(WindowHandle h, const std::wstring& program) {
    if (!book_.Rules().notices) return;
    // Named by its file name; where even that cannot be read, by its title.
    std::wstring name = rules::ExecutableFileName(program);
    if (name.empty()) {
        name = L"「" + wintools::CleanWindowString(platform_.desktop.WindowText(h)) + L"」";
    }
    // Once per program, whatever the case its path is spelt in this time.
    if (!told_.insert(rules::FoldedText(name)).second) return;
    notices_.ShowNotice(name +
                        L" は管理者として実行されています。そのウィンドウを最大化するには、"
                        L"pelnora も管理者として実行する必要があります。ログオン時に管理者として"
                        L"起動するには、pelnora.exe /autostart elevated を実行してください。");
}

std::optional<Watcher::SlotMove> Watcher::MoveToSlot(WindowHandle h) {
    const int index = wintools::GetMonitorIndexOfWindow(platform_, h);
    const slots::MonitorSlot slot = slots::SlotOfMonitor(slots_, platform_.screen, index);
    LogRecord decision;
    decision.window = h;
    // A monitor beyond the table's slots has no custom size; one whose
    // slot is another monitor's keeps the maximized placement, and says so.
    if (slot.slot < 0) {
        if (slot.kind == slots::MonitorSlot::Kind::Taken) Log(decision, Outcome::NoSlot, index + 1);
        return std::nullopt;
    }
    // The texts the decision read already, before the move forgets them.
    if (log_.Enabled()) Describe(decision);
    const platform::Bounds& b = slot.bounds;
    platform_.desktop.MoveWindowAsync(h, b.left, b.top, b.width, b.height);
    // The slot's number: as the editor's caption numbers monitors while
    // each monitor uses the slot of its position.
    Log(decision, Outcome::MoveRequested, slot.slot + 1);
    return SlotMove{index, b};
}

void Watcher::WaitForSlot(WindowHandle h) {
    std::erase_if(slotPending_, [h](const SlotPending& entry) { return entry.window == h; });
    slotPending_.push_back({h, kSlotWaitTicks, kSlotWaitLimitTicks});
    slotTimer_.SetEnabled(true);
}

void Watcher::SlotTimerTick() {
    DelayTick();
    SlotMovesTick();
    if (slotPending_.empty() && !delayed_.Any()) slotTimer_.SetEnabled(false);
}

void Watcher::SlotMovesTick() {
    if (slotPending_.empty()) return;
    // Stopped, or the custom size switched off meanwhile: the waiting moves
    // are no longer asked for.
    if (switches_.stop || !switches_.change) {
        slotPending_.clear();
        return;
    }
    auto& desktop = platform_.desktop;
    std::erase_if(slotPending_, [&](SlotPending& entry) {
        const WindowHandle h = entry.window;
        if (!desktop.IsWindow(h)) return true;
        // However long its program hangs, the wait ends.
        if (--entry.ticksLeft <= 0) return true;
        // Otherwise time runs only while the program answers: a hung one
        // handles the maximize when it comes back, and then gets its move.
        if (desktop.IsHung(h) || desktop.ChangePending(h)) return false;
        if (desktop.IsZoomed(h)) {
            MoveToSlot(h);
            return true;
        }
        return --entry.answeringTicksLeft <= 0;
    });
}

void Watcher::DropSlotPending() {
    slotPending_.clear();
    if (!delayed_.Any()) slotTimer_.SetEnabled(false);
}

}  // namespace pelnora::watch
