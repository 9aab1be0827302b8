// Saving never leaves a half-written settings file: the new document goes to
// a temporary file beside it, which then replaces the old one in one step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "unit/support/settings_support.h"

namespace pelnora::settings::testing {
namespace {

unsigned long CurrentProcessId() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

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
// Windows refuses to replace a read-only file; a save there must not lose
// the user's mark (Wine would replace it): refused the same way everywhere.
TEST_F(AtomicSaveTest, AReadOnlyFileIsNotReplacedAndKeepsItsMark) {
    namespace fs = std::filesystem;
    const fs::perms readOnly =
        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions(file_, readOnly);
    TXMLIniFile ini(FileName());
    ini.WriteInteger(L"Left0", 7);
    EXPECT_THROW(ini.UpdateFile(), EFileError);
    EXPECT_TRUE(FileBytes() == original_);
    EXPECT_EQ(fs::status(file_).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"pelnora.xml"});
    fs::permissions(file_, readOnly | fs::perms::owner_write);
}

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
    // Only the dead process's temporary file is left beside it, until the
    // next save clears it away.
    EXPECT_EQ(FolderEntries(folder_).size(), 2u);
    ini.WriteInteger(L"Left0", 2);
    ini.UpdateFile();
    EXPECT_EQ(FolderEntries(folder_), std::vector<std::string>{"pelnora.xml"});
}
#endif

// Temporary files of the settings file's saves whose process no longer
// runs are what a save cut short left behind: the next save removes them.
// Everything else stays: the file of a process that runs (this one), other
// files' temporary files, names that are not of this form.
TEST_F(AtomicSaveTest, SaveRemovesTheTemporaryFilesOfProcessesThatNoLongerRun) {
    // No system gives out this process id (Linux stops at 2^22, Windows
    // hands out small multiples of 4).
    const std::string gone = "2147483644";
    const std::string own = std::to_string(CurrentProcessId());
    const std::vector<std::string> stale = {"pelnora.xml.~" + gone + "-1.tmp",
                                            "pelnora.xml.~" + gone + "-27.tmp"};
    const std::vector<std::string> kept = {
        "pelnora.xml.~" + own + "-1.tmp", "other.xml.~" + gone + "-1.tmp",
        "pelnora.xml.~" + gone + ".tmp", "pelnora.xml.~" + gone + "-1.tmp.old",
        "pelnora.xml.~x" + gone + "-1.tmp"};
    for (const auto& name : stale) WriteBytes(folder_ / name, "<root/>");
    for (const auto& name : kept) WriteBytes(folder_ / name, "<root/>");

    TXMLIniFile ini(FileName());
    ini.WriteInteger(L"Left0", 1);
    ini.UpdateFile();

    std::vector<std::string> expected = kept;
    expected.push_back("pelnora.xml");
    std::vector<std::string> entries = FolderEntries(folder_);
    std::sort(expected.begin(), expected.end());
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, expected);
}

}  // namespace
}  // namespace pelnora::settings::testing
