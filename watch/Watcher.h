// The watcher: what happens to the windows of other programs. It owns what
// watching needs (the handled windows, the moves waiting for a maximized
// window, the memo of window questions, the rules and the decision log) and
// decides each window by walking the one table of checks (WindowChecks.h).
// The main form's handlers hand their events and ticks to it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_set>
#include <string>
#include <vector>

#include "platform/AppendFile.h"
#include "platform/MemoDesktop.h"
#include "platform/Platform.h"
#include "platform/Ui.h"
#include "watch/DecisionLog.h"
#include "watch/HandledSet.h"
#include "watch/LateWindows.h"
#include "watch/SlotTable.h"
#include "watch/Switches.h"
#include "watch/WindowRules.h"
#include "wintools/Elevation.h"

namespace pelnora::watch {

class Watcher {
public:
    // The switches and the slot table are read as they stand at each use;
    // slotTimer ticks SlotTimerTick while a move waits; notices shows what
    // the user should know (a program pelnora may not change). The decision
    // log, when the rules switch it on, is written beside the settings file.
    Watcher(platform::Platform& platform, const Switches& switches, const SlotTable& slots,
            const std::wstring& settingsFile, platform::AppendFiles& logFiles,
            platform::Timer& slotTimer, platform::TrayIcon& notices);
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // A create event: m is the window that raised it, often a control.
    void WindowCreated(platform::WindowHandle m);
    // A destroy event: m itself leaves the handled windows, never its
    // top-level window.
    void WindowDestroyed(platform::WindowHandle m);
    // A window shown or renamed (itself: the event is about m, not an
    // object inside it), or focus given to m: a window that waits is
    // decided again.
    void WindowChanged(std::uint32_t event, platform::WindowHandle m, bool itself);
    // The 500 ms timer's look at the waiting windows, for a desktop that
    // raises none of those events (Wine) or a program that raises them late.
    void LateWindowsTick();
    // The always mode's tick: the maximized foreground window back to its
    // monitor's slot, while the custom size and the always mode are on.
    void AlwaysModeTick();
    // Posts the waiting moves of the windows that show themselves maximized.
    void SlotTimerTick();
    // Watching stopped or resumed: every open window counts as new again.
    void Restart();

    // Reads the rules again when the settings file has changed; the error
    // of a broken file comes back once for its stamp.
    [[nodiscard]] std::optional<std::string> RefreshRules();
    // Writes the log's buffered lines; a failure comes back once.
    [[nodiscard]] std::optional<std::string> FlushLog() { return rules_.FlushLog(); }
    // pelnora's own save of the settings file, which is then no change.
    void OwnSave(const std::function<void()>& save) { rules_.OwnSave(save); }

    const WindowRules& Rules() const { return rules_; }
    // The windows that wait to be decided again (the rules' LateWindows).
    const LateWindows& Late() const { return late_; }
    HandledSet& Handled() { return handled_; }
    const HandledSet& Handled() const { return handled_; }
    // Windows shown maximized whose move to the slot waits until they are.
    std::size_t SlotPendingCount() const { return slotPending_.size(); }

    // Interval of the slot timer; how many of its ticks a window that
    // answers may take to show itself maximized; and how many in all, also
    // while its program does not answer, before its move is given up.
    static constexpr unsigned kSlotTimerIntervalMs = 50;
    static constexpr int kSlotWaitTicks = 40;
    static constexpr int kSlotWaitLimitTicks = 60'000 / kSlotTimerIntervalMs;

private:
    struct SlotPending {
        platform::WindowHandle window;
        int answeringTicksLeft;
        int ticksLeft;
    };

    // The create step's decision about the top-level window h: the checks,
    // the rules, the action. cause says what brought a waiting window back.
    void Decide(platform::WindowHandle h, LateCause cause);
    // What happens to a window that passed the checks, by the rules' decision.
    void Act(platform::WindowHandle h, const RuleDecision& rule, Decision& decision);
    // Records the decision when the log is on.
    void Log(Decision& decision, Outcome outcome, int number = 0);
    // Whether a change may be posted to h: not while its program has stopped
    // answering, nor while an earlier change to it is still unhandled.
    bool MayPostTo(platform::WindowHandle h);
    // Posts the move of h to the slot of its monitor (and logs it).
    void MoveToSlot(platform::WindowHandle h);
    void WaitForSlot(platform::WindowHandle h);
    // Tells once per program and session that it runs with higher rights.
    void TellMayBeRefused(platform::WindowHandle h, const std::wstring& program);
    void DropSlotPending();

    // Every window question of one create event or tick asked once.
    platform::MemoDesktop memo_;
    platform::Platform platform_;
    const Switches& switches_;
    const SlotTable& slots_;
    platform::Timer& slotTimer_;
    platform::TrayIcon& notices_;
    WindowRules rules_;
    HandledSet handled_;
    LateWindows late_;
    // Whether a window's program runs with higher rights, kept per process.
    wintools::Elevation elevation_;
    // The programs told about in this session, by their case-folded name.
    std::unordered_set<std::wstring> told_;
    // The 500 ms timer's ticks so far: the clock of the waiting windows.
    std::uint64_t ticks_ = 0;
    std::vector<SlotPending> slotPending_;
};

}  // namespace pelnora::watch
