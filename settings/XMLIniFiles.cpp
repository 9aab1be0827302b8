/*
 * Keeps typed settings as child elements of an XML tree and converts each value to and from text
 * on the way. A write makes the text form first and hands it to WriteValue, which finds or appends
 * the element and sets its text and "Type". A read looks the element up with FindValueNode and
 * converts its text, or returns the caller's default; it does not look at the stored "Type". Both
 * start at the parent passed in or, if that is empty, at the current node, which OpenNode moves.
 * Changes stay in the tree until UpdateFile saves them.
 */
#include "settings/XMLIniFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Environment.h"
#include "common/Utf8.h"

namespace pelnora::settings {

// The file's numbers and dates follow the locale from UserFormatSettings, so text written under
// one locale may not convert under another. Pass the formats explicitly for a file that moves
// between locales.
TXMLIniFile::TXMLIniFile(const std::wstring& fileName)
    : TXMLIniFile(fileName, UserFormatSettings()) {}

TXMLIniFile::TXMLIniFile(const std::wstring& fileName, const TFormatSettings& formats)
    : formatSettings_(formats) {
    if (!fileName.empty() && platform::FileExists(fileName)) {
        FXML = DomDocument::LoadFromFile(fileName);
    } else {
        // Reached for a missing file and for the empty name alike. Only a named document is saved,
        // so a path that cannot be written is reported here and not first by UpdateFile.
        FXML = DomDocument::CreateNew(fileName, L"root");
        if (!fileName.empty()) FXML->SaveToFile();
    }
    // Change tracking starts here: UpdateFile saves nothing until a later call alters the tree.
    FXML->SetModified(false);
    FRootNode = FXML->DocumentElement();
    FCurrentNode = FRootNode;
    // "/" stands for the document element itself, so this path and FCurrentNode agree from the
    // start. Whatever changes one must change the other.
    FCurrentLocationPath = L"/";
}

TXMLIniFile::~TXMLIniFile() = default;

// Gives a path that begins and ends with "/", the form FindNodeByPath cuts up. With the current
// path "/a/", "b" gives "/a/b/", "/b" gives "/b/" and empty text gives "/a/" again.
std::wstring TXMLIniFile::MakeAbsolutePath(const std::wstring& locationPath) const {
    std::wstring path = !locationPath.empty() && locationPath.front() == L'/'
                            ? locationPath
                            : FCurrentLocationPath + locationPath;
    if (path.empty() || path.back() != L'/') path += L'/';
    return path;
}

// The name of the document element is not part of a path: "/" returns that element at once, and
// "/a/b/" looks for "a" below it, then for "b" below "a".
XMLNode TXMLIniFile::FindNodeByPath(const std::wstring& absolutePath, bool canCreate) {
    XMLNode node = FXML->DocumentElement();
    // The pieces between the leading and the trailing "/" are the names.
    std::size_t start = 1;
    // For "/a/b/" start takes the values 1, 3 and 5, and 5 is the size, which ends the loop. The
    // closing "/" is required: without it find returns npos, and slash + 1 wraps round to 0.
    while (start < absolutePath.size()) {
        const std::size_t slash = absolutePath.find(L'/', start);
        const std::wstring name = absolutePath.substr(start, slash - start);
        XMLNode child = node.ChildNodes().FindNode(name);
        if (!child) {
            if (!canCreate) return XMLNode();
            child = node.AddChild(name);
        }
        node = child;
        start = slash + 1;
    }
    return node;
}

bool TXMLIniFile::OpenNode(const std::wstring& locationPath, bool canCreate) {
    const std::wstring path = MakeAbsolutePath(locationPath);
    XMLNode node = FindNodeByPath(path, canCreate);
    if (!node) return false;
    // Node and path are set together and only after the lookup succeeded, so a false result leaves
    // both alone.
    FCurrentNode = node;
    FCurrentLocationPath = path;
    return true;
}

// To get back to the root, a caller opens "/".
void TXMLIniFile::CloseNode() {}

bool TXMLIniFile::NodeExists(const std::wstring& locationPath) {
    return static_cast<bool>(FindNodeByPath(MakeAbsolutePath(locationPath), false));
}

void TXMLIniFile::UpdateFile() {
    if (FXML->Modified() && !FXML->FileName().empty()) FXML->SaveToFile();
}

// An empty reference tests as false and selects the current node. A lookup result that found
// nothing, passed on as parentNode, therefore also means the current node.
XMLNode TXMLIniFile::ResolveParentNode(const XMLNode& parentNode) const {
    return parentNode ? parentNode : FCurrentNode;
}

// An empty result means that there is no such child. An element with empty text does count as
// found, so its text goes to the converter and the default is not used.
XMLNode TXMLIniFile::FindValueNode(const std::wstring& tagName, const XMLNode& parentNode) const {
    return ResolveParentNode(parentNode).ChildNodes().FindNode(tagName);
}

// The text form is worked out by the caller before anything is touched, so
// that a value that cannot be written leaves the document as it was.
void TXMLIniFile::WriteValue(const std::wstring& tagName, const std::wstring& text,
                             TXMLNodeType type, const XMLNode& parentNode) {
    // Comes before the lookup and the append, so an error raised here leaves no new element
    // behind.
    CheckXmlText(text);
    XMLNode parent = ResolveParentNode(parentNode);
    XMLNode node = parent.ChildNodes().FindNode(tagName);
    if (!node) {
        node = parent.AddChild(tagName);
    } else if (node.Kind() != XMLNodeKind::Element) {
        throw EXMLDocError("The node " + WideToUtf8Lossy(tagName) +
                           " is no element and cannot hold a value");
    }
    node.SetText(text);
    // The ordinal is stored as a number, 2 for xdtBool and 10 for xdtString, so reordering the
    // enumerators would change the meaning of existing files.
    node.SetAttribute(L"Type", IntToText(type));
}

bool TXMLIniFile::ReadBool(const std::wstring& tagName, bool defaultValue, XMLNode parentNode) {
    const XMLNode node = FindValueNode(tagName, parentNode);
    return node ? TextToBool(node.Text(), formatSettings_) : defaultValue;
}

void TXMLIniFile::WriteBool(const std::wstring& tagName, bool value, XMLNode parentNode) {
    WriteValue(tagName, BoolToText(value), xdtBool, parentNode);
}

// Hexadecimal text is accepted too: "$FF" gives 255, and "$FFFFFFFF" gives -1 because it fills all
// 32 bits. ReadInt64 reads the latter as 4294967295.
std::int32_t TXMLIniFile::ReadInteger(const std::wstring& tagName, std::int32_t defaultValue,
                                      XMLNode parentNode) {
    const XMLNode node = FindValueNode(tagName, parentNode);
    return node ? TextToInt32(node.Text()) : defaultValue;
}

void TXMLIniFile::WriteInteger(const std::wstring& tagName, std::int32_t value,
                               XMLNode parentNode) {
    WriteValue(tagName, IntToText(value), xdtInteger, parentNode);
}

std::int64_t TXMLIniFile::ReadInt64(const std::wstring& tagName, std::int64_t defaultValue,
                                    XMLNode parentNode) {
    const XMLNode node = FindValueNode(tagName, parentNode);
    return node ? TextToInt64(node.Text()) : defaultValue;
}

void TXMLIniFile::WriteInt64(const std::wstring& tagName, std::int64_t value, XMLNode parentNode) {
    WriteValue(tagName, IntToText(value), xdtInt64, parentNode);
}

double TXMLIniFile::ReadFloat(const std::wstring& tagName, double defaultValue,
                              XMLNode parentNode) {
    const XMLNode node = FindValueNode(tagName, parentNode);
    return node ? TextToFloat(node.Text(), formatSettings_) : defaultValue;
}

// With at most 15 significant digits in the text, the sum 0.1 + 0.2 comes back as exactly 0.3.
void TXMLIniFile::WriteFloat(const std::wstring& tagName, double value, XMLNode parentNode) {
    WriteValue(tagName, FloatToText(value, formatSettings_), xdtFloat, parentNode);
}

Currency TXMLIniFile::ReadCurrency(const std::wstring& tagName, Currency defaultValue,
                                   XMLNode parentNode) {
    const XMLNode node = FindValueNode(tagName, parentNode);
    return node ? TextToCurrency(node.Text(), formatSettings_) : defaultValue;
}

void TXMLIniFile::WriteCurrency(const std::wstring& tagName, Currency value, XMLNode parentNode) {
    WriteValue(tagName, CurrencyToText(value, formatSettings_), xdtCurrency, parentNode);
}

// ReadDate, ReadDateTime and ReadTime share one converter and do not trim its result, so a time in
// the text stays in the value as a fraction.
TDateTime TXMLIniFile::ReadDate(const std::wstring& tagName, TDateTime defaultValue,
                                XMLNode parentNode) {
    const XMLNode node = FindValueNode(tagName, parentNode);
    return node ? TextToDateTime(node.Text(), formatSettings_) : defaultValue;
}

void TXMLIniFile::WriteDate(const std::wstring& tagName, TDateTime value, XMLNode parentNode) {
    WriteValue(tagName, DateToText(value, formatSettings_), xdtDate, parentNode);
}

TDateTime TXMLIniFile::ReadDateTime(const std::wstring& tagName, TDateTime defaultValue,
                                    XMLNode parentNode) {
    const XMLNode node = FindValueNode(tagName, parentNode);
    return node ? TextToDateTime(node.Text(), formatSettings_) : defaultValue;
}

// At exactly midnight the text is a date alone; "Type" still marks it as a date with time.
void TXMLIniFile::WriteDateTime(const std::wstring& tagName, TDateTime value, XMLNode parentNode) {
    WriteValue(tagName, DateTimeToText(value, formatSettings_), xdtDateTime, parentNode);
}

TDateTime TXMLIniFile::ReadTime(const std::wstring& tagName, TDateTime defaultValue,
                                XMLNode parentNode) {
    const XMLNode node = FindValueNode(tagName, parentNode);
    return node ? TextToDateTime(node.Text(), formatSettings_) : defaultValue;
}

void TXMLIniFile::WriteTime(const std::wstring& tagName, TDateTime value, XMLNode parentNode) {
    WriteValue(tagName, TimeToText(value, formatSettings_), xdtTime, parentNode);
}

std::wstring TXMLIniFile::ReadString(const std::wstring& tagName, const std::wstring& defaultValue,
                                     XMLNode parentNode) {
    const XMLNode node = FindValueNode(tagName, parentNode);
    return node ? UnescapeString(node.Text()) : defaultValue;
}

// The tree holds the escaped form, so code that takes the node's text directly must call
// UnescapeString itself, as ReadString does.
void TXMLIniFile::WriteString(const std::wstring& tagName, const std::wstring& value,
                              XMLNode parentNode) {
    WriteValue(tagName, EscapeString(value), xdtString, parentNode);
}

std::wstring TXMLIniFile::ReadExpandString(const std::wstring& tagName,
                                           const std::wstring& defaultValue, XMLNode parentNode) {
    std::optional<std::wstring> expanded =
        platform::ExpandEnvironmentReferences(ReadString(tagName, defaultValue, parentNode));
    // A failed expansion raises an error and is not answered with the default.
    if (!expanded)
        throw EOSError("The environment references of a settings text cannot be expanded");
    return std::move(*expanded);
}

// Differs from WriteString only in "Type"; ReadString on such a value gives the references
// unexpanded.
void TXMLIniFile::WriteExpandString(const std::wstring& tagName, const std::wstring& value,
                                    XMLNode parentNode) {
    WriteValue(tagName, EscapeString(value), xdtExpandString, parentNode);
}

void TXMLIniFile::ReadBinaryData(const std::wstring& tagName, std::vector<std::uint8_t>& buffer,
                                 XMLNode parentNode) {
    const XMLNode node = FindValueNode(tagName, parentNode);
    // The conversion builds its own vector before the assignment, which is why an error cannot
    // disturb buffer.
    buffer = node ? TextToBytes(node.Text()) : std::vector<std::uint8_t>();
}

void TXMLIniFile::WriteBinaryData(const std::wstring& tagName,
                                  const std::vector<std::uint8_t>& buffer, XMLNode parentNode) {
    // The bytes 10 and 255 become "0A,FF".
    WriteValue(tagName, BytesToText(buffer), xdtBinary, parentNode);
}

// The new element has neither text nor "Type" and does not become the current node.
bool TXMLIniFile::CreateNode(const std::wstring& tagName, XMLNode parentNode) {
    try {
        ResolveParentNode(parentNode).AddChild(tagName);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TXMLIniFile::DeleteNode(const std::wstring& tagName, XMLNode parentNode) {
    try {
        ResolveParentNode(parentNode).ChildNodes().Delete(tagName);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

TXMLNodeType TXMLIniFile::GetNodeType(const std::wstring& tagName, XMLNode parentNode) {
    const XMLNode node = ResolveParentNode(parentNode).ChildNodes().Node(tagName);
    // The enum has int as its fixed underlying type, so a number that matches no enumerator is
    // also returned as it is.
    return static_cast<TXMLNodeType>(TextToInt32(node.Attribute(L"Type")));
}

// Two children of the same name give two entries, and what strings already held stays in front.
void TXMLIniFile::GetNodeNames(std::vector<std::wstring>& strings, XMLNode parentNode) {
    for (XMLNode child = ResolveParentNode(parentNode).FirstChild(); child;
         child = child.NextSibling())
        strings.push_back(child.NodeName());
}

bool TXMLIniFile::HasChildNodes(XMLNode parentNode) {
    return ResolveParentNode(parentNode).HasChildNodes();
}

int TXMLIniFile::ChildNodesCount(XMLNode parentNode) {
    return ResolveParentNode(parentNode).ChildNodes().Count();
}

XMLNode TXMLIniFile::ChildNodes(int index, XMLNode parentNode) {
    return ResolveParentNode(parentNode).ChildNodes().Get(index);
}

// Raising avoids handing out an empty reference, which as a parentNode would select the current
// node.
XMLNode TXMLIniFile::ChildNodeByName(const std::wstring& tagName, XMLNode parentNode) {
    return ResolveParentNode(parentNode).ChildNodes().Node(tagName);
}

}  // namespace pelnora::settings
