// The always mode's tick. In a file of its own, so that a benchmark build
// can link a stand-in in its place.
#include <cstdint>

#include "slots/MonitorSlots.h"
#include "watch/AppFrames.h"
#include "watch/Watcher.h"
#include "watch/WindowChecks.h"
#include "wintools/Quorvane.h"

namespace pelnora::watch {

namespace {

// Whether the window's rectangle is the slot's, in wide sums: a slot from a
// hand-edited file may reach past the coordinate range.
bool IsAt(const platform::Rect& r, const platform::Bounds& b) {
    return r.left == b.left && r.top == b.top &&
           std::int64_t{r.right} - r.left == std::int64_t{b.width} &&
           std::int64_t{r.bottom} - r.top == std::int64_t{b.height};
}

}  // namespace

void Watcher::AlwaysModeTick() {
    KeptWindow& kept = followUps_.Get<KeptWindow>();
    if (switches_.stop || !switches_.change || !switches_.always) return kept.Clear();
    const platform::MemoDesktop::Scope decide(memo_);
    auto& desktop = platform_.desktop;
    const platform::WindowHandle h = desktop.ForegroundWindow();
    // Left alone by a key: by the always mode too.
    if (handled_.HandlingOf(h) == Handling::LeftAlone) return kept.Clear();
    kept.Add(h);
    if (StillAtSlot(h)) return;
    kept.placement.reset();

    CheckSubject subject{platform_, h, handled_};
    if (kept.identity) subject.knownClass = &kept.identity->className;
    // Windows that fail a check are not logged: every tick would ask again.
    if (const WindowCheck* failed = FirstFailedCheck(Walk::Tick, subject)) {
        if (failed->failure == Outcome::Vanished) kept.Clear();
        return;
    }
    // Asked once while the window stays in front.
    if (!kept.identity) {
        kept.identity = KeptWindow::Identity{wintools::CleanWindowString(desktop.ClassName(h))};
    }
    KeptWindow::Identity& identity = *kept.identity;
    const rules::RuleSet& rules = book_.Rules();
    LogRecord record;
    record.window = h;
    if (rules.Active()) {
        record.title = wintools::WholeTitle(desktop.WholeWindowText(h));
        record.className = identity.className;
        const rules::RuleAnswer rule = AskRules(h, record, nullptr, identity.program);
        // A store app's frame takes its app's program once the app is in
        // it: not kept.
        if (!record.exe.empty() && !IsAppFrame(identity.className)) identity.program = record.exe;
        // Left alone, or maximized without the custom size: no move.
        if (rule.action != rules::RuleAction::Maximize)
            return Log(record, OutcomeOf(rule), rule.rule);
    }
    // A hung program gets nothing posted; the next tick tries again.
    if (!MayPostTo(h)) return Log(record, Outcome::NotAnswering);
    // Kept where it can change the answer; read before the move forgets it.
    std::optional<std::wstring> title;
    if ((rules.Active() && rules.ReadsTitles()) ||
        wintools::ClassMayBeExcluded(identity.className)) {
        title = rules.Active() ? record.title : wintools::WholeTitle(desktop.WholeWindowText(h));
    }
    const std::optional<SlotMove> moved = MoveToSlot(h);
    if (!moved) return;
    kept.placement =
        KeptWindow::Placement{moved->slot,      moved->monitor,  false,
                              std::move(title), book_.Version(), platform_.screen.Version()};
}

bool Watcher::StillAtSlot(platform::WindowHandle h) {
    KeptWindow& kept = followUps_.Get<KeptWindow>();
    if (!kept.placement) return false;
    KeptWindow::Placement& placed = *kept.placement;
    if (placed.rules != book_.Version() || placed.screen != platform_.screen.Version())
        return false;
    auto& desktop = platform_.desktop;
    // Shown, maximized, not minimized and enabled, off the one style; a
    // style of 0, a window gone, fails too.
    constexpr std::uint32_t kState = platform::kWsVisible | platform::kWsMaximize |
                                     platform::kWsMinimize | platform::kWsDisabled;
    if ((desktop.Style(h) & kState) != (platform::kWsVisible | platform::kWsMaximize)) return false;
    if (placed.title && wintools::WholeTitle(desktop.WholeWindowText(h)) != *placed.title) {
        return false;
    }
    // Moved by the user, or restored and maximized again: not at the slot.
    platform::Rect r;
    if (!desktop.WindowRect(h, r) || !IsAt(r, placed.slot)) return false;
    // The slot as it stands now: edited, or following a changed work area.
    const slots::MonitorSlot slot = slots::SlotOfMonitor(slots_, platform_.screen, placed.monitor);
    if (slot.slot < 0 || slot.bounds != placed.slot) return false;
    // The monitor is that of the rectangle, which the move changed: asked
    // once at the slot.
    if (!placed.monitorConfirmed) {
        if (wintools::GetMonitorIndexOfWindow(platform_, h) != placed.monitor) return false;
        placed.monitorConfirmed = true;
    }
    // The look-ups may have read the monitor list afresh.
    if (placed.screen != platform_.screen.Version()) return false;
    // With the log on, a program that stopped answering is logged as before.
    return !log_.Enabled() || MayPostTo(h);
}

}  // namespace pelnora::watch
