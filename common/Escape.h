// Text shown on one line of a log or a message, whatever it holds: the
// decision log's columns and the line of a settings file that failed to
// load.
#pragma once

#include <string>
#include <string_view>

namespace pelnora {

// The UTF-8 text with its control characters (C0, DEL, C1) written as \t,
// \n, \r or \xHH, the line and paragraph separators as \u2028 and \u2029
// (some viewers break lines there), and each byte that is no part of valid
// UTF-8 as \xHH. Everything else, backslashes included, stays as it is.
std::string EscapeControlCharacters(std::string_view utf8);

}  // namespace pelnora
