// The rules' wildcard matcher: whole text, "*" and "?", case folded, and
// never slower than pattern length times text length.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "rules/Wildcard.h"

namespace pelnora::rules {
namespace {

TEST(WildcardMatch, Table) {
    struct Row {
        const wchar_t* pattern;
        const wchar_t* text;
        bool match;
    };
    const Row rows[] = {
        // Whole text, not a part of it.
        {L"notepad.exe", L"notepad.exe", true},
        {L"notepad", L"notepad.exe", false},
        {L"pad.exe", L"notepad.exe", false},
        {L"", L"", true},
        {L"", L"a", false},
        {L"a", L"", false},
        // "*": any run, also none, anywhere.
        {L"*", L"", true},
        {L"*", L"anything at all", true},
        {L"**", L"", true},
        {L"note*", L"notepad.exe", true},
        {L"*.exe", L"notepad.exe", true},
        {L"*.exe", L"notepad.exe.txt", false},
        {L"*pad*", L"notepad.exe", true},
        {L"n*e*e", L"notepad.exe", true},
        {L"n*x*e", L"notepad.exe", true},
        {L"n*z*e", L"notepad.exe", false},
        {L"*a*a*b", L"aaaab", true},
        {L"*a*a*b", L"ab", false},
        {L"a*", L"a", true},
        {L"a**b", L"ab", true},
        {L"*-*", L"Untitled - Notepad", true},
        {L"* - Notepad", L"Untitled - Notepad", true},
        {L"* - Notepad", L"Untitled - Notepad2", false},
        // "?": exactly one.
        {L"?", L"a", true},
        {L"?", L"", false},
        {L"?", L"ab", false},
        {L"??", L"ab", true},
        {L"a?c", L"abc", true},
        {L"a?c", L"ac", false},
        {L"*?", L"", false},
        {L"*?", L"x", true},
        {L"?*?", L"xy", true},
        {L"?*?", L"x", false},
        // No escape: "?" stands for a literal "*" or "?", "*" for itself too.
        {L"a?b", L"a*b", true},
        {L"a?b", L"a?b", true},
        {L"a*b", L"a*b", true},
        // Case, in ASCII and beyond.
        {L"NOTEPAD.EXE", L"notepad.exe", true},
        {L"Notepad*", L"NOTEPAD.EXE", true},
        {L"\u00C9DITEUR", L"\u00E9diteur", true},  // É é
        {L"STRA\u00DFE", L"stra\u00DFe", true},    // ß stays ß
        {L"STRASSE", L"stra\u00DFe", false},       // no multi-letter folds
        {L"\u0394\u039F\u039A\u0399\u039C\u0397", L"\u03B4\u03BF\u03BA\u03B9\u03BC\u03B7",
         true},                                    // ΔΟΚΙΜΗ
        {L"\u03A3\u03A3", L"\u03C3\u03C2", true},  // final sigma
        {L"\u0386", L"\u03AC", true},              // with tonos
        {L"\u0411\u041B\u041E\u041A\u041D\u041E\u0422",
         L"\u0431\u043B\u043E\u043A\u043D\u043E\u0442", true},  // БЛОКНОТ
        {L"\u0401\u0416", L"\u0451\u0436", true},               // Ё Ж
        {L"\u0152UVRE", L"\u0153uvre", true},                   // Œ œ
        {L"\u00B5", L"\u03BC", true},                           // micro sign, mu
        {L"\uFF21\uFF22", L"\uFF41\uFF42", true},               // full-width
        {L"\u30E1\u30E2\u5E33", L"\u30E1\u30E2\u5E33", true},   // メモ帳, no case
        {L"\u30E1?\u5E33", L"\u30E1\u30E2\u5E33", true},
        {L"a", L"\u00E0", false},  // accents matter
        // "?" takes one character, also one outside the basic plane.
        {L"?", L"\U0001F600", true},
        {L"a?b", L"a\U0001F600b", true},
        {L"a??b", L"a\U0001F600b", false},
        {L"*\U0001F600", L"xy\U0001F600", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "pattern #" << (&row - rows));
        EXPECT_EQ(WildcardMatch(row.pattern, row.text), row.match);
        EXPECT_EQ(WildcardMatchByRuns(row.pattern, row.text), row.match) << "by runs";
    }
}

// Runs longer than a 64-bit word, "?" inside them, and a run found only
// after a near miss: the long-text way agrees with the short-text one.
TEST(WildcardMatch, TheLongTextWayAgreesAcrossWordBoundaries) {
    const std::wstring a70(70, L'a');
    const std::wstring text = a70 + L"b" + a70 + L"c" + a70;
    const std::wstring patterns[] = {
        L"*" + a70 + L"c*",
        L"*" + a70 + L"b" + a70 + L"c*",
        L"*" + std::wstring(69, L'a') + L"?c*",
        L"*" + a70 + L"d*",
        a70 + L"*" + a70,
        a70 + L"b*" + std::wstring(71, L'a'),
        L"*A*B*C*",
        L"*c*b*",
    };
    for (const std::wstring& pattern : patterns) {
        SCOPED_TRACE(::testing::Message() << "pattern of " << pattern.size());
        EXPECT_EQ(WildcardMatchByRuns(pattern, text), WildcardMatch(pattern, text));
        EXPECT_EQ(WildcardMatch(pattern, text), WildcardMatchByRuns(pattern, text));
    }
    EXPECT_TRUE(WildcardMatchByRuns(L"*" + a70 + L"c*", text));
    EXPECT_FALSE(WildcardMatchByRuns(L"*c*b*", text));
}

TEST(WildcardMatch, PathologicalPatternsStayFast) {
    const std::wstring text(200000, L'a');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(WildcardMatch(L"*a*a*a*a*a*a*a*a*a*a*b", text));
    EXPECT_TRUE(WildcardMatch(L"*a*a*a*a*a*a*a*a*a*a*", text));
    EXPECT_FALSE(WildcardMatch(L"*?*?*?*?*?*?*?*?*b", text));
    EXPECT_FALSE(WildcardMatch(L"*aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", text));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Exponential backtracking would take ages; even under the sanitizers
    // the bounded work is a few tens of milliseconds.
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

TEST(FoldCase, IsIdempotentAndLeavesSmallLettersAlone) {
    for (char32_t c = 0; c < 0x10000; ++c) {
        const char32_t folded = FoldCase(c);
        ASSERT_EQ(FoldCase(folded), folded) << "U+" << std::hex << static_cast<unsigned>(c);
    }
    for (char32_t c = U'a'; c <= U'z'; ++c) EXPECT_EQ(FoldCase(c), c);
    for (char32_t c = 0x430; c <= 0x44F; ++c) EXPECT_EQ(FoldCase(c), c);
    for (char32_t c = 0x3B1; c <= 0x3C9; ++c) EXPECT_EQ(FoldCase(c), c == 0x3C2 ? 0x3C3 : c);
}

TEST(FoldCase, PairsCapitalsWithTheirSmallLetters) {
    struct Row {
        char32_t capital;
        char32_t small;
    };
    const Row rows[] = {
        {U'A', U'a'},   {U'Z', U'z'},     {0xC0, 0xE0},   {0xDE, 0xFE},   {0x100, 0x101},
        {0x12E, 0x12F}, {0x139, 0x13A},   {0x147, 0x148}, {0x14A, 0x14B}, {0x176, 0x177},
        {0x178, 0xFF},  {0x17D, 0x17E},   {0x391, 0x3B1}, {0x3A9, 0x3C9}, {0x388, 0x3AD},
        {0x38C, 0x3CC}, {0x38F, 0x3CE},   {0x3E2, 0x3E3}, {0x400, 0x450}, {0x40F, 0x45F},
        {0x410, 0x430}, {0x42F, 0x44F},   {0x460, 0x461}, {0x490, 0x491}, {0x4C0, 0x4CF},
        {0x4C1, 0x4C2}, {0x4D0, 0x4D1},   {0x52E, 0x52F}, {0x531, 0x561}, {0x212A, U'k'},
        {0x212B, 0xE5}, {0xFF3A, 0xFF5A},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FoldCase(row.capital), row.small)
            << "U+" << std::hex << static_cast<unsigned>(row.capital);
    }
    // Left as they are: no case, or a fold of more than one letter.
    for (const char32_t c : {char32_t{0xD7}, char32_t{0xDF}, char32_t{0x130}, char32_t{0x131},
                             char32_t{0x149}, char32_t{U'1'}, char32_t{0x3000}}) {
        EXPECT_EQ(FoldCase(c), c) << "U+" << std::hex << static_cast<unsigned>(c);
    }
}

TEST(EqualsIgnoringCase, WholeTextsOnly) {
    EXPECT_TRUE(EqualsIgnoringCase(L"Ignore", L"IGNORE"));
    EXPECT_TRUE(EqualsIgnoringCase(L"", L""));
    EXPECT_FALSE(EqualsIgnoringCase(L"Ignore", L"Ignored"));
    EXPECT_FALSE(EqualsIgnoringCase(L"Ignor", L"Ignore"));
    EXPECT_FALSE(EqualsIgnoringCase(L"I*", L"Ignore"));
}

TEST(FoldedText, IsOneKeyForTextsEqualIgnoringCase) {
    const std::wstring pairs[][2] = {
        {L"REGEDIT.EXE", L"regedit.exe"},
        {L"ΣΊΣΥΦΟΣ.exe", L"σίσυφος.EXE"},
        {L"ＴＯＯＬ.exe", L"ｔｏｏｌ.exe"},
        {L"\xD83D\xDE00Émail", L"\xD83D\xDE00éMAIL"},  // a pair stays whole
        {L"\xD800x", L"\xD800X"},                      // so does a lone surrogate
    };
    for (const auto& [a, b] : pairs) {
        ASSERT_TRUE(EqualsIgnoringCase(a, b));
        EXPECT_EQ(FoldedText(a), FoldedText(b));
        EXPECT_EQ(FoldedText(a).size(), a.size());
    }
    EXPECT_NE(FoldedText(L"straße"), FoldedText(L"STRASSE"));
}

}  // namespace
}  // namespace pelnora::rules
