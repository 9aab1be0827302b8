#include "settings/XmlCheck.h"

#include <cstdint>
#include <cstdio>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/Utf8.h"

namespace pelnora::settings {

bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

bool IsXmlNameStartChar(char32_t c) {
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}

bool IsXmlNameChar(char32_t c) {
    return IsXmlNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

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

struct Failure {
    XmlSyntaxError error;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

class Checker {
public:
    explicit Checker(std::string_view text) : FText(text) {}

    void Run() {
        CheckEncodingAndChars();
        if (StartsWith("<?xml") && FText.size() > FPos + 5 &&
            (IsSpace(FText[FPos + 5]) || FText[FPos + 5] == '?')) {
            XmlDeclaration();
        }
        Misc();
        if (AtEnd()) Fail("the document has no root element", FPos);
        if (FText[FPos] != '<') Fail("text is not allowed outside the root element", FPos);
        Element();
        Misc();
        if (!AtEnd()) {
            if (FText[FPos] == '<' && FPos + 1 < FText.size() && IsNameStartAt(FPos + 1))
                Fail("only one top-level element is allowed", FPos);
            Fail("text is not allowed outside the root element", FPos);
        }
    }

private:
    [[noreturn]] void Fail(std::string reason, std::size_t offset) {
        throw Failure{XmlSyntaxError{std::move(reason), offset}};
    }

    bool AtEnd() const { return FPos >= FText.size(); }
    bool StartsWith(std::string_view s) const { return FText.substr(FPos, s.size()) == s; }

    void Expect(std::string_view s, const char* what) {
        if (!StartsWith(s)) Fail(std::string("expected ") + what, FPos);
        FPos += s.size();
    }

    bool SkipSpace() {
        const std::size_t start = FPos;
        while (!AtEnd() && IsSpace(FText[FPos])) ++FPos;
        return FPos != start;
    }

    char32_t CodePointAt(std::size_t pos, std::size_t& length) const {
        // The encoding check has already passed, so decoding cannot fail.
        return DecodeUtf8(FText, pos, length).value_or(0);
    }

    bool IsNameStartAt(std::size_t pos) const {
        std::size_t length = 1;
        return IsXmlNameStartChar(CodePointAt(pos, length));
    }

    // A Name at the cursor; its bytes. ASCII, by far the common case, is
    // looked up without decoding.
    std::string_view Name(const char* what) {
        const std::size_t start = FPos;
        std::size_t length = 1;
        if (AtEnd() || !IsXmlNameStartChar(static_cast<unsigned char>(FText[FPos]) < 0x80
                                               ? static_cast<unsigned char>(FText[FPos])
                                               : CodePointAt(FPos, length)))
            Fail(std::string("invalid ") + what, start);
        FPos += length;
        while (!AtEnd()) {
            const auto b = static_cast<unsigned char>(FText[FPos]);
            if (b < 0x80) {
                if (!IsXmlNameChar(b)) break;
                ++FPos;
                continue;
            }
            const char32_t c = CodePointAt(FPos, length);
            if (!IsXmlNameChar(c)) break;
            FPos += length;
        }
        return FText.substr(start, FPos - start);
    }

    // Moves to the next byte that is one of the stops, or to the end.
    template <char... Stops>
    void SkipTo() {
        const char* p = FText.data() + FPos;
        const char* const end = FText.data() + FText.size();
        while (p != end && ((*p != Stops) && ...)) ++p;
        FPos = static_cast<std::size_t>(p - FText.data());
    }

    void CheckEncodingAndChars() {
        const auto byte = [&](std::size_t i) {
            return i < FText.size() ? static_cast<unsigned char>(FText[i]) : 0x100u;
        };
        // UTF-32 first: its little-endian byte order mark begins as UTF-16's.
        if ((byte(0) == 0xFF && byte(1) == 0xFE && byte(2) == 0 && byte(3) == 0) ||
            (byte(0) == 0 && byte(1) == 0 && byte(2) == 0xFE && byte(3) == 0xFF) ||
            (byte(0) == 0 && byte(1) == 0 && byte(2) == 0 && byte(3) == '<') ||
            (byte(0) == '<' && byte(1) == 0 && byte(2) == 0 && byte(3) == 0)) {
            Fail("the file is UTF-32; a settings file must be UTF-8", 0);
        }
        if ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF) ||
            (byte(0) == 0 && byte(1) == '<') || (byte(0) == '<' && byte(1) == 0)) {
            Fail("the file is UTF-16; a settings file must be UTF-8", 0);
        }
        if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) FPos = 3;
        for (std::size_t pos = FPos; pos < FText.size();) {
            const unsigned char b = static_cast<unsigned char>(FText[pos]);
            if (b >= 0x20 && b < 0x80) {
                ++pos;
                continue;
            }
            std::size_t length = 1;
            const auto c = DecodeUtf8(FText, pos, length);
            if (!c) Fail("invalid UTF-8 byte sequence", pos);
            if (!IsXmlChar(*c)) {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(*c));
                Fail(std::string("the character ") + buffer + " is not allowed in XML", pos);
            }
            pos += length;
        }
    }

    std::string_view QuotedValue() {
        if (AtEnd() || (FText[FPos] != '"' && FText[FPos] != '\''))
            Fail("expected a quoted value", FPos);
        const char quote = FText[FPos++];
        const std::size_t start = FPos;
        while (!AtEnd() && FText[FPos] != quote) ++FPos;
        if (AtEnd()) Fail("unterminated quoted value", start - 1);
        return FText.substr(start, FPos++ - start);
    }

    void Eq() {
        SkipSpace();
        Expect("=", "\"=\"");
        SkipSpace();
    }

    void XmlDeclaration() {
        const std::size_t start = FPos;
        FPos += 5;
        if (!SkipSpace() || !StartsWith("version"))
            Fail("the XML declaration needs a version", FPos);
        FPos += 7;
        Eq();
        const std::size_t versionAt = FPos;
        const std::string_view version = QuotedValue();
        bool versionOk = version.size() > 2 && version.substr(0, 2) == "1.";
        for (std::size_t i = 2; versionOk && i < version.size(); ++i)
            versionOk = version[i] >= '0' && version[i] <= '9';
        if (!versionOk) Fail("unsupported XML version " + Quote(version), versionAt);
        bool space = SkipSpace();
        if (space && StartsWith("encoding")) {
            FPos += 8;
            Eq();
            const std::size_t encodingAt = FPos;
            const std::string_view encoding = QuotedValue();
            std::string lower;
            for (char c : encoding)
                lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
            if (lower != "utf-8")
                Fail("the declared encoding " + Quote(encoding) +
                         " is not supported; a settings file must be UTF-8",
                     encodingAt);
            space = SkipSpace();
        }
        if (space && StartsWith("standalone")) {
            FPos += 10;
            Eq();
            const std::size_t at = FPos;
            const std::string_view value = QuotedValue();
            if (value != "yes" && value != "no")
                Fail("invalid standalone value " + Quote(value), at);
            SkipSpace();
        }
        if (!StartsWith("?>")) Fail("malformed XML declaration", start);
        FPos += 2;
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
                Fail("a DOCTYPE declaration is not allowed in a settings file", FPos);
            } else {
                return;
            }
        }
    }

    void Comment() {
        const std::size_t start = FPos;
        FPos += 4;
        const std::size_t dashes = FText.find("--", FPos);
        if (dashes == std::string_view::npos) Fail("unterminated comment", start);
        if (dashes + 2 >= FText.size() || FText[dashes + 2] != '>')
            Fail("\"--\" is not allowed inside a comment", dashes);
        FPos = dashes + 3;
    }

    void ProcessingInstruction() {
        const std::size_t start = FPos;
        FPos += 2;
        const std::string_view target = Name("processing instruction target");
        if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
            (target[2] | 0x20) == 'l') {
            Fail("the XML declaration is allowed only at the very start of the file", start);
        }
        if (!StartsWith("?>") && !SkipSpace()) Fail("malformed processing instruction", start);
        const std::size_t end = FText.find("?>", FPos);
        if (end == std::string_view::npos) Fail("unterminated processing instruction", start);
        FPos = end + 2;
    }

    void CData() {
        const std::size_t start = FPos;
        const std::size_t end = FText.find("]]>", FPos + 9);
        if (end == std::string_view::npos) Fail("unterminated CDATA section", start);
        FPos = end + 3;
    }

    // An entity or character reference at '&'.
    void Reference() {
        const std::size_t start = FPos;
        ++FPos;
        if (StartsWith("#")) {
            ++FPos;
            const bool hex = StartsWith("x");
            if (hex) ++FPos;
            std::uint32_t value = 0;
            std::size_t digits = 0;
            while (!AtEnd()) {
                const char c = FText[FPos];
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
                value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
                if (value > 0x10FFFF) value = 0x110000;  // stays invalid, never overflows
                ++digits;
                ++FPos;
            }
            if (digits == 0 || !StartsWith(";")) Fail("malformed character reference", start);
            ++FPos;
            if (!IsXmlChar(value))
                Fail("the character reference names a character XML cannot hold", start);
            return;
        }
        const std::string_view name = Name("entity reference");
        if (!StartsWith(";")) Fail("malformed entity reference", start);
        ++FPos;
        if (name != "lt" && name != "gt" && name != "amp" && name != "apos" && name != "quot")
            Fail("undefined entity &" + std::string(name) + ";", start);
    }

    void AttributeValue() {
        if (AtEnd() || (FText[FPos] != '"' && FText[FPos] != '\''))
            Fail("expected a quoted attribute value", FPos);
        const char quote = FText[FPos];
        const std::size_t start = FPos++;
        for (;;) {
            if (quote == '"') {
                SkipTo<'"', '<', '&'>();
            } else {
                SkipTo<'\'', '<', '&'>();
            }
            if (AtEnd()) Fail("unterminated attribute value", start);
            const char c = FText[FPos];
            if (c == quote) break;
            if (c == '<') Fail("\"<\" is not allowed in an attribute value", FPos);
            Reference();
        }
        ++FPos;
    }

    // A start tag at '<'. Returns true when it was an empty-element tag.
    bool StartTag() {
        const std::size_t start = FPos++;
        const std::string_view name = Name("element name");
        FNames.clear();
        // A fresh set, not clear(): clearing costs the bucket count, which
        // one huge tag would otherwise charge to every later tag.
        if (!FNameSet.empty()) FNameSet = {};
        for (;;) {
            const bool space = SkipSpace();
            if (StartsWith("/>")) {
                FPos += 2;
                return true;
            }
            if (StartsWith(">")) {
                ++FPos;
                FOpen.emplace_back(name.data() - FText.data(), name.size());
                return false;
            }
            if (AtEnd()) Fail("unterminated start tag", start);
            if (!space) Fail("expected \">\", \"/>\" or a blank before the next attribute", FPos);
            const std::size_t at = FPos;
            const std::string_view attribute = Name("attribute name");
            if (IsDuplicate(attribute)) Fail("duplicate attribute " + Quote(attribute), at);
            Eq();
            AttributeValue();
        }
    }

    // Small tags compare attribute names pairwise; tags with many attributes
    // switch to a set so that the check stays linear.
    bool IsDuplicate(std::string_view name) {
        if (FNames.size() < 16) {
            for (const auto& seen : FNames)
                if (seen == name) return true;
            FNames.push_back(name);
            if (FNames.size() == 16) FNameSet.insert(FNames.begin(), FNames.end());
            return false;
        }
        return !FNameSet.insert(name).second;
    }

    void EndTag() {
        const std::size_t start = FPos;
        FPos += 2;
        const std::string_view name = Name("element name");
        SkipSpace();
        if (!StartsWith(">")) Fail("malformed end tag", start);
        ++FPos;
        const auto [offset, length] = FOpen.back();
        const std::string_view open = FText.substr(offset, length);
        if (name != open)
            Fail("end tag " + Quote(name) + " does not match start tag " + Quote(open), start);
        FOpen.pop_back();
    }

    // The root element with everything inside it, as one loop over a stack
    // of open names, so that nesting depth costs no call depth.
    void Element() {
        if (StartTag()) return;
        while (!FOpen.empty()) {
            if (AtEnd()) {
                const auto [offset, length] = FOpen.back();
                Fail("element " + Quote(FText.substr(offset, length)) + " is not closed",
                     offset - 1);
            }
            const char c = FText[FPos];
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
                    Fail("a DOCTYPE declaration is not allowed in a settings file", FPos);
                } else if (StartsWith("<!")) {
                    Fail("invalid markup", FPos);
                } else {
                    StartTag();
                }
            } else if (c == '&') {
                Reference();
            } else if (c == ']') {
                if (StartsWith("]]>")) Fail("\"]]>\" is not allowed in text", FPos);
                ++FPos;
            } else {
                SkipTo<'<', '&', ']'>();
            }
        }
    }

    std::string_view FText;
    std::size_t FPos = 0;
    std::vector<std::pair<std::size_t, std::size_t>> FOpen;  // offset and length of open names
    std::vector<std::string_view> FNames;
    std::unordered_set<std::string_view> FNameSet;
};

}  // namespace

std::optional<XmlSyntaxError> CheckWellFormed(std::string_view bytes) {
    try {
        Checker(bytes).Run();
        return std::nullopt;
    } catch (Failure& failure) {
        return std::move(failure.error);
    }
}

}  // namespace pelnora::settings
