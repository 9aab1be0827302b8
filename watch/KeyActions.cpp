// What the keys do to the foreground window: maximize it now, leave it
// alone, or add a rule that leaves its program alone. One row per action of
// rules::KeyAction: the walk through the checks it takes and its handler.
#include <algorithm>
#include <exception>
#include <new>
#include <string>

#include "common/EnumTable.h"
#include "common/Utf8.h"
#include "rules/RuleEdit.h"
#include "watch/Notices.h"
#include "watch/Watcher.h"
#include "watch/WindowChecks.h"

namespace pelnora::watch {

using platform::WindowHandle;
using rules::KeyAction;

// clang-format off
constexpr std::array<Watcher::KeyRow, rules::kKeyActionCount> Watcher::kKeyRows{{
    // Stop is the tray menu's 停止: the form chooses the item.
    {KeyAction::Stop,       Walk::KeyLeave,    nullptr},
    {KeyAction::Maximize,   Walk::KeyMaximize, &Watcher::MaximizeByKey},
    {KeyAction::LeaveAlone, Walk::KeyLeave,    &Watcher::LeaveAloneByKey},
    {KeyAction::AddRule,    Walk::KeyLeave,    &Watcher::AddRuleByKey},
}};
// clang-format on

namespace {

// How the balloon names what a rule leaves alone.
std::wstring RuleSubject(const rules::Rule& rule) {
    if (rule.exe) return ProgramSubject(*rule.exe);
    return ClassSubject(rule.className.value_or(std::wstring()));
}

}  // namespace

void Watcher::KeyPressed(KeyAction action) noexcept {
    static_assert(OneRowPerValueInOrder<&KeyRow::action>(kKeyRows),
                  "one row per key action, in the order of KeyAction");
    // A failure ends this press; nothing may reach the window procedure,
    // whose box would stand in the way.
    try {
        const auto index = static_cast<std::size_t>(action);
        if (index >= kKeyRows.size()) return;
        const KeyRow& row = kKeyRows[index];
        const std::optional<platform::Hotkey>& key = keys_.Held()[action];
        if (!key || row.handler == nullptr) return;
        const platform::MemoDesktop::Scope decide(memo_);
        LogRecord record;
        record.window = platform_.desktop.ForegroundWindow();
        record.key = KeyLogName(action, *key);
        CheckSubject subject{platform_, record.window, handled_};
        if (const WindowCheck* failed = FirstFailedCheck(row.walk, subject))
            return Log(record, failed->failure, subject.number);
        (this->*row.handler)(record);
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

void Watcher::MaximizeByKey(LogRecord& record) {
    const WindowHandle h = record.window;
    rules::RuleAnswer rule = book_.Rules().Active() ? AskRules(h, record) : rules::RuleAnswer{};
    // The key is asked for this window: a rule that leaves it alone does
    // not, though its options (the monitor) still count.
    if (rule.action == rules::RuleAction::Ignore) {
        rule.action = rules::RuleAction::Maximize;
        rule.rule = 0;
        rule.byDefault = false;
    }
    // Whatever was still to come for it is now: the maximize follows its
    // own follow-ups.
    Forget(h);
    Act(h, rule, record);
}

void Watcher::LeaveAloneByKey(LogRecord& record) {
    const WindowHandle h = record.window;
    auto& desktop = platform_.desktop;
    const bool maximizedHere = handled_.HandlingOf(h) == Handling::Maximized;
    // Nothing that was still to come for it comes now.
    Forget(h);
    handled_.DropVanishedWhenGrown(desktop);
    handled_.Add(h, Handling::LeftAlone);
    // Only pelnora's own maximize is undone: one the user made stays.
    if (!maximizedHere || !desktop.IsZoomed(h)) return Log(record, Outcome::LeftAloneByKey);
    if (!MayPostTo(h)) return Log(record, Outcome::NotRestored);
    desktop.ShowWindowAsync(h, platform::kSwRestore);
    Log(record, Outcome::RestoredByKey);
}

void Watcher::AddRuleByKey(LogRecord& record) {
    const WindowHandle h = record.window;
    Describe(record);
    AppLookup app = AppLookup::NotAFrame;
    // A store app's frame: its app's program, so that the rule names the app.
    const std::wstring program = ProgramOf(h, record.className, &app);
    if (record.exe.empty()) record.exe = rules::ExecutableFileName(program);
    // A frame without its app would get a rule for ApplicationFrameHost.exe,
    // that is for every store app.
    const auto refuse = [&](Outcome outcome, const std::wstring& notice, int number = 0) {
        Log(record, outcome, number);
        LeaveAloneByKey(record);
        notices_.ShowNotice(notice);
    };
    if (app == AppLookup::Missing)
        return refuse(Outcome::RuleNotAddedNoApp, NoticeText(Notice::RuleNotAddedNoApp));
    // The program where it can be read: all its windows, whatever their
    // class. Else the class, the one name left that stays the same.
    rules::Rule rule;
    rule.action = rules::RuleAction::Ignore;
    if (!record.exe.empty()) {
        rule.exe = rules::LiteralPattern(record.exe);
    } else {
        rule.className = rules::LiteralPattern(record.className);
    }
    rules::AddedRule added;
    try {
        added = rules::AddIgnoreRule(
            settingsFile_, rule, rules::WindowNames{record.title, record.className, record.exe});
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& error) {
        return refuse(Outcome::RuleNotAdded,
                      NoticeText(Notice::RuleNotAdded, {Utf8ToWide(error.what())}));
    }
    const std::wstring number = std::to_wstring(added.number);
    switch (added.addition) {
        case rules::Addition::Broken:
            return refuse(Outcome::RuleNotAddedBroken,
                          NoticeText(Notice::RuleNotAddedBroken, {Utf8ToWide(added.why)}));
        case rules::Addition::Full:
            return refuse(Outcome::RuleNotAddedFull, NoticeText(Notice::RuleNotAddedFull));
        case rules::Addition::Shadowed:
            return refuse(Outcome::RuleShadowed,
                          NoticeText(Notice::RuleShadowed, {RuleSubject(rule), number}),
                          added.number);
        case rules::Addition::StandsAlready:
            return refuse(Outcome::RuleStandsAlready,
                          NoticeText(Notice::RuleStandsAlready, {RuleSubject(rule), number}),
                          added.number);
        case rules::Addition::Added:
            break;
    }
    Log(record, Outcome::RuleAdded, added.number);
    LeaveAloneByKey(record);
    notices_.ShowNotice(NoticeText(Notice::RuleAdded, {RuleSubject(rule), number}));
    // pelnora's own save, which the tick would not read: read at once. A
    // rule broken elsewhere in the file is told after, so that it stays in
    // view.
    TakeRules(book_.ReadNow());
}

}  // namespace pelnora::watch
