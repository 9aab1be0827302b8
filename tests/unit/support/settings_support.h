// Shared pieces of the settings-file tests: a fresh folder per test and
// byte-exact file access.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "settings/XMLIniFiles.h"

namespace pelnora::settings::testing {

// Opening at the end makes tellg give the size, so the whole file is read in one call with no
// newline translation. A file that cannot be opened counts as size 0 and gives an empty string,
// the same as an empty file.
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in ? static_cast<std::streamoff>(in.tellg()) : 0),
                      '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Binary mode keeps a "\n" from becoming "\r\n" on Windows, and trunc drops the old content, so
// the file holds exactly these bytes.
inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Names only, not paths, and without going into subfolders. The iterator's order is unspecified,
// so sort before comparing more than one name.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

// Whether text holds part; the failure shows both.
inline ::testing::AssertionResult HasText(const std::string& text, const std::string& part) {
    if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" does not hold \"" << part << "\"";
}

inline constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// A fresh, empty folder for the test; removed afterwards with everything in it.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static, so it counts on across the tests of one process; the random number keeps
        // processes running at the same time apart.
        static std::atomic<int> counter{0};
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info->name();
        // The name of a parameterized test holds a slash, which would split the folder name:
        // "Saves/0" becomes "Saves_0".
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        folder_ = std::filesystem::temp_directory_path() /
                  ("pelnora-settings-" + std::to_string(std::random_device{}()) + "-" +
                   std::to_string(counter++) + "-" + name);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        file_ = folder_ / "pelnora.xml";
    }
    void TearDown() override {
        // The hook set by CountSaves holds this fixture's address and outlives it, so it is
        // cleared before the fixture goes.
        platform::SetBeforeReplaceHook({});
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    std::wstring FileName() const { return file_.wstring(); }
    std::string FileBytes() const { return ReadBytes(file_); }
    void SetFile(const std::string& bytes) const { WriteBytes(file_, bytes); }
    // A file holding the declaration and this document element.
    void SetDocument(const std::string& root) const { SetFile(kDeclaration + root + "\n"); }

    // Counts the saves that reach the replacing step.
    int* CountSaves() {
        // Starts again from 0 at each call; the pointer returned is good as long as the fixture
        // lives.
        saves_ = 0;
        platform::SetBeforeReplaceHook([this](const std::wstring&) { ++saves_; });
        return &saves_;
    }

    std::filesystem::path folder_;
    std::filesystem::path file_;
    int saves_ = 0;
};

}  // namespace pelnora::settings::testing
