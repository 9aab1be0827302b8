// The settings file: creation, node paths, Bool and Integer values, the
// modified mark and the layout of the saved file.
#include <gtest/gtest.h>

#include "common/Utf8.h"
#include "unit/support/settings_support.h"

namespace pelnora::settings::testing {
namespace {

// Checks the life of a settings file: opening or creating it, moving through it by path, reading
// and writing Bool and Integer values, and deciding whether to save. Tests put a document on disk
// with SetDocument or SetFile, open a TXMLIniFile that loads its own copy, and then look at the
// return values, at the DOM through XMLDocument, or at the bytes on disk. Changes stay in memory
// until UpdateFile, so the file is compared only after it, and CountSaves tells a skipped save
// from one that wrote the same bytes.
TEST_F(SettingsFileTest, CreateOnMissingFileWritesDeclarationAndEmptyRoot) {
    TXMLIniFile ini(FileName());
    EXPECT_EQ(FileBytes(), std::string(kDeclaration) + "<root/>\n");
    EXPECT_EQ(ini.RootNodeName(), L"root");
    EXPECT_EQ(ini.CurrentLocationPath(), L"/");
    EXPECT_TRUE(ini.CurrentNode() == ini.RootNode());
    EXPECT_FALSE(ini.XMLDocument()->Modified());
}

TEST_F(SettingsFileTest, EmptyFileNameLoadsAndWritesNothing) {
    // The pointer is followed after the work is done, so it shows the saves made since this call.
    int* saves = CountSaves();
    TXMLIniFile ini(L"");
    ini.WriteInteger(L"Left0", 5);
    ini.UpdateFile();
    EXPECT_EQ(*saves, 0);
    EXPECT_TRUE(FolderEntries(folder_).empty());
    // Without a file the object still works as a store in memory.
    EXPECT_EQ(ini.ReadInteger(L"Left0", 0), 5);
}

// Only the file itself is created when missing, not its folder: the constructor raises, and the
// folder that does exist stays empty.
TEST_F(SettingsFileTest, CreateInMissingFolderFailsNamingTheFile) {
    const auto missing = folder_ / "no such folder" / "pelnora.xml";
    try {
        TXMLIniFile ini(missing.wstring());
        FAIL() << "no error";
    } catch (const EFileError& e) {
        EXPECT_TRUE(HasText(e.what(), "pelnora.xml"));
    }
    EXPECT_TRUE(FolderEntries(folder_).empty());
}

// The name "root" is used for new files only. Paths start below the document element and do not
// mention it.
TEST_F(SettingsFileTest, LoadedDocumentElementMayHaveAnyName) {
    SetDocument("<settings><Tray/></settings>");
    TXMLIniFile ini(FileName());
    EXPECT_EQ(ini.RootNodeName(), L"settings");
    EXPECT_TRUE(ini.NodeExists(L"/Tray"));
}

// One OpenNode from a given current path, on
// <root><Tray><Sub/></Tray><Window/><tray2/></root>.
struct PathCase {
    // Opened first without creation, so it has to exist in the document above.
    const wchar_t* start;
    const wchar_t* path;
    bool canCreate;
    // What OpenNode returns; without creation NodeExists must answer the same.
    bool result;
    const wchar_t* currentPath;  // afterwards
    const wchar_t* currentName;  // name of the current node afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PathCase. A failing case is then shown as its two paths.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << "from " << WideToUtf8Lossy(c.start) << " to " << WideToUtf8Lossy(c.path)
        << (c.canCreate ? " creating" : "");
}

class OpenNodeTest : public SettingsFileTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(OpenNodeTest, FollowsThePathRules) {
    const PathCase& c = GetParam();
    SetDocument("<root><Tray><Sub/></Tray><Window/><tray2/></root>");
    TXMLIniFile ini(FileName());
    ASSERT_TRUE(ini.OpenNode(c.start, false));
    // NodeExists never creates, so it can only agree with OpenNode when creation is off. It is
    // asked first because OpenNode may move the current node, and a relative path would then start
    // somewhere else.
    if (!c.canCreate) {
        EXPECT_EQ(ini.NodeExists(c.path), c.result);
    }
    EXPECT_EQ(ini.OpenNode(c.path, c.canCreate), c.result);
    EXPECT_EQ(ini.CurrentLocationPath(), c.currentPath);
    EXPECT_EQ(ini.CurrentNode().NodeName(), c.currentName);
    // Whatever happened, the reported path must lead back to an existing node.
    EXPECT_TRUE(ini.NodeExists(ini.CurrentLocationPath()));
}

// A leading slash starts at the document element, anything else at the current node, and a
// trailing slash makes no difference. An empty path stays where it is. ".." has no special meaning
// and is simply a name that is not there, and a doubled slash leaves an empty piece that matches
// nothing. On failure the current path remains the start.
INSTANTIATE_TEST_SUITE_P(
    Paths, OpenNodeTest,
    ::testing::Values(PathCase{L"/", L"/Missing", false, false, L"/", L"root"},
                      PathCase{L"/", L"/Missing", true, true, L"/Missing/", L"Missing"},
                      PathCase{L"/", L"/Tray", false, true, L"/Tray/", L"Tray"},
                      PathCase{L"/", L"Tray", false, true, L"/Tray/", L"Tray"},
                      PathCase{L"/", L"/Tray/", false, true, L"/Tray/", L"Tray"},
                      PathCase{L"/", L"/tray", false, false, L"/", L"root"},
                      PathCase{L"/Tray", L"Sub", false, true, L"/Tray/Sub/", L"Sub"},
                      PathCase{L"/Tray", L"Sub", true, true, L"/Tray/Sub/", L"Sub"},
                      PathCase{L"/Tray", L"New", true, true, L"/Tray/New/", L"New"},
                      PathCase{L"/Tray", L"", false, true, L"/Tray/", L"Tray"},
                      PathCase{L"/Tray", L"/", false, true, L"/", L"root"},
                      PathCase{L"/Tray", L"Window", false, false, L"/Tray/", L"Tray"},
                      PathCase{L"/Tray", L"/Window", false, true, L"/Window/", L"Window"},
                      PathCase{L"/Tray/Sub", L"..", false, false, L"/Tray/Sub/", L"Sub"},
                      PathCase{L"/", L"/Tray//Sub", false, false, L"/", L"root"},
                      PathCase{L"/", L"/a/b/c", true, true, L"/a/b/c/", L"c"}));

TEST_F(SettingsFileTest, OpenNodeWithCreationAppendsAtTheEndAndNests) {
    SetDocument("<root><Tray/></root>");
    TXMLIniFile ini(FileName());
    // None of the three pieces exists, so each is made inside the one before. The second path
    // begins with a slash and therefore goes under the root, not under Deep.
    ASSERT_TRUE(ini.OpenNode(L"/Window/Sub/Deep", true));
    ASSERT_TRUE(ini.OpenNode(L"/Alpha", true));
    EXPECT_EQ(ini.XMLDocument()->SaveToString(), std::string(kDeclaration) +
                                                     "<root>\n"
                                                     "\t<Tray/>\n"
                                                     "\t<Window>\n"
                                                     "\t\t<Sub>\n"
                                                     "\t\t\t<Deep/>\n"
                                                     "\t\t</Sub>\n"
                                                     "\t</Window>\n"
                                                     "\t<Alpha/>\n"
                                                     "</root>\n");
}

TEST_F(SettingsFileTest, InvalidNameInOpenNodeRaisesAndKeepsTheCurrentNode) {
    // Each path starts with a valid New, and one of the later pieces cannot be an element name:
    // blanks, nothing at all, a leading digit, or dots.
    for (const wchar_t* path : {L"/New/a b/c", L"/New//c", L"/New/1st", L"/New/.."}) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(path)));
        // Every path gets a fresh document, so the New checked at the end comes from this round.
        SetDocument("<root><Tray/></root>");
        TXMLIniFile ini(FileName());
        ASSERT_TRUE(ini.OpenNode(L"/Tray", false));
        EXPECT_THROW(ini.OpenNode(path, true), EXMLDocError);
        EXPECT_EQ(ini.CurrentLocationPath(), L"/Tray/");
        EXPECT_EQ(ini.CurrentNode().NodeName(), L"Tray");
        // The pieces before the bad one were made and stay.
        EXPECT_TRUE(ini.NodeExists(L"/New"));
    }
}

TEST_F(SettingsFileTest, FailedOpenNodeAndNodeExistsChangeNothing) {
    SetDocument("<root><Tray/></root>");
    TXMLIniFile ini(FileName());
    ASSERT_TRUE(ini.OpenNode(L"/Tray", false));
    EXPECT_FALSE(ini.OpenNode(L"/Nope/Deeper", false));
    EXPECT_FALSE(ini.NodeExists(L"/Nope"));
    // CloseNode does not go back to the parent: the current path is still Tray afterwards.
    ini.CloseNode();
    EXPECT_EQ(ini.CurrentLocationPath(), L"/Tray/");
    EXPECT_FALSE(ini.XMLDocument()->Modified());
}

// When convertError is set, value plays no part and the message must quote text.
struct BoolCase {
    const char* text;
    bool value;
    bool convertError;
};

TEST_F(SettingsFileTest, ReadBoolConvertsTheText) {
    // Any number other than zero is true, fractions included, and the two words are accepted in
    // any case. Other words and an empty element raise.
    const BoolCase cases[] = {{"-1", true, false},  {"1", true, false},    {"2", true, false},
                              {"0", false, false},  {"TRUE", true, false}, {"false", false, false},
                              {"0.5", true, false}, {"yes", false, true},  {"", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetDocument(std::string("<root><Flag Type=\"2\">") + c.text +
                    "</Flag><Other>-1</Other></root>");
        TXMLIniFile ini(FileName());
        if (c.convertError) {
            try {
                ini.ReadBool(L"Flag", true);
                FAIL() << "no error";
            } catch (const EConvertError& e) {
                EXPECT_TRUE(HasText(e.what(), std::string("'") + c.text + "'"));
            }
            // The object stays usable.
            EXPECT_TRUE(ini.ReadBool(L"Other", false));
        } else {
            // The default is the opposite of the expected value, so returning the default would
            // fail.
            EXPECT_EQ(ini.ReadBool(L"Flag", !c.value), c.value);
        }
    }
}

// As with the Bool cases, value counts only when convertError is false.
struct IntegerCase {
    const char* text;
    std::int32_t value;
    bool convertError;
};

TEST_F(SettingsFileTest, ReadIntegerConvertsTheText) {
    // Hexadecimal may start with $, 0x or x and covers all 32 bits, so $FFFFFFFF is -1 while a
    // ninth digit is too much. Decimal numbers keep to the signed range, which makes 2147483648
    // the first one refused. Blanks are accepted in front but not behind.
    const IntegerCase cases[] = {{"$1F", 31, false},
                                 {"0x1F", 31, false},
                                 {"x1f", 31, false},
                                 {"-12", -12, false},
                                 {"  +7", 7, false},
                                 {"$FFFFFFFF", -1, false},
                                 {"-2147483648", INT32_MIN, false},
                                 {"2147483648", 0, true},
                                 {"", 0, true},
                                 {"12 ", 0, true},
                                 {"1.0", 0, true},
                                 {"0x", 0, true},
                                 {"$1FFFFFFFF", 0, true},
                                 {"abc", 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SetDocument(std::string("<root><Left0 Type=\"9\">") + c.text + "</Left0></root>");
        TXMLIniFile ini(FileName());
        if (c.convertError) {
            EXPECT_THROW(ini.ReadInteger(L"Left0", 0), EConvertError);
        } else {
            EXPECT_EQ(ini.ReadInteger(L"Left0", 0), c.value);
        }
    }
}

TEST_F(SettingsFileTest, MissingKeyGivesTheDefaultAndCreatesNothing) {
    TXMLIniFile ini(FileName());
    // The missing file has just been created with an empty root, so both keys are absent. The
    // checks after this show that asking for them left no elements and no modified mark.
    EXPECT_EQ(ini.ReadInteger(L"Left0", 42), 42);
    EXPECT_TRUE(ini.ReadBool(L"Change", true));
    EXPECT_FALSE(ini.RootNode().HasChildNodes());
    EXPECT_FALSE(ini.XMLDocument()->Modified());
}

TEST_F(SettingsFileTest, WritesSetTextAndTypeAndAppendUnderTheCurrentNode) {
    TXMLIniFile ini(FileName());
    ini.WriteInteger(L"Left0", -5);  // straight under the document element
    ASSERT_TRUE(ini.OpenNode(L"/Tray", true));
    ini.WriteBool(L"Change", true);
    ini.WriteBool(L"Always", false);
    // The parent is given because Tray is current by now; otherwise a second Left0 would appear
    // inside Tray. The -5 written at the start becomes 3 in place.
    ini.WriteInteger(L"Left0", 3, ini.RootNode());  // same element again
    EXPECT_EQ(ini.XMLDocument()->SaveToString(), std::string(kDeclaration) +
                                                     "<root>\n"
                                                     "\t<Left0 Type=\"9\">3</Left0>\n"
                                                     "\t<Tray>\n"
                                                     "\t\t<Change Type=\"2\">-1</Change>\n"
                                                     "\t\t<Always Type=\"2\">0</Always>\n"
                                                     "\t</Tray>\n"
                                                     "</root>\n");
}

TEST_F(SettingsFileTest, WriteReplacesAForeignType) {
    SetDocument("<root><Change Type=\"10\" Note=\"kept\">yes</Change></root>");
    TXMLIniFile ini(FileName());
    // Text and Type are replaced, from 10 to 2, while the foreign Note attribute and the order of
    // attributes are kept.
    ini.WriteBool(L"Change", false);
    EXPECT_EQ(ini.XMLDocument()->SaveToString(),
              std::string(kDeclaration) +
                  "<root>\n\t<Change Type=\"2\" Note=\"kept\">0</Change>\n</root>\n");
}

TEST_F(SettingsFileTest, ValueElementMustHoldASingleTextNode) {
    // The comment cuts the text of Mixed in two, giving three child nodes, and Nested holds an
    // element. A lone CDATA section counts as a single text node and can be read.
    SetDocument(
        "<root><Nested><x/></Nested><Mixed>1<!--c-->2</Mixed><CData><![CDATA[12]]></CData></root>");
    TXMLIniFile ini(FileName());
    for (const wchar_t* key : {L"Nested", L"Mixed"}) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(key)));
        try {
            ini.ReadInteger(key, 0);
            FAIL() << "no error";
        } catch (const EXMLDocError& e) {
            EXPECT_TRUE(HasText(e.what(), "does not contain a single text node"));
        }
        // Writing is refused as well, so the inner nodes are never thrown away to make room for a
        // value.
        EXPECT_THROW(ini.WriteInteger(key, 1), EXMLDocError);
    }
    EXPECT_EQ(ini.ReadInteger(L"CData", 0), 12);
    EXPECT_FALSE(ini.XMLDocument()->Modified());
}

// The modified mark decides whether UpdateFile writes.
struct MarkCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything and get all
    // they need from the argument.
    void (*use)(TXMLIniFile&);
    bool callUpdate;
    // Whether a save must have happened, checked both by the count and by the bytes.
    bool rewritten;
};

TEST_F(SettingsFileTest, UpdateFileWritesOnlyWhatChanged) {
    // Not in the saved layout, so that any rewrite shows.
    const std::string original =
        std::string(kDeclaration) + "<root><Tray><Change Type=\"2\">0</Change></Tray></root>";
    // Finding an existing node with creation allowed is no change, but creating one is, even with
    // nothing written into it. Writing counts as a change without comparing: the last case stores
    // the 0 that was already there and still causes a save.
    const MarkCase cases[] = {
        {"reads only",
         [](TXMLIniFile& i) {
             i.OpenNode(L"/Tray", false);
             i.ReadBool(L"Change", true);
         },
         true, false},
        {"opens an existing node with creation and reads",
         [](TXMLIniFile& i) {
             i.OpenNode(L"/Tray", true);
             i.ReadBool(L"Change", true);
         },
         true, false},
        {"creates a node and reads without saving",
         [](TXMLIniFile& i) {
             i.OpenNode(L"/Window", true);
             i.ReadInteger(L"Left0", 0);
         },
         false, false},
        {"creates a node", [](TXMLIniFile& i) { i.OpenNode(L"/Window", true); }, true, true},
        {"writes without saving",
         [](TXMLIniFile& i) {
             i.OpenNode(L"/Tray", true);
             i.WriteBool(L"Change", true);
         },
         false, false},
        {"writes the value it had",
         [](TXMLIniFile& i) {
             i.OpenNode(L"/Tray", true);
             i.WriteBool(L"Change", false);
         },
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetFile(original);
        // Taken anew after the file is laid down, so each case counts its own saves only.
        int* saves = CountSaves();
        {
            // The scope ends before the checks to cover the destructor too: an object dropped
            // without UpdateFile loses its changes and does not save them.
            TXMLIniFile ini(FileName());
            c.use(ini);
            if (c.callUpdate) ini.UpdateFile();
        }
        EXPECT_EQ(*saves, c.rewritten ? 1 : 0);
        // The original is on a single line and a save lays it out with tabs, so a rewrite alters
        // the bytes even when no value did.
        EXPECT_EQ(FileBytes() == original, !c.rewritten);
    }
}

TEST_F(SettingsFileTest, UpdateFileTwiceWritesOnce) {
    TXMLIniFile ini(FileName());
    // Counting starts after the constructor, which has already written the new file.
    int* saves = CountSaves();
    ini.WriteInteger(L"Left0", 1);
    ini.UpdateFile();
    ini.UpdateFile();
    EXPECT_EQ(*saves, 1);
    // Saving clears the mark, which is what makes the second UpdateFile idle; the next write sets
    // it again.
    EXPECT_FALSE(ini.XMLDocument()->Modified());
    ini.WriteInteger(L"Left0", 2);
    ini.UpdateFile();
    EXPECT_EQ(*saves, 2);
}

TEST_F(SettingsFileTest, EachObjectHoldsItsOwnCopyAndTheLastSaveWins) {
    TXMLIniFile first(FileName());
    // Both objects load before either saves, so neither copy has the other's key.
    TXMLIniFile second(FileName());
    first.WriteInteger(L"A", 1);
    second.WriteInteger(L"B", 2);
    first.UpdateFile();
    EXPECT_EQ(second.ReadInteger(L"A", -1), -1);
    // This replaces the whole file with the second object's copy. There is no merging, so A, saved
    // a moment ago, is gone when the third object loads.
    second.UpdateFile();
    TXMLIniFile third(FileName());
    EXPECT_EQ(third.ReadInteger(L"A", -1), -1);
    EXPECT_EQ(third.ReadInteger(L"B", -1), 2);
}

// The file of the program's two nodes, written the way the program writes it.
TEST_F(SettingsFileTest, ProgramFileHasTheDocumentedLayout) {
    {
        TXMLIniFile ini(FileName());
        ini.OpenNode(L"/Tray", true);
        ini.WriteBool(L"Change", true);
        ini.WriteBool(L"Always", false);
        ini.CloseNode();
        ini.UpdateFile();
    }
    {
        // A second object loads what the first one saved, so Tray has to come through this load
        // and save unchanged, ahead of the new Window.
        TXMLIniFile ini(FileName());
        ini.OpenNode(L"/Window", true);
        // Sample values that differ by slot and by key. For i = 3 they are Initial3 false, Left3
        // 30, Top3 -3, Width3 803 and Height3 603.
        for (int i = 0; i < 10; ++i) {
            const std::wstring n = std::to_wstring(i);
            ini.WriteBool(L"Initial" + n, i % 2 == 0);
            ini.WriteInteger(L"Left" + n, i * 10);
            ini.WriteInteger(L"Top" + n, -i);
            ini.WriteInteger(L"Width" + n, 800 + i);
            ini.WriteInteger(L"Height" + n, 600 + i);
        }
        ini.CloseNode();
        ini.UpdateFile();
    }
    std::string expected = std::string(kDeclaration) +
                           "<root>\n"
                           "\t<Tray>\n"
                           "\t\t<Change Type=\"2\">-1</Change>\n"
                           "\t\t<Always Type=\"2\">0</Always>\n"
                           "\t</Tray>\n"
                           "\t<Window>\n";
    // Builds the lines in the order of the writes above, since new elements are appended. True is
    // stored as -1 and false as 0.
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        expected += "\t\t<Initial" + n + " Type=\"2\">" + (i % 2 == 0 ? "-1" : "0") + "</Initial" +
                    n + ">\n";
        expected +=
            "\t\t<Left" + n + " Type=\"9\">" + std::to_string(i * 10) + "</Left" + n + ">\n";
        expected += "\t\t<Top" + n + " Type=\"9\">" + std::to_string(-i) + "</Top" + n + ">\n";
        expected +=
            "\t\t<Width" + n + " Type=\"9\">" + std::to_string(800 + i) + "</Width" + n + ">\n";
        expected +=
            "\t\t<Height" + n + " Type=\"9\">" + std::to_string(600 + i) + "</Height" + n + ">\n";
    }
    expected += "\t</Window>\n</root>\n";
    EXPECT_EQ(FileBytes(), expected);
}

TEST_F(SettingsFileTest, SavedFileKeepsCommentsCDataAndMixedText) {
    // The text is already in the layout a save produces, so it can be compared byte for byte. It
    // holds comments outside the root, a processing instruction, and control characters as
    // references: a plain carriage return or a tab in an attribute would be changed by an XML
    // parser.
    const std::string document =
        "<!-- before -->\n"
        "<root>\n"
        "\t<!-- note -->\n"
        "\t<Code><![CDATA[a<b]]></Code>\n"
        "\t<Mixed>one <b>two</b> three</Mixed>\n"
        "\t<?app data?>\n"
        "\t<Lines Type=\"10\" Attr=\"x&#9;y&#10;z&quot;\">a&#13;\nb\tc &amp; &lt;d&gt;</Lines>\n"
        "</root>\n"
        "<!-- after -->\n";
    SetFile(kDeclaration + document);
    std::string saved;
    {
        TXMLIniFile ini(FileName());
        // The reader sees the resolved text, with the carriage return back in front of the line
        // feed.
        EXPECT_EQ(ini.ReadString(L"Lines", L""), L"a\r\nb\tc & <d>");
        EXPECT_EQ(ini.ReadString(L"Code", L""), L"a<b");
        // Adding and removing an element sets the modified mark while leaving the content as it
        // was. Without it UpdateFile would write nothing, and the comparison would only see the
        // untouched input.
        ini.WriteInteger(L"Touch", 1);
        ini.DeleteNode(L"Touch");
        ini.UpdateFile();
        saved = FileBytes();
    }
    EXPECT_EQ(saved, kDeclaration + document);
}

}  // namespace
}  // namespace pelnora::settings::testing
