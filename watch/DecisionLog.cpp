#include "watch/DecisionLog.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/Escape.h"
#include "common/Utf8.h"

namespace pelnora::watch {

namespace {

struct OutcomeInfo {
    const char* text;
    bool number;
};

OutcomeInfo Info(Outcome outcome) {
    switch (outcome) {
        case Outcome::MaximizeRequested:
            return {"maximize requested", false};
        case Outcome::MaximizeRequestedByRule:
            return {"maximize requested by rule", true};
        case Outcome::MaximizeOnlyByRule:
            return {"maximize requested without the custom size by rule", true};
        case Outcome::MaximizeOnlyByDefault:
            return {"maximize requested without the custom size by the default", false};
        case Outcome::MoveRequested:
            return {"move requested, slot", true};
        case Outcome::Hidden:
            return {"left alone: hidden", false};
        case Outcome::Untitled:
            return {"left alone: untitled", false};
        case Outcome::ProgramManager:
            return {"left alone: Program Manager", false};
        case Outcome::Minimized:
            return {"left alone: minimized", false};
        case Outcome::Disabled:
            return {"left alone: disabled", false};
        case Outcome::OutOfRange:
            return {"left alone: beyond the position limits", false};
        case Outcome::TooSmall:
            return {"left alone: smaller than a caption button", false};
        case Outcome::Excluded:
            return {"left alone: excluded by table row", true};
        case Outcome::AlreadyMaximized:
            return {"left alone: already maximized", false};
        case Outcome::NotMaximized:
            return {"left alone: not maximized", false};
        case Outcome::NoMaximizeBox:
            return {"left alone: without a maximize box", false};
        case Outcome::AlreadyHandled:
            return {"left alone: already handled", false};
        case Outcome::Vanished:
            return {"left alone: vanished", false};
        case Outcome::NotAnswering:
            return {"left alone: program not answering", false};
        case Outcome::IgnoredByRule:
            return {"left alone: by rule", true};
        case Outcome::IgnoredByDefault:
            return {"left alone: by the default", false};
        case Outcome::MovedToMonitor:
            return {"moved to monitor", true};
        case Outcome::NoSuchMonitor:
            return {"stays on its monitor: no monitor", true};
        case Outcome::NoSlot:
            return {"no custom size: no slot for monitor", true};
    }
    return {"", false};
}

}  // namespace

const char* OutcomeText(Outcome outcome) { return Info(outcome).text; }

bool OutcomeTakesNumber(Outcome outcome) { return Info(outcome).number; }

std::string FormatOutcome(Outcome outcome, int number) {
    const OutcomeInfo info = Info(outcome);
    std::string text = info.text;
    if (info.number) {
        text += ' ';
        text += std::to_string(number);
    }
    return text;
}

Outcome OutcomeOf(const RuleDecision& decision) {
    switch (decision.action) {
        case RuleAction::Ignore:
            return decision.byDefault ? Outcome::IgnoredByDefault : Outcome::IgnoredByRule;
        case RuleAction::MaximizeOnly:
            return decision.byDefault ? Outcome::MaximizeOnlyByDefault
                                      : Outcome::MaximizeOnlyByRule;
        case RuleAction::Maximize:
            break;
    }
    return decision.rule != 0 ? Outcome::MaximizeRequestedByRule : Outcome::MaximizeRequested;
}

std::string EscapeLogText(std::wstring_view text) {
    return EscapeControlCharacters(WideToUtf8Lossy(text));
}

std::string FormatLocalTime(const platform::LocalTime& t) {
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
    }
    return "";
}

std::string FormatDecisionLine(const platform::LocalTime& time, const Decision& decision) {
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
    line += FormatOutcome(decision.outcome, decision.number);
    line += LateCauseText(decision.late);
    if (decision.mayBeRefused) line += ", may be refused: the program runs as administrator";
    line += "\r\n";
    return line;
}

std::wstring LogFileBeside(const std::wstring& settingsFile) {
    const std::size_t slash = settingsFile.find_last_of(L"\\/");
    return (slash == std::wstring::npos ? std::wstring() : settingsFile.substr(0, slash + 1)) +
           L"pelnora.log";
}

DecisionLog::DecisionLog(platform::AppendFiles& files, platform::Desktop& desktop,
                         std::wstring path, Clock clock)
    : files_(files), desktop_(desktop), path_(std::move(path)), clock_(std::move(clock)) {}

std::size_t DecisionLog::SeenHash::operator()(const Seen& seen) const noexcept {
    std::uint64_t h = static_cast<std::uint64_t>(seen.window) * 0x9E3779B97F4A7C15u;
    h ^= (static_cast<std::uint64_t>(seen.outcome) << 32) + static_cast<std::uint32_t>(seen.number);
    return static_cast<std::size_t>(h ^ (h >> 29));
}

void DecisionLog::SetEnabled(bool enabled) {
    if (!enabled) ForgetAll();
    enabled_ = enabled;
}

void DecisionLog::Record(const Decision& decision) {
    if (!enabled_) return;
    const Seen seen{decision.window, decision.outcome, decision.number};
    if (seen_.contains(seen)) return;
    if (seen_.size() >= pruneAt_) {
        std::erase_if(seen_, [&](const Seen& old) { return !desktop_.IsWindow(old.window); });
        pruneAt_ = std::max(kMinPruneSize, 2 * seen_.size());
    }
    seen_.insert(seen);
    buffer_ += FormatDecisionLine(clock_(), decision);
    if (buffer_.size() > kMaxBufferBytes) WriteBuffer();
}

std::optional<std::string> DecisionLog::Flush() {
    WriteBuffer();
    return std::exchange(pendingError_, std::nullopt);
}

void DecisionLog::WriteBuffer() {
    if (buffer_.empty()) return;
    // Dropped whatever happens: a log that cannot be written must not grow
    // in memory.
    const std::string lines = std::exchange(buffer_, std::string());
    std::uint64_t size = files_.Size(path_).value_or(0);
    if (size > 0 && size + lines.size() > kMaxFileBytes) {
        const platform::FileOutcome renamed = files_.Rename(path_, path_ + L".1");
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
    std::erase_if(seen_, [window](const Seen& seen) { return seen.window == window; });
}

void DecisionLog::ForgetAll() {
    seen_.clear();
    pruneAt_ = kMinPruneSize;
}

}  // namespace pelnora::watch
