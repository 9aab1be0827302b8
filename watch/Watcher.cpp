#include "watch/Watcher.h"

#include <algorithm>

#include "watch/MonitorSlots.h"
#include "watch/TargetMonitor.h"
#include "wintools/Quorvane.h"

namespace pelnora::watch {

using platform::WindowHandle;

namespace {

// The outcomes of windows that passed every check: the log names their
// program, so that a user can write a rule for it.
bool NamesProgram(Outcome outcome) {
    switch (outcome) {
        case Outcome::MaximizeRequested:
        case Outcome::MaximizeRequestedByRule:
        case Outcome::MaximizeOnlyByRule:
        case Outcome::MaximizeOnlyByDefault:
        case Outcome::IgnoredByRule:
        case Outcome::IgnoredByDefault:
        case Outcome::NotAnswering:
        case Outcome::Excluded:
        case Outcome::MovedToMonitor:
        case Outcome::NoSuchMonitor:
            return true;
        default:
            return false;
    }
}

}  // namespace

Watcher::Watcher(platform::Platform& platform, const Switches& switches, const SlotTable& slots,
                 const std::wstring& settingsFile, platform::AppendFiles& logFiles,
                 platform::Timer& slotTimer)
    : memo_(platform.desktop),
      platform_{memo_, platform.screen, platform.system},
      switches_(switches),
      slots_(slots),
      slotTimer_(slotTimer),
      rules_(platform_, logFiles, settingsFile) {}

void Watcher::WindowDestroyed(WindowHandle m) {
    rules_.Forget(m);
    handled_.Remove(m);
}

void Watcher::Restart() {
    handled_.Clear();
    rules_.ForgetAll();
    DropSlotPending();
}

std::optional<std::string> Watcher::RefreshRules() { return rules_.Refresh(); }

void Watcher::Act(WindowHandle h, const RuleDecision& rule, Decision& decision) {
    auto& desktop = platform_.desktop;
    if (rule.action == RuleAction::Ignore) {
        // Recorded like a handled window: not looked at again until watching
        // restarts, and its owner is left alone too.
        handled_.DropVanishedWhenGrown(desktop);
        handled_.Add(h);
        return Log(decision, OutcomeOf(rule), rule.rule);
    }
    // Not recorded: a later event, once its program answers, handles it.
    if (!MayPostTo(h)) return Log(decision, Outcome::NotAnswering);

    handled_.DropVanishedWhenGrown(desktop);
    // Recorded before it is shown, so events raised by the showing find it.
    handled_.Add(h);

    const WindowHandle owner = wintools::GetApplicationOwnerWindow(platform_, h);
    if (wintools::IsNormalWindow(platform_, owner, true) &&
        (desktop.Style(owner) & platform::kWsMaximizeBox) != 0 && MayPostTo(owner)) {
        desktop.ShowWindowAsync(owner, platform::kSwShowMaximized);
    }
    // Posted before the maximize, so that the window maximizes there.
    if (rule.monitor) {
        if (const auto moved = MoveOntoChosenMonitor(platform_, h, *rule.monitor))
            Log(decision, moved->outcome, moved->number);
    }
    desktop.ShowWindowAsync(h, platform::kSwShowMaximized);
    Log(decision, OutcomeOf(rule), rule.rule);

    if (!switches_.change || rule.action == RuleAction::MaximizeOnly) return;
    // The slot is that of the monitor of the maximized placement, so the
    // move waits until the window shows itself maximized.
    if (desktop.IsZoomed(h) && MayPostTo(h)) {
        MoveToSlot(h);
        return;
    }
    WaitForSlot(h);
}

void Watcher::Log(Decision& decision, Outcome outcome, int number) {
    if (!rules_.Logging()) return;
    // Texts not read on the way (no rule asked for them): read them now.
    if (decision.className.empty()) {
        const Decision texts = rules_.Describe(decision.window);
        decision.title = texts.title;
        decision.className = texts.className;
    }
    if (decision.exe.empty() && NamesProgram(outcome)) {
        decision.exe = ExecutableFileName(wintools::WindowExecutablePath(platform_, decision.window));
    }
    decision.outcome = outcome;
    decision.number = number;
    rules_.Record(decision);
}

bool Watcher::MayPostTo(WindowHandle h) {
    return !platform_.desktop.IsHung(h) && !platform_.desktop.ChangePending(h);
}

void Watcher::MoveToSlot(WindowHandle h) {
    const int index = wintools::GetMonitorIndexOfWindow(platform_, h);
    const MonitorSlot slot = SlotOfMonitor(slots_, platform_.screen, index);
    Decision decision;
    decision.window = h;
    // A monitor beyond the table's slots has no custom size; one whose
    // slot is another monitor's keeps the maximized placement, and says so.
    if (slot.slot < 0) {
        if (slot.kind == MonitorSlot::Kind::Taken) Log(decision, Outcome::NoSlot, index + 1);
        return;
    }
    const platform::Bounds& b = slot.bounds;
    platform_.desktop.MoveWindowAsync(h, b.left, b.top, b.width, b.height);
    // The slot's number: as the editor's caption numbers monitors while
    // each monitor uses the slot of its position.
    Log(decision, Outcome::MoveRequested, slot.slot + 1);
}

void Watcher::WaitForSlot(WindowHandle h) {
    std::erase_if(slotPending_, [h](const SlotPending& entry) { return entry.window == h; });
    slotPending_.push_back({h, kSlotWaitTicks, kSlotWaitLimitTicks});
    slotTimer_.SetEnabled(true);
}

void Watcher::SlotTimerTick() {
    // Stopped, or the custom size switched off meanwhile: the waiting moves
    // are no longer asked for.
    if (switches_.stop || !switches_.change) {
        DropSlotPending();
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
    if (slotPending_.empty()) slotTimer_.SetEnabled(false);
}

void Watcher::DropSlotPending() {
    slotPending_.clear();
    slotTimer_.SetEnabled(false);
}

}  // namespace pelnora::watch
