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
// Characters are code points (a UTF-16 surrogate pair is one). Time is at
// most proportional to the pattern's length times the text's, whatever
// the pattern: only the last "*" met is ever returned to.
bool WildcardMatch(std::wstring_view pattern, std::wstring_view text);

// Whether the two texts are equal, case folded by FoldCase.
bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b);

// The text case folded by FoldCase: a key under which texts that
// EqualsIgnoringCase calls equal are one.
std::wstring FoldedText(std::wstring_view text);

}  // namespace pelnora::rules
