// pelnora.exe under windows and processes that come and go faster than it
// can look at them, and under a settings file that turns to garbage while it
// runs: it never crashes, keeps answering and watching, holds no more
// handles than before, never writes over a file it cannot read, and still
// ends when asked.
#include <gtest/gtest.h>

#include <winternl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/E2e.h"
#include "ui/win32/CommandIds.h"
#include "watch/Elevation.h"

namespace pelnora::e2e {
namespace {

constexpr wchar_t kShortLivedClass[] = L"PelnoraShortLivedWindow";

class EnduranceE2e : public ::testing::Test {
protected:
    void SetUp() override {
        EndStrayPelnora();
        RemoveSettings();
    }
    void TearDown() override { EndStrayPelnora(); }
};

// Whether pelnora's thread takes a sent message within the deadline.
bool Answers(HWND mainWindow) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(mainWindow, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result) != 0;
}

// The handles a process holds, from the system's handle table (Wine answers
// GetProcessHandleCount for another process with 0); -1 when unreadable.
long long HandleCount(DWORD pid) {
    struct Entry {
        PVOID object;
        ULONG_PTR processId;
        ULONG_PTR handle;
        ULONG access;
        USHORT backTrace;
        USHORT typeIndex;
        ULONG attributes;
        ULONG reserved;
    };
    struct Table {
        ULONG_PTR count;
        ULONG_PTR reserved;
        Entry entries[1];
    };
    using Query = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (query == nullptr) return -1;
    constexpr ULONG kSystemExtendedHandleInformation = 64;
    constexpr NTSTATUS kInfoLengthMismatch = static_cast<NTSTATUS>(0xC0000004L);
    std::vector<char> buffer(1 << 20);
    ULONG needed = 0;
    NTSTATUS status;
    while ((status = query(kSystemExtendedHandleInformation, buffer.data(),
                           static_cast<ULONG>(buffer.size()), &needed)) == kInfoLengthMismatch &&
           buffer.size() < (1u << 28)) {
        buffer.resize(buffer.size() * 2);
    }
    if (status != 0) return -1;
    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    long long n = 0;
    for (ULONG_PTR i = 0; i < table->count; ++i) n += table->entries[i].processId == pid;
    return n;
}

// An ordinary window of this process, made as programs make them, that is
// maximized once pelnora watches; proves the hook is in place.
bool MaximizesANewWindow(const wchar_t* title) {
    LocalWindow window(WindowSpec().Title(title).At(70, 60, 480, 300));
    return WaitUntil([&] { return IsZoomed(window.Window()) != FALSE; });
}

void RegisterShortLivedClass() {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kShortLivedClass;
    RegisterClassExW(&wc);
}

TEST_F(EnduranceE2e, ShortLivedWindowsAndExitingProcessesLeavePelnoraWatching) {
    Pelnora pelnora = Pelnora::Start();
    ASSERT_TRUE(MaximizesANewWindow(L"before the burst"));
    PumpFor(Millis{1000});
    const long long handlesBefore = HandleCount(pelnora.ProcessId());

    // Windows gone right after their control is made: most vanish between
    // their create events and pelnora's look at them.
    RegisterShortLivedClass();
    for (int i = 0; i < 200; ++i) {
        HWND w =
            CreateWindowExW(0, kShortLivedClass, L"short-lived", WS_OVERLAPPEDWINDOW, 40 + i % 50,
                            40, 300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(w, nullptr);
        ShowWindow(w, SW_SHOWNORMAL);
        CreateWindowExW(0, L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE, 10, 10, 80, 24, w, nullptr,
                        GetModuleHandleW(nullptr), nullptr);
        // Now and then pelnora gets through to a window before it goes.
        if (i % 4 == 0) PumpFor(Millis{5});
        DestroyWindow(w);
    }
    // Processes that end while pelnora may be asking for their executable.
    for (int i = 0; i < 6; ++i) {
        TestWin win = TestWin::Start(WindowSpec().Title(L"exits at once").At(90, 80, 400, 260));
        win.GetProcess().Kill();
    }
    PumpFor(Millis{1500});

    ASSERT_TRUE(pelnora.GetProcess().Running());
    EXPECT_TRUE(Answers(pelnora.MainWindow()));
    EXPECT_TRUE(MaximizesANewWindow(L"after the burst"));
    PumpFor(Millis{1000});
    // Every process handle and library it took is given back, but for the
    // processes it keeps open on purpose (their answers cost no open again).
    if (handlesBefore >= 0) {
        EXPECT_LE(HandleCount(pelnora.ProcessId()),
                  handlesBefore + static_cast<long long>(watch::Elevation::kKeptProcesses));
    }
    EXPECT_EQ(pelnora.Close(), 0u);
}

std::wstring TextOf(HWND w) {
    wchar_t text[260] = {};
    GetWindowTextW(w, text, 260);
    return text;
}

TEST_F(EnduranceE2e, ExitOverAGarbledSettingsFileShowsTheErrorOnceAndEndsWithoutWritingIt) {
    Pelnora pelnora = Pelnora::Start();
    const HWND main = pelnora.MainWindow();
    // Custom size and always mode on, as the menu switches them.
    SendMessageW(main, WM_COMMAND, win32::kCmdChange, 0);
    SendMessageW(main, WM_COMMAND, win32::kCmdAlways, 0);

    // Another program writes garbage over the settings file meanwhile.
    std::string garbage = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<root><Tray><Chan";
    garbage += std::string("\0\xFF\xFE garbage \x01\x02", 14);
    WriteFileBytes(SettingsFile(), garbage);

    // Exit from the menu: the save cannot read the file, so the standard
    // error box comes up; after OK pelnora ends, without the switches. A
    // tick may show the rules' own error about the garbage first; every box
    // is answered alike.
    PostMessageW(main, WM_COMMAND, win32::kCmdClose, 0);
    std::vector<HWND> boxes;
    const auto answerBoxesUntilEnded = [&] {
        if (HWND box = VisibleWindowOf(pelnora.ProcessId(), L"#32770")) {
            if (std::find(boxes.begin(), boxes.end(), box) == boxes.end()) {
                boxes.push_back(box);
                EXPECT_EQ(TextOf(box), L"pelnora");
                EXPECT_EQ(ReadFileBytes(SettingsFile()), garbage);
            }
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
        return !pelnora.GetProcess().Running();
    };
    EXPECT_TRUE(WaitUntil(answerBoxesUntilEnded)) << "pelnora did not end";
    EXPECT_EQ(pelnora.GetProcess().WaitForExit(), 0u);
    EXPECT_GE(boxes.size(), 1u);
    EXPECT_LE(boxes.size(), 2u);
    EXPECT_EQ(ReadFileBytes(SettingsFile()), garbage) << "a file it cannot read is never written";
}

}  // namespace
}  // namespace pelnora::e2e
