/*
 * Turns settings bytes into an editable XML tree and back. Parse sends the bytes through
 * CheckWellFormed and then pugixml. Callers edit the tree through XMLNode references, which share
 * ownership of the document, and SaveToString writes it out with this code's own serialiser. Edits
 * validate names and text before touching the tree and then set the document's modified mark,
 * which a successful SaveToFile clears. Removed nodes move under a hidden element beside the root,
 * so navigation and saving have to step over that element.
 */
#include "settings/XmlDom.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AtomicFile.h"
#include "common/Escape.h"
#include "common/MessageText.h"
#include "common/Utf8.h"
#include "settings/XmlCheck.h"

namespace pelnora::settings {

namespace {

// Whitespace-only text is not asked for, so pugixml drops the line breaks and tabs that AppendTree
// adds between elements, and an indented element still counts as having no text. Comments and
// processing instructions are kept so that they survive a load and save. The XML declaration is
// not kept, since SaveToString writes a fixed one.
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes |
                                   pugi::parse_wconv_attribute | pugi::parse_eol |
                                   pugi::parse_comments | pugi::parse_pi;

// Indentation stops growing here, so that saving a pathologically deep
// document stays linear in its size.
constexpr std::size_t kMaxIndent = 16;

// Counted in characters, not bytes: 40 characters of three bytes each quote 120 bytes of the
// faulty line.
constexpr std::size_t kSourceChars = 40;

// An unpaired surrogate raises an error here instead of being replaced, so stored text is never
// silently altered. The move takes the string out of the optional, where a plain return of the
// dereferenced value would copy it.
std::string Utf8OrThrow(const std::wstring& text, const char* what) {
    auto utf8 = TryWideToUtf8(text);
    if (!utf8) throw EXMLDocError(std::string(what) + " is not valid Unicode text");
    return std::move(*utf8);
}

// Text that XML 1.0 can hold: converted, and every character checked.
std::string XmlText(const std::wstring& text, const char* what) {
    std::string utf8 = Utf8OrThrow(text, what);
    // Refusing U+0000 matters beyond XML's own rule: callers pass the result to pugixml as a
    // zero-terminated string, so an embedded zero would cut the text short.
    for (std::size_t pos = 0; pos < utf8.size();) {
        std::size_t length = 1;
        const auto c = DecodeUtf8(utf8, pos, length);
        if (!c || !IsXmlChar(*c)) {
            char code[16];
            // At least four hex digits are printed, so the value 1 shows as U+0001. Even eight
            // digits with the prefix and the final zero take 11 of the 16 bytes.
            std::snprintf(code, sizeof code, "U+%04X", c ? static_cast<unsigned>(*c) : 0u);
            throw EXMLDocError(std::string(what) + " holds the character " + code +
                               ", which XML cannot store");
        }
        pos += length;
    }
    return utf8;
}

// The message uses the lossy conversion because the name may be refused precisely for not
// converting to UTF-8.
std::string XmlName(const std::wstring& name, const char* what) {
    const auto utf8 = TryWideToUtf8(name);
    if (!utf8 || !IsXmlName(*utf8))
        throw EXMLDocError(Quoted(WideToUtf8Lossy(name)) + " is not a valid XML " + what + " name");
    return *utf8;
}

// The view points into the node's own name or at a literal, so it must not outlive the node or a
// renaming. FindNode compares against the same names, which is why a search for "#text" finds the
// first plain text child.
std::string_view NameOf(pugi::xml_node node) {
    switch (node.type()) {
        case pugi::node_element:
        case pugi::node_pi:
            return node.name();
        case pugi::node_pcdata:
            return "#text";
        case pugi::node_cdata:
            return "#cdata-section";
        case pugi::node_comment:
            return "#comment";
        default:
            return "#unknown";
    }
}

// CDATA counts as text both for the single-text-child rule and for the choice of inline layout.
bool IsTextLike(pugi::xml_node node) {
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// Callers pass only node types that can hold a value, so a refusal by pugixml means that memory
// ran out.
void SetValue(pugi::xml_node node, const std::string& value) {
    if (!node.set_value(value.c_str())) throw std::bad_alloc();
}

// ---- serialising ----

// A text of blanks only is written as character references: raw, the
// reader would drop it as the layout's whitespace.
void AppendBlanks(std::string& out, std::string_view s) {
    // A space followed by a tab becomes "&#32;&#9;". The cast makes to_string print the
    // character's number.
    for (const char c : s) {
        out += "&#";
        out += std::to_string(static_cast<int>(c));
        out += ';';
    }
}

void AppendText(std::string& out, const char* s) {
    const std::string_view text(s);
    // Only text made wholly of blanks needs this: " a " keeps its outer spaces when read back, so
    // it is written raw by the loop below.
    if (!text.empty() && std::ranges::all_of(text, IsXmlSpace)) {
        AppendBlanks(out, text);
        return;
    }
    for (; *s; ++s) {
        switch (*s) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            // XML forbids "]]>" in plain text, so escaping the bracket turns it into "]]&gt;".
            case '>':
                out += "&gt;";
                break;
            // A raw carriage return would become a line feed when read back.
            case '\r':
                out += "&#13;";
                break;
            default:
                out.push_back(*s);
        }
    }
}

// AppendTree always puts the value in double quotes, so the double quote must be escaped while an
// apostrophe can stay raw.
void AppendAttributeValue(std::string& out, const char* s) {
    for (; *s; ++s) {
        switch (*s) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            // Raw blanks of these kinds would be read back as spaces.
            case '\t':
                out += "&#9;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            default:
                out.push_back(*s);
        }
    }
}

void AppendCData(std::string& out, std::string_view s) {
    out += "<![CDATA[";
    // "]]>" inside the text would end the section early, so it is split between its second bracket
    // and the ">". For "a]]>b", end is 1: "a]]" is written, the section is closed and reopened,
    // three characters are dropped and ">b" follows, giving "<![CDATA[a]]]]><![CDATA[>b]]>".
    for (std::size_t end; (end = s.find("]]>")) != std::string_view::npos;
         s.remove_prefix(end + 2)) {
        out.append(s.substr(0, end + 2));
        out += "]]><![CDATA[";
    }
    out.append(s);
    out += "]]>";
}

void AppendIndent(std::string& out, std::size_t depth) {
    out.append(std::min(depth, kMaxIndent), '\t');
}

// Looks at direct children only. Text deeper down affects the layout of the element that holds it,
// not of this one.
bool HasTextChild(pugi::xml_node node) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (IsTextLike(child)) return true;
    return false;
}

// Writes one top-level node and everything inside it, without recursion.
// Elements with element content get one child a line, indented; elements
// holding any text are written inline so that their text stays as it is.
void AppendTree(std::string& out, pugi::xml_node top) {
    // True where that element's content is written inline. The size equals the number of open
    // elements, and so doubles as the indentation depth.
    std::vector<bool> inlineContent;  // per open element
    pugi::xml_node node = top;
    for (;;) {
        // The parent's entry decides how this node is laid out. The top node has no entry and so
        // gets a line of its own.
        const bool inlined = !inlineContent.empty() && inlineContent.back();
        if (!inlined) AppendIndent(out, inlineContent.size());
        bool descend = false;
        switch (node.type()) {
            case pugi::node_element:
                out += '<';
                out += node.name();
                for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
                    out += ' ';
                    out += a.name();
                    out += "=\"";
                    AppendAttributeValue(out, a.value());
                    out += '"';
                }
                if (!node.first_child()) {
                    out += "/>";
                } else {
                    out += '>';
                    // Inline layout passes down to all descendants, so "<p>hi<b><c/></b></p>"
                    // stays on one line. A line break written next to "hi" would become part of
                    // that text on loading.
                    const bool childrenInline = inlined || HasTextChild(node);
                    if (!childrenInline) out += '\n';
                    inlineContent.push_back(childrenInline);
                    descend = true;
                }
                break;
            case pugi::node_pcdata:
                AppendText(out, node.value());
                break;
            case pugi::node_cdata:
                AppendCData(out, node.value());
                break;
            case pugi::node_comment:
                out += "<!--";
                out += node.value();
                out += "-->";
                break;
            case pugi::node_pi:
                out += "<?";
                out += node.name();
                if (*node.value()) {
                    out += ' ';
                    out += node.value();
                }
                out += "?>";
                break;
            default:
                break;
        }
        if (descend) {
            node = node.first_child();
            continue;
        }
        if (!inlined) out += '\n';
        // Climbs from a finished node, closing each parent that has no further children, until a
        // sibling is found for the outer loop to write.
        for (;;) {
            // This test must come first. It keeps the walk from running on into the top node's
            // siblings, and it guarantees that an element is still open when the stack is read
            // below.
            if (node == top) return;
            if (pugi::xml_node next = node.next_sibling()) {
                node = next;
                break;
            }
            node = node.parent();
            const bool contentInline = inlineContent.back();
            // Popped before the indentation is written, so that a closing tag gets the depth of
            // its opening tag: with two elements open, the inner one closes behind one tab.
            inlineContent.pop_back();
            const bool parentInline = !inlineContent.empty() && inlineContent.back();
            if (!contentInline) AppendIndent(out, inlineContent.size());
            out += "</";
            out += node.name();
            out += '>';
            if (!parentInline) out += '\n';
        }
    }
}

// ---- parse errors ----

EDOMParseError MakeParseError(std::string_view bytes, const XmlSyntaxError& error,
                              const std::wstring& fileName) {
    // Clamped so that the scan for line breaks cannot run past the end of the bytes.
    const std::size_t offset = std::min(error.offset, bytes.size());
    int line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset; ++i) {
        if (bytes[i] == '\n' ||
            (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    // Keeps a byte order mark out of the quoted source when the fault is on the first line.
    if (lineStart == 0 && bytes.substr(0, 3) == "\xEF\xBB\xBF") lineStart = 3;
    std::size_t lineEnd = lineStart;
    for (std::size_t chars = 0; lineEnd < bytes.size() && chars < kSourceChars; ++chars) {
        if (bytes[lineEnd] == '\n' || bytes[lineEnd] == '\r') break;
        std::size_t length = 1;
        DecodeUtf8(bytes, lineEnd, length);
        lineEnd += length;
    }
    // Escaped, so that the message is valid UTF-8 and one line whatever the
    // file holds, and shows what it holds: a UTF-16 file's zero bytes, say.
    std::string source = EscapeControlCharacters(bytes.substr(lineStart, lineEnd - lineStart));
    const std::string what = fileName.empty()
                                 ? std::string("The settings text")
                                 : "The settings file " + Quoted(WideToUtf8Lossy(fileName));
    std::string message = what + " is not well-formed XML: " + error.reason + ".\nLine " +
                          std::to_string(line) + ": " + source;
    // The source line is moved only now, after the message has taken its copy.
    return EDOMParseError(message, error.reason, line, std::move(source));
}

}  // namespace

// Only the possible exception matters, so the converted text is dropped. The label is the one
// SetText passes, which makes the two messages identical.
void CheckXmlText(const std::wstring& text) { XmlText(text, "The text"); }

// ---- XMLNode ----

pugi::xml_node XMLNode::Checked() const {
    if (!node_) throw EXMLDocError("No node is given");
    return node_;
}

XMLNodeKind XMLNode::Kind() const {
    switch (Checked().type()) {
        case pugi::node_element:
            return XMLNodeKind::Element;
        case pugi::node_pcdata:
            return XMLNodeKind::Text;
        case pugi::node_cdata:
            return XMLNodeKind::CData;
        case pugi::node_comment:
            return XMLNodeKind::Comment;
        case pugi::node_pi:
            return XMLNodeKind::ProcessingInstruction;
        default:
            return XMLNodeKind::Other;
    }
}

std::wstring XMLNode::NodeName() const { return Utf8ToWide(NameOf(Checked())); }

bool XMLNode::HasChildNodes() const { return static_cast<bool>(Checked().first_child()); }

XMLNode XMLNode::FirstChild() const {
    const pugi::xml_node child = Checked().first_child();
    return child ? XMLNode(document_, child) : XMLNode();
}

XMLNode XMLNode::NextSibling() const {
    pugi::xml_node next = Checked().next_sibling();
    // The holder of removed nodes is a child of the document itself, so it can follow the root
    // element or a comment after it. There is only one holder, so a single step past it is enough.
    if (next && next == document_->detached_) next = next.next_sibling();
    return next ? XMLNode(document_, next) : XMLNode();
}

XMLNodeList XMLNode::ChildNodes() const {
    // An empty reference is refused here because the list's own methods use the parent's node
    // without checking it.
    Checked();
    return XMLNodeList(*this);
}

std::wstring XMLNode::Text() const {
    const pugi::xml_node node = Checked();
    if (node.type() != pugi::node_element) return Utf8ToWide(node.value());
    const pugi::xml_node first = node.first_child();
    if (!first) return std::wstring();
    // A sibling of any kind breaks the rule, comments included: "<a>x<!--c--></a>" raises the
    // error although it holds only one text.
    if (first.next_sibling() || !IsTextLike(first))
        throw EXMLDocError("Element " + Quoted(node.name()) +
                           " does not contain a single text node");
    return Utf8ToWide(first.value());
}

void XMLNode::SetText(const std::wstring& text) {
    pugi::xml_node node = Checked();
    // Converted and checked before the tree is touched, so a refused text leaves both the document
    // and its modified mark as they were.
    const std::string value = XmlText(text, "The text");
    switch (node.type()) {
        case pugi::node_element: {
            const pugi::xml_node first = node.first_child();
            if (!first) {
                // Empty text adds no node to a childless element, which therefore still saves as
                // "<a/>". The modified mark is set all the same.
                if (!value.empty()) {
                    pugi::xml_node child = node.append_child(pugi::node_pcdata);
                    if (!child) throw std::bad_alloc();
                    SetValue(child, value);
                }
            } else if (!first.next_sibling() && IsTextLike(first)) {
                // The child is reused, so CDATA stays CDATA.
                SetValue(first, value);
            } else {
                throw EXMLDocError("Element " + Quoted(node.name()) +
                                   " does not contain a single text node");
            }
            break;
        }
        case pugi::node_pcdata:
        case pugi::node_cdata:
            SetValue(node, value);
            break;
        case pugi::node_comment:
            // AppendTree writes comments unescaped, so their text must fit as it is. "a-" would be
            // saved as "<!--a--->", which XML forbids.
            if (value.find("--") != std::string::npos || (!value.empty() && value.back() == '-'))
                throw EXMLDocError("A comment cannot hold \"--\" or end with \"-\"");
            SetValue(node, value);
            break;
        case pugi::node_pi:
            // Written unescaped as well, so "?>" would end the instruction early.
            if (value.find("?>") != std::string::npos)
                throw EXMLDocError("A processing instruction cannot hold \"?>\"");
            SetValue(node, value);
            break;
        default:
            throw EXMLDocError("This node holds no text");
    }
    document_->modified_ = true;
}

std::wstring XMLNode::Attribute(const std::wstring& name) const {
    const pugi::xml_node node = Checked();
    const auto utf8 = TryWideToUtf8(name);
    // A name that cannot be converted cannot match any stored attribute, so it reads as missing
    // instead of raising an error.
    if (!utf8) return std::wstring();
    return Utf8ToWide(node.attribute(utf8->c_str()).value());
}

bool XMLNode::HasAttribute(const std::wstring& name) const {
    const pugi::xml_node node = Checked();
    const auto utf8 = TryWideToUtf8(name);
    return utf8 && node.attribute(utf8->c_str());
}

void XMLNode::SetAttribute(const std::wstring& name, const std::wstring& value) {
    pugi::xml_node node = Checked();
    if (node.type() != pugi::node_element)
        throw EXMLDocError("Only an element can hold attributes");
    const std::string key = XmlName(name, "attribute");
    const std::string text = XmlText(value, "The attribute value");
    // An existing attribute is changed in place and keeps its position. Only a missing one is
    // appended, so no duplicate arises, which CheckWellFormed would refuse on the next load.
    pugi::xml_attribute attribute = node.attribute(key.c_str());
    if (!attribute) attribute = node.append_attribute(key.c_str());
    if (!attribute || !attribute.set_value(text.c_str())) throw std::bad_alloc();
    document_->modified_ = true;
}

XMLNode XMLNode::AddChild(const std::wstring& name) {
    pugi::xml_node node = Checked();
    const std::string key = XmlName(name, "element");
    if (node.type() != pugi::node_element)
        throw EXMLDocError("The node " + Quoted(NameOf(node)) + " cannot hold elements");
    pugi::xml_node child = node.append_child(pugi::node_element);
    // pugixml creates the element without a name, so the name is set in a second step before
    // anyone gets a reference to it.
    if (!child || !child.set_name(key.c_str())) throw std::bad_alloc();
    document_->modified_ = true;
    return XMLNode(document_, child);
}

// ---- XMLNodeList ----

int XMLNodeList::Count() const {
    // Counts children of every kind, text and comments included, by walking them all. A loop over
    // Count and Get is therefore quadratic, while FirstChild with NextSibling stays linear.
    int count = 0;
    for (pugi::xml_node child = parent_.node_.first_child(); child; child = child.next_sibling())
        ++count;
    return count;
}

XMLNode XMLNodeList::Get(int index) const {
    if (index >= 0) {
        int i = 0;
        for (pugi::xml_node child = parent_.node_.first_child(); child;
             child = child.next_sibling(), ++i)
            if (i == index) return XMLNode(parent_.document_, child);
    }
    // Reached for a negative index and when the walk ends first, so index 0 on an empty list also
    // lands here.
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

XMLNode XMLNodeList::FindNode(const std::wstring& name) const {
    const auto utf8 = TryWideToUtf8(name);
    if (!utf8) return XMLNode();
    // Compares UTF-8 bytes exactly, so upper and lower case differ.
    for (pugi::xml_node child = parent_.node_.first_child(); child; child = child.next_sibling())
        if (NameOf(child) == *utf8) return XMLNode(parent_.document_, child);
    return XMLNode();
}

XMLNode XMLNodeList::Node(const std::wstring& name) const {
    XMLNode node = FindNode(name);
    if (!node) throw EXMLDocError("Node " + Quoted(WideToUtf8Lossy(name)) + " not found");
    return node;
}

void XMLNodeList::Delete(const std::wstring& name) {
    // Later children of the same name stay in place, so removing them all takes repeated calls.
    const XMLNode node = FindNode(name);
    if (node) parent_.document_->Detach(node.node_);
}

// ---- DomDocument ----

DomDocumentRef DomDocument::CreateNew(const std::wstring& fileName, const std::wstring& rootName) {
    // make_shared cannot reach the private constructor, hence the plain new. A shared pointer must
    // own the document because DocumentElement calls shared_from_this.
    DomDocumentRef document(new DomDocument);
    document->fileName_ = fileName;
    pugi::xml_node root = document->doc_.append_child(pugi::node_element);
    if (!root || !root.set_name(XmlName(rootName, "element").c_str())) throw std::bad_alloc();
    return document;
}

DomDocumentRef DomDocument::Parse(std::string_view bytes, const std::wstring& fileName) {
    if (const auto error = CheckWellFormed(bytes)) throw MakeParseError(bytes, *error, fileName);
    const std::size_t skip = bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    DomDocumentRef document(new DomDocument);
    document->fileName_ = fileName;
    // load_buffer works on its own copy, so the caller may release the bytes once Parse returns.
    const pugi::xml_parse_result result = document->doc_.load_buffer(
        bytes.data() + skip, bytes.size() - skip, kParseOptions, pugi::encoding_utf8);
    if (result.status == pugi::status_out_of_memory) throw std::bad_alloc();
    if (!result) {
        throw MakeParseError(
            bytes,
            XmlSyntaxError{result.description(), skip + static_cast<std::size_t>(result.offset)},
            fileName);
    }
    return document;
}

DomDocumentRef DomDocument::LoadFromFile(const std::wstring& fileName) {
    std::string bytes;
    const platform::FileOutcome outcome = platform::ReadWholeFile(fileName, kMaxFileBytes, bytes);
    if (!outcome.ok)
        throw EFileError("Cannot read the settings file " + Quoted(WideToUtf8Lossy(fileName)) +
                         ": " + outcome.error);
    return Parse(bytes, fileName);
}

XMLNode DomDocument::DocumentElement() {
    // The first element child is always the root, since the holder of removed nodes is appended
    // after it.
    return XMLNode(shared_from_this(), doc_.document_element());
}

std::string DomDocument::SaveToString() const {
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    for (pugi::xml_node node = doc_.first_child(); node; node = node.next_sibling()) {
        // Comments and processing instructions beside the root are written like the root itself.
        // Removed nodes are left out, and a declaration is skipped because the fixed one already
        // stands at the top.
        if (node == detached_ || node.type() == pugi::node_declaration ||
            node.type() == pugi::node_doctype)
            continue;
        AppendTree(out, node);
    }
    return out;
}

void DomDocument::SaveToFile() {
    const std::string bytes = SaveToString();
    // The saved layout (one element a line, tabs) can make a file grow past
    // what loading accepts; such a file would lock its user out at the next
    // start.
    if (bytes.size() > kMaxFileBytes)
        throw EFileError("Cannot write the settings file " + Quoted(WideToUtf8Lossy(fileName_)) +
                         ": it would be larger than " + std::to_string(kMaxFileBytes) +
                         " bytes, more than pelnora reads");
    const platform::FileOutcome outcome = platform::ReplaceFileAtomically(fileName_, bytes);
    if (!outcome.ok)
        throw EFileError("Cannot write the settings file " + Quoted(WideToUtf8Lossy(fileName_)) +
                         ": " + outcome.error);
    // Reached only after the replacement succeeded, so a failed save leaves the document marked as
    // modified.
    modified_ = false;
}

void DomDocument::Detach(pugi::xml_node node) {
    // The holder is created at the first removal and then reused. Its children stay allocated
    // until the document is destroyed, so repeated removals add up in memory.
    if (!detached_) {
        detached_ = doc_.append_child(pugi::node_element);
        if (!detached_ || !detached_.set_name("detached")) throw std::bad_alloc();
    }
    // Moving within one document keeps existing handles to the node valid. Its next sibling is
    // from then on whatever was removed after it, so a loop that deletes must take NextSibling
    // beforehand.
    if (!detached_.append_move(node)) throw EXMLDocError("The node cannot be removed");
    modified_ = true;
}

}  // namespace pelnora::settings
