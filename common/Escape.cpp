/*
 * Decodes the text one sequence at a time and copies printable sequences byte for byte, so only
 * the escaped ones change and the result is valid UTF-8.
 */
#include "common/Escape.h"

#include <cstdint>

#include "common/Ascii.h"
#include "common/Utf8.h"

namespace pelnora {

std::string EscapeControlCharacters(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        std::size_t length = 1;
        const std::optional<char32_t> c = DecodeUtf8(utf8, pos, length);
        if (!c) {
            // Only the bytes skipped are escaped: E2 82 before an A gives \xE2\x82, and the A is
            // then decoded by itself.
            for (std::size_t i = 0; i < length; ++i) {
                out += "\\x";
                AppendHexDigits(out, static_cast<unsigned char>(utf8[pos + i]), 2);
            }
        } else if (*c == U'\t') {
            out += "\\t";
        } else if (*c == U'\n') {
            out += "\\n";
        } else if (*c == U'\r') {
            out += "\\r";
        } else if (*c < 0x20 || (*c >= 0x7F && *c <= 0x9F)) {
            // The code point is written, not its bytes: U+0085, stored as C2 85, becomes \x85.
            out += "\\x";
            AppendHexDigits(out, *c, 2);
        } else if (*c == 0x2028 || *c == 0x2029) {
            out += "\\u";
            AppendHexDigits(out, *c, 4);
        } else {
            out.append(utf8.substr(pos, length));
        }
        pos += length;
    }
    return out;
}

}  // namespace pelnora
