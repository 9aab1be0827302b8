// The fake desktop and system wired into a Platform, for the logic's tests.
//
//   fake::FakePlatform f;                       // desktop + system + screen
//   f.desktop.AddMonitor({0, 0, 1280, 800}, {0, 0, 1280, 760});
//   WindowHandle h = f.desktop.AddWindow({.title = L"Editor", .processId = 7});
//   f.system.AddDrive(L'C', L"\\Device\\HarddiskVolume1");
//   f.system.AddProcess(7, L"\\Device\\HarddiskVolume1\\apps\\editor.exe");
//   f.system.AddFile(L"C:\\apps\\editor.exe");
//   ... run the logic on f.platform ...
//   EXPECT_EQ(f.desktop.Calls(), (std::vector<WindowCall>{WindowCall::Show(h, kSwShowMaximized)}));
#pragma once

#include "platform/Platform.h"
#include "platform/Screen.h"
#include "platform/fake/FakeDesktop.h"
#include "platform/fake/FakeSystem.h"

namespace pelnora::platform::fake {

// A desktop, a system and a screen over them, wired into a Platform.
struct FakePlatform {
    FakeDesktop desktop;
    FakeSystem system{desktop};
    Screen screen{desktop};
    Platform platform{desktop, screen, system};
};

}  // namespace pelnora::platform::fake
