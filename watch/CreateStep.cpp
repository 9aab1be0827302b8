// The create step: a create event's window decided by the checks and the
// rules. In a file of its own, so that a benchmark build can link a stand-in
// in its place.
#include "watch/Watcher.h"
#include "watch/WindowChecks.h"
#include "wintools/Quorvane.h"

namespace pelnora::watch {

void Watcher::WindowCreated(platform::WindowHandle m) {
    const platform::MemoDesktop::Decision decide(memo_);
    const platform::WindowHandle h = wintools::FindTopLevelWindow(platform_, m);
    CheckSubject subject{platform_, h, handled_};
    if (const WindowCheck* failed = FirstFailedCheck(Walk::Create, subject)) {
        Decision decision;
        decision.window = h;
        return Log(decision, failed->failure, subject.number);
    }
    Decision decision;
    decision.window = h;
    const RuleDecision rule = rules_.Active() ? rules_.Decide(h, decision) : RuleDecision{};
    Act(h, rule, decision);
}

}  // namespace pelnora::watch
