// pelnora's saves of the settings file against another program's save that
// lands between pelnora's load and its replace: the other save is never
// lost.
#include <gtest/gtest.h>

#include <string>

#include "platform/fake/FakePlatform.h"
#include "settings/Errors.h"
#include "settings/SettingsFile.h"
#include "unit/support/settings_support.h"

namespace pelnora::settings {
namespace {

using testing::HasText;

class SettingsFileEditTest : public testing::SettingsFileTest {
protected:
    // Another program saves the file: new bytes, a new stamp.
    void OutsideSave(const std::string& root) {
        SetDocument(root);
        f.system.SetFileStamp(FileName(), ++stamp_);
    }
    // pelnora's change: the switch under Tray.
    static void SetSwitch(TXMLIniFile& ini) {
        ini.OpenNode(L"/Tray", true);
        ini.WriteBool(L"Change", true);
        ini.CloseNode();
    }

    platform::fake::FakePlatform f;
    std::uint64_t stamp_ = 100;
};

TEST_F(SettingsFileEditTest, AnOutsideSaveBetweenLoadAndReplaceIsKeptAndTheChangeMadeAgain) {
    OutsideSave("<root><Rules><Log>True</Log></Rules></root>");
    SettingsFile file(f.system, FileName());
    int changes = 0;
    file.Edit([&](TXMLIniFile& ini) {
        // The user's editor saves while pelnora changes its copy.
        if (++changes == 1) OutsideSave("<root><Rules><Log>False</Log></Rules></root>");
        SetSwitch(ini);
    });
    EXPECT_EQ(changes, 2);
    const std::string bytes = FileBytes();
    EXPECT_TRUE(HasText(bytes, "<Log>False</Log>")) << bytes;
    EXPECT_TRUE(HasText(bytes, "<Change")) << bytes;
}

TEST_F(SettingsFileEditTest, AFileThatKeepsChangingIsNotOverwrittenAndSaysSo) {
    OutsideSave("<root/>");
    SettingsFile file(f.system, FileName());
    int changes = 0;
    try {
        file.Edit([&](TXMLIniFile& ini) {
            OutsideSave("<root><Rules><Log>True</Log><!--" + std::to_string(++changes) +
                        "--></Rules></root>");
            SetSwitch(ini);
        });
        ADD_FAILURE() << "saved over another program's save";
    } catch (const ESettingsError& error) {
        EXPECT_TRUE(HasText(error.what(), "was changed by another program")) << error.what();
    }
    EXPECT_EQ(changes, SettingsFile::kEditAttempts);
    EXPECT_FALSE(HasText(FileBytes(), "<Change"));
    EXPECT_TRUE(HasText(FileBytes(), "<!--3-->"));
}

}  // namespace
}  // namespace pelnora::settings
