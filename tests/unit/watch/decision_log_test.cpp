// The decision log: line format and escaping, the outcomes' texts, once
// per window and outcome with a pruned memory, buffering, rotation at 1 MB,
// a write failure told once; the real append-file calls, file stamp and
// clock.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/fake/FakeAppendFiles.h"
#include "platform/fake/FakePlatform.h"
#include "common/Utf8.h"
#include "unit/support/settings_support.h"
#include "watch/DecisionLog.h"

namespace pelnora::watch {
namespace {

using platform::LocalTime;
using platform::WindowHandle;
using platform::fake::FakeAppendFiles;
using settings::testing::HasText;

constexpr wchar_t kLog[] = L"C:\\Users\\u\\AppData\\Roaming\\Quorvane\\pelnora\\pelnora.log";
// The log is handed just kLog, so the rotation tests also check that it forms this name itself, by
// adding ".1" to the full name.
constexpr wchar_t kOld[] = L"C:\\Users\\u\\AppData\\Roaming\\Quorvane\\pelnora\\pelnora.log.1";
// A std::string copy, so the tests can join it to expected lines with + and search for it.
const std::string kHeader = DecisionLog::kHeader;

// Runs a log that is already switched on against in-memory files, a fake desktop and a clock that
// moves with each reading, so expected lines can be spelled out to the millisecond.
class DecisionLogTest : public ::testing::Test {
protected:
    // The clock is a callback into this fixture: a time is read through Tick, so reading it also
    // advances ms.
    DecisionLogTest() : log(files, f.desktop, kLog, [this] { return Tick(); }) {
        // A new log starts switched off, as OffItTouchesNoFile checks; without this call nothing
        // would be recorded.
        log.SetEnabled(true);
    }

    // Each line a millisecond later than the one before.
    LocalTime Tick() {
        // Ms is the next value to hand out, so the first line of a test carries .000 and the
        // second .001.
        LocalTime t{2024, 3, 9, 14, 5, 7, ms};
        // Wraps after 999 to keep the field at three digits. Tests that write thousands of lines
        // see times repeat, so they must not rely on times being unique.
        ms = (ms + 1) % 1000;
        return t;
    }
    WindowHandle Window() { return f.desktop.AddWindow({}); }
    // The executable is left empty, so lines made here have two tabs in a row before the outcome.
    // The number matters just for outcomes that take one.
    static LogRecord Make(WindowHandle h, Outcome outcome, int number = 0) {
        return LogRecord{h, L"Title", L"Class", L"", outcome, number};
    }
    std::string Written() const { return files.Content(kLog).value_or("<none>"); }
    // The lines written, without the header.
    int LineCount() const {
        // Counts line ends: escaping keeps raw CR LF out of the fields, so one pair stands for one
        // line. A header with two lines after it has three pairs and gives 2.
        const std::string text = Written();
        int lines = 0;
        // Stepping by 2 moves past the pair just found; otherwise the search would find the same
        // one forever.
        for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2)
            ++lines;
        // The header is subtracted when the text starts with it, so a file filled by the test
        // without a header still counts right.
        return lines - (text.rfind(kHeader, 0) == 0 ? 1 : 0);
    }

    // Members are built in this order and destroyed in reverse. The log uses the desktop, the
    // files and ms, so it must stay last.
    platform::fake::FakePlatform f;
    FakeAppendFiles files;
    // Also shows whether the clock was read at all: it stays 0 until the first Tick.
    int ms = 0;
    DecisionLog log;
};

TEST_F(DecisionLogTest, OneTabSeparatedLineADecisionAfterTheHeader) {
    // In decimal 6699 (4096 + 2560 + 32 + 11), the form the line is expected to show.
    const WindowHandle h = 0x1A2B;
    log.Record(
        {h, L"Untitled - Notepad", L"Notepad", L"notepad.exe", Outcome::MaximizeRequested, 0});
    // The same window again, but with another outcome, so it is not dropped as a repeat. The empty
    // executable must still keep its column, seen as two tabs in a row.
    log.Record({h, L"Untitled - Notepad", L"Notepad", L"", Outcome::MoveRequested, 2});
    log.Record({77, L"", L"tooltips_class32", L"", Outcome::Hidden, 0});
    // Flush returns an optional error text, so a false result means that nothing went wrong. The
    // other tests read it the same way.
    EXPECT_FALSE(log.Flush());
    EXPECT_EQ(Written(),
              kHeader +
                  "2024-03-09T14:05:07.000\t6699\tUntitled - "
                  "Notepad\tNotepad\tnotepad.exe\tmaximize requested\r\n"
                  "2024-03-09T14:05:07.001\t6699\tUntitled - Notepad\tNotepad\t\tmove requested, "
                  "slot 2\r\n"
                  "2024-03-09T14:05:07.002\t77\t\ttooltips_class32\t\tleft alone: hidden\r\n");
    // Spells the header out once. The other checks compare with the constant and would follow a
    // changed header without noticing.
    EXPECT_EQ(kHeader, "time\thandle\ttitle\tclass\texecutable\toutcome\r\n");
}

TEST_F(DecisionLogTest, HandlesAreUnsignedDecimals) {
    // The top bit is set: read as a signed 64-bit number this would print as -2147478988 instead
    // of the value expected below.
    const WindowHandle big = static_cast<WindowHandle>(0xFFFFFFFF80001234ull);
    log.Record(Make(big, Outcome::Vanished));
    EXPECT_FALSE(log.Flush());
    EXPECT_TRUE(HasText(Written(), "\t18446744071562072628\tTitle\t"));
}

TEST(DecisionLogFormat, TimeIsIso8601LocalToTheMillisecond) {
    // Milliseconds are padded to three digits: 7 becomes .007, not .7, which would read as 700.
    EXPECT_EQ(FormatLocalTime({2025, 12, 31, 23, 59, 58, 7}), "2025-12-31T23:59:58.007");
    // A year below 1000 is padded to four digits, so the time column keeps its width.
    EXPECT_EQ(FormatLocalTime({987, 1, 2, 3, 4, 5, 999}), "0987-01-02T03:04:05.999");
}

TEST(DecisionLogFormat, ControlCharactersAreEscapedAndTextIsUtf8) {
    struct Row {
        std::wstring in;
        std::string out;
    };
    const Row rows[] = {
        {L"plain", "plain"},
        {L"a\tb", "a\\tb"},
        {L"line\r\nbreak", "line\\r\\nbreak"},
        {L"bell\x07 esc\x1B nul" + std::wstring(1, L'\0'), "bell\\x07 esc\\x1B nul\\x00"},
        {L"del\x7F next\x85 csi\x9B", "del\\x7F next\\x85 csi\\x9B"},
        {L"ls\u2028ps\u2029", "ls\\u2028ps\\u2029"},
        {L"C:\\path\\kept", "C:\\path\\kept"},  // backslashes stay, so names copy as they are
        {L"\u00E9diteur \u30E1\u30E2\u5E33",
         "\xC3\xA9"
         "diteur \xE3\x83\xA1\xE3\x83\xA2\xE5\xB8\xB3"},
        {L"\U0001F600", "\xF0\x9F\x98\x80"},
        {std::wstring(1, static_cast<wchar_t>(0xD800)) + L"x", "\xEF\xBF\xBDx"},  // lone surrogate
    };
    for (const Row& row : rows) {
        EXPECT_EQ(EscapeLogText(row.in), row.out) << pelnora::WideToUtf8Lossy(row.in);
    }
}

TEST(DecisionLogFormat, EveryFieldIsEscaped) {
    // One control character in each text field. Left raw, the tab would add a column and the CR or
    // LF would break the record over two lines.
    const LogRecord d{5, L"a\tb", L"c\nd", L"e\rf", Outcome::Untitled, 0};
    EXPECT_EQ(FormatDecisionLine({2024, 1, 2, 3, 4, 5, 6}, d),
              "2024-01-02T03:04:05.006\t5\ta\\tb\tc\\nd\te\\rf\tleft alone: untitled\r\n");
}

TEST(DecisionLogFormat, EveryOutcomeHasItsText) {
    struct Row {
        Outcome outcome;
        int number;
        const char* text;
    };
    const Row rows[] = {
        {Outcome::MaximizeRequested, 0, "maximize requested"},
        {Outcome::MaximizeRequestedByRule, 4, "maximize requested by rule 4"},
        {Outcome::MaximizeOnlyByRule, 2, "maximize requested without the custom size by rule 2"},
        {Outcome::MaximizeOnlyByDefault, 0,
         "maximize requested without the custom size by the default"},
        {Outcome::MoveRequested, 1, "move requested, slot 1"},
        {Outcome::Hidden, 0, "left alone: hidden"},
        {Outcome::Untitled, 0, "left alone: untitled"},
        {Outcome::ProgramManager, 0, "left alone: Program Manager"},
        {Outcome::Minimized, 0, "left alone: minimized"},
        {Outcome::Disabled, 0, "left alone: disabled"},
        {Outcome::OutOfRange, 0, "left alone: beyond the position limits"},
        {Outcome::TooSmall, 0, "left alone: smaller than a caption button"},
        {Outcome::Excluded, 3, "left alone: excluded by table row 3"},
        {Outcome::AlreadyMaximized, 0, "left alone: already maximized"},
        {Outcome::NotMaximized, 0, "left alone: not maximized"},
        {Outcome::NoMaximizeBox, 0, "left alone: without a maximize box"},
        {Outcome::AlreadyHandled, 0, "left alone: already handled"},
        {Outcome::Vanished, 0, "left alone: vanished"},
        {Outcome::NotAnswering, 0, "left alone: program not answering"},
        {Outcome::IgnoredByRule, 5, "left alone: by rule 5"},
        {Outcome::IgnoredByDefault, 0, "left alone: by the default"},
    };
    // A number with its unit.
    EXPECT_EQ(FormatOutcome(Outcome::Waits, 300), "waits 300 ms");
    for (const Row& row : rows) {
        EXPECT_EQ(FormatOutcome(row.outcome, row.number), row.text);
        // Outcomes without a number ignore one given by mistake.
        if (!OutcomeTakesNumber(row.outcome)) {
            // The 9 must leave no trace: a hidden window still reads "left alone: hidden", not
            // "left alone: hidden 9".
            EXPECT_EQ(FormatOutcome(row.outcome, 9), row.text);
        }
    }
    // Ties the table to the enum: with 21 rows, IgnoredByDefault must have the value 20. An
    // outcome inserted before it shifts that value and fails here until the table gets its row.
    EXPECT_EQ(std::size(rows), static_cast<std::size_t>(Outcome::IgnoredByDefault) + 1);

    // Every outcome of the table, also one added later: a text of its own
    // (with the unit after its number), which a number follows where the
    // outcome takes one.
    std::set<std::string> texts;
    for (const OutcomeRow& row : kOutcomes) {
        SCOPED_TRACE(::testing::Message() << "outcome " << static_cast<int>(row.outcome));
        // An ASSERT, because the next line builds a std::string from this pointer, which is
        // undefined for null.
        ASSERT_NE(OutcomeText(row.outcome), nullptr);
        const std::string text = OutcomeText(row.outcome);
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text, row.text);
        // The unit is part of the key, so two outcomes may share their words if their units
        // differ. The N stands where the number would go.
        EXPECT_TRUE(texts.insert(text + " N" + row.unit).second)
            << "\"" << text << " N" << row.unit << "\" is another outcome's";
        EXPECT_EQ(OutcomeTakesNumber(row.outcome), row.takesNumber);
        // The unit brings its own leading space: "waits" + " 7" + " ms" gives "waits 7 ms".
        EXPECT_EQ(FormatOutcome(row.outcome, 7), row.takesNumber ? text + " 7" + row.unit : text);
    }
    // Compares the number of distinct texts with the enum's Count, so an outcome added to the enum
    // but not to kOutcomes is noticed.
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(Outcome::Count));
}

TEST(DecisionLogFormat, OutcomesOfTheMonitors) {
    EXPECT_EQ(FormatOutcome(Outcome::MovedToMonitor, 2), "moved to monitor 2");
    // The number comes last in the text, so a sentence that names a monitor has to be worded to
    // end with it.
    EXPECT_EQ(FormatOutcome(Outcome::NoSuchMonitor, 3), "stays on its monitor: no monitor 3");
    EXPECT_EQ(FormatOutcome(Outcome::NoSlot, 1), "no custom size: no slot for monitor 1");
}

TEST(DecisionLogFormat, OutcomesOfTheRules) {
    // An answer left at its defaults counts as maximizing by default, the same as the one spelled
    // out next.
    EXPECT_EQ(OutcomeOf(rules::RuleAnswer{}), Outcome::MaximizeRequested);
    EXPECT_EQ(OutcomeOf(rules::RuleAnswer{rules::RuleAction::Maximize, 0, true}),
              Outcome::MaximizeRequested);
    // The same action gives another outcome once a rule decided it, so the log can name the rule.
    // The last member, true for the default, makes the difference.
    EXPECT_EQ(OutcomeOf(rules::RuleAnswer{rules::RuleAction::Maximize, 2, false}),
              Outcome::MaximizeRequestedByRule);
    EXPECT_EQ(OutcomeOf(rules::RuleAnswer{rules::RuleAction::MaximizeOnly, 2, false}),
              Outcome::MaximizeOnlyByRule);
    EXPECT_EQ(OutcomeOf(rules::RuleAnswer{rules::RuleAction::MaximizeOnly, 0, true}),
              Outcome::MaximizeOnlyByDefault);
    EXPECT_EQ(OutcomeOf(rules::RuleAnswer{rules::RuleAction::Ignore, 3, false}),
              Outcome::IgnoredByRule);
    EXPECT_EQ(OutcomeOf(rules::RuleAnswer{rules::RuleAction::Ignore, 0, true}),
              Outcome::IgnoredByDefault);
}

TEST(DecisionLogFormat, LogFileLiesBesideTheSettingsFile) {
    // The folder stays and the extension is replaced, with backslashes, with slashes and with no
    // folder at all.
    EXPECT_EQ(
        settings::LogFileBeside(L"C:\\Users\\u\\AppData\\Roaming\\Quorvane\\pelnora\\pelnora.xml"),
        L"C:\\Users\\u\\AppData\\Roaming\\Quorvane\\pelnora\\pelnora.log");
    EXPECT_EQ(settings::LogFileBeside(L"/tmp/x/pelnora.xml"), L"/tmp/x/pelnora.log");
    EXPECT_EQ(settings::LogFileBeside(L"pelnora.xml"), L"pelnora.log");
}

TEST_F(DecisionLogTest, OffItTouchesNoFile) {
    // A second log, not switched on, that shares the fixture's fakes. The fixture's own log
    // records nothing here, so every count below belongs to this one.
    DecisionLog off(files, f.desktop, kLog, [this] { return Tick(); });
    EXPECT_FALSE(off.Enabled());
    off.Record(Make(Window(), Outcome::Hidden));
    EXPECT_EQ(off.BufferedBytes(), 0u);
    // A decision met while switched off must not be remembered either, or it would be missing once
    // the log is on.
    EXPECT_EQ(off.RememberedCount(), 0u);
    EXPECT_FALSE(off.Flush());
    // Asking for the size counts too: a disabled log does not even look at the file.
    EXPECT_EQ(files.Counts().append + files.Counts().size + files.Counts().rename, 0);
    EXPECT_EQ(files.FileCount(), 0u);
    EXPECT_EQ(ms, 0);  // not even the clock was read
}

TEST_F(DecisionLogTest, BufferedUntilFlushedAndAnEmptyFlushDoesNothing) {
    // With nothing buffered, Flush returns before it asks for the file's size.
    EXPECT_FALSE(log.Flush());
    EXPECT_EQ(files.Counts().size + files.Counts().append, 0);
    // Two different windows, since a repeat for the same one would be dropped and leave a single
    // line.
    log.Record(Make(Window(), Outcome::Hidden));
    log.Record(Make(Window(), Outcome::Hidden));
    EXPECT_EQ(files.Counts().append, 0);
    EXPECT_FALSE(log.Flush());
    EXPECT_EQ(files.Counts().append, 1);  // both lines in one write
    EXPECT_EQ(LineCount(), 2);
    EXPECT_FALSE(log.Flush());
    EXPECT_EQ(files.Counts().append, 1);
    // A later flush appends, without a second header.
    log.Record(Make(Window(), Outcome::Hidden));
    EXPECT_FALSE(log.Flush());
    EXPECT_EQ(LineCount(), 3);
    // Searching from position 1 skips the header at the start, so a hit would be a second one.
    EXPECT_EQ(Written().find(kHeader, 1), std::string::npos);
}

TEST_F(DecisionLogTest, AppendsToAnExistingLogWithoutAHeader) {
    // Content that is already there, as after an earlier run: the log judges by the file, not by
    // whether it has written a header itself.
    files.SetContent(kLog, kHeader + "earlier line\r\n");
    log.Record(Make(Window(), Outcome::Minimized));
    EXPECT_FALSE(log.Flush());
    // "2024-" is the start of the first new line's time, so the new line follows the old ones
    // directly.
    EXPECT_EQ(Written().rfind(kHeader + "earlier line\r\n2024-", 0), 0u);
    EXPECT_EQ(Written().find(kHeader, 1), std::string::npos);
}

TEST_F(DecisionLogTest, AWindowFailingTheSameWayIsLoggedOnce) {
    const WindowHandle a = Window();
    const WindowHandle b = Window();
    struct Step {
        WindowHandle window;
        Outcome outcome;
        int number;
        bool logged;
    };
    // What is remembered is the window, the outcome and the number together. The sixth step shows
    // that the whole history counts, not just the last decision: a was untitled in between, yet
    // hidden is not logged again. The 13 steps give 8 lines.
    const Step steps[] = {
        {a, Outcome::Hidden, 0, true},
        {a, Outcome::Hidden, 0, false},
        {a, Outcome::Hidden, 0, false},
        {b, Outcome::Hidden, 0, true},    // another window
        {a, Outcome::Untitled, 0, true},  // another reason
        {a, Outcome::Hidden, 0, false},   // each reason once
        {a, Outcome::MoveRequested, 1, true},
        {a, Outcome::MoveRequested, 1, false},  // the always mode's tick, again and again
        {a, Outcome::MoveRequested, 2, true},   // another slot
        {a, Outcome::IgnoredByRule, 1, true},
        {a, Outcome::IgnoredByRule, 2, true},
        {a, Outcome::AlreadyHandled, 0, true},
        {a, Outcome::AlreadyHandled, 0, false},
    };
    int expected = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(::testing::Message() << "step #" << (&step - steps));
        log.Record(Make(step.window, step.outcome, step.number));
        expected += step.logged ? 1 : 0;
        // Flushed at every step, because LineCount sees what is in the file and not what is
        // buffered.
        EXPECT_FALSE(log.Flush());
        EXPECT_EQ(LineCount(), expected);
    }
}

TEST_F(DecisionLogTest, ForgottenWindowsAreLoggedAgain) {
    const WindowHandle a = Window();
    const WindowHandle b = Window();
    log.Record(Make(a, Outcome::Hidden));
    log.Record(Make(b, Outcome::Hidden));
    log.Forget(a);  // destroyed
    log.Record(Make(a, Outcome::Hidden));
    log.Record(Make(b, Outcome::Hidden));
    EXPECT_FALSE(log.Flush());
    // Lines for a, b and a again; the second one for b is dropped, so Forget clears one window and
    // leaves the others.
    EXPECT_EQ(LineCount(), 3);
    log.ForgetAll();  // Stop toggled
    log.Record(Make(a, Outcome::Hidden));
    log.Record(Make(b, Outcome::Hidden));
    EXPECT_FALSE(log.Flush());
    // Both windows are logged anew: 3 + 2.
    EXPECT_EQ(LineCount(), 5);
    // Switching the log off and on forgets too.
    log.SetEnabled(false);
    // Handles are reused by the system, and what was seen before the pause should not silence the
    // log after it; one more line gives 6.
    log.SetEnabled(true);
    log.Record(Make(a, Outcome::Hidden));
    EXPECT_FALSE(log.Flush());
    EXPECT_EQ(LineCount(), 6);
}

TEST_F(DecisionLogTest, MemoryOfVanishedWindowsIsPrunedOnceItHasDoubled) {
    const WindowHandle kept = Window();
    // Recorded first, so this entry has to survive each pruning that the loop below sets off.
    log.Record(Make(kept, Outcome::Hidden));
    // The peak is what counts; the size at the end could be small just because a pruning came
    // last.
    std::size_t most = 0;
    for (int i = 0; i < 1000; ++i) {
        const WindowHandle gone = Window();
        log.Record(Make(gone, Outcome::Hidden));
        // Destroyed without telling the log through Forget, so the entry can go away just by
        // pruning, which finds that the window no longer exists.
        f.desktop.DestroyWindow(gone);
        most = std::max(most, log.RememberedCount());
    }
    // Without pruning the memory would reach 1001 entries here, one for each window.
    EXPECT_LE(most, PruneWhenDoubled::kMinSize + 1);
    // The window that still exists is still remembered.
    const std::size_t before = log.BufferedBytes();
    // A repeat adds no bytes, which proves that the entry is still there.
    log.Record(Make(kept, Outcome::Hidden));
    EXPECT_EQ(log.BufferedBytes(), before);

    // With many live windows the memory stays below twice what they hold.
    std::vector<WindowHandle> live;
    for (int i = 0; i < 300; ++i) {
        live.push_back(Window());
        log.Record(Make(live.back(), Outcome::Untitled));
        // The + 1 inside the doubling is for the kept window. With 300 live windows the doubled
        // part is 602; live entries must not be dropped, so the bound has to grow with them.
        EXPECT_LE(log.RememberedCount(),
                  std::max(PruneWhenDoubled::kMinSize, 2 * (live.size() + 1)) + 1);
    }
    (void)log.Flush();
}

TEST_F(DecisionLogTest, AFullFileBecomesTheOldLogAndANewOneStarts) {
    // An old log from an earlier rotation, which the next one has to replace.
    files.SetContent(kOld, "older still");
    const WindowHandle h = Window();
    // The very line the first Record will produce: ms is still 0 and the outcome is the same. Its
    // length gives the room to leave in the file.
    const std::string line =
        FormatDecisionLine({2024, 3, 9, 14, 5, 7, 0}, Make(h, Outcome::Hidden));
    // Exactly full after this write: no rotation yet.
    const std::string full(DecisionLog::kMaxFileBytes - line.size(), 'x');
    files.SetContent(kLog, full);
    log.Record(Make(h, Outcome::Hidden));
    EXPECT_FALSE(log.Flush());
    // Reaching the bound exactly is allowed; the check is for passing it.
    EXPECT_EQ(Written().size(), DecisionLog::kMaxFileBytes);
    EXPECT_EQ(files.Counts().rename, 0);
    // One byte more would pass the bound: the file is moved aside first.
    log.Record(Make(h, Outcome::Untitled));
    EXPECT_FALSE(log.Flush());
    EXPECT_EQ(files.Counts().rename, 1);
    // The old log is now the filler plus the first line, so "older still" is gone and nothing was
    // lost in the move.
    EXPECT_EQ(files.Content(kOld)->size(), DecisionLog::kMaxFileBytes);
    EXPECT_EQ(files.Content(kOld)->rfind(full, 0), 0u);
    // The new file starts with its own header. The time ends in .001 because this was the second
    // reading of the clock.
    EXPECT_EQ(Written(), kHeader + "2024-03-09T14:05:07.001\t" + std::to_string(h) +
                             "\tTitle\tClass\t\tleft alone: untitled\r\n");
}

TEST_F(DecisionLogTest, NeverPassesTheBoundHoweverManyLines) {
    std::uint64_t biggest = 0;
    for (int i = 0; i < 3000; ++i) {
        // A new window each time, so no line is dropped as a repeat. With titles of 700 characters
        // the 3000 lines come to more than 2,100,000 bytes, enough to pass the bound.
        log.Record({Window(), std::wstring(700, L'w'), L"Class", L"app.exe",
                    Outcome::MaximizeRequested, 0});
        if (i % 20 == 0) {
            EXPECT_FALSE(log.Flush());
            // Sampled right after a flush, when the file holds all lines recorded so far that were
            // not rotated away.
            biggest = std::max<std::uint64_t>(biggest, files.Size(kLog).value_or(0));
        }
    }
    EXPECT_FALSE(log.Flush());
    EXPECT_LE(biggest, DecisionLog::kMaxFileBytes);
    EXPECT_GE(files.Counts().rename, 1);
    EXPECT_LE(files.Content(kOld).value_or("").size(), DecisionLog::kMaxFileBytes);
    // Just the log and its one old file: a later rotation overwrites the old log instead of
    // numbering on.
    EXPECT_EQ(files.FileCount(), 2u);
}

TEST_F(DecisionLogTest, ALargeBufferIsWrittenWithoutWaitingForTheFlush) {
    while (files.Counts().append == 0) {
        log.Record(Make(Window(), Outcome::Hidden));
        // Also ends the loop if Record does not write by itself: the buffer would grow past this
        // limit and fail the test. The 1000 bytes leave room for the line that crosses the bound.
        ASSERT_LE(log.BufferedBytes(), DecisionLog::kMaxBufferBytes + 1000);
    }
    // The write takes the whole buffer, including the line that set it off.
    EXPECT_EQ(log.BufferedBytes(), 0u);
    EXPECT_GT(Written().size(), DecisionLog::kMaxBufferBytes);
}

TEST_F(DecisionLogTest, AWriteFailureIsToldOnceAndTheLogGoesOn) {
    files.FailAppends("opening failed: Access is denied (5)");
    log.Record(Make(Window(), Outcome::Hidden));
    const auto error = log.Flush();
    ASSERT_TRUE(error.has_value());
    // The message names the file and passes on the reason given by the file call unchanged.
    EXPECT_EQ(*error, "Cannot write the decision log \"" + pelnora::WideToUtf8Lossy(kLog) +
                          "\": opening failed: Access is denied (5)");
    EXPECT_EQ(log.BufferedBytes(), 0u);  // dropped, not kept growing
    for (int i = 0; i < 3; ++i) {
        // A new window each time, so that there is something to write; a repeat would leave the
        // buffer empty and no append would be tried.
        log.Record(Make(Window(), Outcome::Hidden));
        EXPECT_FALSE(log.Flush());
    }
    // One try for the first line and three from the loop: the silence concerns the message, not
    // the writing.
    EXPECT_EQ(files.Counts().append, 4);  // it kept trying
    // Writable again: new lines arrive.
    files.FailAppends(std::nullopt);
    log.Record(Make(Window(), Outcome::Untitled));
    EXPECT_FALSE(log.Flush());
    // The four lines dropped during the failure do not come back; only the new one is in the file.
    EXPECT_EQ(LineCount(), 1);
    // Failing once more stays silent: told once.
    files.FailAppends("writing failed: disk full");
    // Another new window, so this really tries to write; the success in between does not allow a
    // second message.
    log.Record(Make(Window(), Outcome::Untitled));
    EXPECT_FALSE(log.Flush());
}

TEST_F(DecisionLogTest, AFailureInsideRecordIsToldByTheNextFlush) {
    // No Flush is called in the loop below, so the append that ends it comes from Record. The fake
    // counts a failed append as well.
    files.FailAppends("writing failed");
    while (files.Counts().append == 0) log.Record(Make(Window(), Outcome::Hidden));
    // The error has been kept since Record failed, and this Flush hands it over.
    const auto error = log.Flush();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(HasText(*error, "Cannot write the decision log"));
    // Handed over once; the next Flush is silent again.
    EXPECT_FALSE(log.Flush());
}

TEST_F(DecisionLogTest, AFailedRotationIsAWriteFailure) {
    // Already at the bound, so even the shortest line calls for a rotation first.
    files.SetContent(kLog, std::string(DecisionLog::kMaxFileBytes, 'x'));
    files.FailRenames("renaming failed: in use");
    log.Record(Make(Window(), Outcome::Hidden));
    const auto error = log.Flush();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(HasText(*error, "renaming failed: in use"));
    // The full file did not grow.
    EXPECT_EQ(Written().size(), DecisionLog::kMaxFileBytes);
    // When the file cannot be moved aside, the append is not even tried, so the bound holds at the
    // cost of the line.
    EXPECT_EQ(files.Counts().append, 0);
}

// --- The real calls ---------------------------------------------------------

class RealFilesTest : public settings::testing::SettingsFileTest {};

TEST_F(RealFilesTest, AppendSizeAndRename) {
    platform::AppendFiles& real = platform::SystemAppendFiles();
    const std::wstring log = (folder_ / "pelnora.log").wstring();
    const std::wstring old = (folder_ / "pelnora.log.1").wstring();
    // A missing file has no size, which is not the same as size 0.
    EXPECT_EQ(real.Size(log), std::nullopt);
    ASSERT_TRUE(real.Append(log, "one\r\n").ok);
    ASSERT_TRUE(real.Append(log, "two\r\n").ok);
    // Twice 5 bytes: the line ends go out as given, without a second CR from text mode.
    EXPECT_EQ(real.Size(log), 10u);
    EXPECT_EQ(settings::testing::ReadBytes(folder_ / "pelnora.log"), "one\r\ntwo\r\n");
    // The target exists already. Rename has to replace it, or a second rotation would fail.
    settings::testing::WriteBytes(folder_ / "pelnora.log.1", "stale");
    ASSERT_TRUE(real.Rename(log, old).ok);
    // The file was moved and not copied, so the next append starts a new one.
    EXPECT_EQ(real.Size(log), std::nullopt);
    EXPECT_EQ(settings::testing::ReadBytes(folder_ / "pelnora.log.1"), "one\r\ntwo\r\n");
    EXPECT_EQ(real.Size(folder_.wstring()), std::nullopt);  // a folder has no size here
}

TEST_F(RealFilesTest, FailuresComeBackWithAReason) {
    platform::AppendFiles& real = platform::SystemAppendFiles();
    // Append creates a missing file but not a missing folder.
    const std::wstring inMissingFolder = (folder_ / "missing" / "pelnora.log").wstring();
    const platform::FileOutcome appended = real.Append(inMissingFolder, "x");
    EXPECT_FALSE(appended.ok);
    // The text begins with the step that failed, and the log's own message carries it on to the
    // user.
    EXPECT_TRUE(HasText(appended.error, "opening failed"));
    // Here the source does not exist, so the rename has nothing to move.
    const platform::FileOutcome renamed = real.Rename(inMissingFolder, (folder_ / "y").wstring());
    EXPECT_FALSE(renamed.ok);
    EXPECT_TRUE(HasText(renamed.error, "renaming failed"));
}

TEST_F(RealFilesTest, DecisionLogOnTheRealFileSystem) {
    platform::fake::FakeDesktop desktop;
    // Without a clock argument the log uses its default one, so the time in the line is not known
    // to the test.
    DecisionLog log(platform::SystemAppendFiles(), desktop, settings::LogFileBeside(FileName()));
    log.SetEnabled(true);
    log.Record({desktop.AddWindow({}), L"\u30E1\u30E2\u5E33", L"Notepad", L"notepad.exe",
                Outcome::MaximizeRequested, 0});
    EXPECT_FALSE(log.Flush());
    const std::string text = settings::testing::ReadBytes(folder_ / "pelnora.log");
    EXPECT_EQ(text.rfind(kHeader, 0), 0u);
    // Compared from the tab before the title on, since the time and the handle in front of it are
    // not fixed. The bytes are the title in UTF-8.
    EXPECT_TRUE(HasText(
        text,
        "\t\xE3\x83\xA1\xE3\x83\xA2\xE5\xB8\xB3\tNotepad\tnotepad.exe\tmaximize requested\r\n"));
}

TEST_F(RealFilesTest, FileStampFollowsTimeAndSize) {
    platform::fake::FakePlatform f;
    // The lambda below names System:: in its call, which bypasses the fake's override and runs the
    // base class's code on the real file.
    platform::System& system = f.system;
    // The interface's own answer, which the real systems keep.
    const auto stamp = [&] { return system.System::FileStamp(FileName()); };
    EXPECT_EQ(stamp(), std::nullopt);
    SetFile("<root/>\n");
    const auto first = stamp();
    ASSERT_TRUE(first.has_value());
    // An untouched file must keep its stamp, or a caller comparing stamps would see a change at
    // each look.
    EXPECT_EQ(stamp(), first);
    SetFile("<root><Rules/></root>\n");  // another size, whatever the clock's grain
    EXPECT_NE(stamp(), first);
    EXPECT_EQ(system.System::FileStamp(folder_.wstring()), std::nullopt);
    // Proves that the calls above did not end up in the fake, which counts its own.
    EXPECT_EQ(f.system.Counts().fileStamp, 0);
}

TEST(FakeFileStamp, SetByTheTestAndCounted) {
    platform::fake::FakePlatform f;
    EXPECT_EQ(f.system.FileStamp(L"C:\\a\\pelnora.xml"), std::nullopt);
    f.system.SetFileStamp(L"C:\\a\\pelnora.xml", 42);
    // Other letter case, same file: the fake compares names as Windows does.
    EXPECT_EQ(f.system.FileStamp(L"c:\\A\\PELNORA.XML"), 42u);
    // An empty value takes the stamp away again, as if the file were gone.
    f.system.SetFileStamp(L"C:\\a\\pelnora.xml", std::nullopt);
    EXPECT_EQ(f.system.FileStamp(L"C:\\a\\pelnora.xml"), std::nullopt);
    // The three questions count, whether they were answered or not; setting a stamp does not.
    EXPECT_EQ(f.system.Counts().fileStamp, 3);
}

TEST(LocalClock, GivesAPlausibleTime) {
    const LocalTime t = platform::CurrentLocalTime();
    // A loose lower bound, enough to notice a year counted from 1900 or a structure left at zero.
    EXPECT_GE(t.year, 2020);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    // Days and months count from 1, so a zero here would mean a field that was not filled in.
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    EXPECT_LE(t.hour, 23);
    EXPECT_LE(t.minute, 59);
    // 60 rather than 59 leaves room for a leap second.
    EXPECT_LE(t.second, 60);
    EXPECT_LE(t.millisecond, 999);
}

}  // namespace
}  // namespace pelnora::watch
