// The further value types: strings and their escaping, byte arrays, 64-bit
// integers, environment references, and every reader's conversion error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <functional>

#include "unit/support/settings_support.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace pelnora::settings::testing {
namespace {

// A document with the given value elements under the document element, and
// no file behind it.
class ValueTypesTest : public SettingsFileTest {
protected:
    // Puts the elements inside a root, so an empty string gives a root without children. The new
    // object replaces the one in ini_, which ends any reference from an earlier call. Formats are
    // fixed to the invariant ones, so expected texts do not depend on the machine.
    TXMLIniFile& Load(const std::string& values) {
        SetDocument("<root>" + values + "</root>");
        ini_ = std::make_unique<TXMLIniFile>(FileName(), InvariantFormatSettings());
        return *ini_;
    }
    // The element's stored text and "Type" attribute.
    std::wstring StoredText(const std::wstring& key) { return ini_->ChildNodeByName(key).Text(); }
    // Returns the attribute as raw text, so tests can compare the number that is stored and not
    // only what GetNodeType makes of it.
    std::wstring StoredType(const std::wstring& key) {
        return ini_->ChildNodeByName(key).Attribute(L"Type");
    }

    // Holds nothing until Load has run; StoredText and StoredType both go through it.
    std::unique_ptr<TXMLIniFile> ini_;
};

TEST_F(ValueTypesTest, StringsRoundTripThroughEscaping) {
    TXMLIniFile& ini = Load("");
    // The value already contains "&amp;", which must be escaped again to "&amp;amp;" or it would
    // come back as a bare ampersand. The apostrophe is left alone.
    const std::wstring value = L"a&b<c>d\"e'f &amp; \x3042";
    ini.WriteString(L"Text", value);
    EXPECT_EQ(StoredText(L"Text"), L"a&amp;b&lt;c&gt;d&quot;e'f &amp;amp; \x3042");
    EXPECT_EQ(StoredType(L"Text"), L"10");
    EXPECT_EQ(ini.ReadString(L"Text", L""), value);
    // The DOM escapes once more on saving.
    ini.UpdateFile();
    EXPECT_TRUE(HasText(FileBytes(), "<Text Type=\"10\">a&amp;amp;b&amp;lt;c"));
    TXMLIniFile reloaded(FileName());
    EXPECT_EQ(reloaded.ReadString(L"Text", L""), value);
}

// A text of blanks only would be dropped as the layout's whitespace when
// read back: a Title or Class of blanks would come back empty.
TEST_F(ValueTypesTest, TextOfBlanksOnlySurvivesASaveAndAReload) {
    TXMLIniFile& ini = Load("<Title>&#9;</Title><Mixed>&#32;<b/>&#10;</Mixed>");
    // The pair of carriage return and line feed matters most: an XML parser turns a plain one into
    // a single line feed, so it only survives if the carriage return is saved as a character
    // reference.
    const std::wstring blanks[] = {L" ", L"\t", L"\r\n", L" \t\n\r "};
    for (std::size_t i = 0; i < std::size(blanks); ++i)
        ini.WriteString(L"Blank" + std::to_wstring(i), blanks[i]);
    ini.UpdateFile();
    TXMLIniFile reloaded(FileName());
    // The default "-" differs from every blank text, so a lost element cannot pass for a kept one.
    EXPECT_EQ(reloaded.ReadString(L"Title", L"-"), L"\t");
    for (std::size_t i = 0; i < std::size(blanks); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reloaded.ReadString(L"Blank" + std::to_wstring(i), L"-"), blanks[i]);
    }
    // Between elements too: the text nodes stay.
    const XMLNodeList mixed = reloaded.ChildNodeByName(L"Mixed").ChildNodes();
    // The blank, the b element and the line break.
    ASSERT_EQ(mixed.Count(), 3);
    EXPECT_EQ(mixed.Get(0).Text(), L" ");
    EXPECT_EQ(mixed.Get(2).Text(), L"\n");
}

TEST_F(ValueTypesTest, ReadStringUnescapesWithoutRegardToCase) {
    // The parser resolves one level before ReadString sees the text. Twice then holds "&amp;gt;",
    // and a single pass turns it into "&gt;"; a second pass would wrongly go on to ">".
    TXMLIniFile& ini = Load(
        "<Gt>&amp;GT;</Gt><Mixed>&amp;Lt;&amp;QUOT;&amp;amp;&amp;Gt;</Mixed><Twice>&amp;amp;gt;</"
        "Twice>");
    EXPECT_EQ(ini.ReadString(L"Gt", L""), L">");
    EXPECT_EQ(ini.ReadString(L"Mixed", L""), L"<\"&>");
    EXPECT_EQ(ini.ReadString(L"Twice", L""), L"&gt;");
    EXPECT_EQ(ini.ReadString(L"Missing", L"&amp;"), L"&amp;");  // the default as given
}

TEST_F(ValueTypesTest, BinaryDataIsWrittenAsHexPairs) {
    TXMLIniFile& ini = Load("");
    std::vector<std::uint8_t> seventeen(17);
    for (std::size_t i = 0; i < seventeen.size(); ++i) seventeen[i] = static_cast<std::uint8_t>(i);
    // Pairs are joined by commas, and after sixteen of them the comma is followed by a line break.
    // Sixteen bytes therefore stay on one line with nothing trailing, and the seventeenth, 16 or
    // hexadecimal 10, starts the second.
    const struct {
        const wchar_t* key;
        std::vector<std::uint8_t> bytes;
        std::wstring text;
    } cases[] = {
        {L"Three", {0, 171, 255}, L"00,AB,FF"},
        {L"Empty", {}, L""},
        {L"Sixteen", std::vector<std::uint8_t>(seventeen.begin(), seventeen.end() - 1),
         L"00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F"},
        {L"Seventeen", seventeen, L"00,01,02,03,04,05,06,07,08,09,0A,0B,0C,0D,0E,0F,\r\n10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.key)));
        ini.WriteBinaryData(c.key, c.bytes);
        EXPECT_EQ(StoredText(c.key), c.text);
        EXPECT_EQ(StoredType(c.key), L"1");
        // The vector starts with other bytes to show that reading replaces its contents, also when
        // the stored value is empty.
        std::vector<std::uint8_t> read{9, 9};
        ini.ReadBinaryData(c.key, read);
        EXPECT_EQ(read, c.bytes);
    }
    // The line break survives the file.
    ini.UpdateFile();
    TXMLIniFile reloaded(FileName());
    EXPECT_EQ(reloaded.ChildNodeByName(L"Seventeen").Text(), cases[3].text);
}

TEST_F(ValueTypesTest, BinaryDataIsReadPieceByPiece) {
    TXMLIniFile& ini = Load(
        "<Spaced>0a, 1b ,\n2C</Spaced><Gap>01,,02</Gap><Wide>1FF</Wide>"
        "<Bad>01,0G</Bad><Signed>-1</Signed>");
    // Blanks and line breaks around a piece are ignored, an empty piece adds no byte, and the
    // piece 1FF yields the one byte 255. A missing key empties the vector.
    const struct {
        const wchar_t* key;
        std::vector<std::uint8_t> bytes;
    } cases[] = {{L"Spaced", {10, 27, 44}}, {L"Gap", {1, 2}}, {L"Wide", {255}}, {L"Missing", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::wstring(c.key)));
        std::vector<std::uint8_t> read{9, 9, 9};
        ini.ReadBinaryData(c.key, read);
        EXPECT_EQ(read, c.bytes);
    }
    // The message quotes the failing piece with "0x" put before it, which is why a sign ends up in
    // the middle as "0x-1".
    for (const auto& [key, quoted] :
         {std::pair{L"Bad", "'0x0G'"}, std::pair{L"Signed", "'0x-1'"}}) {
        std::vector<std::uint8_t> read{9};
        try {
            ini.ReadBinaryData(key, read);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_TRUE(HasText(e.what(), quoted));
        }
        // Bad begins with a valid 01, yet the caller's vector still holds its old 9: a failed read
        // delivers no partial result.
        EXPECT_EQ(read, std::vector<std::uint8_t>{9});
    }
}

TEST_F(ValueTypesTest, Int64RoundTripsAndReadsHexadecimal) {
    TXMLIniFile& ini =
        Load("<Hex>$7FFFFFFFFFFFFFFF</Hex><Neg>-0x10</Neg><All>$FFFFFFFFFFFFFFFF</All>");
    for (const std::int64_t value : {INT64_MIN, std::int64_t{-1}, std::int64_t{0}, INT64_MAX}) {
        ini.WriteInt64(L"Big", value);
        EXPECT_EQ(StoredType(L"Big"), L"8");
        // The default 5 is none of the written values, so it would be noticed.
        EXPECT_EQ(ini.ReadInt64(L"Big", 5), value);
    }
    // The text left by the last round of the loop.
    EXPECT_EQ(StoredText(L"Big"), L"9223372036854775807");
    EXPECT_EQ(ini.ReadInt64(L"Hex", 0), INT64_MAX);
    EXPECT_EQ(ini.ReadInt64(L"Neg", 0), -16);
    // Sixteen hexadecimal digits fill all 64 bits and are taken as a signed number, so all ones is
    // -1.
    EXPECT_EQ(ini.ReadInt64(L"All", 0), -1);
}

TEST_F(ValueTypesTest, WritingAnotherTypeReplacesTheType) {
    TXMLIniFile& ini = Load("");
    ini.WriteString(L"Key", L"text");
    EXPECT_EQ(ini.GetNodeType(L"Key"), xdtString);
    ini.WriteInteger(L"Key", 12);
    EXPECT_EQ(StoredType(L"Key"), L"9");
    EXPECT_EQ(ini.GetNodeType(L"Key"), xdtInteger);
    // The second write reused the element and did not add another Key beside it.
    EXPECT_EQ(ini.ChildNodesCount(), 1);
}

// Sets the variable for this process, replacing an old value, and leaves it set. The Windows
// branch widens each char by itself, so names and values have to be plain ASCII.
void SetVariable(const char* name, const char* value) {
#ifdef _WIN32
    const std::wstring wideName(name, name + std::strlen(name));
    const std::wstring wideValue(value, value + std::strlen(value));
    ::SetEnvironmentVariableW(wideName.c_str(), wideValue.c_str());
#else
    ::setenv(name, value, 1);
#endif
}

TEST_F(ValueTypesTest, ExpandStringsAreStoredAsTypedAndExpandedOnReading) {
    SetVariable("PELNORA_SETTINGS_DIR", "C:\\Data & more");
    TXMLIniFile& ini = Load("");
    ini.WriteExpandString(L"Path", L"%PELNORA_SETTINGS_DIR%\\<logs>");
    EXPECT_EQ(StoredText(L"Path"), L"%PELNORA_SETTINGS_DIR%\\&lt;logs&gt;");
    EXPECT_EQ(StoredType(L"Path"), L"6");
    // The variable's own "&" and the escaped brackets both come out as typed.
    const std::wstring expanded = ini.ReadExpandString(L"Path", L"");
    EXPECT_EQ(expanded, L"C:\\Data & more\\<logs>");
    // Windows counts the closing null in the length of an expanded string, so one could slip into
    // the result; none may.
    EXPECT_EQ(expanded.find(L'\0'), std::wstring::npos);
    EXPECT_EQ(ini.ReadString(L"Path", L""), L"%PELNORA_SETTINGS_DIR%\\<logs>");
    // The default is expanded too; unknown names stay as they are.
    EXPECT_EQ(ini.ReadExpandString(L"Missing", L"%PELNORA_SETTINGS_DIR%"), L"C:\\Data & more");
    // An unknown name keeps its percent signs, and the stray one at the end stays too.
    EXPECT_EQ(ini.ReadExpandString(L"Missing", L"%PELNORA_NOT_SET_ANYWHERE%x%"),
              L"%PELNORA_NOT_SET_ANYWHERE%x%");
    EXPECT_EQ(ini.ReadExpandString(L"Missing", L""), L"");
}

// Every reader raises the conversion error, quoting the text, for a bad and
// for an empty element; the document stays as it was.
TEST_F(ValueTypesTest, EveryReaderRaisesTheConversionError) {
    using Reader = std::function<void(TXMLIniFile&, const std::wstring&)>;
    // Each entry only calls its reader and drops the result, because the test looks at nothing but
    // the exception. A new reader is covered by adding a line here.
    const std::pair<const char*, Reader> readers[] = {
        {"Bool", [](TXMLIniFile& i, const std::wstring& k) { i.ReadBool(k, false); }},
        {"Integer", [](TXMLIniFile& i, const std::wstring& k) { i.ReadInteger(k, 0); }},
        {"Int64", [](TXMLIniFile& i, const std::wstring& k) { i.ReadInt64(k, 0); }},
        {"Float", [](TXMLIniFile& i, const std::wstring& k) { i.ReadFloat(k, 0); }},
        {"Currency", [](TXMLIniFile& i, const std::wstring& k) { i.ReadCurrency(k, {}); }},
        {"Date", [](TXMLIniFile& i, const std::wstring& k) { i.ReadDate(k, 0); }},
        {"DateTime", [](TXMLIniFile& i, const std::wstring& k) { i.ReadDateTime(k, 0); }},
        {"Time", [](TXMLIniFile& i, const std::wstring& k) { i.ReadTime(k, 0); }},
    };
    TXMLIniFile& ini = Load("<Bad>x7?</Bad><Empty/>");
    for (const auto& [name, read] : readers) {
        // Each reader gets both elements, and the expected text includes the quotes, so for Empty
        // the message must show a visible pair of them.
        for (const auto& [key, text] : {std::pair{L"Bad", "'x7?'"}, std::pair{L"Empty", "''"}}) {
            SCOPED_TRACE(std::string(name) + " " + text);
            try {
                read(ini, key);
                ADD_FAILURE() << "no error";
            } catch (const EConvertError& e) {
                EXPECT_TRUE(HasText(e.what(), text));
            }
        }
    }
    // Byte arrays are the exception: an empty element is a valid empty array, and the old byte is
    // cleared.
    std::vector<std::uint8_t> bytes{1};
    ini.ReadBinaryData(L"Empty", bytes);  // no pieces, no bytes
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(ini.XMLDocument()->Modified());
}

TEST_F(ValueTypesTest, ValueThatCannotBeWrittenLeavesTheDocumentAlone) {
    TXMLIniFile& ini = Load("");
    EXPECT_THROW(ini.WriteDate(L"When", std::nan("")), EConvertError);
    EXPECT_THROW(ini.WriteDateTime(L"When", 1e300), EConvertError);
    // The string is built from two parts because a hexadecimal escape takes all the digits that
    // follow: "\x01b" would be the single character 1B and not 01 followed by b.
    EXPECT_THROW(ini.WriteString(L"Ctl", std::wstring(L"a\x01") + L"b"), EXMLDocError);
    EXPECT_THROW(ini.WriteString(L"bad name", L"x"), EXMLDocError);
    // No element named When or Ctl was left behind, so a refused value or name does not leave an
    // empty element for the next reader.
    EXPECT_FALSE(ini.RootNode().HasChildNodes());
    EXPECT_FALSE(ini.XMLDocument()->Modified());
}

}  // namespace
}  // namespace pelnora::settings::testing
