#include "watch/Watcher.h"

#include <algorithm>

#include "common/Utf8.h"
#include "slots/MonitorSlots.h"
#include "watch/Notices.h"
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
      log_(logFiles, platform.desktop, settings::LogFileBeside(settingsFile.Path())),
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
        ++ticks_;
        RunFollowUps(DrivenBy::Tick);
        AlwaysModeTick();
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
        if (!refused.empty()) refused += kListSeparator;
        refused +=
            KeyAndAction(rules::HotkeyText(refusal.key), rules::KeyActionName(refusal.action));
    }
    if (refused.empty()) return;
    // One balloon for them all: a second would take the place of the first.
    notices_.ShowNotice(NoticeText(Notice::KeysTaken, {refused}));
}

void Watcher::Tell(const std::optional<std::string>& error) {
    if (error) notices_.ShowNotice(Utf8ToWide(*error));
}

void Watcher::WindowDestroyed(WindowHandle m) {
    Forget(m);
    log_.Forget(m);
    handled_.Remove(m);
}

void Watcher::Decide(WindowHandle h, LateCause cause, std::optional<std::uint64_t> afterDelayMs) {
    auto& late = followUps_.Get<LateWindows>();
    auto& frames = followUps_.Get<WaitingFrames>();
    LogRecord record;
    record.window = h;
    record.late = cause;
    record.afterMs = afterDelayMs;
    CheckSubject subject{platform_, h, handled_, book_.Rules().lateWindows};
    if (const WindowCheck* failed = FirstFailedCheck(Walk::Create, subject)) {
        // The end of its delay decides it, whatever it is then.
        if (afterDelayMs) return Log(record, failed->failure, subject.number);
        // A window handled already (hidden by its program since) is not
        // new when it shows again.
        if (book_.Rules().lateWindows && MayBeReadyLater(*failed) && !handled_.Contains(h)) {
            // Still not ready: it goes on waiting, and was logged as such.
            if (cause != LateCause::None) return;
            Wait(h);
        } else {
            late.Remove(h);
        }
        return Log(record, failed->failure, subject.number);
    }
    AppLookup app = AppLookup::NotAFrame;
    const rules::RuleAnswer rule =
        book_.Rules().Active() ? AskRules(h, record, &app) : rules::RuleAnswer{};
    // A store app's frame without its app, while a rule asks for the
    // program: it waits for the app's window, at most WaitingFrames'
    // time, unless its delay (which came after such a wait) is over.
    if (app == AppLookup::Missing && !afterDelayMs) {
        switch (frames.Add(h, ticks_)) {
            case FrameWait::Waits:
                late.Remove(h);
                // Not the frame's own program: that of its app is to come.
                record.exe.clear();
                return Log(record, Outcome::WaitsForApp);
            case FrameWait::TimeUp:
                record.late = LateCause::NoApp;
                break;
            case FrameWait::Over:
                break;
        }
    } else if (frames.Contains(h)) {
        frames.Remove(h);
        if (app == AppLookup::Found) record.late = LateCause::AppCame;
    }
    // Its rule asks for a delay: decided again, from the first check, once
    // it has stayed ready that long.
    if (const int delay = rule.options.delayMs.value_or(0); delay > 0 && !afterDelayMs) {
        late.Remove(h);
        if (const auto left =
                followUps_.Get<DelayedWindows>().Add(h, platform_.desktop.TickCountMs(), delay)) {
            LogRecord pushedOut;
            pushedOut.window = *left;
            Log(pushedOut, Outcome::TooManyWaiting);
        }
        slotTimer_.SetEnabled(true);
        return Log(record, Outcome::Waits, delay);
    }
    // Decided once: a later title or show does not bring it back; but a
    // program that did not answer is asked again at the next look.
    if (Act(h, rule, record) || !book_.Rules().lateWindows) {
        late.Remove(h);
    } else {
        Wait(h);
    }
}

void Watcher::Wait(WindowHandle h) {
    if (const auto left = followUps_.Get<LateWindows>().Add(h, ticks_)) {
        LogRecord record;
        record.window = *left;
        Log(record, Outcome::TooManyWaiting);
    }
}

void Watcher::WindowChanged(std::uint32_t event, WindowHandle m, bool itself) {
    if (!WantsChanges()) return;
    // A window that waits for its delay starts again at each change.
    auto& delayed = followUps_.Get<DelayedWindows>();
    auto& late = followUps_.Get<LateWindows>();
    if (itself && !delayed.Empty() &&
        (event == platform::kEventObjectShow || event == platform::kEventObjectHide ||
         event == platform::kEventObjectNameChange)) {
        delayed.Restart(m);
    }
    if (late.Empty()) return;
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
    if (cause == LateCause::None || !late.Contains(h)) return;
    Decide(h, cause);
}

void Watcher::Restart() {
    followUps_.Clear();
    KeepSlotTimer();
    handled_.Clear();
    log_.ForgetAll();
}

void Watcher::Describe(LogRecord& record) {
    // A window that reached the rules has a class: empty texts are unread.
    // A key's line without a window has none to read.
    if (!record.className.empty() || record.window == 0) return;
    record.title = wintools::WholeTitle(platform_.desktop.WholeWindowText(record.window));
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

bool Watcher::Act(WindowHandle h, const rules::RuleAnswer& rule, LogRecord& record) {
    auto& desktop = platform_.desktop;
    if (rule.action == rules::RuleAction::Ignore) {
        // Recorded like a handled window: not looked at again until watching
        // restarts, and its owner is left alone too.
        handled_.DropVanishedWhenGrown(desktop);
        handled_.Add(h, Handling::Ignored);
        Log(record, OutcomeOf(rule), rule.rule);
        return true;
    }
    // Not recorded: a later event, once its program answers, handles it.
    if (!MayPostTo(h)) {
        Log(record, Outcome::NotAnswering);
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
    if (rule.options.monitor) TakeToMonitor(h, *rule.options.monitor, record, TakesSlot(rule));
    desktop.ShowWindowAsync(h, platform::kSwShowMaximized);
    if (const int period = rule.options.reapplyMs.value_or(0); period > 0) {
        const std::uint64_t now = desktop.TickCountMs();
        followUps_.Get<ReappliedWindows>().Add(
            {h, now, now + static_cast<std::uint64_t>(period), rule});
    }
    // Asked after the request is on its way, so it costs the maximize no
    // time. The request goes out whatever the answer: where Windows allows
    // it (pelnora itself run as administrator) it works.
    const watch::ChangeAnswer rights = elevation_.ForWindow(h);
    record.mayBeRefused = rights.rights == watch::ChangeRights::MayBeRefused;
    Log(record, OutcomeOf(rule), rule.rule);
    if (record.mayBeRefused) TellMayBeRefused(h, rights.program);

    if (!switches_.change || !TakesSlot(rule)) return true;
    // The slot is that of the monitor of the maximized placement, so the
    // move waits until the window shows itself maximized.
    if (desktop.IsZoomed(h) && MayPostTo(h)) {
        MoveToSlot(h);
        return true;
    }
    WaitForSlot(h);
    return true;
}

void Watcher::Log(LogRecord& record, Outcome outcome, int number) {
    if (!log_.Enabled()) return;
    // Texts not read on the way (no rule asked for them): read them now.
    Describe(record);
    if (record.exe.empty() && RowOf(outcome).namesProgram) {
        record.exe = rules::ExecutableFileName(ProgramOf(record.window, record.className));
    }
    record.outcome = outcome;
    record.number = number;
    log_.Record(record);
}

bool Watcher::MayPostTo(WindowHandle h) {
    return !platform_.desktop.IsHung(h) && !platform_.desktop.ChangePending(h);
}

void Watcher::TellMayBeRefused(WindowHandle h, const std::wstring& program) {
    if (!book_.Rules().notices) return;
    // Named by its file name; where even that cannot be read, by its title.
    std::wstring name = rules::ExecutableFileName(program);
    if (name.empty())
        name = QuotedTitle(wintools::CleanWindowString(platform_.desktop.WindowText(h)));
    // Once per program, whatever the case its path is spelt in this time.
    if (!told_.insert(rules::FoldedText(name)).second) return;
    notices_.ShowNotice(NoticeText(Notice::MayBeRefused, {name}));
}

std::optional<Watcher::SlotMove> Watcher::MoveToSlot(WindowHandle h) {
    const int index = wintools::GetMonitorIndexOfWindow(platform_, h);
    const slots::MonitorSlot slot = slots::SlotOfMonitor(slots_, platform_.screen, index);
    LogRecord record;
    record.window = h;
    // A monitor beyond the table's slots has no custom size; one whose
    // slot is another monitor's keeps the maximized placement, and says so.
    if (slot.slot < 0) {
        if (slot.kind == slots::MonitorSlot::Kind::Taken) Log(record, Outcome::NoSlot, index + 1);
        return std::nullopt;
    }
    // The texts the decision read already, before the move forgets them.
    if (log_.Enabled()) Describe(record);
    const platform::Bounds& b = slot.bounds;
    platform_.desktop.MoveWindowAsync(h, b.left, b.top, b.width, b.height);
    // The slot's number: as the editor's caption numbers monitors while
    // each monitor uses the slot of its position.
    Log(record, Outcome::MoveRequested, slot.slot + 1);
    return SlotMove{index, b};
}

void Watcher::WaitForSlot(WindowHandle h) {
    followUps_.Get<SlotMoves>().Add(h, slotTicks_);
    slotTimer_.SetEnabled(true);
}

void Watcher::SlotTimerTick() {
    ++slotTicks_;
    RunFollowUps(DrivenBy::SlotTimer);
    KeepSlotTimer();
}

}  // namespace pelnora::watch
