// The windows of programs that run with higher rights than pelnora: still
// asked to maximize, logged as a request that may be refused, and told
// once per program in a balloon unless the rules turn notices off.
#include <gtest/gtest.h>

#include <string>

#include "common/Utf8.h"
#include "unit/support/WatchingFixture.h"

namespace pelnora {
namespace {

using platform::kEventObjectCreate;
using platform::kIntegrityHigh;
using platform::WindowHandle;
using platform::fake::FakeProcess;

constexpr std::uint32_t kRegedit = 11;
constexpr std::uint32_t kRegeditAgain = 12;  // a second run of the same program
constexpr std::uint32_t kOtherAdmin = 13;
constexpr std::uint32_t kUnreadable = 14;  // another user's: its token cannot be read
constexpr std::uint32_t kNotepad = 15;

class ElevatedProgramsTest : public ::testing::Test, protected testing::WatchingFixture {
protected:
    ElevatedProgramsTest() : WatchingFixture("elevated") {
        f.desktop.AddMonitor({0, 0, 1920, 1080}, {0, 0, 1920, 1040});
        const auto admin = [](const wchar_t* name) {
            FakeProcess p{std::wstring(L"\\Device\\HarddiskVolume1\\Windows\\") + name};
            p.integrityLevel = kIntegrityHigh;
            p.fullImageName = std::wstring(L"C:\\Windows\\") + name;
            return p;
        };
        f.system.AddProcess(kRegedit, admin(L"regedit.exe"));
        f.system.AddProcess(kRegeditAgain, admin(L"REGEDIT.EXE"));
        f.system.AddProcess(kOtherAdmin, admin(L"mmc.exe"));
        FakeProcess unreadable{L"\\Device\\HarddiskVolume1\\Other\\tool.exe"};
        unreadable.tokenRefused = true;
        unreadable.fullImageName = L"C:\\Other\\tool.exe";
        f.system.AddProcess(kUnreadable, unreadable);
        f.system.AddProcess(kNotepad, L"\\Device\\HarddiskVolume1\\Windows\\notepad.exe");
    }
    // Watching starts on these rules, the log on.
    void Start(const std::string& rules) {
        WriteRules("<Log>True</Log>" + rules);
        watcher.Start();
    }
    WindowHandle Open(std::uint32_t pid) {
        const WindowHandle h = f.desktop.AddWindow({.title = L"A window", .processId = pid});
        f.desktop.Fire(kEventObjectCreate, h);
        return h;
    }
};

TEST_F(ElevatedProgramsTest, AskedAllTheSameLoggedAndToldOncePerProgram) {
    Start("");
    for (const std::uint32_t pid : {kRegedit, kRegedit, kRegeditAgain, kOtherAdmin, kUnreadable}) {
        SCOPED_TRACE(pid);
        const WindowHandle h = Open(pid);
        // The request goes out: where Windows allows it, it works.
        EXPECT_TRUE(f.desktop.IsZoomed(h));
    }
    const std::wstring told = L" は管理者として実行されています。";
    ASSERT_EQ(tray.notices.size(), 3u);
    EXPECT_EQ(tray.notices[0].rfind(L"regedit.exe" + told, 0), 0u);
    EXPECT_EQ(tray.notices[1].rfind(L"mmc.exe" + told, 0), 0u);
    EXPECT_EQ(tray.notices[2].rfind(L"tool.exe" + told, 0), 0u);
    EXPECT_NE(tray.notices[0].find(L"pelnora.exe /autostart elevated"), std::wstring::npos);

    // A program of the same rights is asked as usual, and nothing is told.
    const WindowHandle plain = Open(kNotepad);
    EXPECT_TRUE(f.desktop.IsZoomed(plain));
    EXPECT_EQ(tray.notices.size(), 3u);
    const std::string log = LogText();
    EXPECT_NE(log.find("\tregedit.exe\tmaximize requested, may be refused: the program runs as "
                       "administrator\r\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\tnotepad.exe\tmaximize requested\r\n"), std::string::npos) << log;
}

TEST_F(ElevatedProgramsTest, NoticesOffTellsNothingButTheLogStillSays) {
    Start("<Notices>False</Notices>");
    const WindowHandle h = Open(kRegedit);
    EXPECT_TRUE(f.desktop.IsZoomed(h));
    EXPECT_TRUE(tray.notices.empty());
    EXPECT_NE(LogText().find("may be refused: the program runs as administrator"),
              std::string::npos);
}

// The balloon, the log and a rule all read the program's file through the
// one open pelnora may make of a program that runs as administrator: they
// name the same file, so the name the balloon gives makes a rule that
// matches.
TEST_F(ElevatedProgramsTest, TheBalloonTheLogAndARuleNameTheSameFile) {
    Start("<Rule><Exe>regedit.exe</Exe><Action>MaximizeOnly</Action></Rule>");
    const WindowHandle h = Open(kRegedit);
    EXPECT_TRUE(f.desktop.IsZoomed(h));
    ASSERT_EQ(tray.notices.size(), 1u);
    EXPECT_EQ(tray.notices[0].rfind(L"regedit.exe は", 0), 0u) << WideToUtf8Lossy(tray.notices[0]);
    EXPECT_NE(LogText().find("\tregedit.exe\tmaximize requested without the custom size by rule 1"),
              std::string::npos)
        << LogText();
}

// The fake system refuses the post as Windows does across rights: the
// window stays as it was, pelnora goes on with the next.
TEST_F(ElevatedProgramsTest, ARefusedRequestLeavesTheWindowAndWatchingGoesOn) {
    Start("");
    const WindowHandle refused = f.desktop.AddWindow({.title = L"Admin", .processId = kRegedit});
    f.desktop.Window(refused)->refusesPosts = true;
    f.desktop.Fire(kEventObjectCreate, refused);
    EXPECT_FALSE(f.desktop.IsZoomed(refused));
    EXPECT_EQ(tray.notices.size(), 1u);
    EXPECT_TRUE(f.desktop.IsZoomed(Open(kNotepad)));
}

}  // namespace
}  // namespace pelnora
