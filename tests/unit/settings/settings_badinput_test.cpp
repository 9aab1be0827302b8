// Files that are not well-formed settings: the parse error and its message,
// and input that must neither hang, crash nor reach outside the file.
#include <gtest/gtest.h>

#include <random>

#include "common/Utf8.h"
#include "unit/support/settings_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace pelnora::settings::testing {
namespace {

// One row of the malformed-file table: the bytes put on disk and what the parse error must say
// about them. An empty source turns off the check of the quoted line, while the line number and
// the reason are still checked.
struct ParseCase {
    const char* name;
    // A std::string because the UTF-16 and UTF-32 rows hold NUL bytes. They are built with an
    // explicit length, since a plain C string would end at the first NUL.
    std::string bytes;
    // Counted from 1. For an element left open it is the line of the start tag: "unclosed root"
    // expects 2, although the input ends later.
    int line;
    const char* reason;  // part of the reason
    std::string source;  // the start of the faulty line
};

// Whether text is valid UTF-8 (a message must be, whatever the file held).
bool IsUtf8(const std::string& text) {
    // The position moves on by whole characters, so a byte inside a multi-byte character is not
    // tested as a start. An empty text counts as valid.
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 1;
        if (!DecodeUtf8(text, pos, length)) return false;
        pos += length;
    }
    return true;
}

TEST_F(SettingsFileTest, MalformedFileFailsWithReasonLineAndSourceAndStaysUntouched) {
    const std::string decl = kDeclaration;
    const ParseCase cases[] = {
        {"mismatched end tag", decl + "<root>\n\t<Tray></Tary>\n</root>\n", 3, "does not match",
         "\\t<Tray></Tary>"},
        {"unclosed root", decl + "<root>\n\t<Tray/>\n", 2, "is not closed", "<root>"},
        {"duplicate attribute", decl + "<root>\n<a Type=\"2\" Type=\"9\">0</a></root>", 3,
         "duplicate attribute", "<a Type=\"2\" Type=\"9\">0</a></root>"},
        {"two top-level elements", decl + "<root/>\n<other/>\n", 3, "only one top-level element",
         "<other/>"},
        {"text after the root", decl + "<root/>\njunk\n", 3, "outside the root element", "junk"},
        {"text before the root", "junk<root/>", 1, "outside the root element", "junk<root/>"},
        {"no root", decl, 2, "no root element", ""},
        {"empty file", "", 1, "no root element", ""},
        {"invalid element name", decl + "<root><1st/></root>", 2, "invalid element name",
         "<root><1st/></root>"},
        {"invalid name byte",
         decl + "<root><a\xC2\xA0"
                "b/></root>",
         2, "expected",
         "<root><a\xC2\xA0"
         "b/></root>"},
        {"undefined entity", decl + "<root>&nbsp;</root>", 2, "undefined entity &nbsp;",
         "<root>&nbsp;</root>"},
        {"bare ampersand", decl + "<root>a & b</root>", 2, "entity reference",
         "<root>a & b</root>"},
        {"lt in attribute", decl + "<root a=\"<\"/>", 2, "\"<\" is not allowed", "<root a=\"<\"/>"},
        {"reference to NUL", decl + "<root>&#0;</root>", 2, "character reference",
         "<root>&#0;</root>"},
        {"invalid UTF-8", decl + "<root>\n<a>caf\xE9</a>\n</root>", 3, "invalid UTF-8",
         "<a>caf\\xE9</a>"},
        {"control character", decl + "<root>\x01</root>", 2, "U+0001", "<root>\\x01</root>"},
        // The line is shown escaped, not as the garbage its bytes make.
        {"UTF-16", std::string("\xFF\xFE<\0r\0", 6), 1, "UTF-16", "\\xFF\\xFE<\\x00r\\x00"},
        {"UTF-16 without byte order mark", std::string("<\0r\0", 4), 1, "UTF-16", "<\\x00r\\x00"},
        {"UTF-32", std::string("\xFF\xFE\0\0<\0\0\0", 8), 1, "UTF-32",
         "\\xFF\\xFE\\x00\\x00<\\x00\\x00\\x00"},
        {"UTF-32 big-endian without byte order mark", std::string("\0\0\0<\0\0\0r", 8), 1, "UTF-32",
         "\\x00\\x00\\x00<\\x00\\x00\\x00r"},
        {"declared Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><root/>", 1,
         "encoding", ""},
        {"declaration not first", "\n<?xml version=\"1.0\"?><root/>", 2, "only at the very start",
         ""},
        {"DOCTYPE", decl + "<!DOCTYPE root>\n<root/>", 2, "DOCTYPE", "<!DOCTYPE root>"},
        {"double hyphen in comment", decl + "<root><!-- a -- b --></root>", 2, "\"--\"", ""},
        {"CDATA end in text", decl + "<root>a]]>b</root>", 2, "\"]]>\"", ""},
        {"unterminated comment", decl + "<root><!-- open", 2, "unterminated comment", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetFile(c.bytes);
        try {
            TXMLIniFile ini(FileName());
            // Records the failure and goes on with the next row, where FAIL would leave the whole
            // test.
            ADD_FAILURE() << "no error";
        } catch (const EDOMParseError& e) {
            EXPECT_EQ(e.Line(), c.line);
            EXPECT_TRUE(HasText(e.Reason(), c.reason));
            // The quoted line is compared in its escaped form: a tab appears as \t and the stray
            // byte E9 as \xE9, while the valid two-byte character C2 A0 stays as it is.
            if (!c.source.empty()) {
                EXPECT_EQ(e.SrcText(), c.source);
            }
            EXPECT_TRUE(HasText(e.what(), "pelnora.xml"));
            EXPECT_TRUE(HasText(e.what(), "Line " + std::to_string(c.line)));
            EXPECT_TRUE(IsUtf8(e.what()));
        }
        // The constructor creates a file when there is none, so this makes sure that a failed
        // parse does not end in a fresh document written over the user's text.
        EXPECT_EQ(FileBytes(), c.bytes);
        EXPECT_EQ(FolderEntries(folder_).size(), 1u);
    }
}

TEST_F(SettingsFileTest, ParseErrorQuotesTheFirstFortyCharactersOfTheLine) {
    // The second attr makes the line faulty. It stands after the 60 x's, so the quote is cut off
    // before it: quoting starts at the beginning of the line, not at the fault.
    const std::string line = "<root attr=\"\xE3\x81\x82" + std::string(60, 'x') + "\" attr=\"1\"/>";
    SetFile(line);
    try {
        TXMLIniFile ini(FileName());
        FAIL() << "no error";
    } catch (const EDOMParseError& e) {
        EXPECT_EQ(e.Line(), 1);
        // 40 characters, the first non-ASCII one counting as one.
        EXPECT_EQ(e.SrcText(), "<root attr=\"\xE3\x81\x82" + std::string(27, 'x'));
    }
}

TEST_F(SettingsFileTest, AcceptsByteOrderMarkAndDeclarationVariants) {
    const std::string documents[] = {
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><a>1</a></root>",
        "<?xml version='1.0' encoding='UTF-8' standalone='yes' ?><root><a>1</a></root>",
        "<?xml version=\"1.0\"?>\r\n<root>\r\n<a>1</a>\r\n</root>\r\n",
        "<root><a>1</a></root>",
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(document);
        SetFile(document);
        TXMLIniFile ini(FileName());
        // The default of 0 differs from the stored 1, so a value that was not found would fail
        // here.
        EXPECT_EQ(ini.ReadInteger(L"a", 0), 1);
    }
}

// Entity definitions of any kind are refused before anything is expanded
// or fetched: a settings file has no use for a DTD.
TEST_F(SettingsFileTest, RefusesEntityTricks) {
    // Expanded, lol3 would be ten times lol2, itself ten times "lol": 100 copies or 300
    // characters.
    const std::string laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n"
        "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
        "<!ENTITY lol3 "
        "\"&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;&lol2;\">\n]>\n<root>&lol3;</"
        "root>";
    const std::string external =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE root [<!ENTITY x SYSTEM "
        "\"file:///etc/passwd\">]>\n<root>&x;</root>";
    // The root element is well formed and uses no entity, which leaves the DOCTYPE as the reason
    // to refuse this one.
    const std::string externalDtd = "<!DOCTYPE root SYSTEM \"http://127.0.0.1:9/x.dtd\"><root/>";
    for (const auto& document : {laughs, external, externalDtd}) {
        SCOPED_TRACE(document);
        SetFile(document);
        try {
            TXMLIniFile ini(FileName());
            ADD_FAILURE() << "no error";
        } catch (const EDOMParseError& e) {
            // The root's undefined entities would raise a parse error too. Asking for DOCTYPE in
            // the reason shows that parsing stopped at the declaration, before any reference was
            // looked at.
            EXPECT_TRUE(HasText(e.Reason(), "DOCTYPE"));
        }
    }
}

TEST_F(SettingsFileTest, BinaryGarbageFailsCleanly) {
    // The fixed seed gives the same bytes on every run, so a failing round can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 50; ++round) {
        std::string garbage(1 + random() % 4096, '\0');
        for (char& c : garbage) c = static_cast<char>(random());
        // Odd rounds open a root element first, so that the garbage is met as element content and
        // not just as text before the root.
        if (round % 2) garbage.insert(0, "<root>");
        SetFile(garbage);
        try {
            TXMLIniFile ini(FileName());
            ADD_FAILURE() << "garbage loaded in round " << round;
        } catch (const EDOMParseError& e) {
            EXPECT_TRUE(IsUtf8(e.what()));
            EXPECT_GE(e.Line(), 1);
        }
    }
}

TEST_F(SettingsFileTest, HugeFileLoadsAndItsLastLineIsFound) {
    // Kept without its end tag, so that the same text can be finished in two ways: properly
    // closed, and with a broken tag.
    std::string document = std::string(kDeclaration) + "<root>\n";
    const int values = 100000;  // about 4 MB; larger ones are measured outside the unit tests
    for (int i = 0; i < values; ++i)
        document += "\t<Key" + std::to_string(i) + " Type=\"9\">" + std::to_string(i) + "</Key" +
                    std::to_string(i) + ">\n";
    SetFile(document + "</root>\n");
    {
        TXMLIniFile ini(FileName());
        EXPECT_EQ(ini.ReadInteger(L"Key" + std::to_wstring(values - 1), -1), values - 1);
        EXPECT_EQ(ini.ChildNodesCount(), values);
    }
    SetFile(document + "<broken\n");
    try {
        TXMLIniFile ini(FileName());
        FAIL() << "no error";
    } catch (const EDOMParseError& e) {
        EXPECT_EQ(e.Line(), values + 3);
    }
}

TEST_F(SettingsFileTest, FileAboveTheSizeLimitIsRefusedUnread) {
    SetFile("<root/>");
    // Grows the file to one byte above the limit without building that much text in memory. The
    // added bytes read as zeros, so the check for "larger than" below tells a refusal by size from
    // a complaint about the content.
    std::filesystem::resize_file(file_, DomDocument::kMaxFileBytes + 1);
    try {
        TXMLIniFile ini(FileName());
        FAIL() << "no error";
    } catch (const EFileError& e) {
        EXPECT_TRUE(HasText(e.what(), "larger than"));
        EXPECT_TRUE(HasText(e.what(), "pelnora.xml"));
    }
}

// Nesting costs neither stack on loading nor more than linear work on saving.
TEST_F(SettingsFileTest, DeepNestingLoadsAndSavesLinearly) {
    const int depth = 50000;
    std::string document;
    for (int i = 0; i < depth; ++i) document += "<a>";
    document += "x";
    for (int i = 0; i < depth; ++i) document += "</a>";
    SetFile(document);
    {
        TXMLIniFile ini(FileName());
        // Changes the document so that UpdateFile has something to save.
        ini.WriteInteger(L"Touch", 1);
        ini.UpdateFile();
    }
    // Allows 50 bytes a level, 2.5 million in all. Indenting by depth would break this: one
    // character per level adds up to about 1.25 billion for the start tags alone.
    EXPECT_LT(FileBytes().size(), static_cast<std::size_t>(depth) * 50);
    TXMLIniFile reloaded(FileName());
    EXPECT_EQ(reloaded.ReadInteger(L"Touch", 0), 1);
    EXPECT_TRUE(reloaded.NodeExists(L"/a/a/a"));

    // And unclosed.
    SetFile(document.substr(0, document.size() - 8));
    // The 8 bytes cut off are two end tags of 4 bytes, so the two outermost elements stay open.
    EXPECT_THROW(TXMLIniFile{FileName()}, EDOMParseError);
}

// One tag with very many attributes costs no more for the tags after it.
TEST_F(SettingsFileTest, ManyAttributesStayLinear) {
    // If each child tag cost work in proportion to the root's attributes, this would come to 20000
    // times 20000, or 400 million steps.
    const int count = 20000;
    std::string attributes;
    for (int i = 0; i < count; ++i) attributes += " a" + std::to_string(i) + "=\"1\"";
    std::string children;
    for (int i = 0; i < count; ++i) children += "<b x=\"1\" y=\"2\"/>";
    SetFile("<root" + attributes + ">" + children + "</root>");
    {
        TXMLIniFile ini(FileName());
        EXPECT_EQ(ini.ChildNodesCount(), count);
        // The last attribute generated, so the name has to follow count if that changes.
        EXPECT_EQ(ini.RootNode().Attribute(L"a19999"), L"1");
    }
    // Repeats a7 with another value after all 20000 attributes: names alone decide what is a
    // duplicate, however far apart they stand.
    SetFile("<root" + attributes + " a7=\"2\">" + children + "</root>");
    try {
        TXMLIniFile ini(FileName());
        FAIL() << "no error";
    } catch (const EDOMParseError& e) {
        EXPECT_TRUE(HasText(e.Reason(), "duplicate attribute \"a7\""));
    }
}

TEST_F(SettingsFileTest, FolderInPlaceOfTheFileFailsToBeWritten) {
    std::filesystem::create_directory(file_);
    // The path exists but can't be used as a file. The constructor must report that, and the
    // folder must not be removed or replaced.
    EXPECT_THROW(TXMLIniFile{FileName()}, EFileError);
    EXPECT_TRUE(std::filesystem::is_directory(file_));
}

#ifndef _WIN32
TEST_F(SettingsFileTest, PipeInPlaceOfTheFileIsRefusedWithoutBlocking) {
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. The kind
    // of file has to be found out without such a wait, or the test would hang instead of failing.
    ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
    try {
        TXMLIniFile ini(FileName());
        FAIL() << "no error";
    } catch (const EFileError& e) {
        EXPECT_TRUE(HasText(e.what(), "not a regular file"));
    }
}
#endif

}  // namespace
}  // namespace pelnora::settings::testing
