// A folder of its own for a test's pelnora.xml, removed with the object:
// both fixtures that read a settings file make theirs here.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "platform/fake/FakeSystem.h"
#include "settings/SettingsFile.h"

namespace pelnora::testing {

class SettingsFolder {
public:
    // A new folder named after name, unique across the test processes that
    // ctest runs side by side; an empty name makes none, and the settings
    // file's path is then empty.
    explicit SettingsFolder(const std::string& name) {
        if (name.empty()) return;
        folder_ = std::filesystem::temp_directory_path() /
                  ("pelnora-" + name + "-" + std::to_string(std::random_device{}()) + "-" +
                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::filesystem::create_directories(folder_);
    }
    ~SettingsFolder() {
        if (folder_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;

    // pelnora.xml in the folder; empty without one.
    std::wstring File() const {
        return folder_.empty() ? std::wstring() : (folder_ / settings::kSettingsFileName).wstring();
    }
    // The settings file holding these children of the root, with a new
    // stamp, as the file system gives one at each write.
    void Write(platform::fake::FakeSystem& system, const std::string& rootChildren) {
        std::ofstream(std::filesystem::path(File()), std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>" << rootChildren << "</root>\n";
        system.SetFileStamp(File(), ++stamp_);
    }

private:
    std::filesystem::path folder_;
    std::uint64_t stamp_ = 0;
};

}  // namespace pelnora::testing
