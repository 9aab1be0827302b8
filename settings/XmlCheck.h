// A strict, linear well-formedness check of a settings file's bytes.
//
// pugixml builds the tree but forgives much that XML 1.0 forbids (duplicate
// attributes, several top-level elements, text outside the document element,
// unknown entities, malformed UTF-8, names of any bytes). This check runs
// first and refuses all of that, and every DOCTYPE: a settings file needs no
// DTD, and refusing it keeps entity expansion out entirely. It never
// recurses and keeps only the stack of open element names.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pelnora::settings {

struct XmlSyntaxError {
    std::string reason;
    std::size_t offset = 0;  // byte offset of the fault in the checked text
};

// Nothing when the bytes are a well-formed UTF-8 XML 1.0 document without
// DOCTYPE; otherwise the first fault found.
std::optional<XmlSyntaxError> CheckWellFormed(std::string_view bytes);

// XML 1.0 (fifth edition) Name production, over a code point sequence.
bool IsXmlNameStartChar(char32_t c);
bool IsXmlNameChar(char32_t c);
// The Char production: what XML 1.0 can hold at all.
bool IsXmlChar(char32_t c);
// Whether UTF-8 text is a valid XML name.
bool IsXmlName(std::string_view utf8);
// The S production: the four blanks of XML.
bool IsXmlSpace(char c);

}  // namespace pelnora::settings
