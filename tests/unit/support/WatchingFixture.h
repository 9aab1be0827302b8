// What watching needs, without any form: the fake platform, the switches,
// the slot table, the settings file, the log's files, the tray icon for
// notices, the slot timer, the keys, the watcher and its hook over the fake
// desktop, as the main form makes them.
//
//   testing::WatchingFixture w;                  // no settings file
//   w.f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
//   w.switches.change = true;
//   w.SetSlot(0, {10, 20, 800, 600});
//   w.f.desktop.Fire(platform::kEventObjectCreate, w.f.desktop.AddWindow({}));
//   w.watcher.Tick();                            // the 500 ms timer
//   w.watcher.SlotTimerTick();                   // the slot timer
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/Platform.h"
#include "platform/fake/FakeAppendFiles.h"
#include "platform/fake/FakePlatform.h"
#include "settings/SettingsFile.h"
#include "slots/SlotTable.h"
#include "unit/support/SettingsFolder.h"
#include "unit/support/UiFakes.h"
#include "watch/DecisionLog.h"
#include "watch/Hook.h"
#include "watch/Switches.h"
#include "watch/Watcher.h"

namespace pelnora::testing {

class WatchingFixture {
public:
    // No settings file: no rules, nothing read or written.
    WatchingFixture() : WatchingFixture(std::make_unique<platform::fake::FakePlatform>(), "") {}
    // pelnora.xml in a new folder of its own, named after folderName, that
    // goes with the fixture; WriteRules fills it and watcher.Start() reads it.
    explicit WatchingFixture(const std::string& folderName)
        : WatchingFixture(std::make_unique<platform::fake::FakePlatform>(), folderName) {}
    // On fakes made by the test. The watcher and the hook may see them
    // through `on`: a desktop or system in front of them that misbehaves on
    // purpose.
    explicit WatchingFixture(platform::fake::FakePlatform& fakes)
        : WatchingFixture(fakes, fakes.platform) {}
    WatchingFixture(platform::fake::FakePlatform& fakes, platform::Platform& on)
        : folder_(""),
          f(fakes),
          settingsFile(on.system, L""),
          watcher(on, switches, slots, settingsFile, logFiles, slotTimer, tray, hotkeys),
          hook(on.desktop, switches, watcher) {
        hook.InstallWinEventHook();
    }
    WatchingFixture(const WatchingFixture&) = delete;
    WatchingFixture& operator=(const WatchingFixture&) = delete;

    // The settings file holding these children of Rules, with a new stamp,
    // as the file system gives one at each write.
    void WriteRules(const std::string& children) {
        WriteSettings("<Rules>" + children + "</Rules>");
    }
    // The settings file holding these children of the root (Rules, Hotkeys).
    void WriteSettings(const std::string& rootChildren) { folder_.Write(f.system, rootChildren); }
    // The decision log as written so far; a tick writes what waits.
    std::string LogText() {
        watcher.Tick();
        return logFiles.Content(settings::LogFileBeside(settingsFile.Path())).value_or("");
    }
    // The slot's rectangle, written straight into the table.
    void SetSlot(int slot, const platform::Bounds& bounds) {
        const auto at = static_cast<std::size_t>(slot);
        slots.MLeft[at] = bounds.left;
        slots.MTop[at] = bounds.top;
        slots.MWidth[at] = bounds.width;
        slots.MHeight[at] = bounds.height;
    }
    // What choosing 停止 does to watching: the switch, and every open window
    // new again (the tray hint is the form's).
    void Stop(bool stopped) {
        switches.stop = stopped;
        watcher.Restart();
    }

private:
    WatchingFixture(std::unique_ptr<platform::fake::FakePlatform> own,
                    const std::string& folderName)
        : ownFakes_(std::move(own)),
          folder_(folderName),
          f(*ownFakes_),
          settingsFile(f.system, folder_.File()),
          watcher(f.platform, switches, slots, settingsFile, logFiles, slotTimer, tray, hotkeys),
          hook(f.desktop, switches, watcher) {
        hook.InstallWinEventHook();
    }

    // Made before the members the tests use: the fakes when the fixture owns
    // them.
    std::unique_ptr<platform::fake::FakePlatform> ownFakes_;
    SettingsFolder folder_;

public:
    platform::fake::FakePlatform& f;
    watch::Switches switches;
    slots::SlotTable slots;
    settings::SettingsFile settingsFile;
    platform::fake::FakeAppendFiles logFiles;
    // The notices the watcher shows.
    FakeTrayIcon tray;
    FakeTimer slotTimer;
    // The keys the watcher holds.
    FakeHotkeyRegistry hotkeys;
    watch::Watcher watcher;
    // Installed when the fixture is made, removed when it goes.
    watch::WinEventHook hook;
};

}  // namespace pelnora::testing
