// Node operations on the settings file: creating, deleting, listing and
// looking up child nodes, and node references that outlive their place.
#include <gtest/gtest.h>

#include "unit/support/settings_support.h"

namespace pelnora::settings::testing {
namespace {

// Checks TXMLIniFile's node operations on small documents held in memory. Each test hands its root
// element to Load, which stores it with SetDocument and opens a fresh TXMLIniFile over it; the
// test then works through the returned reference and compares Saved, the modified mark or the
// nodes themselves with what it expects. The object is owned by ini_, so Load has to come before
// Saved, and a second Load in one test would destroy the object behind the earlier reference.
class NodesTest : public SettingsFileTest {
protected:
    TXMLIniFile& Load(const std::string& root) {
        SetDocument(root);
        ini_ = std::make_unique<TXMLIniFile>(FileName(), InvariantFormatSettings());
        return *ini_;
    }
    std::string Saved() const { return ini_->XMLDocument()->SaveToString(); }
    std::unique_ptr<TXMLIniFile> ini_;
};

// CreateNode does not look for an element of that name first, so the one Slot becomes three.
// Reading and writing by name both settle on the first: its 1 turns into 2 while the two new
// elements stay empty.
TEST_F(NodesTest, CreateNodeAppendsEvenWhenTheNameExistsAndReadsFindTheFirst) {
    TXMLIniFile& ini = Load("<root><Slot Type=\"9\">1</Slot></root>");
    EXPECT_TRUE(ini.CreateNode(L"Slot"));
    EXPECT_TRUE(ini.CreateNode(L"Slot"));
    EXPECT_EQ(ini.ChildNodesCount(), 3);
    EXPECT_EQ(ini.ReadInteger(L"Slot", 0), 1);
    ini.WriteInteger(L"Slot", 2);
    EXPECT_EQ(Saved(), std::string(kDeclaration) +
                           "<root>\n\t<Slot Type=\"9\">2</Slot>\n\t<Slot/>\n\t<Slot/>\n</root>\n");
    EXPECT_TRUE(ini.XMLDocument()->Modified());
}

TEST_F(NodesTest, CreateNodeAnswersFalseInsteadOfRaising) {
    TXMLIniFile& ini = Load("<root><Value>text</Value></root>");
    // The text inside Value, used below as a parent that cannot take an element.
    const XMLNode text = ini.ChildNodeByName(L"Value").FirstChild();
    EXPECT_FALSE(ini.CreateNode(L"two words"));
    EXPECT_FALSE(ini.CreateNode(L""));
    EXPECT_FALSE(ini.CreateNode(L"Child", text));  // a text node holds no elements
    EXPECT_FALSE(ini.XMLDocument()->Modified());
}

TEST_F(NodesTest, DeleteNodeRemovesTheFirstWithEverythingInside) {
    TXMLIniFile& ini =
        Load("<root><Tray><Change>1</Change></Tray><Tray><Always>0</Always></Tray><Other/></root>");
    EXPECT_TRUE(ini.DeleteNode(L"Tray"));
    EXPECT_EQ(Saved(),
              std::string(kDeclaration) +
                  "<root>\n\t<Tray>\n\t\t<Always>0</Always>\n\t</Tray>\n\t<Other/>\n</root>\n");
    EXPECT_TRUE(ini.XMLDocument()->Modified());
}

TEST_F(NodesTest, DeleteNodeOfAMissingNameAnswersTrueAndChangesNothing) {
    TXMLIniFile& ini = Load("<root><Tray/></root>");
    EXPECT_TRUE(ini.DeleteNode(L"Missing"));
    // Names are matched with regard to case, so "tray" is just as missing as "Missing" and the
    // Tray element survives.
    EXPECT_TRUE(ini.DeleteNode(L"tray"));
    EXPECT_FALSE(ini.XMLDocument()->Modified());
    EXPECT_EQ(ini.ChildNodesCount(), 1);
}

// A reference to a removed node stays valid: it is kept aside with its
// subtree, not freed, and is never saved.
TEST_F(NodesTest, ReferencesToDeletedNodesStayUsable) {
    TXMLIniFile& ini = Load("<root><Tray><Change Type=\"2\">-1</Change></Tray></root>");
    ASSERT_TRUE(ini.OpenNode(L"/Tray", false));
    const XMLNode tray = ini.CurrentNode();
    const XMLNode change = ini.ChildNodeByName(L"Change");
    // The parent is given because the current node is Tray itself; without it the name would be
    // looked up among Tray's own children.
    EXPECT_TRUE(ini.DeleteNode(L"Tray", ini.RootNode()));
    EXPECT_EQ(change.Text(), L"-1");
    EXPECT_TRUE(ini.ReadBool(L"Change", false));  // the current node is the removed one
    // This write lands in the removed Tray. It can be read back through the kept reference, yet
    // the saved text below is a bare root.
    ini.WriteInteger(L"Left0", 4);
    EXPECT_EQ(ini.ReadInteger(L"Left0", 0, tray), 4);
    EXPECT_TRUE(ini.RootNode().NextSibling().IsEmpty());
    EXPECT_EQ(Saved(), std::string(kDeclaration) + "<root/>\n");
    EXPECT_FALSE(ini.NodeExists(L"/Tray"));
}

TEST_F(NodesTest, GetNodeTypeReadsTheTypeAttribute) {
    TXMLIniFile& ini = Load(
        "<root><Flag Type=\"2\">0</Flag><Odd Type=\"99\">x</Odd><Plain>1</Plain>"
        "<Junk Type=\"two\">1</Junk></root>");
    EXPECT_EQ(ini.GetNodeType(L"Flag"), xdtBool);
    // A number outside the known types is handed back as it stands, with no range check.
    EXPECT_EQ(static_cast<int>(ini.GetNodeType(L"Odd")), 99);
    // Neither an absent attribute nor one that is not a number falls back to a default type.
    EXPECT_THROW(ini.GetNodeType(L"Plain"), EConvertError);
    EXPECT_THROW(ini.GetNodeType(L"Junk"), EConvertError);
    // A missing key has no type: the error names it.
    try {
        ini.GetNodeType(L"Missing");
        FAIL() << "no error";
    } catch (const EXMLDocError& e) {
        EXPECT_TRUE(HasText(e.what(), "\"Missing\""));
    }
}

TEST_F(NodesTest, ChildListsSeeEveryChildNodeIncludingText) {
    TXMLIniFile& ini = Load("<root><Tray><Change>1</Change><!--c--><Empty/></Tray></root>");
    ASSERT_TRUE(ini.OpenNode(L"/Tray", false));
    std::vector<std::wstring> names{L"kept"};
    // The names are appended, so the "kept" already in the vector stays in front; the second call
    // below adds "#text" to those four and makes five.
    ini.GetNodeNames(names);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"kept", L"Change", L"#comment", L"Empty"}));
    const XMLNode change = ini.ChildNodes(0);
    ini.GetNodeNames(names, change);
    EXPECT_EQ(names.back(), L"#text");
    EXPECT_EQ(names.size(), 5u);
    // A text node is found by its name but holds no value of its own.
    EXPECT_EQ(ini.ReadString(L"#text", L"", change), L"1");
    EXPECT_THROW(ini.WriteInteger(L"#text", 5, change), EXMLDocError);
    EXPECT_EQ(change.Text(), L"1");
    EXPECT_FALSE(ini.XMLDocument()->Modified());

    // HasChildNodes and ChildNodesCount must agree for each parent. Tray counts its comment,
    // giving 3, and Change counts its text, giving 1.
    const struct {
        const char* name;
        XMLNode parent;
        bool has;
        int count;
    } cases[] = {{"Tray", ini.CurrentNode(), true, 3},
                 {"Change", change, true, 1},
                 {"Empty", ini.ChildNodeByName(L"Empty"), false, 0},
                 {"text", change.FirstChild(), false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ini.HasChildNodes(c.parent), c.has);
        EXPECT_EQ(ini.ChildNodesCount(c.parent), c.count);
    }
}

TEST_F(NodesTest, ChildNodesByIndexAndByName) {
    TXMLIniFile& ini = Load("<root><A>1</A><B>2</B><A>3</A></root>");
    EXPECT_EQ(ini.ChildNodes(1).NodeName(), L"B");
    EXPECT_EQ(ini.ChildNodes(2).Text(), L"3");
    EXPECT_EQ(ini.ChildNodeByName(L"A").Text(), L"1");
    // Valid indexes for three children are 0 to 2, so these are the nearest values outside on
    // either side.
    for (const int index : {-1, 3}) {
        SCOPED_TRACE(index);
        EXPECT_THROW(ini.ChildNodes(index), EListError);
    }
    try {
        ini.ChildNodeByName(L"C");
        FAIL() << "no error";
    } catch (const EXMLDocError& e) {
        EXPECT_TRUE(HasText(e.what(), "\"C\""));
    }
}

TEST_F(NodesTest, ValuesUnderAGivenParentNode) {
    TXMLIniFile& ini = Load("<root><Window/><Tray/></root>");
    const XMLNode window = ini.ChildNodeByName(L"Window");
    ini.WriteInteger(L"Left0", 10, window);
    ini.WriteString(L"Name", L"x", window);
    EXPECT_EQ(ini.CurrentLocationPath(), L"/");
    // Without a parent the lookup uses the current node, the root, which has no Left0 of its own
    // and so gives the default.
    EXPECT_EQ(ini.ReadInteger(L"Left0", 0), 0);
    EXPECT_EQ(ini.ReadInteger(L"Left0", 0, window), 10);
    ASSERT_TRUE(ini.OpenNode(L"/Window", false));
    EXPECT_EQ(ini.ReadString(L"Name", L""), L"x");
}

}  // namespace
}  // namespace pelnora::settings::testing
