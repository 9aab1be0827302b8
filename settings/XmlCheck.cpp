/*
 * Decides whether a byte string is well-formed XML in UTF-8 without a DOCTYPE, and reports the
 * first error found with its byte offset. CheckWellFormed runs a Checker, which first goes through
 * the bytes for encoding and allowed characters and then walks the markup with a single cursor,
 * pos_. The parsing methods expect the cursor at the start of their construct and leave it just
 * behind the end. Errors travel as a thrown Failure, which CheckWellFormed turns into its result.
 * The order of the two passes matters, because the second decodes characters without testing for
 * bad sequences.
 */
#include "settings/XmlCheck.h"

#include <cstdint>
#include <cstdio>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/MessageText.h"
#include "common/Utf8.h"

namespace pelnora::settings {

// The gaps leave out the control characters below 0x20 other than tab, line feed and carriage
// return, the surrogates D800 to DFFF, and FFFE and FFFF.
bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The colon counts as an ordinary name character here, so namespace prefixes are not examined. The
// holes at 0xD7 and 0xF7 are the multiplication and division signs.
bool IsXmlNameStartChar(char32_t c) {
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, "-" and "." may continue a name but not begin it: "a1" is a name and "1a" is not.
bool IsXmlNameChar(char32_t c) {
    return IsXmlNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Testing single bytes is enough: the blanks are ASCII, and no byte of a multi-byte UTF-8
// character is below 0x80.
bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Takes text that has not been through the Checker's encoding pass, so a failed decode is tested
// here and makes the answer false. The whole text must be one name; "a b" is none.
bool IsXmlName(std::string_view utf8) {
    if (utf8.empty()) return false;
    for (std::size_t pos = 0; pos < utf8.size();) {
        std::size_t length = 1;
        const auto c = DecodeUtf8(utf8, pos, length);
        if (!c || !(pos == 0 ? IsXmlNameStartChar(*c) : IsXmlNameChar(*c))) return false;
        pos += length;
    }
    return true;
}

namespace {

// Thrown by Fail from whatever method finds the error and caught in CheckWellFormed. It is not
// derived from std::exception, so a handler for that type would miss it.
struct Failure {
    XmlSyntaxError error;
};

// Good for one Run, since the cursor and the stack of open names are not reset. It holds views
// into the caller's bytes, which must outlive it.
class Checker {
public:
    explicit Checker(std::string_view text) : text_(text) {}

    void Run() {
        CheckEncodingAndChars();
        // The cursor is at 0, or at 3 behind a byte order mark. The sixth character tells the
        // declaration from an instruction whose target merely begins with "xml", such as
        // "xml-stylesheet"; Misc deals with that one.
        if (StartsWith("<?xml") && text_.size() > pos_ + 5 &&
            (IsXmlSpace(text_[pos_ + 5]) || text_[pos_ + 5] == '?')) {
            XmlDeclaration();
        }
        Misc();
        // Misc stops at the first thing it cannot skip, so the end must be ruled out before the
        // byte at the cursor is read.
        if (AtEnd()) Fail("the document has no root element", pos_);
        if (text_[pos_] != '<') Fail("text is not allowed outside the root element", pos_);
        Element();
        Misc();
        if (!AtEnd()) {
            // Only chooses the message: "<" before a name is a second element, and anything else
            // left over is reported as text.
            if (text_[pos_] == '<' && pos_ + 1 < text_.size() && IsNameStartAt(pos_ + 1))
                Fail("only one top-level element is allowed", pos_);
            Fail("text is not allowed outside the root element", pos_);
        }
    }

private:
    // Offsets count bytes from the start of the input, a byte order mark included.
    [[noreturn]] void Fail(std::string reason, std::size_t offset) {
        throw Failure{XmlSyntaxError{std::move(reason), offset}};
    }

    bool AtEnd() const { return pos_ >= text_.size(); }
    // The cursor may equal the size but not pass it, because substr throws beyond the end. Near
    // the end the piece is shorter and simply compares unequal.
    bool StartsWith(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }

    void Expect(std::string_view s, const char* what) {
        if (!StartsWith(s)) Fail(std::string("expected ") + what, pos_);
        pos_ += s.size();
    }

    // Returns whether at least one blank was skipped, for the places where a blank is required.
    bool SkipSpace() {
        const std::size_t start = pos_;
        while (!AtEnd() && IsXmlSpace(text_[pos_])) ++pos_;
        return pos_ != start;
    }

    char32_t CodePointAt(std::size_t pos, std::size_t& length) const {
        // The encoding check has already passed, so decoding cannot fail.
        return DecodeUtf8(text_, pos, length).value_or(0);
    }

    // The caller makes sure that pos lies inside the text.
    bool IsNameStartAt(std::size_t pos) const {
        std::size_t length = 1;
        return IsXmlNameStartChar(CodePointAt(pos, length));
    }

    // A Name at the cursor; its bytes. ASCII, by far the common case, is
    // looked up without decoding.
    std::string_view Name(const char* what) {
        const std::size_t start = pos_;
        std::size_t length = 1;
        if (AtEnd() || !IsXmlNameStartChar(static_cast<unsigned char>(text_[pos_]) < 0x80
                                               ? static_cast<unsigned char>(text_[pos_])
                                               : CodePointAt(pos_, length)))
            Fail(std::string("invalid ") + what, start);
        // For an ASCII character length is still 1; for others CodePointAt has set it to the
        // number of bytes.
        pos_ += length;
        while (!AtEnd()) {
            const auto b = static_cast<unsigned char>(text_[pos_]);
            if (b < 0x80) {
                if (!IsXmlNameChar(b)) break;
                ++pos_;
                continue;
            }
            const char32_t c = CodePointAt(pos_, length);
            if (!IsXmlNameChar(c)) break;
            pos_ += length;
        }
        // A view into the text and not a copy; StartTag relies on this when it works out the
        // name's offset from the data pointer.
        return text_.substr(start, pos_ - start);
    }

    // Moves to the next byte that is one of the stops, or to the end.
    template <char... Stops>
    void SkipTo() {
        // The stops must be ASCII. Then comparing single bytes cannot stop in the middle of a
        // multi-byte character.
        const char* p = text_.data() + pos_;
        const char* const end = text_.data() + text_.size();
        while (p != end && ((*p != Stops) && ...)) ++p;
        pos_ = static_cast<std::size_t>(p - text_.data());
    }

    void CheckEncodingAndChars() {
        // Past the end this gives 0x100, which equals no byte, so the tests below need no length
        // checks for very short input.
        const auto byte = [&](std::size_t i) {
            return i < text_.size() ? static_cast<unsigned char>(text_[i]) : 0x100u;
        };
        // UTF-32 first: its little-endian byte order mark begins as UTF-16's.
        if ((byte(0) == 0xFF && byte(1) == 0xFE && byte(2) == 0 && byte(3) == 0) ||
            (byte(0) == 0 && byte(1) == 0 && byte(2) == 0xFE && byte(3) == 0xFF) ||
            (byte(0) == 0 && byte(1) == 0 && byte(2) == 0 && byte(3) == '<') ||
            (byte(0) == '<' && byte(1) == 0 && byte(2) == 0 && byte(3) == 0)) {
            Fail("the file is UTF-32; a settings file must be UTF-8", 0);
        }
        // Without a byte order mark the first "<" gives the encoding away: 3C 00 is little-endian
        // and 00 3C big-endian UTF-16. Such input would fail further down as well, but with a
        // message that does not name the cause.
        if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF) ||
            (byte(0) == 0 && byte(1) == '<') || (byte(0) == '<' && byte(1) == 0)) {
            Fail("the file is UTF-16; a settings file must be UTF-8", 0);
        }
        // Moves the member cursor, so that Run looks for the declaration behind the mark.
        if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) pos_ = 3;
        for (std::size_t pos = pos_; pos < text_.size();) {
            const unsigned char b = static_cast<unsigned char>(text_[pos]);
            // Every value from 0x20 to 0x7F is allowed in XML and needs no decoding. Control
            // characters take the slower way below, where tab and line ends pass.
            if (b >= 0x20 && b < 0x80) {
                ++pos;
                continue;
            }
            std::size_t length = 1;
            const auto c = DecodeUtf8(text_, pos, length);
            if (!c) Fail("invalid UTF-8 byte sequence", pos);
            if (!IsXmlChar(*c)) {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(*c));
                Fail(std::string("the character ") + buffer + " is not allowed in XML", pos);
            }
            pos += length;
        }
    }

    // Serves the XML declaration only. Unlike AttributeValue it gives "&" and "<" no special
    // meaning, since the callers compare the value with fixed forms.
    std::string_view QuotedValue() {
        if (AtEnd() || (text_[pos_] != '"' && text_[pos_] != '\''))
            Fail("expected a quoted value", pos_);
        const char quote = text_[pos_++];
        const std::size_t start = pos_;
        while (!AtEnd() && text_[pos_] != quote) ++pos_;
        if (AtEnd()) Fail("unterminated quoted value", start - 1);
        // The length uses the cursor before the increment, which then steps over the closing
        // quote. With quotes at 10 and 14, start is 11, the length 3 and the new cursor 15.
        return text_.substr(start, pos_++ - start);
    }

    void Eq() {
        SkipSpace();
        Expect("=", "\"=\"");
        SkipSpace();
    }

    // The parts have a fixed order: version, then optionally encoding, then optionally standalone.
    // A part out of order is not recognised and ends in the "malformed" error.
    void XmlDeclaration() {
        const std::size_t start = pos_;
        pos_ += 5;
        if (!SkipSpace() || !StartsWith("version"))
            Fail("the XML declaration needs a version", pos_);
        pos_ += 7;
        Eq();
        const std::size_t versionAt = pos_;
        const std::string_view version = QuotedValue();
        // Wants "1." and at least one digit, nothing else: "1.0" and "1.1" pass, "1." and "2.0" do
        // not.
        bool versionOk = version.size() > 2 && version.substr(0, 2) == "1.";
        for (std::size_t i = 2; versionOk && i < version.size(); ++i)
            versionOk = version[i] >= '0' && version[i] <= '9';
        if (!versionOk) Fail("unsupported XML version " + Quoted(version), versionAt);
        // Remembers whether a blank came before the next part. Without one, "encoding" directly
        // behind the closing quote is not accepted.
        bool space = SkipSpace();
        if (space && StartsWith("encoding")) {
            pos_ += 8;
            Eq();
            const std::size_t encodingAt = pos_;
            const std::string_view encoding = QuotedValue();
            std::string lower;
            // Lower-cases ASCII by hand, independent of the C locale, so "UTF-8" and "utf-8" both
            // match.
            for (char c : encoding)
                lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
            if (lower != "utf-8")
                Fail("the declared encoding " + Quoted(encoding) +
                         " is not supported; a settings file must be UTF-8",
                     encodingAt);
            space = SkipSpace();
        }
        if (space && StartsWith("standalone")) {
            pos_ += 10;
            Eq();
            const std::size_t at = pos_;
            const std::string_view value = QuotedValue();
            if (value != "yes" && value != "no")
                Fail("invalid standalone value " + Quoted(value), at);
            SkipSpace();
        }
        if (!StartsWith("?>")) Fail("malformed XML declaration", start);
        pos_ += 2;
    }

    // Comments, processing instructions and blanks outside the root element.
    void Misc() {
        for (;;) {
            SkipSpace();
            if (StartsWith("<!--")) {
                Comment();
            } else if (StartsWith("<?")) {
                ProcessingInstruction();
            } else if (StartsWith("<!DOCTYPE")) {
                // With no DOCTYPE a document cannot declare entities of its own, which is why
                // Reference can do with a fixed list of names.
                Fail("a DOCTYPE declaration is not allowed in a settings file", pos_);
            } else {
                return;
            }
        }
    }

    void Comment() {
        const std::size_t start = pos_;
        pos_ += 4;
        // The search begins behind the opening, whose own dashes therefore cannot close the
        // comment. The first "--" must be the closing one: a comment that ends in three dashes
        // fails, because the first two are followed by "-".
        const std::size_t dashes = text_.find("--", pos_);
        if (dashes == std::string_view::npos) Fail("unterminated comment", start);
        if (dashes + 2 >= text_.size() || text_[dashes + 2] != '>')
            Fail("\"--\" is not allowed inside a comment", dashes);
        pos_ = dashes + 3;
    }

    void ProcessingInstruction() {
        const std::size_t start = pos_;
        pos_ += 2;
        const std::string_view target = Name("processing instruction target");
        // Setting bit 0x20 maps "X" (0x58) to "x" (0x78), so "xml" is refused in any mix of case.
        // The length test lets longer targets that begin with it through.
        if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
            (target[2] | 0x20) == 'l') {
            Fail("the XML declaration is allowed only at the very start of the file", start);
        }
        if (!StartsWith("?>") && !SkipSpace()) Fail("malformed processing instruction", start);
        const std::size_t end = text_.find("?>", pos_);
        if (end == std::string_view::npos) Fail("unterminated processing instruction", start);
        pos_ = end + 2;
    }

    void CData() {
        const std::size_t start = pos_;
        // The 9 is the length of the opening. Nothing inside is looked at, as "&" and "<" are
        // plain text there and the characters were checked in the first pass.
        const std::size_t end = text_.find("]]>", pos_ + 9);
        if (end == std::string_view::npos) Fail("unterminated CDATA section", start);
        pos_ = end + 3;
    }

    // An entity or character reference at '&'.
    void Reference() {
        const std::size_t start = pos_;
        ++pos_;
        if (StartsWith("#")) {
            ++pos_;
            // Only a lower-case "x" announces hexadecimal digits; with "X" no digit is found and
            // the reference is malformed.
            const bool hex = StartsWith("x");
            if (hex) ++pos_;
            std::uint32_t value = 0;
            std::size_t digits = 0;
            while (!AtEnd()) {
                const char c = text_[pos_];
                int digit;
                if (c >= '0' && c <= '9') {
                    digit = c - '0';
                } else if (hex && c >= 'a' && c <= 'f') {
                    digit = c - 'a' + 10;
                } else if (hex && c >= 'A' && c <= 'F') {
                    digit = c - 'A' + 10;
                } else {
                    break;
                }
                // For the digits "41" in hexadecimal, value becomes 4 and then 4 * 16 + 1 = 65. As
                // it is at most 0x110000 before each step, the result cannot exceed 17825807, well
                // within 32 bits.
                value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
                if (value > 0x10FFFF) value = 0x110000;  // stays invalid, never overflows
                ++digits;
                ++pos_;
            }
            if (digits == 0 || !StartsWith(";")) Fail("malformed character reference", start);
            ++pos_;
            // The first pass saw only the digits, so the character they stand for needs its own
            // check; 0 and the surrogates fail here.
            if (!IsXmlChar(value))
                Fail("the character reference names a character XML cannot hold", start);
            return;
        }
        const std::string_view name = Name("entity reference");
        if (!StartsWith(";")) Fail("malformed entity reference", start);
        ++pos_;
        if (name != "lt" && name != "gt" && name != "amp" && name != "apos" && name != "quot")
            Fail("undefined entity &" + std::string(name) + ";", start);
    }

    void AttributeValue() {
        if (AtEnd() || (text_[pos_] != '"' && text_[pos_] != '\''))
            Fail("expected a quoted attribute value", pos_);
        const char quote = text_[pos_];
        const std::size_t start = pos_++;
        // Each round jumps to the next byte that matters. Reference leaves the cursor behind its
        // ";" and the scan goes on from there. The other kind of quote is ordinary text within the
        // value.
        for (;;) {
            if (quote == '"') {
                SkipTo<'"', '<', '&'>();
            } else {
                SkipTo<'\'', '<', '&'>();
            }
            if (AtEnd()) Fail("unterminated attribute value", start);
            const char c = text_[pos_];
            if (c == quote) break;
            if (c == '<') Fail("\"<\" is not allowed in an attribute value", pos_);
            Reference();
        }
        ++pos_;
    }

    // A start tag at '<'. Returns true when it was an empty-element tag.
    bool StartTag() {
        const std::size_t start = pos_++;
        const std::string_view name = Name("element name");
        // Attribute names must differ only within one tag, so the list starts empty for each.
        names_.clear();
        // A fresh set, not clear(): clearing costs the bucket count, which
        // one huge tag would otherwise charge to every later tag.
        if (!nameSet_.empty()) nameSet_ = {};
        for (;;) {
            // Judged only after both tag ends were tried, because these need no blank before them
            // while an attribute does.
            const bool space = SkipSpace();
            if (StartsWith("/>")) {
                pos_ += 2;
                return true;
            }
            if (StartsWith(">")) {
                ++pos_;
                // Only a tag that stays open is pushed, and EndTag takes it off again. The offset
                // is kept so that Element can say where an unclosed element began.
                open_.emplace_back(name.data() - text_.data(), name.size());
                return false;
            }
            if (AtEnd()) Fail("unterminated start tag", start);
            if (!space) Fail("expected \">\", \"/>\" or a blank before the next attribute", pos_);
            const std::size_t at = pos_;
            const std::string_view attribute = Name("attribute name");
            if (IsDuplicate(attribute)) Fail("duplicate attribute " + Quoted(attribute), at);
            Eq();
            AttributeValue();
        }
    }

    // Small tags compare attribute names pairwise; tags with many attributes
    // switch to a set so that the check stays linear.
    bool IsDuplicate(std::string_view name) {
        // The first 16 names cost at most 0 + 1 + ... + 15 = 120 comparisons. The 16th also copies
        // all of them into the set, and from the 17th on only the set is asked and names_ stays at
        // 16.
        if (names_.size() < 16) {
            for (const auto& seen : names_)
                if (seen == name) return true;
            names_.push_back(name);
            if (names_.size() == 16) nameSet_.insert(names_.begin(), names_.end());
            return false;
        }
        return !nameSet_.insert(name).second;
    }

    void EndTag() {
        const std::size_t start = pos_;
        pos_ += 2;
        const std::string_view name = Name("element name");
        SkipSpace();
        if (!StartsWith(">")) Fail("malformed end tag", start);
        ++pos_;
        // Needs a non-empty stack, which the loop condition in Element, the only caller,
        // guarantees. Names are compared byte for byte, so case matters.
        const auto [offset, length] = open_.back();
        const std::string_view open = text_.substr(offset, length);
        if (name != open)
            Fail("end tag " + Quoted(name) + " does not match start tag " + Quoted(open), start);
        open_.pop_back();
    }

    // The root element with everything inside it, as one loop over a stack
    // of open names, so that nesting depth costs no call depth.
    void Element() {
        // True means that the root is an empty-element tag: nothing was pushed and the element is
        // complete.
        if (StartTag()) return;
        while (!open_.empty()) {
            if (AtEnd()) {
                const auto [offset, length] = open_.back();
                // Names the innermost open element. Its name directly follows the "<", so offset -
                // 1 points at the tag itself.
                Fail("element " + Quoted(text_.substr(offset, length)) + " is not closed",
                     offset - 1);
            }
            const char c = text_[pos_];
            if (c == '<') {
                if (StartsWith("</")) {
                    EndTag();
                } else if (StartsWith("<!--")) {
                    Comment();
                } else if (StartsWith("<![CDATA[")) {
                    CData();
                } else if (StartsWith("<?")) {
                    ProcessingInstruction();
                } else if (StartsWith("<!DOCTYPE")) {
                    // Like the comment and CDATA tests, this must come before the bare "<!" test,
                    // which would match all three.
                    Fail("a DOCTYPE declaration is not allowed in a settings file", pos_);
                } else if (StartsWith("<!")) {
                    Fail("invalid markup", pos_);
                } else {
                    // The result is not needed, because the stack already shows whether the tag
                    // stays open.
                    StartTag();
                }
            } else if (c == '&') {
                Reference();
            } else if (c == ']') {
                if (StartsWith("]]>")) Fail("\"]]>\" is not allowed in text", pos_);
                // A lone "]" is ordinary text. Stepping a single byte makes sure that the "]]>"
                // within "]]]>" is still found.
                ++pos_;
            } else {
                // The byte here is none of the stops, so the cursor moves by at least one and the
                // loop makes progress.
                SkipTo<'<', '&', ']'>();
            }
        }
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::vector<std::pair<std::size_t, std::size_t>> open_;  // offset and length of open names
    std::vector<std::string_view> names_;
    // Empty until a tag reaches its 16th attribute; holds views into the text, not copies.
    std::unordered_set<std::string_view> nameSet_;
};

}  // namespace

// No value means well-formed. Empty input is an error at offset 0, as it has no root element.
// Exceptions other than Failure, such as running out of memory, pass through to the caller.
std::optional<XmlSyntaxError> CheckWellFormed(std::string_view bytes) {
    try {
        Checker(bytes).Run();
        return std::nullopt;
    } catch (Failure& failure) {
        return std::move(failure.error);
    }
}

}  // namespace pelnora::settings
