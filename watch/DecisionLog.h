// The decision log: while the rules' Log switch is on, one line per
// decision about a window goes to pelnora.log beside pelnora.xml, so that a
// user can see why a window was or was not touched and which names to
// enter in a rule.
//
// A line is UTF-8, tab-separated, ended by CR LF:
//   time (ISO 8601, local, to the millisecond), handle (decimal), title,
//   class, executable file name (empty unless it was looked up), outcome
// Control characters in the texts are written as \t, \n, \r or \xHH (and
// U+2028, U+2029 as \u2028, \u2029), so a line stays one line. A new file
// starts with a line naming the columns.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/AppendFile.h"
#include "platform/Desktop.h"
#include "platform/LocalClock.h"
#include "watch/Rules.h"
#include "wintools/Quorvane.h"

namespace pelnora::watch {

// What happened to a window, each with one text. The texts of those marked
// "N" end in a number that the decision gives.
enum class Outcome {
    MaximizeRequested,        // maximize requested
    MaximizeRequestedByRule,  // maximize requested by rule N
    MaximizeOnlyByRule,       // maximize requested without the custom size by rule N
    MaximizeOnlyByDefault,    // maximize requested without the custom size by the default
    MoveRequested,     // move requested, slot N (the slot's index + 1: as the editor's caption
                       // numbers monitors while each monitor uses the slot of its position)
    Hidden,            // left alone: hidden
    Untitled,          // left alone: untitled
    ProgramManager,    // left alone: Program Manager
    Minimized,         // left alone: minimized
    Disabled,          // left alone: disabled
    OutOfRange,        // left alone: beyond the position limits
    TooSmall,          // left alone: smaller than a caption button
    Excluded,          // left alone: excluded by table row N
    AlreadyMaximized,  // left alone: already maximized
    NotMaximized,      // left alone: not maximized (the always mode moves only maximized windows)
    NoMaximizeBox,     // left alone: without a maximize box
    AlreadyHandled,    // left alone: already handled
    Vanished,          // left alone: vanished
    NotAnswering,      // left alone: program not answering
    IgnoredByRule,     // left alone: by rule N
    IgnoredByDefault,  // left alone: by the default
    MovedToMonitor,    // moved to monitor N (the monitor list's position + 1, as モニタN)
    NoSuchMonitor,     // stays on its monitor: no monitor N
    NoSlot,            // no custom size: no slot for monitor N
};

// The outcome's text, without its number.
const char* OutcomeText(Outcome outcome);
bool OutcomeTakesNumber(Outcome outcome);
// The text with the number added where the outcome takes one.
std::string FormatOutcome(Outcome outcome, int number);

// The outcome of a decision of the rules; its number is decision.rule.
Outcome OutcomeOf(const RuleDecision& decision);

// What made pelnora decide a window that was hidden or untitled at its
// create events (the rules' LateWindows); the log adds it to the outcome.
enum class LateCause {
    None,     // a create event, as usual
    Shown,    // " when shown": EVENT_OBJECT_SHOW of the window itself
    Titled,   // " when titled": EVENT_OBJECT_NAMECHANGE of the window itself
    Focused,  // " when focused": focus given to it or to a window inside it
    Looked,   // " when looked at again": the 500 ms timer
};
const char* LateCauseText(LateCause cause);

struct Decision {
    platform::WindowHandle window = 0;
    std::wstring title;
    std::wstring className;
    std::wstring exe;  // empty unless it was looked up
    Outcome outcome = Outcome::MaximizeRequested;
    int number = 0;  // slot, table row, rule or monitor, for the outcomes that take one
    LateCause late = LateCause::None;
    // The window's program runs with higher rights than pelnora: Windows may
    // refuse the request ("may be refused: the program runs as administrator").
    bool mayBeRefused = false;
};

// One line of the log, CR LF included.
std::string FormatDecisionLine(const platform::LocalTime& time, const Decision& decision);
// A text with its control characters escaped, in UTF-8 (a lone surrogate
// becomes U+FFFD).
std::string EscapeLogText(std::wstring_view text);
std::string FormatLocalTime(const platform::LocalTime& time);

// "pelnora.log" in the folder of the settings file.
std::wstring LogFileBeside(const std::wstring& settingsFile);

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
    // keeps failing the same way is logged once. A buffer grown past
    // kMaxBufferBytes is written at once.
    void Record(const Decision& decision);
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
    // The memory of logged outcomes is pruned of windows that no longer
    // exist once it has doubled since it was last pruned, as the handled
    // list is: constant time per entry on average, and it stays below twice
    // the outcomes of existing windows (or this).
    static constexpr std::size_t kMinPruneSize = 16;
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
    std::size_t pruneAt_ = kMinPruneSize;
    bool reported_ = false;
    std::optional<std::string> pendingError_;
};

}  // namespace pelnora::watch
