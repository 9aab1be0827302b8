// The main form on the fake platform, made from a settings file in a
// folder of its own as start-up makes it; the folder goes with it.
#pragma once

#include <memory>
#include <string>

#include "platform/fake/FakeAppendFiles.h"
#include "platform/fake/FakePlatform.h"
#include "ui/main.h"
#include "unit/support/FormFakes.h"
#include "unit/support/SettingsFolder.h"
#include "slots/SlotTable.h"

namespace pelnora::testing {

class FormOnFile {
public:
    explicit FormOnFile(const std::string& name) : folder_(name) {
        settingsFile_ = std::make_unique<settings::SettingsFile>(f.system, File());
    }
    ~FormOnFile() { form_.reset(); }
    FormOnFile(const FormOnFile&) = delete;
    FormOnFile& operator=(const FormOnFile&) = delete;

    std::wstring File() const { return folder_.File(); }
    std::wstring LogFile() const { return settings::LogFileBeside(File()); }
    // The one owner of the file, as start-up makes it for both forms.
    settings::SettingsFile& Settings() { return *settingsFile_; }

    // The settings file holding these children of root, with a new stamp,
    // as the file system gives one at each write.
    void WriteSettings(const std::string& children) { folder_.Write(f.system, children); }
    // The form made and created from the file, as start-up does.
    ui::TmainForm& Start() {
        form_ = std::make_unique<ui::TmainForm>(f.platform, parts.Refs(), slots, *settingsFile_,
                                                logFiles);
        form_->FormCreate();
        return *form_;
    }
    ui::TmainForm& form() { return *form_; }
    // The decision log as written so far; a tick writes what waits.
    std::string LogText() {
        form_->TimerTimer();
        return logFiles.Content(LogFile()).value_or("");
    }

    platform::fake::FakePlatform f;
    platform::fake::FakeAppendFiles logFiles;
    FakeMainFormComponents parts;
    slots::SlotTable slots;

private:
    SettingsFolder folder_;
    std::unique_ptr<settings::SettingsFile> settingsFile_;
    std::unique_ptr<ui::TmainForm> form_;
};

}  // namespace pelnora::testing
