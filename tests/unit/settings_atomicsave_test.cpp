// Saving never leaves a half-written settings file: the new document goes to
// a temporary file beside it, which then replaces the old one in one step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "settings_support.h"

namespace pelnora::settings::testing {
namespace {

struct SimulatedCrash : std::runtime_error {
    SimulatedCrash() : std::runtime_error("interrupted") {}
};

class AtomicSaveTest : public SettingsFileTest {
protected:
    void SetUp() override {
        SettingsFileTest::SetUp();
        SetDocument("<root><Tray><Change Type=\"2\">0</Change></Tray></root>");
        original_ = FileBytes();
    }
    std::string original_;
};

TEST_F(AtomicSaveTest, SaveInterruptedBeforeTheReplaceKeepsTheOldFile) {
    TXMLIniFile ini(FileName());
    ASSERT_TRUE(ini.OpenNode(L"/Tray", false));
    ini.WriteBool(L"Change", true);

    std::wstring seenTemp;
    std::string tempBytes;
    platform::SetBeforeReplaceHook([&](const std::wstring& temp) {
        seenTemp = temp;
        tempBytes = ReadBytes(temp);
        // At this moment the settings file still holds the old document.
        EXPECT_EQ(FileBytes(), original_);
        throw SimulatedCrash();
    });
    EXPECT_THROW(ini.UpdateFile(), SimulatedCrash);

    // The temporary file lay beside the settings file and held the whole
    // new document; it is gone again and the old file is intact.
    EXPECT_EQ(std::filesystem::path(seenTemp).parent_path(), folder_);
    EXPECT_EQ(tempBytes, ini.XMLDocument()->SaveToString());
    EXPECT_EQ(FileBytes(), original_);
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"pelnora.xml"});

    // The object is still usable and still knows it has to save.
    EXPECT_TRUE(ini.XMLDocument()->Modified());
    platform::SetBeforeReplaceHook({});
    ini.UpdateFile();
    EXPECT_EQ(FileBytes(), tempBytes);
    EXPECT_FALSE(ini.XMLDocument()->Modified());
}

TEST_F(AtomicSaveTest, FailedSaveLeavesTheObjectUsableWithTheMarkSet) {
    TXMLIniFile ini(FileName());
    ini.WriteInteger(L"Left0", 7);
    std::filesystem::remove_all(folder_);
    try {
        ini.UpdateFile();
        FAIL() << "no error";
    } catch (const EFileError& e) {
        EXPECT_TRUE(HasText(e.what(), "pelnora.xml"));
    }
    EXPECT_TRUE(ini.XMLDocument()->Modified());
    EXPECT_EQ(ini.ReadInteger(L"Left0", 0), 7);

    std::filesystem::create_directories(folder_);
    ini.UpdateFile();
    EXPECT_FALSE(ini.XMLDocument()->Modified());
    TXMLIniFile reloaded(FileName());
    EXPECT_EQ(reloaded.ReadInteger(L"Left0", 0), 7);
}

// A document whose saved form would pass the size the loader accepts is
// refused like any failed save: pelnora must never write a file that it
// would then refuse to read. A raw ">" in a text is saved as "&gt;", so
// this file of a quarter of the size grows past it.
TEST_F(AtomicSaveTest, SaveThatWouldExceedTheReadableSizeIsRefusedAndKeepsTheOldFile) {
    SetDocument("<root><Big>" + std::string(DomDocument::kMaxFileBytes / 4, '>') + "</Big></root>");
    const std::string before = FileBytes();
    TXMLIniFile ini(FileName());
    ini.WriteInteger(L"Left0", 7);
    try {
        ini.UpdateFile();
        FAIL() << "no error";
    } catch (const EFileError& e) {
        EXPECT_TRUE(HasText(e.what(), "pelnora.xml"));
        EXPECT_TRUE(HasText(e.what(), std::to_string(DomDocument::kMaxFileBytes)));
    }
    EXPECT_TRUE(FileBytes() == before);
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"pelnora.xml"});
    EXPECT_TRUE(ini.XMLDocument()->Modified());
}

TEST_F(AtomicSaveTest, CreationOfANewFileIsAtomicToo) {
    std::filesystem::remove(file_);
    platform::SetBeforeReplaceHook([](const std::wstring&) { throw SimulatedCrash(); });
    EXPECT_THROW(TXMLIniFile{FileName()}, SimulatedCrash);
    EXPECT_TRUE(FolderEntries(folder_).empty());
}

#ifndef _WIN32
// A process that dies between writing and replacing: the settings file
// stays complete and loadable. The child is forked without a fresh start so
// that it works on this test's folder (Windows can only start it afresh).
TEST_F(AtomicSaveTest, ProcessDyingBeforeTheReplaceKeepsTheOldFile) {
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            TXMLIniFile ini(FileName());
            ini.WriteInteger(L"Left0", 1);
            platform::SetBeforeReplaceHook([](const std::wstring&) { std::_Exit(3); });
            ini.UpdateFile();
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(FileBytes(), original_);
    TXMLIniFile ini(FileName());
    EXPECT_FALSE(ini.ReadBool(L"Change", true, ini.ChildNodeByName(L"Tray")));
    // Only the dead process's temporary file is left beside it.
    EXPECT_EQ(FolderEntries(folder_).size(), 2u);
}
#endif

}  // namespace
}  // namespace pelnora::settings::testing
