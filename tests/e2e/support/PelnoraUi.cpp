/*
 * Drives a running pelnora with window messages and real mouse input, and prepares its settings
 * file. Send waits for the other process to answer, while the Post functions return at once and
 * leave the effect to be polled with WaitUntil, as OpenEditor does. The functions that write
 * settings make the folders first, because the file cannot be created without them.
 */
#include "support/PelnoraUi.h"

#include <gtest/gtest.h>

#include "settings/XMLIniFiles.h"
#include "ui/win32/CommandIds.h"
#include "ui/win32/NotifyIcon.h"

namespace pelnora::e2e {

void Send(HWND main, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    // EXPECT_NE is not fatal: after 10 seconds without an answer the test is marked as failed but
    // runs on.
    EXPECT_NE(SendMessageTimeoutW(main, message, wParam, lParam, SMTO_NORMAL, 10000, &result), 0)
        << "pelnora did not answer message " << message;
}
void SendCommand(HWND main, unsigned id) { Send(main, WM_COMMAND, id, 0); }
void SendTray(HWND main, UINT mouseMessage) {
    Send(main, win32::kTrayCallbackMessage, win32::kTrayIconId, mouseMessage);
}
void PostCommand(HWND main, unsigned id) { PostMessageW(main, WM_COMMAND, id, 0); }
void PostTray(HWND main, UINT mouseMessage) {
    PostMessageW(main, win32::kTrayCallbackMessage, win32::kTrayIconId, mouseMessage);
}

void ClickAt(int x, int y) {
    SetCursorPos(x, y);
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // Press and release go in one call, so no other input can come between them.
    SendInput(2, click, sizeof(INPUT));
}

HWND OpenMenu(DWORD processId) { return VisibleWindowOf(processId, L"#32768"); }

bool TracksMenu(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) &&
           (info.flags & GUI_INMENUMODE) != 0;
}
bool MenuOpen(HWND main, DWORD processId) {
    return OpenMenu(processId) != nullptr && TracksMenu(main);
}

bool CloseMenuByClickingElsewhere(DWORD processId) {
    // The point must lie outside the open menu, and the menu must already be tracked (MenuOpen),
    // or the click does not dismiss it.
    ClickAt(300, 200);
    return WaitUntil([&] { return OpenMenu(processId) == nullptr; });
}

namespace {

// The folders pelnora makes at its first start.
void MakeSettingsDir() {
    const std::wstring dir = SettingsDir();
    CreateDirectoryW(dir.substr(0, dir.find_last_of(L'\\', dir.size() - 2)).c_str(), nullptr);
    CreateDirectoryW(dir.c_str(), nullptr);
}

}  // namespace

void WriteSlot0(const Rect& r) {
    MakeSettingsDir();
    settings::TXMLIniFile ini(SettingsFile());
    ini.OpenNode(L"/Window", true);
    ini.WriteBool(L"Initial0", false);
    ini.WriteInteger(L"Left0", r.left);
    ini.WriteInteger(L"Top0", r.top);
    // The slot holds a size, not the right and bottom edges: {10, 20, 110, 220} gives width 100
    // and height 200.
    ini.WriteInteger(L"Width0", r.Width());
    ini.WriteInteger(L"Height0", r.Height());
    ini.CloseNode();
    ini.UpdateFile();
}

std::unique_ptr<LocalWindow> WaitUntilWatching() {
    // At most 30 tries of 500 ms, about 15 seconds; a probe that was not maximized is destroyed
    // before the next is made.
    for (int attempt = 0; attempt < 30; ++attempt) {
        auto probe = std::make_unique<LocalWindow>(
            WindowSpec().Title(L"pelnora e2e probe").At(200, 150, 500, 350));
        if (WaitUntil([&] { return IsZoomed(probe->Window()) != FALSE; }, Millis{500}))
            return probe;
    }
    return nullptr;
}

HWND VisibleBalloon() {
    for (HWND w = FindWindowExW(nullptr, nullptr, L"tooltips_class32", nullptr); w;
         w = FindWindowExW(nullptr, w, L"tooltips_class32", nullptr)) {
        if (IsWindowVisible(w)) return w;
    }
    return nullptr;
}

bool Answers(HWND window) {
    DWORD_PTR result = 0;
    // WM_NULL has no effect on the window, so only the thread's readiness is measured.
    return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 100, &result) != 0;
}

HWND OpenEditor(HWND main, DWORD processId) {
    PostCommand(main, win32::kCmdConfig);
    HWND editor = nullptr;
    WaitUntil([&] {
        return (editor = VisibleWindowOf(processId, win32::kEditorWindowClass)) != nullptr;
    });
    return editor;
}

std::wstring Caption(HWND window) {
    wchar_t text[260] = {};
    GetWindowTextW(window, text, 260);
    return text;
}

std::wstring CaptionFor(int monitorNumber) {
    return L"pelnora - モニタ" + std::to_wstring(monitorNumber) + L"の最大化サイズを指定";
}

Rect WorkAreaRect(const Monitor& m) {
    // With a frame of 4 a work area of (0, 0, 1024, 740) gives (-4, -4, 1028, 744).
    const long cx = GetSystemMetrics(SM_CXFRAME);
    const long cy = GetSystemMetrics(SM_CYFRAME);
    return {m.workArea.left - cx, m.workArea.top - cy, m.workArea.right + cx,
            m.workArea.bottom + cy};
}

void WriteSettingsText(std::string_view xml) {
    MakeSettingsDir();
    WriteFileBytes(SettingsFile(), xml);
}

void WriteSwitches(bool change, bool always) {
    MakeSettingsDir();
    settings::TXMLIniFile ini(SettingsFile());
    ini.OpenNode(L"/Tray", true);
    ini.WriteBool(L"Change", change);
    ini.WriteBool(L"Always", always);
    ini.CloseNode();
    ini.UpdateFile();
}

}  // namespace pelnora::e2e
