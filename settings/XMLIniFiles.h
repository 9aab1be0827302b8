// TXMLIniFile: settings in an XML file behind an ini-file-like interface. A
// value is addressed by a node path and a key; each value type has a write
// and a read that takes a default. The file is read once at creation and
// written whole by UpdateFile, and only when something changed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "settings/Errors.h"
#include "settings/Locale.h"
#include "settings/TextForms.h"
#include "settings/XmlDom.h"

namespace pelnora::settings {

// The value types; the "Type" attribute of a value holds the ordinal.
enum TXMLNodeType : int {
    xdtUnknown,
    xdtBinary,
    xdtBool,
    xdtCurrency,
    xdtDate,
    xdtDateTime,
    xdtExpandString,
    xdtFloat,
    xdtInt64,
    xdtInteger,
    xdtString,
    xdtTime
};

// Every parentNode argument: an element of the document, or the empty
// reference for the current node.
class TXMLIniFile {
public:
    // Loads the file, or makes a new document (declaration, empty element
    // "root") and writes it at once. The empty name loads and writes
    // nothing. Raises EDOMParseError for a file that is not well-formed and
    // EFileError when the file cannot be read or the new one written.
    explicit TXMLIniFile(const std::wstring& fileName);
    TXMLIniFile(const std::wstring& fileName, const TFormatSettings& formats);
    // Never saves: changes not written by UpdateFile are lost.
    ~TXMLIniFile();
    TXMLIniFile(const TXMLIniFile&) = delete;
    TXMLIniFile& operator=(const TXMLIniFile&) = delete;

    // Makes the node at the path current; an absolute path starts with "/",
    // any other is relative to the current path. With canCreate, missing
    // elements are appended and the result is true; without, false when the
    // node is missing, and then nothing changes.
    bool OpenNode(const std::wstring& locationPath, bool canCreate);
    // Leaves the current node as it is.
    void CloseNode();
    bool NodeExists(const std::wstring& locationPath);
    // Writes the document over the file when it changed since it was loaded,
    // created or last saved. On failure (EFileError) the file is untouched
    // and the change stays marked.
    void UpdateFile();

    XMLNode CurrentNode() const { return FCurrentNode; }
    const std::wstring& CurrentLocationPath() const { return FCurrentLocationPath; }
    XMLNode RootNode() const { return FRootNode; }
    std::wstring RootNodeName() const { return FRootNode.NodeName(); }
    DomDocumentRef XMLDocument() const { return FXML; }

    // The locale of the number, date and time text forms.
    const TFormatSettings& FormatSettings() const { return formatSettings_; }

    // Reads return the default when the parent has no child named tagName
    // and raise EConvertError when the text does not convert; writes find
    // or append the element, set its text and its "Type".
    bool ReadBool(const std::wstring& tagName, bool defaultValue, XMLNode parentNode = {});
    void WriteBool(const std::wstring& tagName, bool value, XMLNode parentNode = {});
    std::int32_t ReadInteger(const std::wstring& tagName, std::int32_t defaultValue,
                             XMLNode parentNode = {});
    void WriteInteger(const std::wstring& tagName, std::int32_t value, XMLNode parentNode = {});
    std::int64_t ReadInt64(const std::wstring& tagName, std::int64_t defaultValue,
                           XMLNode parentNode = {});
    void WriteInt64(const std::wstring& tagName, std::int64_t value, XMLNode parentNode = {});
    double ReadFloat(const std::wstring& tagName, double defaultValue, XMLNode parentNode = {});
    void WriteFloat(const std::wstring& tagName, double value, XMLNode parentNode = {});
    Currency ReadCurrency(const std::wstring& tagName, Currency defaultValue,
                          XMLNode parentNode = {});
    void WriteCurrency(const std::wstring& tagName, Currency value, XMLNode parentNode = {});
    TDateTime ReadDate(const std::wstring& tagName, TDateTime defaultValue,
                       XMLNode parentNode = {});
    void WriteDate(const std::wstring& tagName, TDateTime value, XMLNode parentNode = {});
    TDateTime ReadDateTime(const std::wstring& tagName, TDateTime defaultValue,
                           XMLNode parentNode = {});
    void WriteDateTime(const std::wstring& tagName, TDateTime value, XMLNode parentNode = {});
    TDateTime ReadTime(const std::wstring& tagName, TDateTime defaultValue,
                       XMLNode parentNode = {});
    void WriteTime(const std::wstring& tagName, TDateTime value, XMLNode parentNode = {});
    // The default is returned as given, not unescaped.
    std::wstring ReadString(const std::wstring& tagName, const std::wstring& defaultValue,
                            XMLNode parentNode = {});
    void WriteString(const std::wstring& tagName, const std::wstring& value,
                     XMLNode parentNode = {});
    // As ReadString, then environment references ("%NAME%") expanded, the
    // default's too. The write stores the text unexpanded.
    std::wstring ReadExpandString(const std::wstring& tagName, const std::wstring& defaultValue,
                                  XMLNode parentNode = {});
    void WriteExpandString(const std::wstring& tagName, const std::wstring& value,
                           XMLNode parentNode = {});
    // Replaces buffer with the bytes read (empty when the element is
    // missing); on a conversion error buffer keeps what it held.
    void ReadBinaryData(const std::wstring& tagName, std::vector<std::uint8_t>& buffer,
                        XMLNode parentNode = {});
    void WriteBinaryData(const std::wstring& tagName, const std::vector<std::uint8_t>& buffer,
                         XMLNode parentNode = {});

    // Appends a new element, also when one of that name exists; false
    // instead of any error.
    bool CreateNode(const std::wstring& tagName, XMLNode parentNode = {});
    // Removes the first child of that name; true also when there is none;
    // false instead of any error.
    bool DeleteNode(const std::wstring& tagName, XMLNode parentNode = {});
    // The "Type" attribute of the first child of that name. EXMLDocError
    // naming the key when there is no such child; EConvertError when the
    // attribute is missing or no integer.
    TXMLNodeType GetNodeType(const std::wstring& tagName, XMLNode parentNode = {});
    // Appends the name of every child node, in document order, to strings.
    void GetNodeNames(std::vector<std::wstring>& strings, XMLNode parentNode = {});
    bool HasChildNodes(XMLNode parentNode = {});
    int ChildNodesCount(XMLNode parentNode = {});
    // EListError for an index outside the list.
    XMLNode ChildNodes(int index, XMLNode parentNode = {});
    // EXMLDocError naming the node when there is none.
    XMLNode ChildNodeByName(const std::wstring& tagName, XMLNode parentNode = {});

private:
    std::wstring MakeAbsolutePath(const std::wstring& locationPath) const;
    XMLNode FindNodeByPath(const std::wstring& absolutePath, bool canCreate);
    XMLNode ResolveParentNode(const XMLNode& parentNode) const;
    XMLNode FindValueNode(const std::wstring& tagName, const XMLNode& parentNode) const;
    void WriteValue(const std::wstring& tagName, const std::wstring& text, TXMLNodeType type,
                    const XMLNode& parentNode);

    XMLNode FCurrentNode;
    std::wstring FCurrentLocationPath;
    XMLNode FRootNode;
    DomDocumentRef FXML;
    TFormatSettings formatSettings_;
};

}  // namespace pelnora::settings
