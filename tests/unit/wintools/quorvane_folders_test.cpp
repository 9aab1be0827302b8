// The special-folder table and the per-user settings folder.
#include <gtest/gtest.h>

#include <string>

#include "platform/fake/FakePlatform.h"
#include "wintools/Quorvane.h"

namespace pelnora::wintools {
namespace {

using platform::fake::FakePlatform;

// Index i must come back with the folder registered under csidls[i]. Index 1, for instance, asks
// for 0x1A and yields C:\folder26, because to_wstring prints the id in decimal.
TEST(SpecialFolder, IndexSelectsTheShellFolderOfTheTable) {
    const int csidls[] = {0x05, 0x1A, 0x1C, 0x23, 0x27, 0x2E};
    FakePlatform f;
    for (const int csidl : csidls) {
        f.system.SetShellFolder(csidl, L"C:\\folder" + std::to_wstring(csidl));
    }
    for (int index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(GetSpecialFolderPath(f.system, index),
                  L"C:\\folder" + std::to_wstring(csidls[index]));
    }
    // Cleared so that the zero below covers only the two calls just outside the range 0 to 5. A
    // bad index is refused before the shell is asked, and gives an empty string.
    f.system.ResetCounts();
    EXPECT_EQ(GetSpecialFolderPath(f.system, -1), L"");
    EXPECT_EQ(GetSpecialFolderPath(f.system, 6), L"");
    EXPECT_EQ(f.system.Counts().shellFolderPath, 0);
}

class SettingsFolder : public ::testing::Test {
protected:
    static constexpr const wchar_t* kAppData = L"C:\\users\\me\\AppData\\Roaming";

    // Folder 0x1A is registered and also exists on a ready drive, the state in which preparation
    // succeeds. Tests that need another start build their own FakePlatform and take only the path
    // strings from here.
    SettingsFolder() {
        f.system.AddDrive(L'C', L"\\Device\\HarddiskVolume1");
        f.system.AddFolder(kAppData);
        f.system.SetShellFolder(0x1A, kAppData);
    }

    FakePlatform f;
    const std::wstring quorvane = std::wstring(kAppData) + L"\\Quorvane";
    // Built from quorvane, so it must stay declared after it: members are initialised in
    // declaration order.
    const std::wstring settings = quorvane + L"\\pelnora";
};

// Two creations are expected, one for each missing level, the outer folder first since the inner
// one needs it. The result carries a trailing backslash so that a file name can be appended
// directly.
TEST_F(SettingsFolder, FirstStartCreatesBothFoldersLaterStartsFindThem) {
    EXPECT_EQ(PrepareSettingsFolder(f.system, L"pelnora"), settings + L"\\");
    EXPECT_TRUE(f.system.DirectoryExists(quorvane));
    EXPECT_TRUE(f.system.DirectoryExists(settings));
    EXPECT_EQ(f.system.Counts().createDirectory, 2);

    f.system.ResetCounts();
    EXPECT_EQ(PrepareSettingsFolder(f.system, L"pelnora"), settings + L"\\");
    EXPECT_EQ(f.system.Counts().createDirectory, 0);
}

TEST_F(SettingsFolder, FailsWhenTheFolderCannotBeMade) {
    struct Row {
        const char* name;
        const wchar_t* blockingFile;  // a file standing where a folder belongs
        bool driveReady;
    };
    const Row rows[] = {
        {"a file named Quorvane", L"\\Quorvane", true},
        {"a file named pelnora", L"\\Quorvane\\pelnora", true},
        {"drive not ready", nullptr, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new platform for each row, so that a blocking file from one row cannot make the next
        // one fail.
        FakePlatform g;
        g.system.AddDrive(L'C', L"\\Device\\HarddiskVolume1", row.driveReady);
        g.system.AddFolder(kAppData);
        g.system.SetShellFolder(0x1A, kAppData);
        if (row.blockingFile) g.system.AddFile(std::wstring(kAppData) + row.blockingFile);
        EXPECT_EQ(PrepareSettingsFolder(g.system, L"pelnora"), std::nullopt);
        EXPECT_FALSE(g.system.DirectoryExists(settings));
    }
}

TEST_F(SettingsFolder, ApplicationDataFolderMissing) {
    // The shell names the folder, but it is not added to the file system, so preparation has to
    // fail without building the missing parent.
    FakePlatform g;
    g.system.AddDrive(L'C', L"\\Device\\HarddiskVolume1");
    g.system.SetShellFolder(0x1A, kAppData);
    EXPECT_EQ(PrepareSettingsFolder(g.system, L"pelnora"), std::nullopt);
    EXPECT_FALSE(g.system.DirectoryExists(quorvane));
}

TEST_F(SettingsFolder, NoShellFolderCreatesNothingAndFails) {
    FakePlatform g;
    g.system.AddDrive(L'C', L"\\Device\\HarddiskVolume1");
    // With no shell folder the base path is empty. A path built on it would land in the current
    // folder or at the drive root, the two places tested below.
    g.system.SetCurrentDirectory(L"C:\\work");
    g.system.AddFolder(L"C:\\work");
    EXPECT_EQ(PrepareSettingsFolder(g.system, L"pelnora"), std::nullopt);
    EXPECT_EQ(g.system.Counts().createDirectory, 0);
    EXPECT_FALSE(g.system.DirectoryExists(L"C:\\work\\Quorvane"));
    EXPECT_FALSE(g.system.DirectoryExists(L"C:\\Quorvane"));
}

}  // namespace
}  // namespace pelnora::wintools
