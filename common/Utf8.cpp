/*
 * Converts by way of single code points: NextWide feeds AppendUtf8 in one direction, DecodeUtf8
 * feeds AppendWide in the other. Both readers give nothing for invalid input yet still move
 * forward, so the loops end, and each caller chooses between giving up and U+FFFD.
 */
#include "common/Utf8.h"

namespace pelnora {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Reads one code point of a wide string; invalid units give nothing and
// advance by one.
std::optional<char32_t> NextWide(std::wstring_view text, std::size_t& pos) {
    const char32_t c = static_cast<char32_t>(text[pos++]);
    if constexpr (sizeof(wchar_t) == 2) {
        const char32_t unit = c & 0xFFFF;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (pos < text.size()) {
                // Only peeked at: if it is no low surrogate, pos stays on it and the next call
                // reads it as a character of its own.
                const char32_t low = static_cast<char32_t>(text[pos]) & 0xFFFF;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    ++pos;
                    // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    return 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
            }
            return std::nullopt;
        }
        if (IsSurrogate(unit)) return std::nullopt;
        return unit;
    } else {
        if (IsSurrogate(c) || c > 0x10FFFF) return std::nullopt;
        return c;
    }
}

void AppendWide(std::wstring& out, char32_t c) {
    if constexpr (sizeof(wchar_t) == 2) {
        if (c >= 0x10000) {
            // The 20 bits left are split in two tens: 0x1F600 leaves 0xF600, hence D83D and DE00.
            c -= 0x10000;
            out.push_back(static_cast<wchar_t>(0xD800 + (c >> 10)));
            out.push_back(static_cast<wchar_t>(0xDC00 + (c & 0x3FF)));
            return;
        }
    }
    out.push_back(static_cast<wchar_t>(c));
}

}  // namespace

// Checks nothing: a surrogate or a value above 0x10FFFF would be written as invalid UTF-8, so
// callers must rule them out. U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// pos must be below text.size(), as the lead byte is read without a test.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t pos, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    length = 1;
    if (lead < 0x80) return lead;
    std::size_t need;
    char32_t c;
    char32_t minimum;
    // C0 and C1 could only start overlong forms, F5 and above only values past U+10FFFF, and 80 to
    // BF are continuation bytes; all of these fall to the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1, c = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2, c = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    for (std::size_t i = 1; i <= need; ++i) {
        if (pos + i >= text.size() || (byte(pos + i) & 0xC0) != 0x80) {
            // Stops before the byte that does not fit, since it may start a valid sequence.
            length = i;
            return std::nullopt;
        }
        c = (c << 6) | (byte(pos + i) & 0x3F);
    }
    length = need + 1;
    // Length already covers the whole sequence here, so ED A0 80 (U+D800) is skipped as one unit.
    // The minimum rejects overlong forms such as E0 80 80.
    if (c < minimum || c > 0x10FFFF || IsSurrogate(c)) return std::nullopt;
    return c;
}

std::optional<std::string> TryWideToUtf8(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const auto c = NextWide(text, pos);
        if (!c) return std::nullopt;
        AppendUtf8(out, *c);
    }
    return out;
}

std::string WideToUtf8Lossy(std::wstring_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        AppendUtf8(out, NextWide(text, pos).value_or(kReplacement));
    }
    return out;
}

std::wstring Utf8ToWide(std::string_view text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 1;
        AppendWide(out, DecodeUtf8(text, pos, length).value_or(kReplacement));
        pos += length;
    }
    return out;
}

}  // namespace pelnora
