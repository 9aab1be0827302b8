// Whole-text wildcard matching without regard to case, for the rules of
// pelnora.xml: "*" stands for any run of characters (also none), "?" for
// exactly one. There is no escape: "?" also matches a literal "*" or "?".
#pragma once

#include <string>
#include <string_view>

namespace pelnora::rules {

// The simple case fold of one character (its small letter), covering
// ASCII, Latin-1 (also the micro sign to Greek mu), Latin Extended-A,
// Greek (with tonos, final sigma and the Coptic-era pairs), Cyrillic and
// Cyrillic Supplement, Armenian, the Kelvin and Angstrom signs and the
// full-width Latin letters. Everything else, and every letter whose fold
// would be more than one character (the German sharp s, the dotted and
// dotless i), stays as it is. Idempotent: Fold(Fold(c)) == Fold(c).
char32_t FoldCase(char32_t c);

// Whether the whole text matches the pattern, case folded by FoldCase.
// Characters are code points (a UTF-16 surrogate pair is one). Time is in
// proportion to the text's length times its longest run between stars over
// 64, whatever the pattern: each run is looked for once, where the one
// before it ended.
bool WildcardMatch(std::wstring_view pattern, std::wstring_view text);

// The same answer as WildcardMatch, by the way it takes for long texts:
// each run between stars looked for once, where the one before it ended
// (Shift-And over the run). Here for the tests and the fuzzer, which hold
// both ways to one answer.
bool WildcardMatchByRuns(std::wstring_view pattern, std::wstring_view text);

// Whether the two texts are equal, case folded by FoldCase.
bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b);

// The text case folded by FoldCase: a key under which texts that
// EqualsIgnoringCase calls equal are one.
std::wstring FoldedText(std::wstring_view text);

}  // namespace pelnora::rules
