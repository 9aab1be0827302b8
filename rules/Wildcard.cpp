#include "rules/Wildcard.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace pelnora::rules {

namespace {

// One code point and where the next one starts.
struct CodePoint {
    char32_t value;
    std::size_t next;
};

CodePoint Decode(std::wstring_view s, std::size_t i) {
    const auto unit = static_cast<std::uint32_t>(s[i]);
    if constexpr (sizeof(wchar_t) == 2) {
        // A lone surrogate counts as a character of its own.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < s.size()) {
            const auto low = static_cast<std::uint32_t>(s[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF)
                return {static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00)),
                        i + 2};
        }
    }
    return {static_cast<char32_t>(unit), i + 1};
}

// Pairs where the capital is the even code point of the pair.
constexpr char32_t EvenCapital(char32_t c) { return c | 1; }
// Pairs where the capital is the odd one.
constexpr char32_t OddCapital(char32_t c) { return (c & 1) ? c + 1 : c; }

char32_t FoldGreek(char32_t c) {
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    switch (c) {
        case 0x386:
            return 0x3AC;
        case 0x388:
        case 0x389:
        case 0x38A:
            return c + 0x25;
        case 0x38C:
            return 0x3CC;
        case 0x38E:
        case 0x38F:
            return c + 0x3F;
        case 0x3C2:
            return 0x3C3;  // final sigma
        case 0x370:
        case 0x372:
        case 0x376:
            return c + 1;
        case 0x37F:
            return 0x3F3;
        case 0x3CF:
            return 0x3D7;
        case 0x3D0:
            return 0x3B2;
        case 0x3D1:
            return 0x3B8;
        case 0x3D5:
            return 0x3C6;
        case 0x3D6:
            return 0x3C0;
        case 0x3F0:
            return 0x3BA;
        case 0x3F1:
            return 0x3C1;
        case 0x3F4:
            return 0x3B8;
        case 0x3F5:
            return 0x3B5;
        case 0x3F7:
        case 0x3FA:
            return c + 1;
        case 0x3F9:
            return 0x3F2;
        case 0x3FD:
        case 0x3FE:
        case 0x3FF:
            return c - 0x82;
        default:
            break;
    }
    if (c >= 0x3D8 && c <= 0x3EF) return EvenCapital(c);
    return c;
}

char32_t FoldCyrillic(char32_t c) {
    if (c <= 0x40F) return c + 0x50;
    if (c <= 0x42F) return c + 0x20;
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
        return EvenCapital(c);
    if (c == 0x4C0) return 0x4CF;
    if (c >= 0x4C1 && c <= 0x4CE) return OddCapital(c);
    return c;
}

char32_t FoldLatinExtendedA(char32_t c) {
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return EvenCapital(c);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return OddCapital(c);
    if (c == 0x178) return 0xFF;
    if (c == 0x17F) return U's';  // long s
    return c;
}

}  // namespace

char32_t FoldCase(char32_t c) {
    if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 0x20 : c;
    if (c < 0x100) {
        if (c == 0xB5) return 0x3BC;  // micro sign
        return (c >= 0xC0 && c <= 0xDE && c != 0xD7) ? c + 0x20 : c;
    }
    if (c < 0x180) return FoldLatinExtendedA(c);
    if (c >= 0x370 && c < 0x400) return FoldGreek(c);
    if (c >= 0x400 && c < 0x530) return FoldCyrillic(c);
    if (c >= 0x531 && c <= 0x556) return c + 0x30;    // Armenian
    if (c == 0x212A) return U'k';                     // Kelvin sign
    if (c == 0x212B) return 0xE5;                     // Angstrom sign
    if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;  // full-width Latin
    return c;
}

namespace {

constexpr char32_t kAnyOne = U'?';

// The text as folded code points, read once.
std::vector<char32_t> FoldedCodePoints(std::wstring_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint c = Decode(text, i);
        out.push_back(FoldCase(c.value));
        i = c.next;
    }
    return out;
}

using Segment = std::span<const char32_t>;

// Whether the segment matches the text at `at` ("?" any one character).
bool MatchesAt(Segment segment, const std::vector<char32_t>& text, std::size_t at) {
    if (at + segment.size() > text.size()) return false;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] != kAnyOne && segment[i] != text[at + i]) return false;
    }
    return true;
}

// Where the segment's first match at `from` or later ends; none without one.
// Shift-And over the segment's bits: the text is read once, each character
// costing one step per 64 characters of the segment, so a long segment
// against a long title stays far from their product.
std::optional<std::size_t> FindFrom(Segment segment, const std::vector<char32_t>& text,
                                    std::size_t from) {
    const std::size_t m = segment.size();
    if (m == 0) return from;
    const std::size_t words = (m + 63) / 64;
    // The bits of the segment's positions each character may stand at.
    std::unordered_map<char32_t, std::vector<std::uint64_t>> masks;
    std::vector<std::uint64_t> any(words, 0);
    for (std::size_t i = 0; i < m; ++i) {
        const std::uint64_t bit = std::uint64_t{1} << (i % 64);
        if (segment[i] == kAnyOne) {
            any[i / 64] |= bit;
        } else {
            auto& mask = masks[segment[i]];
            if (mask.empty()) mask.assign(words, 0);
            mask[i / 64] |= bit;
        }
    }
    for (auto& [c, mask] : masks) {
        for (std::size_t w = 0; w < words; ++w) mask[w] |= any[w];
    }
    const std::uint64_t last = std::uint64_t{1} << ((m - 1) % 64);
    std::vector<std::uint64_t> state(words, 0);
    for (std::size_t t = from; t < text.size(); ++t) {
        const auto found = masks.find(text[t]);
        const std::vector<std::uint64_t>& mask = found == masks.end() ? any : found->second;
        // Shift the whole state by one position, a 1 entering at the start.
        std::uint64_t carry = 1;
        for (std::size_t w = 0; w < words; ++w) {
            const std::uint64_t next = state[w] >> 63;
            state[w] = ((state[w] << 1) | carry) & mask[w];
            carry = next;
        }
        if ((state[words - 1] & last) != 0) return t + 1;
    }
    return std::nullopt;
}

// Returns only to the last "*" met: no allocation, and fast while the
// pattern's length times the text's is small, as for nearly every title.
bool MatchReturningToLastStar(std::wstring_view pattern, std::wstring_view text) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t p = 0;
    std::size_t t = 0;
    // The pattern position after the last "*" met, and the text position
    // that star's run ends at so far. Earlier stars never need to take more:
    // whatever the last star's run could not absorb, theirs could not either.
    std::size_t starP = kNone;
    std::size_t starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            starP = ++p;
            starT = t;
            continue;
        }
        if (p < pattern.size()) {
            const CodePoint pc = Decode(pattern, p);
            const CodePoint tc = Decode(text, t);
            if (pc.value == U'?' || FoldCase(pc.value) == FoldCase(tc.value)) {
                p = pc.next;
                t = tc.next;
                continue;
            }
        }
        if (starP == kNone) return false;
        starT = Decode(text, starT).next;
        t = starT;
        p = starP;
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

}  // namespace

bool WildcardMatchByRuns(std::wstring_view pattern, std::wstring_view text) {
    const std::vector<char32_t> p = FoldedCodePoints(pattern);
    const std::vector<char32_t> t = FoldedCodePoints(text);
    // The pattern's runs between stars; the text must begin with the first
    // and end with the last, and hold the others in order between: each
    // taken at its first place, which leaves the most room to the rest.
    std::vector<Segment> segments;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == U'*') {
            segments.emplace_back(p.data() + start, i - start);
            start = i + 1;
        }
    }
    if (segments.size() == 1) return p.size() == t.size() && MatchesAt(segments[0], t, 0);
    const Segment first = segments.front();
    const Segment last = segments.back();
    if (first.size() + last.size() > t.size()) return false;
    if (!MatchesAt(first, t, 0) || !MatchesAt(last, t, t.size() - last.size())) return false;
    std::size_t at = first.size();
    const std::size_t end = t.size() - last.size();
    for (std::size_t i = 1; i + 1 < segments.size(); ++i) {
        const std::optional<std::size_t> found = FindFrom(segments[i], t, at);
        if (!found || *found > end) return false;
        at = *found;
    }
    return true;
}

bool WildcardMatch(std::wstring_view pattern, std::wstring_view text) {
    // Past this the product of the lengths, which the first matcher may
    // take, costs more than reading the text once by runs.
    constexpr std::size_t kProductForRuns = 1 << 16;
    if (pattern.size() * text.size() <= kProductForRuns)
        return MatchReturningToLastStar(pattern, text);
    return WildcardMatchByRuns(pattern, text);
}

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const CodePoint ca = Decode(a, i);
        const CodePoint cb = Decode(b, j);
        if (FoldCase(ca.value) != FoldCase(cb.value)) return false;
        i = ca.next;
        j = cb.next;
    }
    return i == a.size() && j == b.size();
}

std::wstring FoldedText(std::wstring_view text) {
    std::wstring folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const CodePoint c = Decode(text, i);
        // Every fold stays within the basic plane; other characters as they are.
        if (c.value < 0x10000) {
            folded.push_back(static_cast<wchar_t>(FoldCase(c.value)));
        } else {
            folded.append(text.substr(i, c.next - i));
        }
        i = c.next;
    }
    return folded;
}

}  // namespace pelnora::rules
