// The XML document object model under the settings file, over pugixml:
// counted references to a document and its nodes, the single-text-child
// rule, exact name lookup (first match in document order), appending at the
// end, a modified mark, strict loading and a fixed, linear serialisation.
#pragma once

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <string_view>

#include "settings/Errors.h"

namespace pelnora::settings {

// Raises the EXMLDocError that SetText would for a text that XML cannot
// hold (a control character, an unpaired surrogate).
void CheckXmlText(const std::wstring& text);

class DomDocument;
using DomDocumentRef = std::shared_ptr<DomDocument>;
class XMLNodeList;

enum class XMLNodeKind { Element, Text, CData, Comment, ProcessingInstruction, Other };

// A counted reference to one node of a document. It keeps the document
// alive; a node removed from the tree stays valid (it is kept aside, not
// freed). The empty reference names no node.
class XMLNode {
public:
    XMLNode() = default;

    bool IsEmpty() const { return !node_; }
    explicit operator bool() const { return !IsEmpty(); }
    friend bool operator==(const XMLNode& a, const XMLNode& b) { return a.node_ == b.node_; }

    XMLNodeKind Kind() const;
    // The element's name, a processing instruction's target, or "#text",
    // "#cdata-section", "#comment".
    std::wstring NodeName() const;
    bool HasChildNodes() const;
    XMLNodeList ChildNodes() const;
    // Navigation in document order; the empty reference past the end.
    XMLNode FirstChild() const;
    XMLNode NextSibling() const;

    // An element holding no child node reads as the empty text; one holding
    // a single text or CDATA node reads as that node's text; any other fails
    // with EXMLDocError. A text-like node reads as its own value.
    std::wstring Text() const;
    void SetText(const std::wstring& text);

    // The empty text for a missing attribute.
    std::wstring Attribute(const std::wstring& name) const;
    bool HasAttribute(const std::wstring& name) const;
    void SetAttribute(const std::wstring& name, const std::wstring& value);

    // Appends a new element as the last child; EXMLDocError for a name that
    // is no XML name or a node that cannot hold elements.
    XMLNode AddChild(const std::wstring& name);

private:
    friend class DomDocument;
    friend class XMLNodeList;
    XMLNode(DomDocumentRef document, pugi::xml_node node)
        : document_(std::move(document)), node_(node) {}
    pugi::xml_node Checked() const;

    DomDocumentRef document_;
    pugi::xml_node node_;
};

// The child nodes of one node, live: every call looks at the tree as it is.
class XMLNodeList {
public:
    int Count() const;
    // EListError for an index outside 0 to Count() - 1.
    XMLNode Get(int index) const;
    // The first child of that name, or the empty reference.
    XMLNode FindNode(const std::wstring& name) const;
    // The first child of that name; EXMLDocError naming it when there is none.
    XMLNode Node(const std::wstring& name) const;
    // Removes the first child of that name with all inside it; nothing when
    // there is none.
    void Delete(const std::wstring& name);

private:
    friend class XMLNode;
    explicit XMLNodeList(XMLNode parent) : parent_(std::move(parent)) {}
    XMLNode parent_;
};

class DomDocument : public std::enable_shared_from_this<DomDocument> {
public:
    // A document holding only the root element; the modified mark is clear.
    static DomDocumentRef CreateNew(const std::wstring& fileName, const std::wstring& rootName);
    // Parses text; EDOMParseError when it is not well-formed. The file name
    // only names the source in messages.
    static DomDocumentRef Parse(std::string_view bytes, const std::wstring& fileName);
    // Reads and parses the file; EFileError when it cannot be read.
    static DomDocumentRef LoadFromFile(const std::wstring& fileName);

    DomDocument(const DomDocument&) = delete;
    DomDocument& operator=(const DomDocument&) = delete;

    XMLNode DocumentElement();
    const std::wstring& FileName() const { return fileName_; }
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // The whole document as UTF-8 text: the declaration (version "1.0",
    // encoding "utf-8"), one element a line indented by tabs, LF breaks; a
    // text of blanks only as character references, so that it loads again.
    std::string SaveToString() const;
    // Writes SaveToString() over the file in one step and clears the mark;
    // EFileError (mark kept, file untouched) when it cannot, also when the
    // text would be larger than kMaxFileBytes.
    void SaveToFile();

    // Bigger files are refused before they are read, and never written.
    static constexpr std::size_t kMaxFileBytes = 64u << 20;

private:
    friend class XMLNode;
    friend class XMLNodeList;
    DomDocument() = default;
    void Detach(pugi::xml_node node);

    pugi::xml_document doc_;
    pugi::xml_node detached_;  // keeps removed nodes alive; never saved
    std::wstring fileName_;
    bool modified_ = false;
};

}  // namespace pelnora::settings
