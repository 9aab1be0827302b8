// What the watcher tells the user in the tray icon's balloon: one row per
// notice, in the order of the enumeration, each text with the places {1}
// and {2} for what it names. Beside the log's outcomes (Outcomes.h), so
// that every text watching shows is in one of the two tables.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/EnumTable.h"

namespace pelnora::watch {

enum class Notice {
    KeysTaken,           // {1}: the keys and their actions
    MayBeRefused,        // {1}: the program
    RuleAdded,           // {1}: what the rule names; {2}: its number
    RuleStandsAlready,   // {1}: what the rule names; {2}: its number
    RuleNotAdded,        // {1}: why
    RuleShadowed,        // {1}: what the rule names; {2}: the earlier rule's number
    RuleNotAddedBroken,  // {1}: what is broken
    RuleNotAddedFull,
    RuleNotAddedNoApp,
    Count  // not a notice: the number of them
};

struct NoticeRow {
    Notice notice;
    const wchar_t* text;
};

// clang-format off
inline constexpr std::array<NoticeRow, 9> kNotices{{
    {Notice::KeysTaken,
     L"{1}はほかのプログラムが使用しているため、登録できませんでした。"
     L"別のキーにするには、pelnora.xml の Hotkeys を書き換えてください。"},
    {Notice::MayBeRefused,
     L"{1} は管理者として実行されています。そのウィンドウを最大化するには、"
     L"pelnora も管理者として実行する必要があります。ログオン時に管理者として"
     L"起動するには、pelnora.exe /autostart elevated を実行してください。"},
    {Notice::RuleAdded,
     L"規則を追加しました。{1}のウィンドウは今後最大化しません。取り消すには、pelnora.xml の Rules "
     L"からこの Rule（規則 {2}）を削除してください。"},
    {Notice::RuleStandsAlready,
     L"{1}のウィンドウを最大化しない規則は、pelnora.xml にすでにあります（規則 {2}）。"},
    {Notice::RuleNotAdded, L"規則を追加できませんでした。{1}"},
    {Notice::RuleShadowed,
     L"{1}のウィンドウには pelnora.xml の規則 {2} が先に当てはまるため、規則は追加しませんでした。"
     L"最大化しないようにするには、規則 {2} を書き換えてください。"},
    {Notice::RuleNotAddedBroken,
     L"pelnora.xml の規則に誤りがあり、追加しても読まれないため、規則は追加しませんでした。"
     L"誤りを直してから、もう一度押してください。{1}"},
    {Notice::RuleNotAddedFull,
     L"pelnora.xml には pelnora が読める上限の 10,000 個の規則があるため、規則は追加しませんでした。"},
    {Notice::RuleNotAddedNoApp,
     L"ストア アプリのウィンドウがまだ表示されていないため、規則は追加しませんでした。"
     L"アプリが表示されてから、もう一度押してください。"},
}};
// clang-format on
static_assert(OneRowPerValueInOrder<&NoticeRow::notice>(kNotices),
              "one row per notice, in the order of Notice");

// The pieces the notices name things with.
inline constexpr wchar_t kListSeparator[] = L"、";
// A key and its action: "Ctrl+Alt+M（Maximize）".
inline std::wstring KeyAndAction(std::wstring_view key, std::wstring_view action) {
    return std::wstring(key) + L"（" + std::wstring(action) + L"）";
}
// A window by its title, where not even its program's name can be read.
inline std::wstring QuotedTitle(std::wstring_view title) {
    return L"「" + std::wstring(title) + L"」";
}
// What a rule leaves alone, before "のウィンドウ": a program's name with a
// blank after it, as Japanese sets Latin words off, or a class.
inline std::wstring ProgramSubject(std::wstring_view exe) { return std::wstring(exe) + L" "; }
inline std::wstring ClassSubject(std::wstring_view className) {
    return L"クラス「" + std::wstring(className) + L"」";
}

// The notice's text with its places filled, in one pass: a text put in
// is never read for places again.
inline std::wstring NoticeText(Notice notice, std::initializer_list<std::wstring_view> parts = {}) {
    const std::wstring_view text = kNotices[static_cast<std::size_t>(notice)].text;
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'{' && i + 2 < text.size() && text[i + 2] == L'}' && text[i + 1] >= L'1' &&
            text[i + 1] <= L'9') {
            const auto at = static_cast<std::size_t>(text[i + 1] - L'1');
            if (at < parts.size()) out += parts.begin()[at];
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace pelnora::watch
