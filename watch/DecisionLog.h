// The decision log: while the rules' Log switch is on, one line per
// decision about a window goes to pelnora.log beside pelnora.xml, so that a
// user can see why a window was or was not touched and which names to
// enter in a rule.
//
// A line is UTF-8, tab-separated, ended by CR LF:
//   time (ISO 8601, local, to the millisecond), handle (decimal), title,
//   class, executable file name (empty unless it was looked up), outcome
//   (after the key and ": " when a key asked for it)
// Control characters in the texts are written as \t, \n, \r or \xHH (and
// U+2028, U+2029 as \u2028, \u2029), so a line stays one line. A new file
// starts with a line naming the columns.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "common/PruneWhenDoubled.h"
#include "platform/AppendFile.h"
#include "platform/Desktop.h"
#include "platform/LocalClock.h"
#include "rules/Rules.h"
#include "watch/Outcomes.h"

namespace pelnora::watch {

// The outcome's text, without its number.
const char* OutcomeText(Outcome outcome);
bool OutcomeTakesNumber(Outcome outcome);
// The text with the number added where the outcome takes one.
std::string FormatOutcome(Outcome outcome, int number);

// The outcome of a decision of the rules; its number is decision.rule.
Outcome OutcomeOf(const rules::RuleAnswer& answer);

// What made pelnora decide a window that was hidden or untitled at its
// create events (the rules' LateWindows), or a store app's frame that
// waited for its app; the log adds it to the outcome.
enum class LateCause {
    None,       // a create event, as usual
    Shown,      // " when shown": EVENT_OBJECT_SHOW of the window itself
    Titled,     // " when titled": EVENT_OBJECT_NAMECHANGE of the window itself
    Focused,    // " when focused": focus given to it or to a window inside it
    Looked,     // " when looked at again": the 500 ms timer
    Uncloaked,  // " when uncloaked": EVENT_OBJECT_UNCLOAKED of the window itself
    // A store app's frame that waited for its app (AppFrames.h):
    AppCame,  // " when its app came": its app's window is in it now
    NoApp,    // " when its app did not come": its time is up
};
const char* LateCauseText(LateCause cause);

struct LogRecord {
    platform::WindowHandle window = 0;
    std::wstring title;
    std::wstring className;
    std::wstring exe;  // empty unless it was looked up
    Outcome outcome = Outcome::MaximizeRequested;
    int number = 0;  // slot, table row, rule or monitor, for the outcomes that take one
    LateCause late = LateCause::None;
    // Decided at the end of its rule's Delay, after this long.
    std::optional<std::uint64_t> afterMs = std::nullopt;
    // The window's program runs with higher rights than pelnora: Windows may
    // refuse the request ("may be refused: the program runs as administrator").
    bool mayBeRefused = false;
    // The key whose press this is, as the line names it in front of the
    // outcome ("key Maximize (Ctrl+Alt+M)"); empty for the watcher's own
    // decisions. Each press is logged, the same outcome again too.
    std::string key = {};
};

// One line of the log, CR LF included.
std::string FormatDecisionLine(const platform::LocalTime& time, const LogRecord& decision);
// A text with its control characters escaped, in UTF-8 (a lone surrogate
// becomes U+FFFD).
std::string EscapeLogText(std::wstring_view text);
std::string FormatLocalTime(const platform::LocalTime& time);

class DecisionLog {
public:
    using Clock = std::function<platform::LocalTime()>;

    DecisionLog(platform::AppendFiles& files, platform::Desktop& desktop, std::wstring path,
                Clock clock = platform::CurrentLocalTime);

    // Off at first. Switching it off forgets which outcomes were logged
    // (buffered lines stay until Flush).
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }
    const std::wstring& Path() const { return path_; }

    // Buffers the decision's line, unless the log is off or this window
    // already had this outcome (with this number) logged: a window that
    // keeps failing the same way is logged once. A key's decision is logged
    // each time. A buffer grown past
    // kMaxBufferBytes is written at once.
    void Record(const LogRecord& decision);
    // Writes the buffered lines. When the file would grow past
    // kMaxFileBytes it first becomes Path() + ".1" (replacing an older one)
    // and a new file starts. When writing fails the lines are dropped, the
    // log goes on, and the first failure's message (also one met inside
    // Record) is returned once; otherwise nothing.
    [[nodiscard]] std::optional<std::string> Flush();

    // What was logged for the window (at its destruction), or for all (when
    // Stop is toggled and windows count as new again).
    void Forget(platform::WindowHandle window);
    void ForgetAll();

    std::size_t RememberedCount() const { return seen_.size(); }
    std::size_t BufferedBytes() const { return buffer_.size(); }

    static constexpr std::uint64_t kMaxFileBytes = 1u << 20;
    static constexpr std::size_t kMaxBufferBytes = 64u << 10;
    static constexpr const char kHeader[] = "time\thandle\ttitle\tclass\texecutable\toutcome\r\n";

private:
    struct Seen {
        platform::WindowHandle window;
        Outcome outcome;
        int number;
        friend bool operator==(const Seen&, const Seen&) = default;
    };
    struct SeenHash {
        std::size_t operator()(const Seen& seen) const noexcept;
    };

    void WriteBuffer();
    void Failed(const std::string& reason);

    platform::AppendFiles& files_;
    platform::Desktop& desktop_;
    std::wstring path_;
    Clock clock_;
    bool enabled_ = false;
    std::string buffer_;
    std::unordered_set<Seen, SeenHash> seen_;
    // The memory of logged outcomes drops windows that no longer exist, as
    // the handled list does.
    PruneWhenDoubled prune_;
    bool reported_ = false;
    std::optional<std::string> pendingError_;
};

}  // namespace pelnora::watch
