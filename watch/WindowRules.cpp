/*
 * Joins the rule book and the decision log, both set up from one settings file path. Refresh loads
 * the rules and passes their log switch on. Decide fills in missing window texts through Describe,
 * then matches them against the rules last loaded.
 */
#include "watch/WindowRules.h"

#include "wintools/Quorvane.h"

namespace pelnora::watch {

WindowRules::WindowRules(platform::Platform& platform, platform::AppendFiles& logFiles,
                         const std::wstring& settingsFile)
    : platform_(platform),
      book_(platform.system, settingsFile),
      log_(logFiles, platform.desktop, LogFileBeside(settingsFile)) {}

std::optional<std::string> WindowRules::Refresh() {
    std::optional<std::string> error = book_.Refresh();
    // Set after the book's refresh, even when that returned an error, so the switch follows the
    // rules now in force.
    log_.SetEnabled(book_.Rules().log);
    return error;
}

Decision WindowRules::Describe(platform::WindowHandle h) {
    Decision d;
    d.window = h;
    d.title = wintools::CleanWindowString(platform_.desktop.WholeWindowText(h));
    d.className = wintools::CleanWindowString(platform_.desktop.ClassName(h));
    return d;
}

RuleDecision WindowRules::Decide(platform::WindowHandle h, Decision& described,
                                        const std::optional<std::wstring>& path) {
    // A window that reached the rules has a class: empty texts are unread.
    if (described.className.empty()) {
        // Only the two texts are copied, so whatever else the caller put in the record stays.
        const Decision texts = Describe(h);
        described.title = texts.title;
        described.className = texts.className;
    }
    // The identity step's path is empty beyond 260 characters: then the
    // whole one is looked up.
    const bool known = path && !path->empty();
    LazyExecutableName exe =
        known ? LazyExecutableName::Known(*path) : LazyExecutableName([&] {
            return wintools::WholeExecutablePath(platform_, h);
        });
    const RuleDecision decision =
        DecideByRules(book_.Rules(), described.title, described.className, exe);
    // Without this test, filling the record could itself start a lookup that no rule needed.
    if (exe.LookedUp() || known) described.exe = exe.Get();
    return decision;
}

}  // namespace pelnora::watch
