// The watcher: what happens to the windows of other programs. It owns what
// watching needs (the handled windows, the windows still owed something
// after their first decision, the memo of window questions, the rules, the
// decision log, the kept processes and the keys held), decides each window
// by walking the one table of checks (WindowChecks.h), and orders the
// duties of the 500 ms tick and of the 50 ms slot timer. The hook hands it
// the desktop's events; the main form its ticks and keys.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AppendFile.h"
#include "platform/Hotkeys.h"
#include "platform/MemoDesktop.h"
#include "platform/Platform.h"
#include "platform/Ui.h"
#include "rules/Rules.h"
#include "settings/SettingsFile.h"
#include "slots/SlotTable.h"
#include "watch/AppFrames.h"
#include "watch/DecisionLog.h"
#include "watch/FollowUps.h"
#include "watch/HandledSet.h"
#include "watch/KeyRegistration.h"
#include "watch/Elevation.h"
#include "watch/Switches.h"
#include "watch/WindowChecks.h"

namespace pelnora::watch {

class Watcher {
public:
    // The switches and the slot table are read as they stand at each use;
    // the rules come from the settings file, and the decision log, when
    // they switch it on, is written beside it; slotTimer ticks SlotTimerTick
    // while a move waits; notices shows what the user should know (a broken
    // rule, a log that cannot be written, a program pelnora may not change, a
    // key another program holds, a rule added); the keys of the settings
    // file's Hotkeys are held through hotkeys. The AddRule key writes the
    // settings file.
    Watcher(platform::Platform& platform, const Switches& switches, const slots::SlotTable& slots,
            settings::SettingsFile& settingsFile, platform::AppendFiles& logFiles,
            platform::Timer& slotTimer, platform::TrayIcon& notices,
            platform::HotkeyRegistry& hotkeys);
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // Watching begins: the rules are read (a broken one is told) and their
    // keys held (a key refused is told).
    void Start();
    // A create event: m is the window that raised it, often a control.
    void WindowCreated(platform::WindowHandle m);
    // A destroy event: m itself leaves the handled windows, never its
    // top-level window.
    void WindowDestroyed(platform::WindowHandle m);
    // A window shown or renamed (itself: the event is about m, not an
    // object inside it), or focus given to m: a window that waits is
    // decided again.
    void WindowChanged(std::uint32_t event, platform::WindowHandle m, bool itself);
    // The 500 ms tick, its duties in order: the rules read again when the
    // file has changed, the log's lines written, the waiting windows and
    // the frames that wait for their app looked at, the always mode. Their
    // errors are told; none leaves.
    void Tick() noexcept;
    // The 50 ms timer, while a move or a delay waits: the windows whose
    // delay is over are decided, and the waiting moves of the windows that
    // show themselves maximized are posted.
    void SlotTimerTick();
    // Watching stopped or resumed: every open window counts as new again.
    void Restart();
    // A key held for an action was pressed: the action done on the foreground
    // window by its row of the keys' table (KeyActions.cpp), and logged. A
    // settings file that cannot be written is told; any other failure ends
    // the press. Stop is the form's (it chooses the menu's item).
    void KeyPressed(rules::KeyAction action) noexcept;
    // The Stop key was pressed and the form has stopped (or resumed)
    // watching, as the menu does: logged.
    void StopKeyPressed(bool stopped) noexcept;
    // The keys held for the settings file's Hotkeys, by id.
    const KeyRegistration& Keys() const { return keys_; }

    // Writes the log's buffered lines; a failure comes back once.
    [[nodiscard]] std::optional<std::string> FlushLog() { return log_.Flush(); }

    const rules::RuleBook& Book() const { return book_; }
    bool Logging() const { return log_.Enabled(); }
    // The windows still owed something, by kind.
    const FollowUps& Owed() const { return followUps_; }
    std::size_t OwedCount(FollowUpKind kind) const { return followUps_.Of(kind).Count(); }
    // Whether the hook should hand on the events that tell a waiting window
    // changed (shown, hidden, renamed, focused).
    bool WantsChanges() const {
        return !followUps_.Get<LateWindows>().Empty() || !followUps_.Get<DelayedWindows>().Empty();
    }
    HandledSet& Handled() { return handled_; }
    const HandledSet& Handled() const { return handled_; }

    // Interval of the slot timer; how many of its ticks a window that
    // answers may take to show itself maximized; and how many in all, also
    // while its program does not answer, before its move is given up.
    static constexpr unsigned kSlotTimerIntervalMs = SlotMoves::kTimerIntervalMs;
    static constexpr int kSlotWaitTicks = SlotMoves::kWaitTicks;
    static constexpr int kSlotWaitLimitTicks = SlotMoves::kWaitLimitTicks;

private:
    // Which timer drives a kind of follow-up, and what is done when its
    // windows are due (none: another duty reads the list).
    enum class DrivenBy { Tick, SlotTimer };
    struct FollowUpDuty {
        FollowUpKind kind;
        DrivenBy timer;
        void (Watcher::*due)();
    };
    // One row per kind, in the order of FollowUpKind (FollowUpDuties.cpp).
    static const std::array<FollowUpDuty, kFollowUpKindCount> kFollowUpDuties;
    // The duties of the kinds the timer drives, in the table's order: a kind
    // with nothing owed costs nothing, and while watching is stopped its
    // list is cleared instead.
    void RunFollowUps(DrivenBy timer);
    // The slot timer runs while a kind it drives is owed something.
    void KeepSlotTimer();
    // Nothing more is owed to the window: gone, or decided by the user.
    void Forget(platform::WindowHandle h);
    // Whether the window is gone; then it is forgotten.
    bool ForgetIfGone(platform::WindowHandle h);

    // What is done for one key action, by its row in kKeyRows.
    struct KeyRow {
        rules::KeyAction action;
        Walk walk;
        void (Watcher::*handler)(LogRecord& record);  // none: the form's
    };
    static const std::array<KeyRow, rules::kKeyActionCount> kKeyRows;

    // The tick's duties.
    void RefreshRules();
    // The rules just read (or kept): the log switched, the keys held, the
    // error told.
    void TakeRules(const std::optional<std::string>& error);
    // Holds the keys of the rules in force when they or the file changed;
    // tells the keys refused.
    void HoldKeys();
    // The follow-ups' duties when due (FollowUpDuties.cpp).
    void LateWindowsDue();
    // The frames that wait for their app: decided once it is there, or
    // their time is up.
    void AppFramesDue();
    // The windows whose delay is over are decided.
    void DelayDue();
    // The waiting moves of the windows that show themselves maximized.
    void SlotMovesDue();
    // The windows within their rule's Reapply period.
    void ReapplyDue();
    void MaximizeAgain(const ReappliedWindow& entry);
    // The windows moved onto another monitor, looked at once: one that is
    // not maximized there is moved and maximized once more.
    void MovedLookDue();
    void AlwaysModeTick();
    // Whether the window in front stands where the last tick moved it and
    // nothing that move depended on has changed (AlwaysMode.cpp).
    bool StillAtSlot(platform::WindowHandle h);
    // Posts the move of h onto the monitor the choice names, logs it, and
    // has the window looked at once afterwards.
    // toSlot: the rule gives the window the custom size.
    void TakeToMonitor(platform::WindowHandle h, const rules::MonitorChoice& choice,
                       LogRecord& record, bool toSlot);
    // Whether the answer gives a maximized window its slot (with the custom
    // size switched on).
    static bool TakesSlot(const rules::RuleAnswer& rule) {
        return rule.action == rules::RuleAction::Maximize;
    }
    // Shows an error's text, or a notice, in a balloon: a box would hold up
    // the ticks until the user clicks.
    void Tell(const std::optional<std::string>& error);

    // The create step's decision about the top-level window h: the checks,
    // the rules, the action. cause says what brought a waiting window back.
    // afterDelayMs: decided at the end of its rule's delay, which it waited.
    void Decide(platform::WindowHandle h, LateCause cause,
                std::optional<std::uint64_t> afterDelayMs = std::nullopt);
    // The rules' answer for a window that passed the checks; reads the
    // title, class and, where a rule needs it, the program into `record`,
    // unless the record holds its class already and the program is known.
    // *app (when given) says what the program's look-up found of a store
    // app's frame's app.
    rules::RuleAnswer AskRules(platform::WindowHandle h, LogRecord& record,
                               AppLookup* app = nullptr,
                               const std::optional<std::wstring>& knownProgram = std::nullopt);
    // The whole path of the program of window h, as the rules, the log and
    // the AddRule key name it: for a store app's frame (className is h's
    // class, read already), that of the app's window in it; else, and while
    // the frame holds none, h's own. *app (when given) says which.
    std::wstring ProgramOf(platform::WindowHandle h, std::wstring_view className,
                           AppLookup* app = nullptr);
    // Fills the record's title and class unless they were read on the way.
    void Describe(LogRecord& record);
    // What happens to a window that passed the checks, by the rules' answer;
    // false when its program did not answer and nothing was done.
    bool Act(platform::WindowHandle h, const rules::RuleAnswer& rule, LogRecord& record);
    // Puts a window among the waiting ones; one pushed out is logged.
    void Wait(platform::WindowHandle h);
    // Records the decision when the log is on.
    void Log(LogRecord& record, Outcome outcome, int number = 0);
    // Whether a change may be posted to h: not while its program has stopped
    // answering, nor while an earlier change to it is still unhandled.
    bool MayPostTo(platform::WindowHandle h);
    // Where a slot move was posted to.
    struct SlotMove {
        int monitor;  // the index of the window's monitor in the screen's list
        platform::Bounds slot;
    };
    // Posts the move of h to the slot of its monitor (and logs it); nothing
    // when that monitor has no slot.
    std::optional<SlotMove> MoveToSlot(platform::WindowHandle h);
    void WaitForSlot(platform::WindowHandle h);
    // Tells once per program and session that it runs with higher rights.
    void TellMayBeRefused(platform::WindowHandle h, const std::wstring& program);

    // The keys' actions on the foreground window, once it passed the key's
    // walk (KeyActions.cpp). record names the window and the key.
    void MaximizeByKey(LogRecord& record);
    void LeaveAloneByKey(LogRecord& record);
    void AddRuleByKey(LogRecord& record);

    // Every window question of one create event or tick asked once.
    platform::MemoDesktop memo_;
    platform::Platform platform_;
    const Switches& switches_;
    const slots::SlotTable& slots_;
    platform::Timer& slotTimer_;
    platform::TrayIcon& notices_;
    settings::SettingsFile& settingsFile_;
    rules::RuleBook book_;
    DecisionLog log_;
    HandledSet handled_;
    FollowUps followUps_;
    // Whether a window's program runs with higher rights, kept per process.
    Elevation elevation_;
    // The programs told about in this session, by their case-folded name.
    std::unordered_set<std::wstring> told_;
    // The ticks so far of the 500 ms timer and of the slot timer: the
    // clocks of the follow-ups they drive.
    std::uint64_t ticks_ = 0;
    std::uint64_t slotTicks_ = 0;
    KeyRegistration keys_;
    // The rules' read and keys the keys were last held for.
    int keysLoads_ = -1;
    rules::HotkeySet keysHeldFor_;
};

}  // namespace pelnora::watch
