// libFuzzer target: any bytes as the rules of a settings file, as a
// wildcard pattern and a text, and as a text for the decision log. Besides
// crashes, leaks and undefined behaviour it checks that
//   - only the settings errors leave the rules reader, every rule read has a
//     field, no more rules are read than the bound allows, and a window
//     with a rule's own patterns as its texts is decided by that rule or an
//     earlier one; every key read has Ctrl, Alt or Win and a key, reads back
//     from its own text, and belongs to one action only;
//   - the wildcard matcher agrees with a plain dynamic-programming matcher,
//     every pattern matches itself, a pattern without wildcards matches
//     itself ignoring case (and exactly the texts equal to it ignoring
//     case), and the case fold is idempotent;
//   - the escaped text is valid UTF-8 without a control character or a line
//     separator, and unescapes to the text when the text holds no
//     backslash.
// The input: the whole as a settings file; the parts before and after its
// first NUL byte as pattern and text; the whole as a log text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "common/Escape.h"
#include "common/Utf8.h"
#include "settings/XMLIniFiles.h"
#include "watch/DecisionLog.h"
#include "rules/Hotkeys.h"
#include "rules/Rules.h"
#include "rules/Wildcard.h"

namespace {

using namespace pelnora;
using fuzz::Broken;
using fuzz::FileName;
using fuzz::IsUtf8;
using fuzz::WriteFile;

// A bound on the rules that an input easily passes.
constexpr std::size_t kSmallBound = 2;
// The longest pattern and text matched.
constexpr std::size_t kMaxMatchChars = 200;

void CheckRules(const rules::RuleSet& set, std::size_t bound) {
    if (set.rules.size() > bound) Broken("more rules read than the bound allows");
    for (std::size_t i = 0; i < set.rules.size(); ++i) {
        const rules::Rule& rule = set.rules[i];
        if (!rule.exe && !rule.className && !rule.title) Broken("a rule without a field was read");
        // Each pattern matches itself, so this window matches rule i.
        auto exe = rules::LazyExecutableName::Known(rule.exe.value_or(L""));
        const rules::RuleAnswer decision =
            rules::DecideByRules(set, rule.title.value_or(L""), rule.className.value_or(L""), exe);
        if (decision.rule < 1 || static_cast<std::size_t>(decision.rule) > i + 1)
            Broken("a window with a rule's own patterns is not decided by it or an earlier rule");
    }
    for (const rules::KeyAction action : rules::kKeyActions) {
        const auto& key = set.hotkeys[action];
        if (!key) continue;
        if ((key->modifiers & ~platform::kModShift) == 0 || key->virtualKey == 0)
            Broken("a key without Ctrl, Alt or Win, or without a key, was read");
        if (rules::ParseHotkey(rules::HotkeyText(*key)) != key)
            Broken("a key does not read back from its own text");
        for (const rules::KeyAction other : rules::kKeyActions) {
            if (other != action && set.hotkeys[other] == key) Broken("one key for two actions");
        }
    }
}

void FuzzRules(std::string_view bytes) {
    WriteFile(bytes);
    try {
        CheckRules(rules::LoadRulesFile(FileName()), rules::kMaxRules);
    } catch (const settings::ESettingsError& error) {
        if (!IsUtf8(error.what())) Broken("a rules error that is no UTF-8");
        return;
    }
    try {
        settings::TXMLIniFile ini(FileName());
        CheckRules(rules::ReadRules(ini, kSmallBound), kSmallBound);
    } catch (const settings::ESettingsError&) {}
}

std::wstring Folded(std::wstring_view text) {
    std::wstring out;
    for (const wchar_t c : text)
        out += static_cast<wchar_t>(rules::FoldCase(static_cast<char32_t>(c)));
    return out;
}

// Whether the whole text matches, by the table of every pattern prefix
// against every text prefix, both folded first ("*" and "?" fold to
// themselves). Characters are code points here (wchar_t is 32 bits where
// the fuzzer runs).
bool ReferenceMatch(std::wstring_view pattern, std::wstring_view text) {
    const std::wstring p = Folded(pattern);
    const std::wstring t = Folded(text);
    std::vector<char> row(t.size() + 1, 0);
    std::vector<char> next(t.size() + 1, 0);
    row[0] = 1;
    for (const wchar_t c : p) {
        next[0] = c == L'*' && row[0];
        for (std::size_t j = 1; j <= t.size(); ++j) {
            next[j] =
                c == L'*' ? (row[j] || next[j - 1]) : (row[j - 1] && (c == L'?' || c == t[j - 1]));
        }
        row.swap(next);
    }
    return row[t.size()] != 0;
}

void FuzzWildcard(std::string_view bytes) {
    const std::size_t nul = bytes.find('\0');
    // Cut, so that the reference's table stays small.
    const std::wstring pattern = Utf8ToWide(bytes.substr(0, nul)).substr(0, kMaxMatchChars);
    const std::wstring text = nul == std::string_view::npos
                                  ? Folded(pattern)
                                  : Utf8ToWide(bytes.substr(nul + 1)).substr(0, kMaxMatchChars);
    for (const wchar_t c : pattern + text) {
        const char32_t folded = rules::FoldCase(static_cast<char32_t>(c));
        if (rules::FoldCase(folded) != folded) Broken("the case fold is not idempotent");
    }
    const bool match = rules::WildcardMatch(pattern, text);
    if (match != ReferenceMatch(pattern, text)) Broken("the matcher and the reference disagree");
    if (rules::WildcardMatchByRuns(pattern, text) != match)
        Broken("the two ways of the matcher disagree");
    if (!rules::WildcardMatch(pattern, pattern)) Broken("a pattern does not match itself");
    if (pattern.find_first_of(L"*?") == std::wstring::npos) {
        if (!rules::WildcardMatch(pattern, Folded(pattern)) ||
            !rules::WildcardMatch(Folded(pattern), pattern))
            Broken("a pattern without wildcards does not match itself ignoring case");
        if (match != rules::EqualsIgnoringCase(pattern, text))
            Broken("a pattern without wildcards matches other than the text equal to it");
    }
}

// The log text that EscapeLogText escaped (valid UTF-8, so each \xHH is a
// code point).
std::string Unescape(std::string_view escaped) {
    std::string out;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            out += escaped[i];
            continue;
        }
        const char kind = i + 1 < escaped.size() ? escaped[++i] : '\0';
        if (kind == 't') {
            out += '\t';
        } else if (kind == 'n') {
            out += '\n';
        } else if (kind == 'r') {
            out += '\r';
        } else if (kind == 'x' || kind == 'u') {
            const std::size_t digits = kind == 'x' ? 2 : 4;
            const std::string hex(escaped.substr(i + 1, digits));
            if (hex.size() != digits ||
                hex.find_first_not_of("0123456789ABCDEF") != std::string::npos)
                Broken("a malformed escape");
            AppendUtf8(out, static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
            i += digits;
        } else {
            Broken("an unknown escape");
        }
    }
    return out;
}

void CheckEscaped(const std::string& escaped) {
    if (!IsUtf8(escaped)) Broken("an escaped text that is no UTF-8");
    for (std::size_t pos = 0; pos < escaped.size();) {
        std::size_t length = 1;
        const char32_t c = DecodeUtf8(escaped, pos, length).value_or(0);
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029)
            Broken("an escaped text that holds a control character or a line separator");
        pos += length;
    }
}

void FuzzEscaping(std::string_view bytes) {
    CheckEscaped(EscapeControlCharacters(bytes));
    const std::wstring text = Utf8ToWide(bytes);
    const std::string logged = watch::EscapeLogText(text);
    CheckEscaped(logged);
    if (text.find(L'\\') == std::wstring::npos && Unescape(logged) != WideToUtf8Lossy(text))
        Broken("a log text does not unescape to itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    FuzzRules(bytes);
    FuzzWildcard(bytes);
    FuzzEscaping(bytes);
    return 0;
}
