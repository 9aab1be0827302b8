// What the watcher does for the windows it still owes something, when they
// are due: the table of duties, one row per kind of follow-up, and the
// duties themselves. Each duty's list is one of FollowUps; a window any
// duty finds gone is forgotten by all of them.
#include <cstdint>
#include <optional>

#include "common/EnumTable.h"
#include "watch/TargetMonitor.h"
#include "watch/Watcher.h"
#include "wintools/Quorvane.h"

namespace pelnora::watch {

using platform::WindowHandle;

// clang-format off
constexpr std::array<Watcher::FollowUpDuty, kFollowUpKindCount> Watcher::kFollowUpDuties{{
    {FollowUpKind::Late,       DrivenBy::Tick,      &Watcher::LateWindowsDue},
    {FollowUpKind::AppFrame,   DrivenBy::Tick,      &Watcher::AppFramesDue},
    {FollowUpKind::Delay,      DrivenBy::SlotTimer, &Watcher::DelayDue},
    {FollowUpKind::SlotMove,   DrivenBy::SlotTimer, &Watcher::SlotMovesDue},
    {FollowUpKind::Reapply,    DrivenBy::Tick,      &Watcher::ReapplyDue},
    {FollowUpKind::MovedLook,  DrivenBy::Tick,      &Watcher::MovedLookDue},
    // The always mode's tick reads and keeps it (AlwaysMode.cpp).
    {FollowUpKind::AlwaysKept, DrivenBy::Tick,      nullptr},
}};
// clang-format on

void Watcher::RunFollowUps(DrivenBy timer) {
    static_assert(OneRowPerValueInOrder<&FollowUpDuty::kind>(kFollowUpDuties),
                  "one row per follow-up kind, in the order of FollowUpKind");
    for (const FollowUpDuty& duty : kFollowUpDuties) {
        if (duty.timer != timer) continue;
        FollowUpList& list = followUps_.Of(duty.kind);
        if (list.Empty()) continue;
        // Stopped meanwhile: nothing is owed any more.
        if (switches_.stop) {
            list.Clear();
            continue;
        }
        if (duty.due != nullptr) (this->*duty.due)();
    }
}

void Watcher::KeepSlotTimer() {
    bool owed = false;
    for (const FollowUpDuty& duty : kFollowUpDuties) {
        if (duty.timer == DrivenBy::SlotTimer && !followUps_.Of(duty.kind).Empty()) owed = true;
    }
    slotTimer_.SetEnabled(owed);
}

void Watcher::Forget(WindowHandle h) {
    followUps_.Forget(h);
    KeepSlotTimer();
}

bool Watcher::ForgetIfGone(WindowHandle h) {
    if (platform_.desktop.IsWindow(h)) return false;
    Forget(h);
    return true;
}

void Watcher::LateWindowsDue() {
    auto& late = followUps_.Get<LateWindows>();
    // Switched off meanwhile: nothing waits any more.
    if (!book_.Rules().lateWindows) return late.Clear();
    for (const WindowHandle h : late.Due(ticks_)) {
        const platform::MemoDesktop::Scope decide(memo_);
        if (ForgetIfGone(h)) continue;
        Decide(h, LateCause::Looked);
    }
}

void Watcher::AppFramesDue() {
    auto& frames = followUps_.Get<WaitingFrames>();
    for (const WaitingFrames::Look& look : frames.Due(ticks_)) {
        const platform::MemoDesktop::Scope decide(memo_);
        const WindowHandle h = look.frame;
        if (ForgetIfGone(h)) continue;
        // Its app came without a create event in the frame (put into it
        // from outside, as SetParent does), or its time is up.
        if (!look.timeUp && platform_.desktop.FindChild(h, kAppWindowClass) == 0) continue;
        Decide(h, LateCause::None);
        frames.EndWait(h);
    }
}

void Watcher::DelayDue() {
    auto& desktop = platform_.desktop;
    const auto due =
        followUps_.Get<DelayedWindows>().Due(desktop.TickCountMs(), [&](WindowHandle h) {
            return desktop.IsVisible(h) && desktop.WindowTextLength(h) > 0 && !desktop.IsIconic(h);
        });
    for (const auto& [h, waited] : due) {
        const platform::MemoDesktop::Scope decide(memo_);
        Decide(h, LateCause::None, waited);
    }
}

void Watcher::SlotMovesDue() {
    auto& moves = followUps_.Get<SlotMoves>();
    // The custom size switched off meanwhile: the waiting moves are no
    // longer asked for.
    if (!switches_.change) return moves.Clear();
    auto& desktop = platform_.desktop;
    for (const WindowHandle h : moves.Due(slotTicks_)) {
        if (ForgetIfGone(h)) continue;
        // Time runs only while the program answers: a hung one handles the
        // maximize when it comes back, and then gets its move (Due bounds
        // the wait however long it hangs).
        if (desktop.IsHung(h) || desktop.ChangePending(h)) continue;
        if (desktop.IsZoomed(h)) {
            moves.Remove(h);
            MoveToSlot(h);
            continue;
        }
        moves.SpentAnsweringTick(h);
    }
}

void Watcher::ReapplyDue() {
    auto& reapplied = followUps_.Get<ReappliedWindows>();
    auto& desktop = platform_.desktop;
    const std::uint64_t now = desktop.TickCountMs();
    const std::optional<std::uint32_t> lastInput = desktop.LastInputTickMs();
    for (const ReappliedWindow& entry : reapplied.Due(now)) {
        const WindowHandle h = entry.window;
        const platform::MemoDesktop::Scope decide(memo_);
        // A style of 0 is the one a window gone has: asked first, as the
        // look reads it anyway.
        if (desktop.Style(h) == 0 && ForgetIfGone(h)) continue;
        // Still maximized, or hidden for now: looked at again.
        if (desktop.IsZoomed(h) || !desktop.IsVisible(h)) continue;
        // A slow starter that has not handled the maximize yet: nothing to
        // judge until it has (a hung one is let go below).
        const bool hung = desktop.IsHung(h);
        if (!hung && desktop.ChangePending(h)) continue;
        reapplied.Remove(h);
        // Minimized: a user's doing, or its program's; either way not a
        // restore to undo.
        if (desktop.IsIconic(h)) continue;
        // The user touched the desktop since the maximize: the restore may
        // be theirs. The input clock is the low 32 bits of the tick count.
        const auto maximized32 = static_cast<std::uint32_t>(entry.maximizedMs);
        if (lastInput && static_cast<std::int32_t>(*lastInput - maximized32) > 0) continue;
        // Nothing is posted to a program that does not answer.
        if (hung) {
            LogRecord record;
            record.window = h;
            Log(record, Outcome::NotAnswering);
            continue;
        }
        MaximizeAgain(entry);
    }
}

void Watcher::MaximizeAgain(const ReappliedWindow& entry) {
    const WindowHandle h = entry.window;
    LogRecord record;
    record.window = h;
    if (entry.rule.options.monitor)
        TakeToMonitor(h, *entry.rule.options.monitor, record, TakesSlot(entry.rule));
    platform_.desktop.ShowWindowAsync(h, platform::kSwShowMaximized);
    Log(record, Outcome::MaximizedAgain);
    if (switches_.change && TakesSlot(entry.rule)) WaitForSlot(h);
}

void Watcher::TakeToMonitor(WindowHandle h, const rules::MonitorChoice& choice, LogRecord& record,
                            bool toSlot) {
    const auto moved = MoveOntoChosenMonitor(platform_, h, choice);
    if (!moved) return;
    Log(record, moved->outcome, moved->number);
    if (moved->outcome == Outcome::MovedToMonitor)
        followUps_.Get<MovedWindows>().Add(h, moved->target, platform_.desktop.TickCountMs(),
                                           toSlot);
}

void Watcher::MovedLookDue() {
    auto& moved = followUps_.Get<MovedWindows>();
    auto& desktop = platform_.desktop;
    for (const MovedWindow& entry : moved.Due(desktop.TickCountMs())) {
        const WindowHandle h = entry.window;
        const platform::MemoDesktop::Scope look(memo_);
        // A style of 0 is the one a window gone has: asked first, as the
        // look reads it anyway.
        if (desktop.Style(h) == 0 && ForgetIfGone(h)) continue;
        // The move and the maximize not handled yet: looked at later.
        if (!MayPostTo(h)) continue;
        moved.Remove(h);
        // Minimized or hidden since: someone else's doing, not undone.
        if (desktop.IsIconic(h) || !desktop.IsVisible(h)) continue;
        const platform::MonitorInfo* target = MonitorById(platform_, entry.target);
        if (target == nullptr) continue;
        // Taken now: the window's lookup may enumerate the list afresh.
        const platform::Rect workArea = target->workArea;
        const int number = MonitorNumber(platform_, *target);
        const platform::MonitorInfo* own = platform_.screen.MonitorFromWindow(h);
        const bool zoomed = desktop.IsZoomed(h);
        if (zoomed && own != nullptr && own->id == entry.target) continue;
        // Maximized on another monitor: restored first, and looked at once
        // more. Its rectangle now is the maximized one, which the move
        // would make its normal rectangle (restored later, as large as a
        // work area); restored, it has its own again.
        if (zoomed) {
            desktop.ShowWindowAsync(h, platform::kSwRestore);
            moved.Add(h, entry.target, desktop.TickCountMs(), entry.toSlot);
            continue;
        }
        if (!PostMoveOnto(platform_, h, workArea)) continue;
        desktop.ShowWindowAsync(h, platform::kSwShowMaximized);
        // The custom size, as after the first maximize: the slot is that of
        // the monitor it shows itself maximized on.
        if (entry.toSlot && switches_.change) WaitForSlot(h);
        LogRecord record;
        record.window = h;
        Log(record, Outcome::MovedToMonitorAgain, number);
    }
}

}  // namespace pelnora::watch
