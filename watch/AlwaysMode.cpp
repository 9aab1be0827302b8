// The always mode's tick. In a file of its own, so that a benchmark build
// can link a stand-in in its place.
#include "watch/Watcher.h"
#include "watch/WindowChecks.h"

namespace pelnora::watch {

void Watcher::AlwaysModeTick() {
    if (switches_.stop || !switches_.change || !switches_.always) return;
    const platform::MemoDesktop::Scope decide(memo_);
    const platform::WindowHandle h = platform_.desktop.ForegroundWindow();
    // Left alone by a key: by the always mode too.
    if (handled_.HandlingOf(h) == Handling::LeftAlone) return;
    CheckSubject subject{platform_, h, handled_};
    // Windows that fail a check are not logged: every tick would ask again.
    if (FirstFailedCheck(Walk::Tick, subject) != nullptr) return;
    LogRecord decision;
    decision.window = h;
    if (book_.Rules().Active()) {
        const rules::RuleAnswer rule = AskRules(h, decision);
        // Left alone, or maximized without the custom size: no move.
        if (rule.action != rules::RuleAction::Maximize)
            return Log(decision, OutcomeOf(rule), rule.rule);
    }
    // A hung program gets nothing posted; the next tick tries again.
    if (!MayPostTo(h)) return Log(decision, Outcome::NotAnswering);
    MoveToSlot(h);
}

}  // namespace pelnora::watch
