// Window identity: cleaned texts, the executable path from device form to
// drive-letter and long-name form, drive readiness and the error mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake/FakePlatform.h"
#include "wintools/Quorvane.h"

namespace pelnora::wintools {
namespace {

using platform::WindowHandle;
using platform::fake::DiskProbe;
using platform::fake::FakePlatform;
using platform::fake::FakeProcess;
using platform::fake::kSemNoOpenFileErrorBox;

// The error mode expected during a disk probe. It is compared for equality, so the mode in force
// before must be replaced for the probe and not merged into it.
constexpr std::uint32_t kQuiet = platform::kSemFailCriticalErrors;

// --- CleanWindowString --------------------------------------------------

TEST(CleanWindowString, DropsTrailingControlsAndBlanksOnly) {
    // The rows fix the rule that trailing characters up to code 32 go, and nothing else does. Code
    // 33 is the first that stays, and DEL and the ideographic space stay too, so a general "is it
    // a space or control" test from the library would give other results.
    struct Row {
        const char* name;
        std::wstring in;
        std::wstring out;
    };
    // The row with the NUL passes a length of 11 (4 + 1 + 4 + 2), because a plain literal would
    // end at the NUL and never carry the rest into the input.
    const Row rows[] = {
        {"trailing blank, tab, line breaks", L"Drag \t\r\n", L"Drag"},
        {"trailing control characters", L"Drag\x01\x1F\x7", L"Drag"},
        {"leading ones are kept", L" \tDrag", L" \tDrag"},
        {"inner ones are kept", L"a \t b ", L"a \t b"},
        {"cut at the first NUL", std::wstring(L"Drag\0junk  ", 11), L"Drag"},
        {"only blanks", L" \t ", L""},
        {"empty", L"", L""},
        {"code 33 stays", L"Drag!", L"Drag!"},
        {"DEL stays", L"Drag\x7F", L"Drag\x7F"},
        {"ideographic space stays", L"Drag\u3000", L"Drag\u3000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CleanWindowString(row.in), row.out);
    }
}

// --- GetWindowProcessImagePath ------------------------------------------

struct Drive {
    wchar_t letter;
    std::wstring device;
    // Ready by default, so that a row states it only where a drive without medium matters.
    bool ready = true;
};

TEST(ImagePath, DeviceFormBecomesTheFirstMatchingDriveInLetterOrder) {
    struct Row {
        const char* name;
        std::vector<Drive> drives;
        std::wstring image;
        std::wstring expected;
    };
    // Also the beginning of \Device\HarddiskVolume10. A bare prefix test would therefore map a
    // file on volume 10 to C: as "C:0\x.exe", which is why the name must be followed by a
    // backslash.
    const std::wstring vol1 = L"\\Device\\HarddiskVolume1";
    // Rows without a matching drive expect the input back unchanged: a device path is still a
    // usable answer, not a failure. The E: and F: row adds F: first, so the expected E: shows that
    // letter order decides and not the order of adding.
    const Row rows[] = {
        {"mapped by C:", {{L'C', vol1}}, vol1 + L"\\apps\\app.exe", L"C:\\apps\\app.exe"},
        {"mapped by Z:, bit 25",
         {{L'C', vol1}, {L'Z', L"\\Device\\HarddiskVolume2"}},
         L"\\Device\\HarddiskVolume2\\tmp\\x\\win.exe",
         L"Z:\\tmp\\x\\win.exe"},
        {"device name must be followed by a backslash",
         {{L'C', vol1}, {L'D', L"\\Device\\HarddiskVolume10"}},
         L"\\Device\\HarddiskVolume10\\x.exe",
         L"D:\\x.exe"},
        {"first drive in letter order wins",
         {{L'F', vol1}, {L'E', vol1}},
         vol1 + L"\\x.exe",
         L"E:\\x.exe"},
        {"prefix compared with letter case",
         {{L'C', vol1}},
         L"\\device\\harddiskvolume1\\x.exe",
         L"\\device\\harddiskvolume1\\x.exe"},
        {"no drive maps it: device form stays",
         {{L'C', vol1}},
         L"\\Device\\HarddiskVolume9\\x.exe",
         L"\\Device\\HarddiskVolume9\\x.exe"},
        {"drive without device name is passed over",
         {{L'C', L""}, {L'D', vol1}},
         vol1 + L"\\x.exe",
         L"D:\\x.exe"},
        {"a drive that is not ready still maps",
         {{L'C', vol1, false}},
         vol1 + L"\\x.exe",
         L"C:\\x.exe"},
        {"no drives at all", {}, vol1 + L"\\x.exe", vol1 + L"\\x.exe"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatform f;
        // Readiness is passed on although it must not matter here: mapping only compares device
        // names and does not touch the disk.
        for (const auto& d : row.drives) f.system.AddDrive(d.letter, d.device, d.ready);
        f.system.AddProcess(7, row.image);
        // The window is tied to the image by its process id alone: window to process 7, process to
        // image path, image path to drive letter.
        const auto h = f.desktop.AddWindow({.processId = 7});
        EXPECT_EQ(GetWindowProcessImagePath(f.system, h), row.expected);
        // The process handle and the library are needed only during the call, so both counts must
        // be back at zero, whether or not a drive matched.
        EXPECT_EQ(f.system.LiveProcesses(), 0);
        EXPECT_EQ(f.system.LiveLibraries(), 0);
    }
}

TEST(ImagePath, PsapiIsLoadedFromTheSystemFolderByFullPath) {
    // No drive is added, so the path comes back in device form and the test depends on the library
    // request alone.
    FakePlatform f;
    f.system.SetSystemFolder(L"D:\\Win\\Sys32");
    f.system.AddProcess(7, L"\\Device\\HarddiskVolume1\\x.exe");
    const auto h = f.desktop.AddWindow({.processId = 7});
    EXPECT_EQ(GetWindowProcessImagePath(f.system, h), L"\\Device\\HarddiskVolume1\\x.exe");
    // Comparing the whole list shows that there was one request and that it used the full path. A
    // bare name would leave the choice of the file to the DLL search order.
    EXPECT_EQ(f.system.LibraryRequests(), std::vector<std::wstring>{L"D:\\Win\\Sys32\\Psapi.dll"});
}

TEST(ImagePath, EveryFailureGivesAnEmptyPathAndReleasesEverything) {
    struct Row {
        const char* name;
        // The members after this one default to the normal case, so a row spells out only what
        // differs. Initialisers are positional, though, and a row that changes a late member has
        // to repeat those before it.
        FakeProcess process;
        bool psapiLoads = true;
        bool psapiExports = true;
        const wchar_t* systemFolder = L"C:\\windows\\system32";
        bool noWindow = false;
        // Requests made, not libraries loaded: a DLL that fails to load still counts as 1.
        int libraryRequests = 1;
    };
    const std::wstring image = L"\\Device\\HarddiskVolume1\\x.exe";
    // One backslash and 259 letters make 260 characters. The expected result is an empty path, not
    // one cut short, which could name a different file.
    const std::wstring tooLong = L"\\" + std::wstring(259, L'x');
    const Row rows[] = {
        {"access refused",
         {.imagePath = image, .accessDenied = true},
         true,
         true,
         L"C:\\windows\\system32",
         false,
         0},
        {"handle names no window",
         {.imagePath = image},
         true,
         true,
         L"C:\\windows\\system32",
         true,
         0},
        {"Psapi.dll does not load", {.imagePath = image}, false, true},
        {"Psapi.dll lacks the export", {.imagePath = image}, true, false},
        {"process exited: image unreadable", {.imagePath = image, .exited = true}},
        {"image path of 260 characters", {.imagePath = tooLong}},
        {"system folder unknown: nothing loaded by bare name",
         {.imagePath = image},
         true,
         true,
         L"",
         false,
         0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatform f;
        f.system.AddDrive(L'C', L"\\Device\\HarddiskVolume1");
        f.system.SetPsapi(row.psapiLoads, row.psapiExports);
        f.system.SetSystemFolder(row.systemFolder);
        f.system.AddProcess(7, row.process);
        // The handle 0xDEAD0 stands for a window that does not exist, so no process id can be
        // found for it.
        const WindowHandle h = row.noWindow ? 0xDEAD0 : f.desktop.AddWindow({.processId = 7});
        EXPECT_EQ(GetWindowProcessImagePath(f.system, h), L"");
        // The counts fix the order of steps. The process is opened first, so a refused process or
        // a missing window causes no request; an unknown system folder also stops before the
        // request.
        EXPECT_EQ(static_cast<int>(f.system.LibraryRequests().size()), row.libraryRequests);
        EXPECT_EQ(f.system.LiveProcesses(), 0);
        EXPECT_EQ(f.system.LiveLibraries(), 0);
    }
}

TEST(ImagePath, GetSystemDirectoryPathAddsTheBackslashOrIsEmpty) {
    FakePlatform f;
    EXPECT_EQ(GetSystemDirectoryPath(f.system), L"C:\\windows\\system32\\");
    // Without a system folder the result must be empty and not a lone backslash, which would point
    // at the root of the current drive.
    f.system.SetSystemFolder(L"");
    EXPECT_EQ(GetSystemDirectoryPath(f.system), L"");
}

// --- IsDriveReady, IsExistingFile ---------------------------------------

TEST(Drives, IsDriveReadyProbesLettersQuietlyAndRestoresTheErrorMode) {
    struct Row {
        const char* name;
        std::wstring path;
        bool ready;
        // The root handed to the disk probe, with its letter in upper case. UNC and device paths
        // count as ready without a probe, while an empty path or one that does not begin with an
        // ASCII letter counts as not ready without one.
        std::wstring probed;  // empty: no probe
    };
    const Row rows[] = {
        {"ready drive", L"C:\\x.exe", true, L"C:\\"},
        {"lower-case letter is folded", L"c:\\x.exe", true, L"C:\\"},
        {"drive without medium", L"D:\\x.exe", false, L"D:\\"},
        {"absent drive", L"Q:\\x.exe", false, L"Q:\\"},
        {"UNC path without probe", L"\\\\server\\share\\x.exe", true, L""},
        {"device form without probe", L"\\Device\\HarddiskVolume1\\x.exe", true, L""},
        {"empty", L"", false, L""},
        {"digit", L"1:\\x.exe", false, L""},
        {"non-ASCII letter", L"\u00E4:\\x.exe", false, L""},
        {"a relative name's first letter counts as its drive", L"x.exe", false, L"X:\\"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatform f;
        f.system.AddDrive(L'C', L"\\Device\\HarddiskVolume1");
        f.system.AddDrive(L'D', L"\\Device\\CdRom0", false);
        // Deliberately different from the quiet mode, so that the check at the end can tell a
        // restored mode from one left behind by the probe.
        f.system.SetErrorMode(kSemNoOpenFileErrorBox);
        EXPECT_EQ(IsDriveReady(f.system, row.path), row.ready);
        if (row.probed.empty()) {
            EXPECT_TRUE(f.system.DiskProbes().empty());
        } else {
            // A list of one entry: the drive is probed once, and the quiet mode is already in
            // force at that moment, which keeps an empty drive from raising a system message box.
            const std::vector<DiskProbe> expected{{row.probed, kQuiet}};
            EXPECT_EQ(f.system.DiskProbes(), expected);
        }
        EXPECT_EQ(f.system.ErrorMode(), kSemNoOpenFileErrorBox);
    }
}

TEST(Drives, IsExistingFileAsksTheFileSystemOnlyOnAReadyDrive) {
    struct Row {
        const char* name;
        std::wstring path;
        bool exists;
        // Expected questions to the file system. A folder and a missing file both cost one
        // question and give false; a drive that is not ready costs none.
        int fileTests;
    };
    const Row rows[] = {
        {"file", L"C:\\apps\\app.exe", true, 1},
        {"file by its short name", L"C:\\apps\\APPLIC~1.EXE", true, 1},
        {"folder", L"C:\\apps", false, 1},
        {"missing", L"C:\\apps\\none.exe", false, 1},
        {"drive not ready", L"D:\\setup.exe", false, 0},
        {"device form", L"\\Device\\HarddiskVolume1\\apps\\app.exe", false, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatform f;
        f.system.AddDrive(L'C', L"\\Device\\HarddiskVolume1");
        f.system.AddDrive(L'D', L"\\Device\\CdRom0", false);
        f.system.AddFile(L"C:\\apps\\app.exe");
        f.system.AddFile(L"C:\\apps\\application.exe", L"APPLIC~1.EXE");
        // The file is there, so the false result for D: can come only from the readiness test. The
        // zero in that row confirms that the file system was not asked.
        f.system.AddFile(L"D:\\setup.exe");
        EXPECT_EQ(IsExistingFile(f.system, row.path), row.exists);
        EXPECT_EQ(f.system.Counts().fileExists, row.fileTests);
    }
}

// --- ExpandToLongPath ---------------------------------------------------

TEST(LongPath, ExpandToLongPathSpellsEveryComponentAsStored) {
    struct Row {
        const char* name;
        std::wstring in;
        std::wstring out;
    };
    // The head, a drive or a UNC server and share, stays as written, hence the lower-case c: in
    // one result. Each later component is looked up by itself: MISSIN~1 is not found and stays,
    // while PROGRA~1 before it still expands.
    const Row rows[] = {
        {"short 8.3 names", L"C:\\PROGRA~1\\LONGNA~1\\APPLIC~1.EXE",
         L"C:\\Program Files\\Long Name App\\application.exe"},
        {"drive head as written", L"c:\\progra~1\\long name app\\application.exe",
         L"c:\\Program Files\\Long Name App\\application.exe"},
        {"stored letter case", L"C:\\WINDOWS\\EXPLORER.EXE", L"C:\\Windows\\explorer.exe"},
        {"a missing component stays as written, the others expand",
         L"C:\\PROGRA~1\\MISSIN~1\\x.exe", L"C:\\Program Files\\MISSIN~1\\x.exe"},
        {"made absolute first", L"C:\\PROGRA~1\\..\\windows\\.\\explorer.exe",
         L"C:\\Windows\\explorer.exe"},
        {"relative to the current folder", L"explorer.exe", L"C:\\Windows\\explorer.exe"},
        {"UNC head as written", L"\\\\server\\share\\DIRECT~1\\f.txt",
         L"\\\\server\\share\\Directory One\\f.txt"},
        {"drive root", L"C:\\", L"C:\\"},
        {"trailing backslash", L"C:\\progra~1\\", L"C:\\Program Files\\"},
        {"drive not ready: nothing found", L"D:\\SETUP~1.EXE", L"D:\\SETUP~1.EXE"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        FakePlatform f;
        f.system.AddDrive(L'C', L"\\Device\\HarddiskVolume1");
        f.system.AddDrive(L'D', L"\\Device\\CdRom0", false);
        f.system.AddFolder(L"C:\\Program Files", L"PROGRA~1");
        f.system.AddFolder(L"C:\\Program Files\\Long Name App", L"LONGNA~1");
        f.system.AddFile(L"C:\\Program Files\\Long Name App\\application.exe", L"APPLIC~1.EXE");
        f.system.AddFile(L"C:\\Windows\\explorer.exe");
        f.system.AddFile(L"\\\\server\\share\\Directory One\\f.txt");
        f.system.AddFolder(L"\\\\server\\share\\Directory One", L"DIRECT~1");
        f.system.AddFile(L"D:\\setup program.exe", L"SETUP~1.EXE");
        // Base for the relative row: explorer.exe becomes C:\Windows\explorer.exe before its
        // components are looked up.
        f.system.SetCurrentDirectory(L"C:\\Windows");
        EXPECT_EQ(ExpandToLongPath(f.system, row.in), row.out);
    }
}

// --- QueryWindowIdentity ------------------------------------------------

class Identity : public ::testing::Test {
protected:
    // Four processes cover the four outcomes for a path: 1 maps to C: and expands, 2 maps to D:
    // which is not ready, 3 lies on a volume without a letter, and 4 refuses to be opened.
    Identity() {
        f.desktop.AddMonitor({0, 0, 1280, 800});
        f.system.AddDrive(L'C', L"\\Device\\HarddiskVolume1");
        f.system.AddDrive(L'D', L"\\Device\\CdRom0", false);
        f.system.AddFolder(L"C:\\Program Files", L"PROGRA~1");
        f.system.AddFile(L"C:\\Program Files\\editor.exe");
        f.system.AddFile(L"D:\\Setup Program\\setup.exe");
        f.system.AddFolder(L"D:\\Setup Program", L"SETUPP~1");
        // Device form, a short folder name and upper-case letters together, so the expected path
        // is reached only if both the drive mapping and the long-name expansion have run.
        f.system.AddProcess(1, L"\\Device\\HarddiskVolume1\\PROGRA~1\\EDITOR.EXE");
        f.system.AddProcess(2, L"\\Device\\CdRom0\\SETUPP~1\\setup.exe");
        f.system.AddProcess(3, L"\\Device\\Mup\\server\\share\\tool.exe");
        f.system.AddProcess(
            4, FakeProcess{.imagePath = L"\\Device\\HarddiskVolume1\\x.exe", .accessDenied = true});
    }

    struct Result {
        // Stale texts, so that a test expecting an empty string fails if the query leaves an
        // output untouched.
        std::wstring title = L"old title", className = L"old class", path = L"old path";
    };
    Result Query(WindowHandle h) {
        Result r;
        QueryWindowIdentity(f.platform, h, r.title, r.className, r.path);
        return r;
    }

    FakePlatform f;
};

TEST_F(Identity, CleanedTextsAndTheLongDriveLetterPath) {
    const auto h = f.desktop.AddWindow(
        {.title = L"  Editor \t", .className = L"EditorFrame\r\n", .processId = 1});
    const Result r = Query(h);
    EXPECT_EQ(r.title, L"  Editor");
    EXPECT_EQ(r.className, L"EditorFrame");
    // The path goes from \Device\HarddiskVolume1\PROGRA~1\EDITOR.EXE to C:\PROGRA~1\EDITOR.EXE by
    // drive mapping, and from there to the stored spelling.
    EXPECT_EQ(r.path, L"C:\\Program Files\\editor.exe");
    EXPECT_EQ(f.system.LiveProcesses(), 0);
    EXPECT_EQ(f.system.LiveLibraries(), 0);
}

TEST_F(Identity, PathWithoutExpansionWhenTheFileCannotBeConfirmed) {
    struct Row {
        const char* name;
        std::uint32_t pid;
        std::wstring path;
        // Zero in these rows: expansion searches the disk by component, and that search must not
        // start when the file was not confirmed to exist.
        int findFirstFiles;
    };
    const Row rows[] = {
        {"drive without medium", 2, L"D:\\SETUPP~1\\setup.exe", 0},
        {"no drive maps the volume", 3, L"\\Device\\Mup\\server\\share\\tool.exe", 0},
        {"process refuses access", 4, L"", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        f.system.ResetCounts();
        // The window keeps the fake's default title and visibility, so the query gets past its
        // first tests and the path depends on the process alone.
        const auto h = f.desktop.AddWindow({.processId = row.pid});
        EXPECT_EQ(Query(h).path, row.path);
        EXPECT_EQ(f.system.Counts().findFirstFile, row.findFirstFiles);
    }
}

TEST_F(Identity, EmptyForAWindowThatIsHiddenUntitledNullOrGone) {
    struct Row {
        const char* name;
        WindowHandle h;
    };
    // The hidden and untitled windows belong to process 1, whose path can be read. Their empty
    // results therefore come from the window test and not from a failed lookup.
    const Row rows[] = {
        {"hidden", f.desktop.AddWindow({.visible = false, .processId = 1})},
        {"untitled", f.desktop.AddWindow({.title = L"", .processId = 1})},
        {"null", 0},
        {"names no window", 0xDEAD0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        f.system.ResetCounts();
        const Result r = Query(row.h);
        EXPECT_EQ(r.title, L"");
        EXPECT_EQ(r.className, L"");
        EXPECT_EQ(r.path, L"");
        // The window is judged before its process is opened, so a rejected window costs no process
        // handle.
        EXPECT_EQ(f.system.Counts().openProcess, 0);
    }
}

TEST_F(Identity, TitleIsReadThroughABufferOf260Characters) {
    const auto h = f.desktop.AddWindow({.title = std::wstring(300, L'x'), .processId = 1});
    // One of the 260 characters is the terminator, so 259 of the 300 letters arrive. A longer
    // title is cut, not refused.
    EXPECT_EQ(Query(h).title, std::wstring(259, L'x'));
}

}  // namespace
}  // namespace pelnora::wintools
