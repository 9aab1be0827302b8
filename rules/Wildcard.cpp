#include "rules/Wildcard.h"

#include <cstddef>
#include <cstdint>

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

bool WildcardMatch(std::wstring_view pattern, std::wstring_view text) {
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
