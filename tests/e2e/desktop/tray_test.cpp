// The tray icon and its menu on the real program: menu commands and tray
// callbacks sent to pelnora's hidden main window, observed through what the
// program does to new windows, through the settings file and through the
// notification area.
//
// Wine queues the window events of this process to pelnora's thread with
// the messages sent to it, in order, ahead of posted ones. So commands that
// open no modal loop are sent: a window made after one is judged by the
// state that command left, and one sent later is handled after the events
// of windows made before it.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <memory>
#include <string>

#include "settings/XMLIniFiles.h"
#include "support/E2e.h"
#include "support/PelnoraUi.h"
#include "ui/win32/CommandIds.h"
#include "ui/win32/NotifyIcon.h"
#include "ui/win32/Win32EditorWindow.h"

namespace pelnora::e2e {
namespace {

using win32::kCmdAlways;
using win32::kCmdChange;
using win32::kCmdClose;
using win32::kCmdConfig;
using win32::kCmdStop;

// A slot for monitor 0 that differs from the maximized rectangle.
constexpr Rect kSlot{120, 80, 820, 580};

// An ordinary application window of this process, which pelnora watches.
std::unique_ptr<LocalWindow> NewWindow(const wchar_t* title) {
    return std::make_unique<LocalWindow>(
        WindowSpec{.title = title, .box = Box{200, 150, 500, 350}});
}
bool Zoomed(const LocalWindow& w) { return IsZoomed(w.Window()) != FALSE; }

// Whether the shell has pelnora's icon: a modify that changes nothing
// succeeds exactly when the icon is there.
bool IconShown(HWND main) {
    NOTIFYICONDATAW probe{};
    probe.cbSize = sizeof probe;
    probe.hWnd = main;
    probe.uID = win32::kTrayIconId;
    return Shell_NotifyIconW(NIM_MODIFY, &probe) != FALSE;
}

struct Switches {
    bool change = false;
    bool always = false;
    friend bool operator==(const Switches&, const Switches&) = default;
};
std::ostream& operator<<(std::ostream& out, const Switches& s) {
    return out << "{change " << s.change << ", always " << s.always << "}";
}

Switches SavedSwitches() {
    settings::TXMLIniFile ini(SettingsFile());
    ini.OpenNode(L"/Tray", true);
    return {ini.ReadBool(L"Change", false), ini.ReadBool(L"Always", false)};
}

class TrayTest : public ::testing::Test {
protected:
    void SetUp() override { RemoveSettings(); }
    void TearDown() override {
        pelnora_.reset();
        RemoveSettings();
    }

    // Starts pelnora and waits until it watches. Every start watches: Stop
    // is never restored.
    std::unique_ptr<LocalWindow> StartWatching() {
        pelnora_ = std::make_unique<Pelnora>(Pelnora::Start());
        auto probe = WaitUntilWatching();
        if (!probe) ADD_FAILURE() << "pelnora maximized none of the new windows";
        return probe;
    }
    HWND Main() const { return pelnora_->MainWindow(); }
    DWORD Pid() const { return pelnora_->ProcessId(); }

    // Runs the action (which sends), makes a window, runs it again, makes a
    // second window; true when the action switched watching off and on
    // again (the first window stays as it was, the second is maximized).
    bool ActionTogglesStop(const std::function<void()>& action) {
        action();
        auto first = NewWindow(L"pelnora e2e first");
        action();
        auto second = NewWindow(L"pelnora e2e second");
        EXPECT_TRUE(WaitUntil([&] { return Zoomed(*second); })) << "watching is off";
        return !Zoomed(*first);
    }

    void ExitThroughTheMenu() {
        PostCommand(Main(), kCmdClose);
        EXPECT_EQ(pelnora_->GetProcess().WaitForExit(), 0u);
        EXPECT_EQ(FindProcessWindow(0, Pelnora::kMainWindowClass), nullptr);
    }

    std::unique_ptr<Pelnora> pelnora_;
};

TEST_F(TrayTest, DoubleClickAndTheStopItemToggleStopOtherClicksDoNot) {
    ASSERT_TRUE(StartWatching());
    struct Row {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        bool toggles;
    };
    const Row rows[] = {
        {"left double-click", win32::kTrayCallbackMessage, win32::kTrayIconId, WM_LBUTTONDBLCLK,
         true},
        {"menu item Stop", WM_COMMAND, kCmdStop, 0, true},
        {"single left click", win32::kTrayCallbackMessage, win32::kTrayIconId, WM_LBUTTONUP, false},
        {"middle button", win32::kTrayCallbackMessage, win32::kTrayIconId, WM_MBUTTONUP, false},
        {"disabled item Always", WM_COMMAND, kCmdAlways, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ActionTogglesStop([&] { Send(Main(), row.message, row.wParam, row.lParam); }),
                  row.toggles);
    }
    ExitThroughTheMenu();
}

TEST_F(TrayTest, SwitchesAreSavedAtExitAndRestoredButStopIsNot) {
    WriteSlot0(kSlot);
    ASSERT_TRUE(StartWatching());
    SendCommand(Main(), kCmdChange);
    SendCommand(Main(), kCmdAlways);
    SendCommand(Main(), kCmdStop);
    ExitThroughTheMenu();
    EXPECT_EQ(SavedSwitches(), (Switches{true, true}));

    // Watching again, with the custom size: the probe went to the slot.
    auto probe = StartWatching();
    ASSERT_TRUE(probe);
    EXPECT_TRUE(WaitUntil([&] { return WindowRect(probe->Window()) == kSlot; }))
        << WindowRect(probe->Window());
    // The always mode too: the maximized foreground window is put back.
    SetForegroundWindow(probe->Window());
    MoveWindow(probe->Window(), 10, 10, 300, 200, TRUE);
    EXPECT_TRUE(WaitUntil([&] { return WindowRect(probe->Window()) == kSlot; }))
        << WindowRect(probe->Window());
    // Always is enabled, since Change came back checked.
    SendCommand(Main(), kCmdAlways);
    ExitThroughTheMenu();
    EXPECT_EQ(SavedSwitches(), (Switches{true, false}));
}

TEST_F(TrayTest, WhileTheEditorIsOpenTheIconAndTheMenuDoNothing) {
    ASSERT_TRUE(StartWatching());
    PostCommand(Main(), kCmdConfig);
    HWND editor = nullptr;
    ASSERT_TRUE(WaitUntil(
        [&] { return (editor = VisibleWindowOf(Pid(), win32::kEditorWindowClass)) != nullptr; }));
    Screenshot("editor-open");

    // Sent: a menu that opened would keep the answer back.
    SendTray(Main(), WM_LBUTTONDBLCLK);
    SendTray(Main(), WM_RBUTTONUP);
    SendCommand(Main(), kCmdStop);
    SendCommand(Main(), kCmdClose);
    Send(Main(), WM_CLOSE, 0, 0);
    auto window = NewWindow(L"pelnora e2e during the editor");
    EXPECT_TRUE(WaitUntil([&] { return Zoomed(*window); })) << "Stop was switched on";
    EXPECT_EQ(OpenMenu(Pid()), nullptr);
    EXPECT_TRUE(pelnora_->GetProcess().Running());
    EXPECT_TRUE(IsWindowVisible(editor));

    PostMessageW(editor, WM_COMMAND, win32::kCmdEditorCancel, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindowVisible(editor); }));
    // The icon takes the mouse again. Posted, the right click is handled by
    // the program's own loop, after the editor's loop has ended.
    PostTray(Main(), WM_RBUTTONUP);
    ASSERT_TRUE(WaitUntil([&] { return MenuOpen(Main(), Pid()); }));
    ASSERT_TRUE(CloseMenuByClickingElsewhere(Pid()));
    EXPECT_TRUE(ActionTogglesStop([&] { SendTray(Main(), WM_LBUTTONDBLCLK); }));
    ExitThroughTheMenu();
}

TEST_F(TrayTest, TheRightButtonOpensTheMenuAndAClickElsewhereClosesIt) {
    ASSERT_TRUE(StartWatching());
    SetCursorPos(1200, 700);
    PostTray(Main(), WM_RBUTTONUP);
    ASSERT_TRUE(WaitUntil([&] { return MenuOpen(Main(), Pid()); }));
    Screenshot("menu-open");

    EXPECT_TRUE(CloseMenuByClickingElsewhere(Pid()));
    // Still serving the icon afterwards.
    EXPECT_TRUE(ActionTogglesStop([&] { SendTray(Main(), WM_LBUTTONDBLCLK); }));
    ExitThroughTheMenu();
}

TEST_F(TrayTest, TheIconIsShownComesBackWithTheTaskbarAndGoesAtExit) {
    ASSERT_TRUE(StartWatching());
    EXPECT_TRUE(IconShown(Main()));

    // The shell forgets the icon, as a restarted taskbar does.
    NOTIFYICONDATAW forget{};
    forget.cbSize = sizeof forget;
    forget.hWnd = Main();
    forget.uID = win32::kTrayIconId;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &forget));
    ASSERT_FALSE(IconShown(Main()));
    PostMessageW(Main(), RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    EXPECT_TRUE(WaitUntil([&] { return IconShown(Main()); }));

    const HWND main = Main();
    ExitThroughTheMenu();
    EXPECT_FALSE(IconShown(main));
}

TEST_F(TrayTest, SessionEndSavesBothFormsAndNeverWaitsOnABrokenFile) {
    ASSERT_TRUE(StartWatching());
    SendCommand(Main(), kCmdChange);
    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutW(Main(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                  10000, &answer),
              0);
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
    EXPECT_EQ(SavedSwitches(), (Switches{true, false}));
    {
        // The editor's table was saved with it.
        settings::TXMLIniFile ini(SettingsFile());
        ini.OpenNode(L"/Window", true);
        EXPECT_TRUE(ini.ReadBool(L"Initial0", false));
    }

    // A file that cannot be read: the answer is still yes, at once, with no
    // box waiting for a click, and the file is left as it was.
    const std::string broken = "<?xml version=\"1.0\"?>\n<root><Tray>";
    WriteFileBytes(SettingsFile(), broken);
    answer = 0;
    ASSERT_NE(SendMessageTimeoutW(Main(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                  10000, &answer),
              0)
        << "pelnora did not answer: an error box is waiting";
    EXPECT_EQ(answer, static_cast<DWORD_PTR>(TRUE));
    EXPECT_EQ(VisibleWindowOf(Pid(), L"#32770"), nullptr);
    EXPECT_EQ(ReadFileBytes(SettingsFile()), broken);

    // A readable file again, so the exit can save.
    DeleteFileW(SettingsFile().c_str());
    ExitThroughTheMenu();
}

// The standard error box of the process: its caption and message.
struct ErrorBox {
    HWND window = nullptr;
    std::wstring caption;
    std::wstring message;
};
BOOL CALLBACK CollectStaticText(HWND child, LPARAM lp) {
    wchar_t cls[32] = {};
    GetClassNameW(child, cls, 32);
    wchar_t text[512] = {};
    if (lstrcmpiW(cls, L"Static") == 0 && GetWindowTextW(child, text, 512) > 0) {
        *reinterpret_cast<std::wstring*>(lp) += text;
    }
    return TRUE;
}
ErrorBox WaitForErrorBox(DWORD processId) {
    ErrorBox box;
    if (!WaitUntil([&] { return (box.window = VisibleWindowOf(processId, L"#32770")) != nullptr; }))
        return box;
    wchar_t caption[128] = {};
    GetWindowTextW(box.window, caption, 128);
    box.caption = caption;
    EnumChildWindows(box.window, CollectStaticText, reinterpret_cast<LPARAM>(&box.message));
    return box;
}
bool DismissErrorBox(HWND box) {
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return WaitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); });
}

TEST_F(TrayTest, ABrokenFileLeavesTheProgramRunningWithoutWatchingAndWithoutExit) {
    const std::wstring dir = SettingsDir();
    CreateDirectoryW(dir.substr(0, dir.find_last_of(L'\\', dir.size() - 2)).c_str(), nullptr);
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::string broken = "<?xml version=\"1.0\"?>\n<root><Tray><Change>";
    WriteFileBytes(SettingsFile(), broken);

    pelnora_ = std::make_unique<Pelnora>(Pelnora::Start());
    // One box for each form that reads the file, one after the other.
    for (const char* form : {"main form", "editor"}) {
        SCOPED_TRACE(form);
        const ErrorBox box = WaitForErrorBox(Pid());
        ASSERT_NE(box.window, nullptr) << "no error box at the start";
        EXPECT_EQ(box.caption, L"pelnora");
        EXPECT_FALSE(box.message.empty());
        ASSERT_TRUE(DismissErrorBox(box.window));
    }
    Send(Main(), WM_NULL, 0, 0);
    EXPECT_EQ(VisibleWindowOf(Pid(), L"#32770"), nullptr);

    // Icon and menu, but no watching: a new window stays as it is. Had a
    // hook been installed, its events would be handled before this answer.
    EXPECT_TRUE(WaitUntil([&] { return IconShown(Main()); }));
    auto window = NewWindow(L"pelnora e2e unwatched");
    Send(Main(), WM_NULL, 0, 0);
    EXPECT_FALSE(Zoomed(*window));

    // Exit cannot save: the box again, and the program goes on.
    PostCommand(Main(), kCmdClose);
    const ErrorBox box = WaitForErrorBox(Pid());
    ASSERT_NE(box.window, nullptr) << "no error box at the exit";
    Screenshot("error-box-at-exit");
    ASSERT_TRUE(DismissErrorBox(box.window));
    EXPECT_TRUE(pelnora_->GetProcess().Running());
    EXPECT_EQ(ReadFileBytes(SettingsFile()), broken);

    DeleteFileW(SettingsFile().c_str());
    ExitThroughTheMenu();
}

// One value of the rectangle table that cannot be read loses the entries
// after it, never the monitors stored beside the table: the start-up box
// names the value, and the log-off's save writes the monitors back.
TEST_F(TrayTest, AnUnreadableTableValueKeepsTheStoredMonitorsThroughTheLogOffSave) {
    const std::wstring dir = SettingsDir();
    CreateDirectoryW(dir.substr(0, dir.find_last_of(L'\\', dir.size() - 2)).c_str(), nullptr);
    CreateDirectoryW(dir.c_str(), nullptr);
    const std::string left =
        R"(\\?\DISPLAY#PEL0001#5-1a2b3c-0-UID1#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7})";
    const std::string right =
        R"(\\?\DISPLAY#PEL0002#5-1a2b3c-0-UID2#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7})";
    WriteFileBytes(SettingsFile(),
                   "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root><Window>"
                   "<Initial0>0</Initial0><Left0>seven</Left0></Window><WindowMonitors>"
                   "<Slot0><Interface>" +
                       left +
                       "</Interface><Left>0</Left><Top>0</Top><Width>1920</Width>"
                       "<Height>1080</Height></Slot0><Slot3><Interface>" +
                       right +
                       "</Interface><Left>1920</Left><Top>0</Top><Width>1280</Width>"
                       "<Height>1024</Height></Slot3></WindowMonitors></root>\n");

    pelnora_ = std::make_unique<Pelnora>(Pelnora::Start());
    const ErrorBox box = WaitForErrorBox(Pid());
    ASSERT_NE(box.window, nullptr) << "no error box at the start";
    EXPECT_EQ(box.caption, L"pelnora");
    EXPECT_NE(box.message.find(L"'seven'"), std::wstring::npos) << box.message;
    ASSERT_TRUE(DismissErrorBox(box.window));
    // The rest of the file was readable: pelnora watches.
    ASSERT_TRUE(WaitUntilWatching());

    // The log-off's save writes the editor's table.
    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutW(Main(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL,
                                  10000, &answer),
              0);
    const std::string saved = ReadFileBytes(SettingsFile()).value_or("");
    EXPECT_EQ(saved.find("seven"), std::string::npos) << "the unreadable value stays unread";
    for (const std::string& name : {left, right}) {
        EXPECT_NE(saved.find(name), std::string::npos) << name << " lost in:\n" << saved;
    }
    EXPECT_NE(saved.find("<Slot3>"), std::string::npos) << saved;
    ExitThroughTheMenu();
}

}  // namespace
}  // namespace pelnora::e2e
