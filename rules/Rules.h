// Per-application rules: what pelnora does with a window that its usual
// tests have accepted, chosen by the window's executable, class and title.
// They live in pelnora.xml under their own element beside "/Tray":
//
//   <Rules>
//     <Default Type="10">Maximize</Default>      optional
//     <Log Type="2">True</Log>                   optional, off when absent
//     <LateWindows Type="2">True</LateWindows>   optional, off when absent
//     <Notices Type="2">False</Notices>          optional, on when absent
//     <Monitor Type="10">Cursor</Monitor>        optional: where new windows
//                                                go (MonitorChoice.h)
//     <Delay>300</Delay>                         optional: ms a new window
//                                                must stay ready first
//     <Reapply>2000</Reapply>                    optional: ms in which a
//                                                window its program restores
//                                                is maximized once more
//     <Rule>
//       <Exe Type="10">notepad.exe</Exe>         each of Exe, Class, Title
//       <Class Type="10">Notepad</Class>         optional, at least one
//       <Title Type="10">*.txt - Notepad</Title>
//       <Action Type="10">Ignore</Action>        required
//       <Monitor Type="10">2</Monitor>           optional, over the one above
//       <Delay>, <Reapply>                       optional, over the ones above
//     </Rule>
//     ...
//   </Rules>
//
// The keys of the Hotkeys element beside it (Hotkeys.h) are read with them.
//
// Every value is a String value of the file (read by ReadString, so its
// text is read as every other string of the file is; the "Type" attribute
// may be left out). Patterns are matched by WildcardMatch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Errors.h"
#include "settings/SettingsFile.h"
#include "settings/XMLIniFiles.h"
#include "rules/Hotkeys.h"
#include "rules/MonitorChoice.h"

namespace pelnora::rules {

enum class RuleAction {
    Maximize,      // "Maximize": the usual behaviour, slot move included
    MaximizeOnly,  // "MaximizeOnly": maximized, never moved to a slot
    Ignore,        // "Ignore": left alone, never maximized or moved
};

// The name as the file spells it.
const wchar_t* RuleActionName(RuleAction action);
// The action of a name, without regard to case or surrounding blanks.
std::optional<RuleAction> ParseRuleAction(std::wstring_view text);

// What a rule may set for its windows, and the rules for every window whose
// rule does not set it (the same element directly under Rules). A new field
// is a member here, a row of the reader's table (Rules.cpp) and its use.
struct WindowOptions {
    // The monitor new windows are maximized on; none: their own monitor.
    std::optional<MonitorChoice> monitor = std::nullopt;
    // How long a new window must stay ready (visible, titled, not
    // minimized) before it is decided, in ms; none: at once.
    std::optional<int> delayMs = std::nullopt;
    // For how long after the maximize a window its program restores is
    // maximized once more, in ms; none: never.
    std::optional<int> reapplyMs = std::nullopt;
    friend bool operator==(const WindowOptions&, const WindowOptions&) = default;

    // Each field of `own` where it is set, else the one of `defaults`.
    static WindowOptions Merged(const WindowOptions& own, const WindowOptions& defaults);
    bool Any() const;
};

struct Rule {
    // Patterns; an absent one matches anything. The executable pattern is
    // matched against the file name alone (no folder).
    std::optional<std::wstring> exe;
    std::optional<std::wstring> className;
    std::optional<std::wstring> title;
    RuleAction action = RuleAction::Maximize;
    WindowOptions options = {};
    friend bool operator==(const Rule&, const Rule&) = default;
};

// The patterns of a Rule, by their element's name: the reader's table, and
// the one the AddRule key writes and compares with.
struct PatternField {
    const wchar_t* key;
    std::optional<std::wstring> Rule::*value;
};
inline constexpr PatternField kRulePatterns[] = {
    {L"Exe", &Rule::exe},
    {L"Class", &Rule::className},
    {L"Title", &Rule::title},
};

struct RuleSet {
    std::vector<Rule> rules;                  // in the file's order
    std::optional<RuleAction> defaultAction;  // for windows no rule matches
    bool log = false;                         // the decision log's switch
    // Whether a window left alone only because it was hidden or untitled
    // is decided again once it may be ready.
    bool lateWindows = false;
    // Whether a program pelnora may not change is told in a balloon.
    bool notices = true;
    // The options of windows whose rule does not set them.
    WindowOptions defaults = {};
    // The system-wide keys, from the Hotkeys element beside Rules.
    HotkeySet hotkeys = {};
    // Whether anything can change what happens to a window.
    bool Active() const { return !rules.empty() || defaultAction.has_value() || defaults.Any(); }
    // Whether a window's title can change its answer; its class and program
    // cannot change while it lives.
    bool ReadsTitles() const;
    friend bool operator==(const RuleSet&, const RuleSet&) = default;
};

// A broken rule, Default, Log, Monitor or unknown element under Rules, or a
// broken key under Hotkeys. The message names the settings file and, for a
// rule, its number.
class ERuleError : public settings::ESettingsError {
public:
    ERuleError(const std::string& message, int rule)
        : settings::ESettingsError(message), rule_(rule) {}
    // 1 for the first Rule element; 0 when no rule is to blame.
    int RuleNumber() const { return rule_; }

private:
    int rule_;
};

inline constexpr wchar_t kRulesNode[] = L"Rules";  // a child of the document element
// The most Rule elements a file may hold. Each window is tried against every
// rule, and the rules are read on the window thread whenever the file
// changes: ten thousand read in milliseconds, and match in well under one.
inline constexpr std::size_t kMaxRules = 10000;
// The ranges of Delay and Reapply, in ms.
inline constexpr int kMaxDelayMs = 10000;
inline constexpr int kMaxReapplyMs = 60000;

// The rules and keys of an open settings file, in one walk over the Rules
// and Hotkeys elements' children: time linear in the file. Creates nothing
// and leaves the current node as it is; no Rules element means no rules, no
// Hotkeys element no keys. ERuleError for anything broken, a second Rules
// or Hotkeys element, and more than maxRules rules.
RuleSet ReadRules(settings::TXMLIniFile& ini, std::size_t maxRules = kMaxRules);
// The rules of the file; no file means no rules (and no file is made).
// Raises what TXMLIniFile raises for an unreadable file, and ERuleError.
RuleSet LoadRulesFile(const std::wstring& fileName);

// The file name of a path: what follows its last "\" or "/".
std::wstring ExecutableFileName(std::wstring_view path);

// The executable's file name of one window, looked up on first demand only.
class LazyExecutableName {
public:
    // lookup gives the executable's path (empty when it cannot be told).
    explicit LazyExecutableName(std::function<std::wstring()> lookup)
        : lookup_(std::move(lookup)) {}
    // For a path the caller has already looked up.
    static LazyExecutableName Known(std::wstring_view path);

    // The file name; runs the look-up the first time.
    const std::wstring& Get();
    bool LookedUp() const { return lookedUp_; }

private:
    std::function<std::wstring()> lookup_;
    std::wstring name_;
    bool lookedUp_ = false;
};

struct RuleAnswer {
    RuleAction action = RuleAction::Maximize;
    int rule = 0;            // the matching rule's number; 0 when none matched
    bool byDefault = false;  // none matched and the Default decided
    // The matching rule's options, each completed from the rules' defaults.
    WindowOptions options = {};
    friend bool operator==(const RuleAnswer&, const RuleAnswer&) = default;
};

// The first rule whose patterns all match decides; then the Default; then
// the usual behaviour. The monitor comes from the matching rule, else from
// the rules' Monitor. Within a rule the class and title are tested first,
// so the executable is looked up only when a rule naming one still could
// match, and at most once.
RuleAnswer DecideByRules(const RuleSet& rules, std::wstring_view title, std::wstring_view className,
                         LazyExecutableName& exe);

// The rules in force and the settings file they come from: reads the file
// again only when its stamp (one file query) differs from the one seen last
// and the change is not pelnora's own save.
class RuleBook {
public:
    using Loader = std::function<RuleSet(const std::wstring& fileName)>;

    // The rules are read through the settings file, unless a loader is given.
    explicit RuleBook(const settings::SettingsFile& file, Loader loader = nullptr);

    // Queries the stamp (one file query) and reads the rules on the first
    // call, and after a change once the stamp is the same at two calls in a
    // row, so a file still being written is not read; a file that changes
    // at every call is read at the kMostUnsettledCalls-th call, and at each
    // call after it until it reads whole. No file means no rules. When the file cannot be read or
    // holds something broken, the rules read before stay in force and the error's text is returned,
    // once for that stamp, and not again while the file reads broken with the same text (a tool
    // that keeps rewriting a broken file would bring a balloon at every save).
    [[nodiscard]] std::optional<std::string> Refresh();
    // Reads the file now, whatever its stamp: after pelnora itself changed
    // the rules (a rule added by a key), which its own save would hide from
    // Refresh. The same answers as Refresh when the file cannot be read.
    [[nodiscard]] std::optional<std::string> ReadNow();

    const RuleSet& Rules() const { return rules_; }
    // How many times the file has been read.
    int Loads() const { return loads_; }
    // Changes whenever the rules in force are replaced (a read, or the file
    // gone): an answer of the rules holds while this stays the same.
    int Version() const { return version_; }

    // 2 s of the 500 ms tick.
    static constexpr int kMostUnsettledCalls = 4;

private:
    // The stamp is now the one the rules in force were read at.
    void Took(const settings::SettingsFile::Stamp& stamp);
    // Reads the file of this stamp; one that fails to read while it is not
    // settled is tried again at the next call.
    std::optional<std::string> Load(const settings::SettingsFile::Stamp& stamp, bool settled);

    const settings::SettingsFile& file_;
    Loader loader_;
    RuleSet rules_;
    bool checked_ = false;
    settings::SettingsFile::Stamp seenStamp_;
    settings::SettingsFile::Stamp settlingStamp_;  // changed, not read yet
    int unsettledCalls_ = 0;                       // calls in a row that found it changed again
    int loads_ = 0;
    int version_ = 0;
    // The error told last; none once the file read whole.
    std::optional<std::string> toldError_;
};

}  // namespace pelnora::rules
