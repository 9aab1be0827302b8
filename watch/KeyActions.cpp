// What the keys do to the foreground window: maximize it now, leave it
// alone, or add a rule that leaves its program alone. In a file of its own,
// so that the create step stays as it is.
#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "common/Utf8.h"
#include "rules/RuleEdit.h"
#include "watch/Watcher.h"
#include "watch/WindowChecks.h"

namespace pelnora::watch {

using platform::WindowHandle;
using rules::KeyAction;

namespace {

// How the balloon names what a rule leaves alone, before "のウィンドウ": a
// program's name with a blank after it, as Japanese sets Latin words off.
std::wstring RuleSubject(const rules::Rule& rule) {
    if (rule.exe) return *rule.exe + L" ";
    return L"クラス「" + rule.className.value_or(std::wstring()) + L"」";
}

}  // namespace

void Watcher::KeyPressed(KeyAction action) noexcept {
    // A failure ends this press; nothing may reach the window procedure,
    // whose box would stand in the way.
    try {
        const std::optional<platform::Hotkey>& key = keys_.Held()[action];
        if (!key || action == KeyAction::Stop) return;
        const platform::MemoDesktop::Scope decide(memo_);
        LogRecord decision;
        decision.window = platform_.desktop.ForegroundWindow();
        decision.key = KeyLogName(action, *key);
        const Walk walk = action == KeyAction::Maximize ? Walk::KeyMaximize : Walk::KeyLeave;
        CheckSubject subject{platform_, decision.window, handled_};
        if (const WindowCheck* failed = FirstFailedCheck(walk, subject))
            return Log(decision, failed->failure, subject.number);
        if (action == KeyAction::Maximize) return MaximizeByKey(decision);
        if (action == KeyAction::LeaveAlone) return LeaveAloneByKey(decision);
        AddRuleByKey(decision);
    } catch (...) {}
}

void Watcher::StopKeyPressed(bool stopped) noexcept {
    try {
        const std::optional<platform::Hotkey>& key = keys_.Held()[KeyAction::Stop];
        if (!key) return;
        LogRecord record;
        record.key = KeyLogName(KeyAction::Stop, *key);
        Log(record, stopped ? Outcome::WatchingStopped : Outcome::WatchingResumed);
    } catch (...) {}
}

void Watcher::MaximizeByKey(LogRecord& decision) {
    const WindowHandle h = decision.window;
    rules::RuleAnswer rule = book_.Rules().Active() ? AskRules(h, decision) : rules::RuleAnswer{};
    // The key is asked for this window: a rule that leaves it alone does
    // not, though its options (the monitor) still count.
    if (rule.action == rules::RuleAction::Ignore) {
        rule.action = rules::RuleAction::Maximize;
        rule.rule = 0;
        rule.byDefault = false;
    }
    late_.Drop(h);
    frames_.Drop(h);
    Act(h, rule, decision);
}

void Watcher::LeaveAloneByKey(LogRecord& decision) {
    const WindowHandle h = decision.window;
    auto& desktop = platform_.desktop;
    const bool maximizedHere = handled_.HandlingOf(h) == Handling::Maximized;
    late_.Drop(h);
    frames_.Drop(h);
    std::erase_if(slotPending_, [h](const SlotPending& entry) { return entry.window == h; });
    handled_.DropVanishedWhenGrown(desktop);
    handled_.Add(h, Handling::LeftAlone);
    // Only pelnora's own maximize is undone: one the user made stays.
    if (!maximizedHere || !desktop.IsZoomed(h)) return Log(decision, Outcome::LeftAloneByKey);
    if (!MayPostTo(h)) return Log(decision, Outcome::NotRestored);
    desktop.ShowWindowAsync(h, platform::kSwRestore);
    Log(decision, Outcome::RestoredByKey);
}

void Watcher::AddRuleByKey(LogRecord& decision) {
    const WindowHandle h = decision.window;
    Describe(decision);
    if (decision.exe.empty()) {
        // A store app's frame: its app's program, so that the rule names the app.
        decision.exe = rules::ExecutableFileName(ProgramOf(h, decision.className));
    }
    // The program where it can be read: all its windows, whatever their
    // class. Else the class, the one name left that stays the same.
    rules::Rule rule;
    rule.action = rules::RuleAction::Ignore;
    if (!decision.exe.empty()) {
        rule.exe = rules::LiteralPattern(decision.exe);
    } else {
        rule.className = rules::LiteralPattern(decision.className);
    }
    rules::AddedRule added;
    try {
        added = rules::AddIgnoreRule(settingsFile_, rule);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        Log(decision, Outcome::RuleNotAdded);
        LeaveAloneByKey(decision);
        notices_.ShowNotice(L"規則を追加できませんでした。" + Utf8ToWide(error.what()));
        return;
    }
    Log(decision, added.added ? Outcome::RuleAdded : Outcome::RuleStandsAlready, added.number);
    LeaveAloneByKey(decision);
    const std::wstring number = std::to_wstring(added.number);
    if (!added.added) {
        notices_.ShowNotice(
            RuleSubject(rule) +
            L"のウィンドウを最大化しない規則は、pelnora.xml にすでにあります（規則 " + number +
            L"）。");
        return;
    }
    notices_.ShowNotice(L"規則を追加しました。" + RuleSubject(rule) +
                        L"のウィンドウは今後最大化しません。取り消すには、pelnora.xml の Rules "
                        L"からこの Rule（規則 " +
                        number + L"）を削除してください。");
    // pelnora's own save, which the tick would not read: read at once. A
    // rule broken elsewhere in the file is told after, so that it stays in
    // view.
    TakeRules(book_.ReadNow());
}

}  // namespace pelnora::watch
