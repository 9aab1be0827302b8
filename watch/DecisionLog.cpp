/*
 * Turns decisions about windows into lines of text, holds them in memory and appends them to a
 * file. Record skips a repeat, stamps the line with the clock's time and adds it to buffer_.
 * WriteBuffer, reached from Flush or from a Record that overfills the buffer, moves the text to
 * disk and renames a file that would grow too large. An error does not stop the log: Failed keeps
 * the first message until a Flush hands it out.
 */
#include "watch/DecisionLog.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/Escape.h"
#include "common/Utf8.h"

namespace pelnora::watch {

const char* OutcomeText(Outcome outcome) { return RowOf(outcome).text; }

bool OutcomeTakesNumber(Outcome outcome) { return RowOf(outcome).takesNumber; }

std::string FormatOutcome(Outcome outcome, int number) {
    const OutcomeRow& row = RowOf(outcome);
    std::string text = row.text;
    if (row.takesNumber) {
        text += ' ';
        text += std::to_string(number);
        // No space goes in front of the unit; one that is wanted has to be part of row.unit.
        text += row.unit;
    }
    return text;
}

Outcome OutcomeOf(const rules::RuleAnswer& answer) {
    switch (answer.action) {
        case rules::RuleAction::Ignore:
            return answer.byDefault ? Outcome::IgnoredByDefault : Outcome::IgnoredByRule;
        case rules::RuleAction::MaximizeOnly:
            return answer.byDefault ? Outcome::MaximizeOnlyByDefault : Outcome::MaximizeOnlyByRule;
        case rules::RuleAction::Maximize:
            break;
    }
    // Here the rule number decides, not byDefault: rule 3 gives MaximizeRequestedByRule, rule 0
    // gives MaximizeRequested.
    return answer.rule != 0 ? Outcome::MaximizeRequestedByRule : Outcome::MaximizeRequested;
}

std::string EscapeLogText(std::wstring_view text) {
    return EscapeControlCharacters(WideToUtf8Lossy(text));
}

std::string FormatLocalTime(const platform::LocalTime& t) {
    // The usual form takes 23 characters and a terminating null; snprintf cuts longer text off
    // instead of writing past the array.
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second, t.millisecond);
    return text;
}

const char* LateCauseText(LateCause cause) {
    switch (cause) {
        case LateCause::None:
            return "";
        case LateCause::Shown:
            return " when shown";
        case LateCause::Titled:
            return " when titled";
        case LateCause::Focused:
            return " when focused";
        case LateCause::Looked:
            return " when looked at again";
        case LateCause::Uncloaked:
            return " when uncloaked";
        case LateCause::AppCame:
            return " when its app came";
        case LateCause::NoApp:
            return " when its app did not come";
    }
    return "";
}

std::string FormatDecisionLine(const platform::LocalTime& time, const LogRecord& decision) {
    std::string line = FormatLocalTime(time);
    line += '\t';
    line += std::to_string(static_cast<unsigned long long>(decision.window));
    line += '\t';
    line += EscapeLogText(decision.title);
    line += '\t';
    line += EscapeLogText(decision.className);
    line += '\t';
    line += EscapeLogText(decision.exe);
    line += '\t';
    if (!decision.key.empty()) {
        line += decision.key;
        line += ": ";
    }
    line += FormatOutcome(decision.outcome, decision.number);
    line += LateCauseText(decision.late);
    // Tests for presence, not for a value above zero: a wait of 0 is written as " after 0 ms".
    if (decision.afterMs) {
        line += " after ";
        line += std::to_string(*decision.afterMs);
        line += " ms";
    }
    if (decision.mayBeRefused) line += ", may be refused: the program runs as administrator";
    line += "\r\n";
    return line;
}

DecisionLog::DecisionLog(platform::AppendFiles& files, platform::Desktop& desktop,
                         std::wstring path, Clock clock)
    : files_(files), desktop_(desktop), path_(std::move(path)), clock_(std::move(clock)) {}

std::size_t DecisionLog::SeenHash::operator()(const Seen& seen) const noexcept {
    std::uint64_t h = static_cast<std::uint64_t>(seen.window) * 0x9E3779B97F4A7C15u;
    // The outcome fills the upper half and the number the lower: outcome value 2 with number 5
    // gives 0x200000005. The cast to 32 bits keeps a negative number from spilling into the
    // outcome's half.
    h ^= (static_cast<std::uint64_t>(seen.outcome) << 32) + static_cast<std::uint32_t>(seen.number);
    return static_cast<std::size_t>(h ^ (h >> 29));
}

void DecisionLog::SetEnabled(bool enabled) {
    if (!enabled) ForgetAll();
    enabled_ = enabled;
}

void DecisionLog::Record(const LogRecord& decision) {
    if (!enabled_) return;
    if (decision.key.empty()) {
        const Seen seen{decision.window, decision.outcome, decision.number};
        if (seen_.contains(seen)) return;
        // Windows can give a destroyed window's handle to a new one, whose first line an old entry
        // would then suppress.
        prune_.Prune(seen_, [&](const Seen& old) { return !desktop_.IsWindow(old.window); });
        seen_.insert(seen);
    }
    buffer_ += FormatDecisionLine(clock_(), decision);
    if (buffer_.size() > kMaxBufferBytes) WriteBuffer();
}

std::optional<std::string> DecisionLog::Flush() {
    WriteBuffer();
    // Hands the message out and clears it; reported_ stays set, so later failures return nothing.
    return std::exchange(pendingError_, std::nullopt);
}

void DecisionLog::WriteBuffer() {
    if (buffer_.empty()) return;
    // Dropped whatever happens: a log that cannot be written must not grow
    // in memory.
    const std::string lines = std::exchange(buffer_, std::string());
    // A size that cannot be read counts as 0: no rename is tried, and the header goes in front of
    // the lines.
    std::uint64_t size = files_.Size(path_).value_or(0);
    // With 1048000 bytes in the file, 600 more make 1048600, past the limit of 1048576, so the
    // file is renamed first. Reaching the limit exactly still appends.
    if (size > 0 && size + lines.size() > kMaxFileBytes) {
        const platform::FileOutcome renamed = files_.Rename(path_, path_ + L".1");
        // Nothing is appended after a failed rename, which keeps the file within its limit at the
        // cost of these lines.
        if (!renamed.ok) return Failed(renamed.error);
        size = 0;
    }
    const platform::FileOutcome appended =
        files_.Append(path_, size == 0 ? kHeader + lines : lines);
    if (!appended.ok) Failed(appended.error);
}

void DecisionLog::Failed(const std::string& reason) {
    if (reported_) return;
    reported_ = true;
    pendingError_ =
        "Cannot write the decision log \"" + pelnora::WideToUtf8Lossy(path_) + "\": " + reason;
}

void DecisionLog::Forget(platform::WindowHandle window) {
    // One window can have several entries, one for each outcome and number, so the whole set is
    // gone through.
    std::erase_if(seen_, [window](const Seen& seen) { return seen.window == window; });
}

void DecisionLog::ForgetAll() {
    seen_.clear();
    prune_.Reset();
}

}  // namespace pelnora::watch
